#include "core/FileChooserFolders.h"

juce::String FileChooserFolders::kindOf (const juce::String& wildcard)
{
    return wildcard.upToFirstOccurrenceOf (";", false, false).trim().toLowerCase();
}

juce::File FileChooserFolders::getStartFolder (const juce::String& wildcard) const
{
    const auto kind = kindOf (wildcard);
    if (lastFolders.contains (kind))
        if (const auto last = lastFolders[kind]; last.isDirectory())
            return last;
    // The user data folder is made when the plug-in starts, but a user may have removed it since.
    if (defaultFolder != juce::File() && ! defaultFolder.isDirectory())
        defaultFolder.createDirectory();
    return defaultFolder;
}

void FileChooserFolders::remember (const juce::String& wildcard, const juce::File& chosenFile)
{
    if (chosenFile != juce::File())
        lastFolders.set (kindOf (wildcard), chosenFile.getParentDirectory());
}
