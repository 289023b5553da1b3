#pragma once

#include "content/ContentSource.h"
#include "content/PackageFile.h"

#include <memory>

/** The read-only content source whose items are the entries with one extension inside a signed
    package (the factory presets of a kind, scenes, patterns). It lists, loads, reads and exports
    entries; the entry format belongs to the subclasses' two hooks. The user's tags and favourites
    of its items live in the source's ".tagging" and ".favorites" files. */
class PackageContent : public ContentSource
{
public:
    /** Opens the package (publicKey as PackageFile takes it; empty for the embedded key). */
    PackageContent (BasePlugin& owner, int kind, const juce::File& packageFile, const juce::String& extension,
                    const juce::String& publicKey = {});
    ~PackageContent() override;

    //==============================================================================================
    // The format hooks.
    /** The list entry for an entry: this source, the given name, the information read from the
        entry's text, flags false. */
    virtual ContentItem readItemInfo (juce::InputStream& entry, const juce::String& name) = 0;
    /** Applies the entry to the plug-in. */
    virtual bool loadEntry (juce::InputStream& entry, const juce::String& name) = 0;

    //==============================================================================================
    juce::StringArray getBuiltInTags() override;
    void scanItems (bool force) override;
    bool loadItem (const ContentItem& item) override;
    juce::String getItemText (const juce::String& name) override;
    /** Copies the entry, checked against its size and the checksum its archive records, into the
        sub-folder named after the source; an earlier export stays and nothing is left when the
        check or the copy fails. */
    juce::String exportItemTo (const juce::String& name, const juce::File& folder) override;

    /** A new stream on the item's entry; null when the package is empty, the entry is missing or
        it is the manifest. */
    std::unique_ptr<juce::InputStream> openEntry (const juce::String& name) const;

    const PackageFile& getPackage() const noexcept { return *package; }
    const juce::String& getExtension() const noexcept { return extension; }

    /** The item name of an entry name: the part after the last "/" or "\", cut before its last
        "." when that comes after its first character. */
    static juce::String getEntryBaseName (const juce::String& entryName);
    /** From the last "." on when it comes after the last "/" or "\"; else empty. */
    static juce::String getEntryExtension (const juce::String& entryName);

private:
    /** The inner entry of an item name: the listed item's own entry, else name and extension. */
    juce::String entryNameOf (const juce::String& name) const;

    std::unique_ptr<PackageFile> package;
    juce::String extension;
    bool scanned = false;
    juce::StringArray builtInTags;
};
