#include "content/PackageContent.h"

#include "content/StringLists.h"
#include "core/SafeFileWriter.h"

namespace
{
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

juce::String PackageContent::getEntryBaseName (const juce::String& entryName)
{
    const auto part = entryName.substring (lastSeparatorIn (entryName) + 1);
    const auto dot = part.lastIndexOfChar ('.');
    return dot > 0 ? part.substring (0, dot) : part;
}

juce::String PackageContent::getEntryExtension (const juce::String& entryName)
{
    const auto dot = entryName.lastIndexOfChar ('.');
    return dot > lastSeparatorIn (entryName) ? entryName.substring (dot) : juce::String();
}

juce::StringArray PackageContent::getBuiltInTags()
{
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
            if (entryName == PackageFile::manifestEntryName || getEntryExtension (entryName) != extension)
                continue;

            const auto itemName = getEntryBaseName (entryName);
            auto stream = package->openContentEntry (entryName);
            if (stream == nullptr || itemName.isEmpty())
                continue;

            auto* item = found.add (new ContentItem (readItemInfo (*stream, itemName)));
            item->source = this;
            item->name = itemName;
            item->location = entryName;
            addMissingStrings (tags, item->info.tags);
        }
    }

    {
        const juce::ScopedLock sl (getItemsLock());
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
    if (entry == nullptr || stream == nullptr || ! isLegalItemName (itemName))
        return {};

    const auto exportFolder = destination.getChildFile (getName());
    if (! exportFolder.isDirectory() && ! exportFolder.createDirectory())
        return {};

    const auto target = exportFolder.getChildFile (itemName + extension);
    if (! SafeFileWriter::writeFromStream (target, *stream, entry->uncompressedSize))
        return {};
    return target.getFullPathName();
}
