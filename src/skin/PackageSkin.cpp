/*
 * Serves a skin's entries from a signed package that is opened at the first access and then kept.
 * Every entry stream goes through openEntry, which counts the lookup and refuses entries over
 * maximumEntryBytes. Images are checked against maximumImagePixels from their header before
 * decoding, and are cached by name. Descriptions are found by scanning the content archive for a
 * "*.orvogui" entry other than the manifest, then parsed and accepted only with a PluginEditor
 * root. describeMissingDescription repeats those steps to tell the user which one failed.
 */
#include "skin/PackageSkin.h"

#include "content/PackageFile.h"
#include "core/XmlDocumentReader.h"
#include "skin/ImageHeader.h"

namespace
{
/** Whether the image at the stream's position declares a size a skin's image may have; the
    stream is back at that position when it does. */
bool declaresAllowedSize (juce::InputStream& stream)
{
    // The start is saved because reading the header advances the stream, and loadFrom must begin
    // at the image's first byte; a stream that cannot seek back there counts as not allowed.
    const auto start = stream.getPosition();
    const auto size = ImageHeader::readSize (stream);
    // The product is taken in 64 bits so two large sides cannot overflow: 112 x 11312 = 1,266,944
    // pixels passes against 8192 x 8192 = 67,108,864; setPosition runs only once the size has
    // passed.
    return size.has_value() && (juce::int64) size->width * size->height <= PackageSkin::maximumImagePixels
           && stream.setPosition (start);
}

/** What the user reads of a package that did not open. */
juce::String describe (PackageFile::Problem problem)
{
    using Problem = PackageFile::Problem;
    switch (problem)
    {
        case Problem::missing: return "The skin package does not exist.";
        case Problem::folder: return "The skin package is a folder, not a file.";
        case Problem::unreadable: return "The skin package cannot be read: this user may not open it.";
        case Problem::notAnArchive: return "The file is not a skin package.";
        case Problem::damagedArchive: return "The skin package is damaged: its archive cannot be read.";
        case Problem::noSignature: return "The skin package carries no signature.";
        case Problem::noContent: return "The skin package holds no content.";
        case Problem::signatureInvalid:
            return "The skin package's signature is not valid: it was not signed with this product's key.";
        case Problem::contentChanged:
            return "The skin package was changed or damaged after it was signed: its content does not match its signature.";
        case Problem::contentNotAnArchive: return "The skin package's content is not an archive.";
        // A package without a problem has nothing to describe, so it gives the empty string.
        case Problem::none: break;
    }
    return {};
}
} // namespace

PackageSkin::PackageSkin (const juce::File& file, ParameterManager* manager, const juce::String& key)
    : Skin (manager), packagePath (file), publicKey (key)
{
}

PackageSkin::~PackageSkin()
{
    imageCache.clear();
    package.reset();
}

PackageFile& PackageSkin::openPackage()
{
    // The object is created once whatever the outcome, so a package that failed to open stays
    // failed and is not retried until the skin is deleted.
    if (package == nullptr)
        package = std::make_unique<PackageFile> (packagePath, publicKey);
    return *package;
}

bool PackageSkin::isDescriptionName (const juce::String& entryName)
{
    return entryName.matchesWildcard ("*.orvogui", true);
}

std::unique_ptr<juce::InputStream> PackageSkin::openEntry (const juce::String& name)
{
    // Counted before the open, so lookups of missing and oversized entries count as well.
    ++entryLookups;
    auto stream = openPackage().openContentEntry (name);
    // An oversized entry comes back null, just as a missing one does, so callers cannot tell the
    // two apart.
    if (stream != nullptr && stream->getTotalLength() > maximumEntryBytes)
        return nullptr;
    return stream;
}

juce::Image PackageSkin::getImage (const juce::String& name)
{
    // A missing entry is not cached and is looked up again on every call, while one that is
    // refused or undecodable is cached as a null image.
    if (! imageCache.contains (name))
    {
        auto stream = openEntry (name);
        if (stream == nullptr)
            return {};
        // An entry no format decodes, or one of too many pixels, is remembered as a null image,
        // so it is not read again.
        imageCache.set (name, declaresAllowedSize (*stream) ? juce::ImageFileFormat::loadFrom (*stream) : juce::Image());
    }
    return imageCache[name];
}

bool PackageSkin::hasEntry (const juce::String& name)
{
    // The manifest is never reported as present, matching getDescriptionEntryName, which skips it
    // too.
    if (name == PackageFile::manifestEntryName)
        return false;
    // There is no archive when the package did not open, so it then has no entries; the lookup
    // ignores case.
    if (const auto* archive = openPackage().getContentArchive())
        return archive->getEntry (name, true) != nullptr;
    return false;
}

juce::String PackageSkin::getText (const juce::String& name)
{
    // Read up to the reader's limit only: a longer entry is no text the skin can use.
    if (auto stream = openEntry (name))
        return XmlDocumentReader::readText (*stream);
    return {};
}

void PackageSkin::readEntry (const juce::String& name, juce::MemoryBlock& block)
{
    // The stream's bytes are appended to the block; a missing or oversized entry leaves the block
    // as it was.
    if (auto stream = openEntry (name))
        stream->readIntoMemoryBlock (block);
}

juce::String PackageSkin::getDescriptionEntryName (const juce::String& name)
{
    const auto* archive = openPackage().getContentArchive();
    if (archive == nullptr)
        return {};
    // The first match in archive order wins and the name is compared with case: with entries
    // "a.ORVOGUI" and "b.orvogui", an empty name gives "a.ORVOGUI" and "B.orvogui" gives nothing.
    for (int i = 0; i < archive->getNumEntries(); ++i)
    {
        const auto& entryName = archive->getEntry (i)->filename;
        if (entryName != PackageFile::manifestEntryName && isDescriptionName (entryName)
            && (name.isEmpty() || entryName == name))
            return entryName;
    }
    return {};
}

juce::ValueTree PackageSkin::getDescription (const juce::String& name)
{
    const auto entryName = getDescriptionEntryName (name);
    if (entryName.isEmpty())
        return {};
    // The text comes through openEntry, so an oversized description parses as nothing and yields
    // an empty tree; the root tag is compared ignoring case.
    const auto xml = XmlDocumentReader::parse (getText (entryName));
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("PluginEditor"))
        return {};
    return juce::ValueTree::fromXml (*xml);
}

juce::String PackageSkin::describeMissingDescription (const juce::String& name)
{
    auto& opened = openPackage();
    // The package's own problem comes first, so a damaged package is not reported as merely
    // lacking a description.
    if (! opened.isValid())
        return describe (opened.getProblem());

    const auto entryName = getDescriptionEntryName (name);
    if (entryName.isEmpty())
        return name.isEmpty() ? juce::String ("The skin package holds no GUI description (*.orvogui).")
                              : "The skin package holds no GUI description \"" + name + "\".";
    // Here an entry was found, so the only failures left are an unparsable text or a wrong root.
    const auto xml = XmlDocumentReader::parse (getText (entryName));
    if (xml == nullptr)
        return "The " + descriptionCalled (entryName) + " cannot be read as an XML document.";
    return "The " + descriptionCalled (entryName) + " has the root element <" + xml->getTagName()
           + ">, not <PluginEditor>.";
}
