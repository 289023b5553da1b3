/*
 * Packages are signed with raw RSA over an MD5 digest, with both key halves written as
 * "exponent,modulus" in hexadecimal. Writing a package zips a folder into the inner archive,
 * digests it, raises the digest to the private exponent and stores both results in an outer zip,
 * which SafeFileWriter writes. Reading calls decodeHash with the public key and compares the
 * result with digestOf of the content.
 */
#include "content/PackageSigner.h"

#include "core/SafeFileWriter.h"

#include <juce_cryptography/juce_cryptography.h>

#include <random>

namespace
{
bool parseKey (const juce::String& key, juce::BigInteger& exponent, juce::BigInteger& modulus)
{
    // The text is split only at commas, so exactly one comma must separate the two numbers, and
    // each must be plain hexadecimal apart from surrounding white space.
    const auto parts = juce::StringArray::fromTokens (key.trim(), ",", "");
    if (parts.size() != 2 || ! parts[0].trim().containsOnly ("0123456789abcdefABCDEF")
        || ! parts[1].trim().containsOnly ("0123456789abcdefABCDEF"))
        return false;

    exponent.parseString (parts[0].trim(), 16);
    modulus.parseString (parts[1].trim(), 16);
    // getHighestBit gives the index of the top set bit, so the modulus needs at least 130 bits and
    // is larger than any 128-bit MD5 digest.
    return ! exponent.isZero() && modulus.getHighestBit() > 128;
}
} // namespace

bool PackageSigner::createKeyPair (juce::String& publicKey, juce::String& privateKey, int numBits)
{
    // JUCE's own seeding draws on the clock; the system's random source is what a key needs.
    std::random_device device;
    // Sixty-four values are drawn from the system source and used as the seeds for JUCE's key
    // generator.
    std::vector<int> seeds (64);
    for (auto& seed : seeds)
        seed = (int) device();

    juce::RSAKey publicHalf, privateHalf;
    juce::RSAKey::createKeyPair (publicHalf, privateHalf, numBits, seeds.data(), (int) seeds.size());
    publicKey = publicHalf.toString();
    privateKey = privateHalf.toString();
    // Both texts are assigned even when a half comes out invalid, so callers must check the
    // result.
    return publicHalf.isValid() && privateHalf.isValid();
}

juce::String PackageSigner::decodeHash (const juce::String& hashText, const juce::String& publicKey)
{
    juce::BigInteger exponent, modulus;
    const auto text = hashText.trim();
    if (! parseKey (publicKey, exponent, modulus) || text.length() > getMaximumHashLength (publicKey))
        return {};

    juce::BigInteger value;
    value.parseString (text, 16);
    // A value not below the modulus could not have come from exponentiation modulo it.
    if (value.compareAbsolute (modulus) >= 0)
        return {};

    // exponentModulo, not RSAKey::applyToValue, which asserts on zero and splits large values.
    value.exponentModulo (exponent, modulus);
    // The pad width of 32 restores leading zeros: a digest such as "0a3f…" comes back as "a3f…"
    // from the number and is padded to 32 digits again.
    return value.toString (16, 32).toLowerCase();
}

juce::String PackageSigner::signDigest (const juce::String& digestHex, const juce::String& privateKey)
{
    juce::BigInteger exponent, modulus;
    if (! parseKey (privateKey, exponent, modulus) || digestHex.isEmpty())
        return {};

    juce::BigInteger value;
    value.parseString (digestHex, 16);
    value.exponentModulo (exponent, modulus);
    // Unpadded, so the text can be shorter than the modulus has digits; getMaximumHashLength only
    // caps the length.
    return value.toString (16);
}

juce::String PackageSigner::digestOf (juce::InputStream& stream)
{
    return juce::MD5 (stream).toHexString();
}

bool PackageSigner::buildInnerArchive (const juce::File& folder, juce::MemoryBlock& archive)
{
    if (! folder.isDirectory())
        return false;

    juce::ZipFile::Builder builder;
    auto files = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*");
    // Hidden files are left behind (editor and system leftovers), except the package's filter
    // design, whose entry name begins with a dot.
    if (const auto design = folder.getChildFile (".filter"); design.existsAsFile())
        files.add (design);
    files.sort();    // a stable order whatever the file system's
    for (const auto& file : files)
        builder.addFile (file, 9, file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'));

    // False means the block's earlier content is replaced, not appended to.
    juce::MemoryOutputStream out (archive, false);
    return builder.writeToStream (out, nullptr);
}

bool PackageSigner::writePackage (const juce::MemoryBlock& innerArchive, const juce::String& privateKey,
                                  const juce::File& target)
{
    juce::MemoryInputStream content (innerArchive, false);
    const auto hash = signDigest (digestOf (content), privateKey);
    if (hash.isEmpty())
        return false;

    juce::ZipFile::Builder builder;
    // Level 0 stores the entries unpacked, and the copied bytes let the builder own each stream.
    builder.addEntry (new juce::MemoryInputStream (hash.toRawUTF8(), hash.getNumBytesAsUTF8(), true), 0, "hash",
                      juce::Time::getCurrentTime());
    builder.addEntry (new juce::MemoryInputStream (innerArchive, true), 0, "content", juce::Time::getCurrentTime());

    juce::MemoryBlock package;
    {
        // The stream is scoped so it finishes with the block before the block's data and size are
        // read.
        juce::MemoryOutputStream out (package, false);
        if (! builder.writeToStream (out, nullptr))
            return false;
    }
    return SafeFileWriter::writeData (target, package.getData(), package.getSize());
}

int PackageSigner::getMaximumHashLength (const juce::String& publicKey)
{
    // For "10001,<512 digits>" this is 512, the modulus digit count; a key without a comma gives
    // 0.
    return publicKey.fromFirstOccurrenceOf (",", false, false).trim().length();
}
