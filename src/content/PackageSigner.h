#pragma once

#include <juce_core/juce_core.h>

/** The signature of package files: "hash" holds the MD5 digest of the inner archive raised to
    the private exponent modulo the modulus; opening raises it to the public exponent and compares
    the lower-case digest text. Keys are texts "exponent,modulus" in hexadecimal. Packing needs
    only juce_core and juce_cryptography, so the key tool compiles this file itself and the
    library embeds the public key without a build cycle. */
class PackageSigner
{
public:
    /** A new key pair (2048-bit modulus by default, seeded from the system's random source). */
    static bool createKeyPair (juce::String& publicKey, juce::String& privateKey, int numBits = 2048);

    /** The digest a "hash" text stands for, as 32 or more lower-case hexadecimal digits; empty
        for a malformed key, a text too long for the key or a number not below the modulus. */
    static juce::String decodeHash (const juce::String& hashText, const juce::String& publicKey);

    /** The "hash" text of a digest (hexadecimal) under the private key; empty for a bad key. */
    static juce::String signDigest (const juce::String& digestHex, const juce::String& privateKey);

    /** MD5 of a stream's remaining bytes as 32 lower-case hexadecimal digits. */
    static juce::String digestOf (juce::InputStream& stream);

    /** Zips the files below the folder (names relative to it with "/", "__desc__" included,
        hidden files left out) into the inner archive. */
    static bool buildInnerArchive (const juce::File& folder, juce::MemoryBlock& archive);

    /** Writes a package: the inner archive stored uncompressed as "content" (so entries can be
        read in place) and its signed digest as "hash". */
    static bool writePackage (const juce::MemoryBlock& innerArchive, const juce::String& privateKey,
                              const juce::File& target);

    /** The longest "hash" text accepted for a key (surrounding white space aside): as many digits
        as its modulus. */
    static int getMaximumHashLength (const juce::String& publicKey);
};
