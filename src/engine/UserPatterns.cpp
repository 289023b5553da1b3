/*
 * Backs the user's pattern folder. It lists each file with the information in its root tag, saves
 * the selected pattern to files, loads files or document text into the drum machine, imports files
 * from this product or sibling products, and rewrites a file's tags, author or description. Files
 * are written through PatternFiles::replaceWithText, with the document of a freshly copied
 * Pattern. Item paths are built from this source's name and the file name without its extension,
 * and that path is how an edited file is matched to the selected pattern.
 */
#include "engine/UserPatterns.h"

#include "core/BasePlugin.h"
#include "core/XmlDocumentReader.h"
#include "engine/Pattern.h"
#include "engine/PatternFiles.h"
#include "engine/PatternImportMap.h"

namespace
{
/** The export of the empty pattern: a pattern document of this product in a file named as the
    empty pattern is ("- Empty -", the patterns' init item). Other files without a step are
    refused, as what they hold may be nothing their writer meant. */
bool isEmptyPatternExport (const juce::File& file)
{
    // Both tests look only at names. The document is read only when both pass, and then only its
    // root tag is checked.
    if (! file.getFileNameWithoutExtension().equalsIgnoreCase (Pattern::defaultName)
        || file.getFileName().endsWithIgnoreCase (".tbptrH"))
        return false;
    const auto element = XmlDocumentReader::readFile (file);
    return element != nullptr && element->hasTagName ("Pattern");
}
} // namespace

UserPatterns::UserPatterns (PatternContentHost& host)
    : PatternContent (host),
      DirectoryContent (host.getPatternPlugin(), "User", patternKind,
                        host.getPatternPlugin().getUserPresetsFolder (patternKind),
                        host.getPatternPlugin().getPresetFileExtension (patternKind))
{
}

juce::String UserPatterns::getFileExtensionsText()
{
    return patternFileWildcard (patternSourceFromProductCode (getOwner().getProductCode()));
}

ContentItem UserPatterns::readItemInfo (const juce::File& file)
{
    // Every file is listed whatever it holds; one without a pattern document shows no information.
    // The information is all in the root's opening tag, so only the start of the file is read.
    ContentItemInfo info;
    if (const auto root = XmlDocumentReader::readFile (file, true))
        info.readFromValueTree (juce::ValueTree::fromXml (*root));
    info.path = itemPath (getName(), file.getFileNameWithoutExtension());
    return { this, file.getFileNameWithoutExtension(), info };
}

juce::String UserPatterns::currentStateText()
{
    return getDrumMachine().getSelectedPattern().toXmlText (true);
}

bool UserPatterns::saveCurrentStateTo (const juce::File& file)
{
    return getDrumMachine().getSelectedPattern().saveToFile (file);
}

std::unique_ptr<ContentItem> UserPatterns::importFileTo (const juce::File& source, const juce::File& target)
{
    // A file's source comes from its extension alone. A negative source means no known product,
    // and the file is refused before anything is read.
    const int ownSource = patternSourceFromProductCode (getOwner().getProductCode());
    const int fileSource = patternSourceFromFileExtension (source.getFileExtension());
    if (fileSource < 0 || ! source.existsAsFile())
        return nullptr;

    Pattern read;
    bool mayBeEmpty = false;
    if (fileSource == ownSource)
    {
        read.loadFromFile (source);
        mayBeEmpty = isEmptyPatternExport (source);
    }
    else
    {
        // An unreadable document becomes an invalid tree, which still goes through the import map.
        // The emptiness test below then refuses the result when it holds no step.
        const auto element = XmlDocumentReader::readFile (source);
        const auto tree = element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
        read.readFromValueTree (getDrumMachine().getPatternImportMap (fileSource).convertPattern (tree));
    }

    Pattern pattern;
    pattern.copyFrom (read);
    // An empty pattern is written only for the empty-pattern export of this product; a file from a
    // sibling product never qualifies. A failed write also returns null.
    if ((pattern.isEmpty() && ! mayBeEmpty) || ! PatternFiles::replaceWithText (target, pattern.toXmlText (false)))
        return nullptr;

    const auto itemName = target.getFileNameWithoutExtension();
    auto info = pattern.getItemInfo();
    info.path = itemPath (getName(), itemName);
    return std::make_unique<ContentItem> (this, itemName, info);
}

bool UserPatterns::loadFile (const juce::File& file)
{
    auto pattern = readPatternFile (file);
    if (pattern == nullptr)
        return false;

    loadAsCurrentPattern (*pattern, getName(), file.getFileNameWithoutExtension());
    return true;
}

bool UserPatterns::applyText (const juce::String& text)
{
    // Unlike loadFile, this gives no item name and loads into the selected slot.
    auto pattern = readPatternText (text, {});
    if (pattern == nullptr)
        return false;

    getDrumMachine().loadPatternIntoSelectedSlot (*pattern);
    return true;
}

bool UserPatterns::writeTagsToFile (const juce::File& file, const juce::StringArray& tags)
{
    return editInfo (file, [&tags] (ContentItemInfo& info) { info.tags = tags; });
}

bool UserPatterns::writeAuthorToFile (const juce::File& file, const juce::String& author)
{
    return editInfo (file, [&author] (ContentItemInfo& info) { info.author = author; });
}

bool UserPatterns::writeDescriptionToFile (const juce::File& file, const juce::String& desc)
{
    return editInfo (file, [&desc] (ContentItemInfo& info) { info.desc = desc; });
}

bool UserPatterns::editInfo (const juce::File& file, const std::function<void (ContentItemInfo&)>& change)
{
    // The change is made to the information of the pattern read from the file, so every other
    // field keeps the value the file had.
    const auto read = readPatternFile (file);
    if (read == nullptr)
        return false;

    auto changed = read->getItemInfo();
    change (changed);
    read->setItemInfo (changed);
    Pattern edited;
    edited.copyFrom (*read);

    if (! PatternFiles::replaceWithText (file, edited.toXmlText (false)))
        return false;

    const auto path = itemPath (getName(), file.getFileNameWithoutExtension());
    // Only the selected pattern's information is replaced; its steps stay as they are.
    if (getDrumMachine().getSelectedPattern().getItemInfo().path == path)
    {
        auto info = edited.getItemInfo();
        info.path = path;
        getDrumMachine().setSelectedPatternItemInfo (info);
    }
    return true;
}
