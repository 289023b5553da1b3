#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace ContentTests
{
/** A throwaway 2048-bit key pair for signing test packages. CTest's "TestPackageKey" fixture makes
    one per run in the build tree; a test run outside CTest makes its own once per process. */
struct KeyPair
{
    juce::String publicKey, privateKey;
};
const KeyPair& getTestKeys();

/** A small key pair of another signer (fast to make; only ever fails the check). */
const KeyPair& getOtherKeys();

using Entries = std::vector<std::pair<juce::String, juce::String>>;

/** A zip archive of the named entries (text bodies), in the order given, deflated unless
    compressionLevel is 0. */
juce::MemoryBlock makeZip (const Entries& entries, int compressionLevel = 9);

/** A package of an inner archive, signed with the key, written to the file. */
bool writeSignedPackage (const juce::File& file, const juce::MemoryBlock& innerArchive, const juce::String& privateKey);

/** A package whose outer entries are the given bodies as they are (for malformed packages). */
bool writeRawPackage (const juce::File& file, const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries);
} // namespace ContentTests
