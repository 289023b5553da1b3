#pragma once

#include "content/ContentSource.h"
#include "engine/PatternContent.h"

#include <memory>

/** A read-only source over one pattern-bank file of the product's earlier generation (".tbptrbH"):
    every child of the document's root is one pattern in the older single-pattern form. Its items
    can be loaded as the current pattern, read as a pattern document or exported as a pattern file;
    nothing in the bank changes, and the browser may remove the source. Named after the file
    followed by " v1.6"; scans itself on construction. */
class LegacyPresetBankVer1_6 : public PatternContent, public ContentSource
{
public:
    LegacyPresetBankVer1_6 (PatternContentHost& host, const juce::File& bankFile);
    ~LegacyPresetBankVer1_6() override;

    bool isRemovable() override { return true; }
    juce::String getDescriptionText() override;
    /** Reads the file again (when forced or never read) and names the children uniquely in the
        document kept in memory; the file is not changed. A file without the bank ending leaves
        the list as it was; one that is not XML empties it. */
    void scanItems (bool force) override;
    /** False, with the current pattern untouched, for a name no child carries and for a child
        that is no pattern element. */
    bool loadItem (const ContentItem& item) override;
    /** The child's pattern as a pattern document (without its name); empty when there is none. */
    juce::String getItemText (const juce::String& itemName) override;
    /** Writes the child's pattern document directly into the folder, named after the item with the
        pattern extension; its full path, or empty when there is no such pattern, the name would
        leave the folder or the write fails. */
    juce::String exportItemTo (const juce::String& itemName, const juce::File& folder) override;

    const juce::File& getFile() const noexcept { return file; }
    /** Whether a parsed document is a bank: its root, whatever its name, holds at least one
        pattern element. No document, an empty root or one of other elements is none. */
    static bool isBankDocument (const juce::XmlElement* root);

    /** Names each child of a bank's root as a scan does: missing or empty names become "Pattern "
        and the child's position, then every name is made unique in document order by appending
        " (n)" with the smallest free n. */
    static void nameChildren (juce::XmlElement& root);

private:
    /** The pattern of the first child named exactly so; null when there is none or it is no
        pattern element. */
    std::unique_ptr<Pattern> readChild (const juce::String& itemName) const;

    std::unique_ptr<juce::XmlElement> document;
    juce::File file;
    bool scanned = false;
    juce::String extension;
};
