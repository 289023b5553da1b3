/*
 * Makes skin entries and images for tests, writes and reads signed packages through SkinPacker and
 * PackageFile, and implements MemorySkin, which serves a vector of entries by name. imageDeclaring
 * encodes a small real image with JUCE, then patches its header in place, recomputing the PNG
 * chunk's CRC. MemorySkin hides the manifest entry from lookups, caches each decoded image by
 * name, and picks descriptions with PackageSkin's naming rule.
 */
#include "support/SkinFixtures.h"

#include "content/PackageFile.h"
#include "skin/PackageSkin.h"
#include "support/PackageTestKeys.h"

namespace SkinFixtures
{
SkinPacker::Entry text (const juce::String& name, const juce::String& body)
{
    // The body is stored as raw UTF-8 bytes without a terminating null.
    return { name, juce::MemoryBlock (body.toRawUTF8(), body.getNumBytesAsUTF8()) };
}

juce::Colour frameColour (int frame)
{
    // e.g. frame 0 is (20, 200, 0) and frame 1 is (57, 147, 11); alpha is always 255.
    return juce::Colour ((juce::uint8) (20 + (frame * 37) % 230), (juce::uint8) (200 - (frame * 53) % 180),
                         (juce::uint8) (frame * 11 % 256), (juce::uint8) 255);
}

juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

namespace
{
juce::uint32 crc32Of (const juce::uint8* bytes, size_t size)
{
    // Bitwise CRC-32 as PNG chunks carry it: start from all ones, shift once per bit, invert at
    // the end.
    juce::uint32 crc = 0xffffffff;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian (juce::uint8* at, juce::uint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = (juce::uint8) (value >> (8 * (bytes - 1 - i)));
}

void appendLittleEndian16 (juce::MemoryOutputStream& out, int value)
{
    // GIF stores its sizes low byte first.
    out.writeByte ((char) (value & 0xff));
    out.writeByte ((char) ((value >> 8) & 0xff));
}
} // namespace

juce::MemoryBlock imageDeclaring (const juce::String& format, int width, int height)
{
    if (format == "gif")
    {
        juce::MemoryOutputStream out;
        out.write ("GIF89a", 6);
        // The logical screen size.
        appendLittleEndian16 (out, width);
        appendLittleEndian16 (out, height);
        out.write ("\0\0\0", 3); // no palette, background, aspect
        // Image separator, then the descriptor's left, top, width and height and a zero flags
        // byte; no pixel data follows.
        out.writeByte (',');
        for (const int value : { 0, 0, width, height })
            appendLittleEndian16 (out, value);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // A 1 x 1 PNG or an 8 x 8 JPEG, cleared to black.
    juce::Image image (juce::Image::RGB, format == "png" ? 1 : 8, format == "png" ? 1 : 8, true);
    juce::MemoryOutputStream out;
    if (format == "png")
        juce::PNGImageFormat().writeImageToStream (image, out);
    else
        juce::JPEGImageFormat().writeImageToStream (image, out);
    auto bytes = out.getMemoryBlock();
    auto* b = static_cast<juce::uint8*> (bytes.getData());

    if (format == "png")
    {
        // Signature (8), the chunk's length (4), "IHDR", width, height, ..., its CRC after 13 bytes.
        putBigEndian (b + 16, (juce::uint32) width, 4);
        putBigEndian (b + 20, (juce::uint32) height, 4);
        // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and sits
        // right after them at 29.
        putBigEndian (b + 29, crc32Of (b + 12, 17), 4);
        return bytes;
    }

    // The baseline frame header: FF C0, its length (2), precision (1), height (2), width (2).
    for (size_t i = 0; i + 9 <= bytes.getSize(); ++i)
        if (b[i] == 0xff && b[i + 1] == 0xc0)
        {
            // Only the first FF C0 marker is patched; the loop bound keeps i + 8 inside the data.
            // Height precedes width, two bytes each.
            putBigEndian (b + i + 5, (juce::uint32) height, 2);
            putBigEndian (b + i + 7, (juce::uint32) width, 2);
            break;
        }
    return bytes;
}

SkinPacker::Entry strip (const juce::String& name, int frameWidth, int frameHeight, int frames)
{
    juce::Image image (juce::Image::ARGB, frameWidth, frameHeight * frames, true);
    {
        // The Graphics context lives in its own block so it is finished before the image is
        // encoded.
        juce::Graphics g (image);
        for (int i = 0; i < frames; ++i)
        {
            g.setColour (frameColour (i));
            g.fillRect (0, i * frameHeight, frameWidth, frameHeight);
        }
    }
    return { name, pngOf (image) };
}

juce::String description (const juce::String& body, const juce::String& guiVersion)
{
    // The root's id and application attributes are fixed; only gui_ver and the body vary.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PluginEditor id=\"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\" gui_ver=\""
           + guiVersion + "\" application=\"Tests\">" + body + "</PluginEditor>";
}

bool writeTestPackage (const juce::File& file, const Entries& entries)
{
    SkinPacker::Manifest manifest;
    // The manifest is named after the file without its extension.
    manifest.name = file.getFileNameWithoutExtension();
    return SkinPacker::writePackage (entries, manifest, ContentTests::getTestKeys().privateKey, file);
}

bool writeBuildKeyPackage (const juce::File& file, const Entries& entries)
{
    // The key is read from package.private in the build's key folder and trimmed; a missing or
    // empty file gives an empty string, and the function returns false.
    const auto privateKey = juce::File (TAMBOREL_PACKAGE_KEY_DIR).getChildFile ("package.private").loadFileAsString().trim();
    if (privateKey.isEmpty())
        return false;
    SkinPacker::Manifest manifest;
    manifest.name = file.getFileNameWithoutExtension();
    return SkinPacker::writePackage (entries, manifest, privateKey, file);
}

Entries readPackageEntries (const juce::File& file)
{
    Entries entries;
    const PackageFile package (file);
    auto* archive = package.getContentArchive();
    if (archive == nullptr)
        return entries;
    for (int i = 0; i < archive->getNumEntries(); ++i)
    {
        const auto name = archive->getEntry (i)->filename;
        // The manifest is skipped, so the result lists only content entries.
        if (name == PackageFile::manifestEntryName)
            continue;
        juce::MemoryBlock data;
        // An entry whose stream fails to open is still listed, with empty data.
        if (auto stream = package.openContentEntry (name))
            stream->readIntoMemoryBlock (data);
        entries.push_back ({ name, std::move (data) });
    }
    return entries;
}

//==================================================================================================
MemorySkin::MemorySkin (ParameterManager* manager, Entries e) : Skin (manager), entries (std::move (e)) {}

const SkinPacker::Entry* MemorySkin::find (const juce::String& name) const
{
    // Matches names exactly and returns the first of any duplicates; the manifest name never
    // matches.
    if (name == PackageFile::manifestEntryName)
        return nullptr;
    for (const auto& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

juce::Image MemorySkin::getImage (const juce::String& name)
{
    // Images are cached by name; a name with no entry is not cached, but a failed decode caches an
    // invalid image.
    if (const auto found = images.find (name); found != images.end())
        return found->second;
    const auto* entry = find (name);
    if (entry == nullptr)
        return {};
    return images[name] = juce::ImageFileFormat::loadFrom (entry->data.getData(), entry->data.getSize());
}

bool MemorySkin::hasEntry (const juce::String& name)
{
    if (name == PackageFile::manifestEntryName)
        return false;
    for (const auto& entry : entries)
        if (entry.name.equalsIgnoreCase (name))
            return true;
    return false;
}

juce::String MemorySkin::getText (const juce::String& name)
{
    const auto* entry = find (name);
    // A missing entry gives an empty string.
    return entry != nullptr ? entry->data.toString() : juce::String();
}

void MemorySkin::readEntry (const juce::String& name, juce::MemoryBlock& block)
{
    if (const auto* entry = find (name))
        block.append (entry->data.getData(), entry->data.getSize());
}

juce::String MemorySkin::getDescriptionEntryName (const juce::String& name)
{
    for (const auto& entry : entries)
        if (PackageSkin::isDescriptionName (entry.name) && (name.isEmpty() || entry.name == name))
            return entry.name;
    return {};
}

juce::ValueTree MemorySkin::getDescription (const juce::String& name)
{
    const auto entryName = getDescriptionEntryName (name);
    if (entryName.isEmpty())
        return {};
    const auto xml = juce::parseXML (getText (entryName));
    // A root tag other than PluginEditor, compared regardless of case, gives an empty tree.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("PluginEditor"))
        return {};
    return juce::ValueTree::fromXml (*xml);
}
} // namespace SkinFixtures
