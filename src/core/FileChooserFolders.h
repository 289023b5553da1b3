#pragma once

#include <juce_core/juce_core.h>

/** Where the file dialogs of each kind of file open: the folder a file of that kind was last
    chosen in, else the user data folder. A dialog given no folder opens in the process's working
    folder, which for a plug-in or a Standalone started from a menu is wherever its host happened
    to start, so every dialog asks here. Message thread only.

    A kind is named by the first pattern of the dialog's wildcard ("*.tbouts"), so the load and
    the save dialog of one kind share their folder. */
class FileChooserFolders
{
public:
    FileChooserFolders() = default;

    /** The folder a kind opens in until a file of it is chosen. */
    void setDefaultFolder (const juce::File& folder) { defaultFolder = folder; }

    /** The folder a dialog with the wildcard opens in: the last one used for its kind while that
        still exists, else the default folder (none when no default was set). */
    juce::File getStartFolder (const juce::String& wildcard) const;

    /** Remembers the folder of a file just chosen in a dialog with the wildcard. */
    void remember (const juce::String& wildcard, const juce::File& chosenFile);

private:
    static juce::String kindOf (const juce::String& wildcard);

    juce::File defaultFolder;
    juce::HashMap<juce::String, juce::File> lastFolders;

    JUCE_DECLARE_NON_COPYABLE (FileChooserFolders)
};
