/*
 * Runs the save flow for one document kind. launch shows an asynchronous save dialog that opens in
 * the folder FileChooserFolders keeps for the kind's wildcard, remembers the confirmed file and
 * passes it on. saveAsking then adds the extension, writes a new file at once, or leaves an
 * existing one to the ask callback. A failed write reaches tellFailure whether it runs now or
 * later.
 */
#include "core/SaveFileChooser.h"

#include "core/FileChooserFolders.h"

#include <juce_gui_basics/juce_gui_basics.h>

const int SaveFileChooser::dialogFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;

SaveFileChooser::SaveFileChooser() = default;

SaveFileChooser::~SaveFileChooser() = default;

juce::File SaveFileChooser::withExtension (const juce::File& chosen, const juce::String& extension)
{
    // Not File::withFileExtension: that takes whatever follows the last dot for an extension and
    // replaces it, so "CC v1.5" would be saved as "CC v1.tbccmap".
    const auto name = chosen.getFileName();
    // The match ignores case, so "Caps.TBCCMAP" with ".tbccmap" stays as is, while "CC v1.5"
    // becomes "CC v1.5.tbccmap".
    if (name.endsWithIgnoreCase (extension))
        return chosen;
    return chosen.getSiblingFile (name + extension);
}

juce::String SaveFileChooser::describeFailure (const juce::File& target)
{
    return "\"" + target.getFullPathName() + "\" could not be written.";
}

bool SaveFileChooser::saveAsking (const juce::File& chosen, const juce::String& extension, const AskBeforeReplacing& ask,
                                  const Save& save, const TellFailure& tellFailure)
{
    // A write that fails is told wherever it runs: now, or after the user agreed to the question.
    auto saveTelling = [save, tellFailure] (const juce::File& target)
    {
        if (save (target))
            return true;
        if (tellFailure)
            tellFailure (target);
        return false;
    };
    const auto target = withExtension (chosen, extension);
    if (! target.exists())
        return saveTelling (target);
    // The write runs only inside replace, so its result never comes back through this call.
    if (ask)
        ask (target, [saveTelling, target] { saveTelling (target); });
    // False covers a pending question, a declined one and a missing ask alike.
    return false;
}

void SaveFileChooser::launch (const juce::String& title, const juce::String& extension, FileChooserFolders& folders,
                              std::function<void (const juce::File& chosen)> saveChosen)
{
    const auto wildcard = "*" + extension;
    // Resetting first destroys any open dialog of this chooser before the new one is built.
    chooser.reset();
    chooser = std::make_unique<juce::FileChooser> (title, folders.getStartFolder (wildcard), wildcard, true);
    chooser->launchAsync (dialogFlags, [&folders, wildcard, saveChosen = std::move (saveChosen)] (const juce::FileChooser& c)
                          {
                              const auto chosen = c.getResult();
                              // A default File means the dialog was cancelled, so nothing is
                              // remembered or saved.
                              if (chosen == juce::File())
                                  return;
                              folders.remember (wildcard, chosen);
                              saveChosen (chosen);
                          });
}
