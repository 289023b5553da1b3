#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class FileChooserFolders;

namespace juce
{
class FileChooser;
}

/** The save dialog every kind of document file shares: it opens where files of the kind were
    last chosen, keeps the name the user typed and adds the kind's extension to it, asks before
    replacing a file only about the file that is written, and has a write that failed told to the
    user. Message thread. */
class SaveFileChooser
{
public:
    /** Asks the user whether the existing file may be replaced; calls replace only when the user
        agrees. */
    using AskBeforeReplacing = std::function<void (const juce::File& existing, std::function<void()> replace)>;
    /** Writes the document into the file; false when it could not be written (the file that was
        there keeps its bytes). */
    using Save = std::function<bool (const juce::File& target)>;
    /** Tells the user that the file could not be written. */
    using TellFailure = std::function<void (const juce::File& target)>;

    /** The dialog's flags: save mode for one file, and no warning before overwriting, which
        would be about the name as typed, not about the file written when the extension is added. */
    static const int dialogFlags;

    SaveFileChooser();
    ~SaveFileChooser();

    /** The file a save writes for the chosen name: the name as it was typed, dots and all ("CC
        v1.5"), with the extension after it. A name that ends in the extension already, its letters
        in any case (the load dialogs list such files too), is kept as typed: "Caps.TBCCMAP" names
        the user's file of that spelling, not another one beside it. */
    static juce::File withExtension (const juce::File& chosen, const juce::String& extension);

    /** What the user reads when a save failed: the full path and that it could not be written. */
    static juce::String describeFailure (const juce::File& target);

    /** Saves to withExtension (chosen): at once when no file is there, otherwise only when ask
        agrees, after one question about that file. Without ask an existing file is left alone. A
        write that fails goes to tellFailure. True only when the file was written now. */
    static bool saveAsking (const juce::File& chosen, const juce::String& extension, const AskBeforeReplacing& ask,
                            const Save& save, const TellFailure& tellFailure);

    /** Shows the platform's save dialog titled so, for files with the extension ("." included),
        opening in the kind's folder; a dialog of this chooser still open goes. A name the user
        confirms is remembered for the kind and handed to saveChosen (which saves it through
        saveAsking). Nothing runs once this chooser is gone. */
    void launch (const juce::String& title, const juce::String& extension, FileChooserFolders& folders,
                 std::function<void (const juce::File& chosen)> saveChosen);

private:
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (SaveFileChooser)
};
