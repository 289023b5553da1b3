/*
 * Packs named byte blocks into a signed skin package made of two nested zip archives built in
 * memory. The content archive deflates the given entries in order and appends the manifest
 * document. Its digest is signed with the caller's private key, and the outer archive stores the
 * signature as "hash" and the content archive, uncompressed, as "content". Every entry carries the
 * same fixed time, so identical input gives identical bytes. readFolder gathers a folder's skin
 * files in sorted order for this path.
 */
#include "skin/SkinPacker.h"

#include "content/PackageFile.h"
#include "content/PackageSigner.h"

namespace
{
void addEntry (juce::ZipFile::Builder& builder, const juce::MemoryBlock& data, int compression, const juce::String& name)
{
    // The stream keeps its own copy of the data and the builder takes ownership of the stream, so
    // the block only has to live until this call returns.
    builder.addEntry (new juce::MemoryInputStream (data, true), compression, name, SkinPacker::getEntryTime());
}

juce::MemoryBlock write (juce::ZipFile::Builder& builder)
{
    juce::MemoryBlock zip;
    // The false argument makes the stream overwrite the block instead of appending to it; flushing
    // before the return ensures every written byte is in the block.
    juce::MemoryOutputStream out (zip, false);
    builder.writeToStream (out, nullptr);
    out.flush();
    return zip;
}
} // namespace

juce::Time SkinPacker::getEntryTime()
{
    // Local fields are what the zip stores, so every time zone writes the same bytes.
    return juce::Time (2024, 0, 1, 0, 0, 0, 0, true);
}

juce::String SkinPacker::manifestText (const Manifest& manifest)
{
    juce::XmlElement root ("Package");
    root.setAttribute ("product", manifest.product);
    root.setAttribute ("module", manifest.module);
    root.setAttribute ("type", manifest.type);
    root.setAttribute ("name", manifest.name);
    root.setAttribute ("revision", manifest.revision);
    root.setAttribute ("author", manifest.author);
    root.setAttribute ("organization", manifest.organization);
    return root.toString();
}

juce::MemoryBlock SkinPacker::buildContentArchive (const std::vector<Entry>& entries, const Manifest& manifest)
{
    juce::ZipFile::Builder builder;
    for (const auto& entry : entries)
        addEntry (builder, entry.data, 9, entry.name);
    const auto text = manifestText (manifest);
    addEntry (builder, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), 9, PackageFile::manifestEntryName);
    return write (builder);
}

bool SkinPacker::buildPackage (const std::vector<Entry>& entries, const Manifest& manifest,
                               const juce::String& privateKey, juce::MemoryBlock& package)
{
    const auto content = buildContentArchive (entries, manifest);
    juce::MemoryInputStream contentStream (content, false);
    // The signed digest covers the content archive's bytes exactly as they are stored below.
    const auto hash = PackageSigner::signDigest (PackageSigner::digestOf (contentStream), privateKey);
    // An empty signature means the key could not sign, and no package is produced.
    if (hash.isEmpty())
        return false;

    juce::ZipFile::Builder builder;
    // Both entries use level 0, so the content archive's bytes sit unchanged inside the package.
    addEntry (builder, juce::MemoryBlock (hash.toRawUTF8(), hash.getNumBytesAsUTF8()), 0, "hash");
    addEntry (builder, content, 0, "content");
    package = write (builder);
    return package.getSize() > 0;
}

bool SkinPacker::writePackage (const std::vector<Entry>& entries, const Manifest& manifest,
                               const juce::String& privateKey, const juce::File& target)
{
    juce::MemoryBlock package;
    // The file is written only when the package was built; a failed write also gives false.
    return buildPackage (entries, manifest, privateKey, package) && target.replaceWithData (package.getData(), package.getSize());
}

std::vector<SkinPacker::Entry> SkinPacker::readFolder (const juce::File& folder)
{
    std::vector<Entry> entries;
    auto files = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*");
    // Sorting fixes the entry order, so the package does not depend on the order in which the file
    // system lists files.
    files.sort();
    for (const auto& file : files)
    {
        const auto name = file.getFileName();
        if (! (name.matchesWildcard ("*.orvogui", true) || name.matchesWildcard ("*.png", true)
               || name.matchesWildcard ("*.ttf", true)))
            continue;
        Entry entry { name, {} };
        // Files that cannot be read are left out without an error.
        if (file.loadFileAsData (entry.data))
            entries.push_back (std::move (entry));
    }
    return entries;
}
