/*
 * Serves factory items held in a package file. scanItems lists the archive's entries of the item
 * extension by base name, keeps each entry name as the item's location, and gathers their tags as
 * the built-in tags under the items lock. Loading, text and export reopen an entry by that
 * location, else by the item name plus extension. Export reads the entry whole and checks its
 * recorded size and checksum before writing it into a folder named after the source.
 */
#include "content/PackageContent.h"

#include "content/StringLists.h"
#include "core/SafeFileWriter.h"

#include <zlib.h>

namespace
{
/** Content entries are documents; anything larger is not exported. */
constexpr juce::int64 maximumExportBytes = 256 * 1024 * 1024;

// Handles both separator styles; -1 when there is none, so the +1 callers start at 0.
int lastSeparatorIn (const juce::String& entryName)
{
    return juce::jmax (entryName.lastIndexOfChar ('/'), entryName.lastIndexOfChar ('\\'));
}
} // namespace

PackageContent::PackageContent (BasePlugin& ownerToUse, int contentKind, const juce::File& packageFile,
                                const juce::String& extensionToUse, const juce::String& publicKey)
    : ContentSource (ownerToUse, "Factory", contentKind, true, true, true),
      package (std::make_unique<PackageFile> (packageFile, publicKey)),
      extension (extensionToUse)
{
}

PackageContent::~PackageContent() = default;

// "Bass/Deep.preset" gives "Deep"; a leading dot, as in ".hidden", is not taken as an extension,
// so the whole part is kept.
juce::String PackageContent::getEntryBaseName (const juce::String& entryName)
{
    const auto part = entryName.substring (lastSeparatorIn (entryName) + 1);
    const auto dot = part.lastIndexOfChar ('.');
    return dot > 0 ? part.substring (0, dot) : part;
}

juce::String PackageContent::getEntryExtension (const juce::String& entryName)
{
    const auto dot = entryName.lastIndexOfChar ('.');
    // The dot must come after the last separator: "a/b.x" gives ".x" and "dir.v2/file" gives
    // nothing. The result keeps its dot and is compared exactly.
    return dot > lastSeparatorIn (entryName) ? entryName.substring (dot) : juce::String();
}

juce::StringArray PackageContent::getBuiltInTags()
{
    // Taken under the lock that scanItems holds while replacing the tags, and returned as a copy.
    const juce::ScopedLock sl (getItemsLock());
    return builtInTags;
}

void PackageContent::scanItems (bool force)
{
    if (force)
        scanned = false;
    if (scanned)
        return;

    juce::OwnedArray<ContentItem> found;
    juce::StringArray tags;
    if (auto* archive = package->getContentArchive())
    {
        for (int i = 0; i < archive->getNumEntries(); ++i)
        {
            const auto entryName = archive->getEntry (i)->filename;
            // The manifest is never an item, and the extension match is case-sensitive.
            if (entryName == PackageFile::manifestEntryName || getEntryExtension (entryName) != extension)
                continue;

            const auto itemName = getEntryBaseName (entryName);
            auto stream = package->openContentEntry (entryName);
            if (stream == nullptr || itemName.isEmpty())
                continue;

            // readItemInfo's entry is then given this source, the base name and the entry name as
            // its location.
            auto* item = found.add (new ContentItem (readItemInfo (*stream, itemName)));
            item->source = this;
            item->name = itemName;
            item->location = entryName;
            addMissingStrings (tags, item->info.tags);
        }
    }

    {
        const juce::ScopedLock sl (getItemsLock());
        // The tags are published before setItems, and scanned is set only once the items are in.
        builtInTags = tags;
    }
    setItems (found);
    scanned = true;
}

juce::String PackageContent::entryNameOf (const juce::String& itemName) const
{
    // Package names are exact: no letter-case fallback.
    if (const auto item = getItemCopy (itemName, true); item.has_value() && item->location.isNotEmpty())
        return item->location;
    // An unlisted name falls back to name plus extension, which may open no entry.
    return itemName + extension;
}

std::unique_ptr<juce::InputStream> PackageContent::openEntry (const juce::String& itemName) const
{
    return package->openContentEntry (entryNameOf (itemName));
}

bool PackageContent::loadItem (const ContentItem& item)
{
    auto stream = package->openContentEntry (item.location.isNotEmpty() ? item.location : item.name + extension);
    return stream != nullptr && loadEntry (*stream, item.name);
}

juce::String PackageContent::getItemText (const juce::String& itemName)
{
    auto stream = openEntry (itemName);
    // An entry that cannot be opened gives the same empty text as an empty entry.
    return stream != nullptr ? stream->readEntireStreamAsString() : juce::String();
}

juce::String PackageContent::exportItemTo (const juce::String& itemName, const juce::File& destination)
{
    auto* archive = package->getContentArchive();
    const auto entryName = entryNameOf (itemName);
    const auto* entry = archive != nullptr && entryName != PackageFile::manifestEntryName
                            ? archive->getEntry (entryName, false)
                            : nullptr;
    auto stream = openEntry (itemName);
    // The manifest is never exported, and the item name must be legal because it becomes the file
    // name.
    if (entry == nullptr || stream == nullptr || ! isLegalItemName (itemName))
        return {};

    // The entry is read whole and checked (its size, and the checksum the archive records)
    // before anything is written, so a damaged entry leaves no file and keeps an earlier export.
    juce::MemoryBlock bytes;
    // Reading one byte past the recorded size catches both a truncated entry and one longer than
    // recorded: a size of 100 must read exactly 100.
    if (entry->uncompressedSize < 0 || entry->uncompressedSize > maximumExportBytes
        || stream->readIntoMemoryBlock (bytes, (ssize_t) entry->uncompressedSize + 1) != (size_t) entry->uncompressedSize)
        return {};

    juce::uint32 recorded = 0;
    // The zlib CRC-32 from 0 is compared only when the package records a checksum for the entry.
    if (package->getEntryChecksum (entryName, recorded)
        && recorded != (juce::uint32) crc32 (0, static_cast<const Bytef*> (bytes.getData()), (uInt) bytes.getSize()))
        return {};

    const auto exportFolder = destination.getChildFile (getName());
    if (! exportFolder.isDirectory() && ! exportFolder.createDirectory())
        return {};

    const auto target = exportFolder.getChildFile (itemName + extension);
    // Returns the written file's full path; every failure above yields an empty string.
    if (! SafeFileWriter::writeData (target, bytes.getData(), bytes.getSize()))
        return {};
    return target.getFullPathName();
}
