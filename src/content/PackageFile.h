#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** One signed package file (".orvopkg"): an outer zip holding "content", an inner zip of content
    files with the manifest "__desc__", and "hash", the inner zip's MD5 digest signed with the
    package key. The inner archive opens only when the digest matches; a package that fails is
    simply empty. The file is opened once and every entry is read in place through that one
    opening, never copied.

    Entry streams may be opened and read on several threads at once (the skin loader, the
    browsers' jobs, the host's thread restoring a state). All of them read the one content stream,
    so each is made and used under the package's entry lock; entry streams come only from
    openContentEntry (never from the archive itself) and do not outlive the package. */
class PackageFile
{
public:
    /** What "__desc__" says about the package. */
    struct Manifest
    {
        juce::String product, module, type, name;
        int revision = 0;
        juce::String author, organization;
        /** When this object was made; the manifest does not set it. */
        juce::Time timeStamp;
        /** The manifest's "ExtraData" element as a tree; invalid when absent. */
        juce::ValueTree extraData;
    };

    /** Opens and checks the package; publicKey "exponent,modulus" in hexadecimal, empty for the
        key this build embeds. Never fails loudly. */
    explicit PackageFile (const juce::File& file, const juce::String& publicKey = {});
    ~PackageFile();

    PackageFile (const PackageFile&) = delete;
    PackageFile& operator= (const PackageFile&) = delete;

    /** Why a package is not valid, as far as opening it showed; none for a valid one. */
    enum class Problem
    {
        none,
        missing,             // no file at the path
        folder,              // a folder at the path
        unreadable,          // the user may not read the file
        notAnArchive,        // bytes of another kind, no regular file (a pipe, a device), or too large
        damagedArchive,      // an archive whose directory or entries cannot be read
        noSignature,         // no "hash" entry
        noContent,           // no "content" entry
        signatureInvalid,    // the hash does not decode with the key
        contentChanged,      // the content's digest is not the signed one
        contentNotAnArchive, // signed content that is no archive
    };

    /** True when the digest matched and the inner archive is open. */
    bool isValid() const noexcept { return innerArchive != nullptr; }
    Problem getProblem() const noexcept { return problem; }

    /** The inner archive (its entries in archive order, "__desc__" among them); null when the
        package is not valid. */
    juce::ZipFile* getContentArchive() const noexcept { return innerArchive.get(); }

    /** A new stream on the inner entry of exactly that name; null when the package is not valid,
        the entry is missing or it is the manifest "__desc__". */
    std::unique_ptr<juce::InputStream> openContentEntry (const juce::String& entryName) const;

    const Manifest& getManifest() const noexcept { return manifest; }

    /** The CRC-32 the inner archive's directory records for the entry; false when it has none. */
    bool getEntryChecksum (const juce::String& entryName, juce::uint32& checksum) const;

    static constexpr const char* manifestEntryName = "__desc__";

    /** Larger files are no package and are not read: the product's largest, the skin at 200 %,
        is about 7 MiB, a preset package far less. */
    static constexpr juce::int64 maximumPackageBytes = (juce::int64) 256 * 1024 * 1024;

private:
    /** Opens and checks the outer archive and the signed content, noting the first problem. */
    void open (const juce::File& file, const juce::String& key);
    static bool startsAsAnArchive (juce::InputStream& stream);
    /** Whether the stream ends with a zip end record whose directory ends where the record
        begins: only then does JUCE's reader not take the whole stream into memory. */
    static bool endsWithADirectory (juce::InputStream& stream);
    void readManifest();
    /** Reads the CRC-32 of every entry from the inner archive's central directory. */
    void readChecksums();

    /** The one opening of the file; the outer archive reads through it. */
    std::unique_ptr<juce::InputStream> fileStream;
    std::unique_ptr<juce::ZipFile> outerArchive;
    std::unique_ptr<juce::InputStream> contentStream;
    std::unique_ptr<juce::ZipFile> innerArchive;
    /** Held while an entry stream is made, read, moved or deleted: JUCE's entry streams position
        and read the shared content stream under the archive's own lock, but read their entry's
        header from it, while they are made, without that lock. */
    mutable juce::CriticalSection entryLock;
    Manifest manifest;
    juce::HashMap<juce::String, juce::uint32> checksums;
    Problem problem = Problem::none;

    JUCE_LEAK_DETECTOR (PackageFile)
};
