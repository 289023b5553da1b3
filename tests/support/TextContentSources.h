/*
 * Test content sources whose items are small XML documents. TextItemFormat builds, parses and
 * reads an "Item" tree that holds a state text plus the item info, and TextDirectoryContent plugs
 * it into the directory source's hooks. Saving writes the current state text. Loading a file
 * stores its state as the loaded text, while applying text replaces the current state, so a test
 * can tell which path ran. Tag, author and description edits read a file, change one property and
 * write the file back. State and loaded text sit behind one lock for the browser's worker jobs.
 */
#pragma once

#include "content/DirectoryContent.h"
#include "core/BasePlugin.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace ContentTests
{
/** The tiny item format of the test sources: a document "Item" with the attributes "state",
    "author", "desc" and "tags". The "plug-in state" of a kind is a text the test sets. */
struct TextItemFormat
{
    static std::unique_ptr<juce::XmlElement> makeDocument (const juce::String& state, const ContentItemInfo& info = {})
    {
        juce::ValueTree tree ("Item");
        tree.setProperty ("state", state, nullptr);
        info.writeToValueTree (tree);
        return tree.createXml();
    }

    // Text that is not XML, or whose root is not "Item", gives an invalid tree, and every caller
    // checks for that with isValid.
    static juce::ValueTree parse (const juce::String& text)
    {
        if (auto xml = juce::parseXML (text))
            if (xml->hasTagName ("Item"))
                return juce::ValueTree::fromXml (*xml);
        return {};
    }

    // The same root check as parse, applied to a file read through the plug-in's XML reader.
    static juce::ValueTree read (const juce::File& file)
    {
        if (auto xml = BasePlugin::readXmlFile (file))
            if (xml->hasTagName ("Item"))
                return juce::ValueTree::fromXml (*xml);
        return {};
    }

    static ContentItemInfo infoOf (const juce::ValueTree& tree)
    {
        ContentItemInfo info;
        info.readFromValueTree (tree);
        return info;
    }
};

/** A folder source of text items. Thread-safe enough for the browser's worker jobs. */
class TextDirectoryContent : public DirectoryContent
{
public:
    TextDirectoryContent (BasePlugin& plugin, const juce::File& itemsFolder, const juce::String& itemExtension = ".txi")
        : DirectoryContent (plugin, "User", 0, itemsFolder, itemExtension)
    {
    }

    ContentItem readItemInfo (const juce::File& file) override
    {
        // The item's name is the file name without its extension, e.g. "kick" for kick.txi.
        return ContentItem (this, file.getFileNameWithoutExtension(), TextItemFormat::infoOf (TextItemFormat::read (file)));
    }

    juce::String currentStateText() override
    {
        return TextItemFormat::makeDocument (getState())->toString();
    }

    bool saveCurrentStateTo (const juce::File& file) override
    {
        return BasePlugin::writeXmlFile (*TextItemFormat::makeDocument (getState()), file);
    }

    // Copies by rewriting, not byte for byte: the source must parse as an Item, and the returned
    // item is read back from the target. Returns nullptr when the source is invalid or the write
    // fails.
    std::unique_ptr<ContentItem> importFileTo (const juce::File& source, const juce::File& target) override
    {
        const auto tree = TextItemFormat::read (source);
        if (! tree.isValid() || ! BasePlugin::writeXmlFile (*tree.createXml(), target))
            return nullptr;
        return std::make_unique<ContentItem> (readItemInfo (target));
    }

    bool loadFile (const juce::File& file) override
    {
        const auto tree = TextItemFormat::read (file);
        if (! tree.isValid())
            return false;
        setLoaded (tree.getProperty ("state").toString());
        return true;
    }

    bool applyText (const juce::String& text) override
    {
        const auto tree = TextItemFormat::parse (text);
        if (! tree.isValid())
            return false;
        setState (tree.getProperty ("state").toString());
        return true;
    }

    bool writeTagsToFile (const juce::File& file, const juce::StringArray& tags) override
    {
        // Tags are stored as one attribute joined with "|", so the tags a and b become "a|b".
        return change (file, [&] (juce::ValueTree& tree) { tree.setProperty ("tags", tags.joinIntoString ("|"), nullptr); });
    }

    bool writeAuthorToFile (const juce::File& file, const juce::String& author) override
    {
        return change (file, [&] (juce::ValueTree& tree) { tree.setProperty ("author", author, nullptr); });
    }

    bool writeDescriptionToFile (const juce::File& file, const juce::String& desc) override
    {
        return change (file, [&] (juce::ValueTree& tree) { tree.setProperty ("desc", desc, nullptr); });
    }

    juce::String getState() const { const juce::ScopedLock sl (lock); return state; }
    void setState (const juce::String& s) { const juce::ScopedLock sl (lock); state = s; }
    juce::String getLoaded() const { const juce::ScopedLock sl (lock); return loaded; }
    void setLoaded (const juce::String& s) { const juce::ScopedLock sl (lock); loaded = s; }

private:
    // Reads, edits and writes back. A file that does not hold an Item is left untouched and
    // reported as false.
    template <typename Edit>
    static bool change (const juce::File& file, Edit&& edit)
    {
        auto tree = TextItemFormat::read (file);
        if (! tree.isValid())
            return false;
        edit (tree);
        return BasePlugin::writeXmlFile (*tree.createXml(), file);
    }

    juce::CriticalSection lock;
    // State starts as "initial", so a save made before any applyText still writes a known text.
    juce::String state { "initial" }, loaded;
};
} // namespace ContentTests
