/*
 * Supplies key pairs, zip archives and package files for tests of package signing. getTestKeys
 * reuses the pair stored in the build tree's "test-package-key" folder when TAMBOREL_BUILD_DIR
 * names one and both files hold text; otherwise it makes a 2048-bit pair. Each getter builds its
 * pair once per process in a function-local static, so later calls return the same reference.
 * makeZip builds text entries in memory, writeSignedPackage hands an inner archive to
 * PackageSigner, and writeRawPackage writes bodies uncompressed into the file without signing.
 */
#include "support/PackageTestKeys.h"

#include "content/PackageSigner.h"

#include <cstdlib>

namespace ContentTests
{
namespace
{
KeyPair readOrMakeKeys()
{
    if (const auto* buildDir = std::getenv ("TAMBOREL_BUILD_DIR"))
    {
        const auto folder = juce::File (buildDir).getChildFile ("test-package-key");
        KeyPair keys { folder.getChildFile ("package.public").loadFileAsString().trim(),
                       folder.getChildFile ("package.private").loadFileAsString().trim() };
        // Both halves must be present; if one file is missing or blank, a fresh pair is made
        // rather than mixing a stored half with nothing.
        if (keys.publicKey.isNotEmpty() && keys.privateKey.isNotEmpty())
            return keys;
    }

    KeyPair keys;
    PackageSigner::createKeyPair (keys.publicKey, keys.privateKey, 2048);
    return keys;
}
} // namespace

const KeyPair& getTestKeys()
{
    // A local static is initialised once even when threads call at once, so every test in the
    // process signs with one pair.
    static const KeyPair keys = readOrMakeKeys();
    return keys;
}

const KeyPair& getOtherKeys()
{
    static const KeyPair keys = [] {
        KeyPair k;
        PackageSigner::createKeyPair (k.publicKey, k.privateKey, 512);
        return k;
    }();
    return keys;
}

juce::MemoryBlock makeZip (const Entries& entries, int compressionLevel)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, body] : entries)
        builder.addEntry (new juce::MemoryInputStream (body.toRawUTF8(), body.getNumBytesAsUTF8(), true),
                          compressionLevel, name, juce::Time (2024, 0, 1, 0, 0));

    juce::MemoryBlock zip;
    // With false the stream writes from the block's start rather than appending.
    juce::MemoryOutputStream out (zip, false);
    builder.writeToStream (out, nullptr);
    // Flushing trims the block to the bytes written before it is returned.
    out.flush();
    return zip;
}

bool writeSignedPackage (const juce::File& file, const juce::MemoryBlock& innerArchive, const juce::String& privateKey)
{
    return PackageSigner::writePackage (innerArchive, privateKey, file);
}

bool writeRawPackage (const juce::File& file, const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, body] : entries)
        builder.addEntry (new juce::MemoryInputStream (body, true), 0, name, juce::Time (2024, 0, 1, 0, 0));

    // The inner scope ends the stream, so its destructor settles the block's size before the file
    // is written from it.
    juce::MemoryBlock zip;
    {
        juce::MemoryOutputStream out (zip, false);
        // A failed write returns false and leaves the file untouched.
        if (! builder.writeToStream (out, nullptr))
            return false;
    }
    return file.replaceWithData (zip.getData(), zip.getSize());
}
} // namespace ContentTests
