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
    if (name.endsWithIgnoreCase (extension))
        return chosen;
    return chosen.getSiblingFile (name + extension);
}

void SaveFileChooser::saveAsking (const juce::File& chosen, const juce::String& extension, const AskBeforeReplacing& ask,
                                  const Save& save)
{
    const auto target = withExtension (chosen, extension);
    if (! target.exists())
    {
        save (target);
        return;
    }
    if (ask)
        ask (target, [save, target] { save (target); });
}

void SaveFileChooser::launch (const juce::String& title, const juce::String& extension, FileChooserFolders& folders,
                              AskBeforeReplacing ask, Save save)
{
    const auto wildcard = "*" + extension;
    chooser.reset();
    chooser = std::make_unique<juce::FileChooser> (title, folders.getStartFolder (wildcard), wildcard, true);
    chooser->launchAsync (dialogFlags,
                          [&folders, extension, wildcard, ask = std::move (ask), save = std::move (save)] (const juce::FileChooser& c)
                          {
                              const auto chosen = c.getResult();
                              if (chosen == juce::File())
                                  return;
                              folders.remember (wildcard, chosen);
                              saveAsking (chosen, extension, ask, save);
                          });
}
