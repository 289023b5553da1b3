/*
 * Reads a pattern from a file or from text, works out which of three pattern sources it came from,
 * and writes it into the editor's selected bank pattern. A file's source comes from its extension
 * and a text's from its track count. This product's own documents are read directly; the others go
 * through importConvertedPattern, which converts patternTree with the import map of sourceKind.
 * The loaders set patternTree, patternName and sourceKind before that call. applyPattern copies
 * the result, tells the editor and fires onLoaded; a file that fails to load opens one alert,
 * which alertClosed releases.
 */
#include "dmeditor/PatternLoader.h"

#include "core/XmlDocumentReader.h"
#include "dmeditor/DrumMachineEditor.h"
#include "engine/DrumMachine.h"
#include "engine/Pattern.h"
#include "engine/PatternContent.h"
#include "engine/PatternFiles.h"
#include "engine/PatternImportMap.h"

namespace
{
/** The number of tracks a product's pattern document holds, by pattern source. */
int sourceOfTrackCount (const int count, const int own)
{
    // Maps a track count to a source: 8 gives 1, 12 gives 0, 18 gives this product's own source
    // and any other count gives -1.
    switch (count)
    {
        case 8: return 1;
        case 12: return 0;
        case 18: return own;
        default: return -1;
    }
}

// "name.ext" gives ".ext", with the dot kept, and a name without a dot gives an empty string; only
// the last dot counts.
juce::String extensionOf (const juce::File& file)
{
    const auto name = file.getFileName();
    const int dot = name.lastIndexOfChar ('.');
    return dot >= 0 ? name.substring (dot) : juce::String();
}
} // namespace

PatternLoader::PatternLoader (DrumMachineEditor& owner, DrumMachine& machine)
    : editor (&owner),
      plugin (&machine)
{
}

PatternLoader::~PatternLoader() = default;

void PatternLoader::loadPatternFile (const juce::File& file)
{
    const int own = patternSourceFromProductCode (plugin->getProductCode());
    const int source = patternSourceFromFileExtension (extensionOf (file));
    // An unknown extension loads nothing, shows no alert and leaves sourceKind unchanged.
    if (source < 0 || source >= DrumMachine::numPatternSources)
        return;
    // Set before both branches, because importConvertedPattern reads it.
    sourceKind = source;

    if (source == own)
    {
        // Own files carry no name: the pattern is named after the file.
        if (const auto read = PatternContent::readPatternFile (file))
            applyPattern (*read);
        else
            showFailure (file);
        return;
    }

    const auto element = XmlDocumentReader::readFile (file);
    // A missing or malformed document gives an invalid tree, which fails the type check below.
    patternTree = element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
    patternName = file.getFileNameWithoutExtension();
    if (! patternTree.hasType ("Pattern"))
    {
        showFailure (file);
        return;
    }
    importConvertedPattern();
}

void PatternLoader::loadPatternText (const juce::String& text)
{
    // The text must begin with the exact declaration; leading whitespace or a different encoding
    // rejects it.
    if (! text.startsWith (xmlDeclaration))
        return;

    const auto element = PatternFiles::parseDocument (text);
    patternTree = element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
    // The name comes from the document's attribute; when it is empty, the pattern keeps the name
    // it read.
    patternName = patternTree["name"].toString();

    const auto tracks = patternTree.getChildWithName ("Tracks");
    if (! patternTree.hasType ("Pattern") || ! tracks.isValid())
        return;

    const int own = patternSourceFromProductCode (plugin->getProductCode());
    const int source = sourceOfTrackCount (tracks.getNumChildren(), own);
    if (source < 0)
        return;
    sourceKind = source;

    if (source != own)
    {
        importConvertedPattern();
        return;
    }

    Pattern read;
    read.readFromValueTree (patternTree);
    if (patternName.isNotEmpty())
        read.setName (patternName);
    applyPattern (read);
}

void PatternLoader::importConvertedPattern()
{
    // The tree is converted with the map of `sourceKind`, which the callers have already checked
    // to be in range.
    const auto converted = plugin->getPatternImportMap (sourceKind).convertPattern (patternTree);
    Pattern read;
    read.readFromValueTree (converted);
    if (patternName.isNotEmpty())
        read.setName (patternName);
    applyPattern (read);
}

void PatternLoader::applyPattern (Pattern& pattern)
{
    // "Selected Pattern" beyond the bank selects none: nothing is written.
    auto* selected = editor->getSelectedBankPattern();
    // With no pattern selected nothing is copied, the editor is not told and onLoaded does not
    // fire.
    if (selected == nullptr)
        return;
    selected->copyFrom (pattern);
    editor->patternsLoaded();
    if (onLoaded)
        onLoaded();
}

void PatternLoader::showFailure (const juce::File& file)
{
    // The previous alert is destroyed first, so at most one failure alert exists.
    failureAlert.reset();
    failureAlert = std::make_unique<Orvo::AlertWindow> (static_cast<Orvo::AlertWindow::Caller*> (this), "Pattern Loading",
                                                        "\"" + file.getFileName() + "\" could not be loaded as a pattern.");
    failureAlert->addButton (Orvo::AlertWindow::ok, true, true);
    failureAlert->show (*editor);
}

void PatternLoader::alertClosed (Orvo::AlertWindow* alert, int)
{
    // Only the current alert is released; a close reported by any other alert is ignored.
    if (alert == failureAlert.get())
        failureAlert.reset();
}
