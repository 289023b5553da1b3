/*
 * Turns document texts and pattern files into Pattern objects and hands a chosen one to the host
 * plug-in. readPatternFile chooses the reader by the file's extension. ".tbptrH" goes through the
 * older single-pattern reader and anything else through readPatternText. Both results are named
 * after the file. loadAsCurrentPattern stamps the item's path on the pattern before the host takes
 * its copy.
 */
#include "engine/PatternContent.h"

#include "core/XmlDocumentReader.h"
#include "engine/Pattern.h"
#include "engine/PatternFiles.h"

namespace
{
bool isLegacyPatternFile (const juce::File& file)
{
    return file.getFileName().endsWithIgnoreCase (".tbptrH");
}
} // namespace

std::unique_ptr<Pattern> PatternContent::readPatternText (const juce::String& text, const juce::String& name)
{
    const auto element = PatternFiles::parseDocument (text);
    // Only a root tagged "Pattern" counts. Other valid XML gives null rather than a default
    // pattern.
    if (element == nullptr || element->getTagName() != "Pattern")
        return nullptr;

    auto pattern = std::make_unique<Pattern>();
    pattern->readFromValueTree (juce::ValueTree::fromXml (*element));
    if (name.isNotEmpty())
        pattern->setName (name);
    return pattern;
}

std::unique_ptr<Pattern> PatternContent::readPatternFile (const juce::File& file)
{
    // An empty path or a missing file gives null without reading anything.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return nullptr;

    const auto text = XmlDocumentReader::readFileText (file);
    std::unique_ptr<Pattern> pattern;
    // The match ignores case, so "x.TBPTRH" is also read in the older form.
    if (isLegacyPatternFile (file))
    {
        if (const auto element = PatternFiles::parseDocument (text); element != nullptr && element->getTagName() == "Pattern")
        {
            pattern = std::make_unique<Pattern>();
            pattern->readLegacyXml (*element, false);
        }
    }
    else
    {
        pattern = readPatternText (text, {});
    }

    // The file name replaces any name the document carried, for both forms.
    if (pattern != nullptr)
        pattern->setName (file.getFileNameWithoutExtension());
    return pattern;
}

juce::String PatternContent::itemPath (const juce::String& sourceName, const juce::String& itemName)
{
    return sourceName + "/" + itemName;
}

void PatternContent::loadAsCurrentPattern (Pattern& pattern, const juce::String& sourceName,
                                           const juce::String& itemName) const
{
    auto info = pattern.getItemInfo();
    // The path is set before the call because the host copies the pattern; a change made after the
    // copy would not reach the current pattern.
    info.path = itemPath (sourceName, itemName);
    pattern.setItemInfo (info);
    drumMachine.loadPatternIntoSelectedSlot (pattern);
}
