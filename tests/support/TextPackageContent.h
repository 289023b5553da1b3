/*
 * A package-backed test source of the same text items. Each entry is read whole as text and parsed
 * with TextItemFormat, both for item info and for loading, and the state of a loaded entry is kept
 * under a lock for tests to read.
 */
#pragma once

#include "content/PackageContent.h"
#include "support/TextContentSources.h"

namespace ContentTests
{
/** A package source of text items. */
class TextPackageContent : public PackageContent
{
public:
    TextPackageContent (BasePlugin& plugin, const juce::File& packageFile, const juce::String& publicKey,
                        const juce::String& itemExtension = ".txi")
        : PackageContent (plugin, 0, packageFile, itemExtension, publicKey)
    {
        // The items are scanned in the constructor, after the base source has been given the
        // package file and key.
        scanItems (false);
    }

    ContentItem readItemInfo (juce::InputStream& entry, const juce::String& itemName) override
    {
        return ContentItem (this, itemName, TextItemFormat::infoOf (TextItemFormat::parse (entry.readEntireStreamAsString())));
    }

    bool loadEntry (juce::InputStream& entry, const juce::String&) override
    {
        const auto tree = TextItemFormat::parse (entry.readEntireStreamAsString());
        // An entry that does not parse as an Item is refused, and the loaded text is left as it
        // was.
        if (! tree.isValid())
            return false;
        const juce::ScopedLock sl (lock);
        loaded = tree.getProperty ("state").toString();
        return true;
    }

    juce::String getLoaded() const { const juce::ScopedLock sl (lock); return loaded; }

private:
    juce::CriticalSection lock;
    juce::String loaded;
};
} // namespace ContentTests
