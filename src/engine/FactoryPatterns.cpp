/*
 * Serves the factory sequencer-pattern package. It binds the pattern host to package content of
 * the pattern kind with that kind's file extension, lists each entry with whatever item
 * information its text yields, and loads a chosen entry as the current pattern under the package's
 * name.
 */
#include "engine/FactoryPatterns.h"

#include "core/BasePlugin.h"
#include "engine/Pattern.h"

FactoryPatterns::FactoryPatterns (PatternContentHost& host, const juce::File& packageFile, const juce::String& publicKey)
    : PatternContent (host),
      PackageContent (host.getPatternPlugin(), patternKind, packageFile,
                      host.getPatternPlugin().getPresetFileExtension (patternKind), publicKey)
{
}

juce::File FactoryPatterns::findPackageFile (BasePlugin& plugin)
{
    const auto appData = plugin.getNamedFolder ("AppData");
    // With no AppData folder there is no package file: an empty File is returned.
    if (appData == juce::File())
        return {};
    return appData.getChildFile ("Presets").getChildFile ("Sequencer Patterns.orvopkg");
}

ContentItem FactoryPatterns::readItemInfo (juce::InputStream& entry, const juce::String& itemName)
{
    // An entry that is no pattern document is still listed, with no information.
    const Pattern pattern (entry.readEntireStreamAsString(), itemName);
    auto info = pattern.getItemInfo();
    info.path = itemPath (getName(), itemName);
    return { this, itemName, info };
}

bool FactoryPatterns::loadEntry (juce::InputStream& entry, const juce::String& itemName)
{
    auto pattern = readPatternText (entry.readEntireStreamAsString(), itemName);
    // Text that yields no pattern loads nothing and returns false.
    if (pattern == nullptr)
        return false;

    loadAsCurrentPattern (*pattern, getName(), itemName);
    return true;
}
