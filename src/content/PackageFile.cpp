#include "content/PackageFile.h"

#include "content/PackageKey.h"
#include "content/PackageSigner.h"
#include "core/CheckedFileInputStream.h"
#include "core/XmlDocumentReader.h"

namespace
{
/** A manifest is a small document; anything larger is not one. */
constexpr juce::int64 maximumManifestBytes = 1 << 20;

/** The content's MD5 digest in hexadecimal. */
constexpr int digestDigits = 32;

/** The whole of an entry as text, or empty when it is larger than the limit or cannot be read. */
juce::String readEntryText (juce::ZipFile& archive, const juce::ZipFile::ZipEntry& entry, juce::int64 maximumBytes)
{
    if (entry.uncompressedSize < 0 || entry.uncompressedSize > maximumBytes)
        return {};

    std::unique_ptr<juce::InputStream> stream (archive.createStreamForEntry (entry));
    if (stream == nullptr)
        return {};

    juce::MemoryBlock bytes;
    stream->readIntoMemoryBlock (bytes, (ssize_t) entry.uncompressedSize);
    return bytes.toString();
}

/** An entry stream of the inner archive that does all its work under the package's entry lock. */
class LockedEntryStream final : public juce::InputStream
{
public:
    LockedEntryStream (juce::CriticalSection& lockToUse, std::unique_ptr<juce::InputStream> entryStream)
        : lock (lockToUse), stream (std::move (entryStream))
    {
    }

    ~LockedEntryStream() override
    {
        const juce::ScopedLock sl (lock);
        stream.reset();
    }

    juce::int64 getTotalLength() override
    {
        const juce::ScopedLock sl (lock);
        return stream->getTotalLength();
    }

    bool isExhausted() override
    {
        const juce::ScopedLock sl (lock);
        return stream->isExhausted();
    }

    int read (void* destination, int maxBytes) override
    {
        const juce::ScopedLock sl (lock);
        return stream->read (destination, maxBytes);
    }

    juce::int64 getPosition() override
    {
        const juce::ScopedLock sl (lock);
        return stream->getPosition();
    }

    bool setPosition (juce::int64 position) override
    {
        const juce::ScopedLock sl (lock);
        return stream->setPosition (position);
    }

    void skipNextBytes (juce::int64 numBytes) override
    {
        const juce::ScopedLock sl (lock);
        stream->skipNextBytes (numBytes);
    }

private:
    juce::CriticalSection& lock;
    std::unique_ptr<juce::InputStream> stream;
};
} // namespace

PackageFile::PackageFile (const juce::File& file, const juce::String& publicKey)
{
    manifest.timeStamp = juce::Time::getCurrentTime();
    open (file, publicKey.isNotEmpty() ? publicKey : juce::String (getEmbeddedPackagePublicKey()));

    if (innerArchive == nullptr)
    {
        contentStream.reset();
        outerArchive.reset();
        fileStream.reset();
    }
}

void PackageFile::open (const juce::File& file, const juce::String& key)
{
    // The file is opened once, without waiting, and everything is read through that opening:
    // asked by its path again, it could be another file by then, or a pipe whose opening waits
    // for a writer. Only a regular file of a package's size that starts as an archive and ends
    // with an archive's directory reaches JUCE's reader, which takes a file without a directory
    // into memory whole.
    auto stream = std::make_unique<CheckedFileInputStream> (file, maximumPackageBytes);
    switch (stream->getRefusal())
    {
        case CheckedFileInputStream::Refusal::none: break;
        case CheckedFileInputStream::Refusal::missing: problem = Problem::missing; return;
        case CheckedFileInputStream::Refusal::folder: problem = Problem::folder; return;
        case CheckedFileInputStream::Refusal::unreadable: problem = Problem::unreadable; return;
        case CheckedFileInputStream::Refusal::notRegular:
        case CheckedFileInputStream::Refusal::tooLarge: problem = Problem::notAnArchive; return;
    }
    if (! startsAsAnArchive (*stream))
    {
        problem = Problem::notAnArchive;
        return;
    }
    if (! endsWithADirectory (*stream))
    {
        problem = Problem::damagedArchive;
        return;
    }

    fileStream = std::move (stream);
    outerArchive = std::make_unique<juce::ZipFile> (fileStream.get(), false);
    if (outerArchive->getNumEntries() == 0)
    {
        problem = Problem::damagedArchive;
        return;
    }

    const auto* hashEntry = outerArchive->getEntry ("hash", false);
    const auto* contentEntry = outerArchive->getEntry ("content", false);
    if (hashEntry == nullptr)
    {
        problem = Problem::noSignature;
        return;
    }
    if (contentEntry == nullptr)
    {
        problem = Problem::noContent;
        return;
    }

    const auto expectedDigest = PackageSigner::decodeHash (
        readEntryText (*outerArchive, *hashEntry, PackageSigner::getMaximumHashLength (key) + 16), key);
    // The package's key turns the signature back into an MD5 digest of 32 hexadecimal digits;
    // any other key gives a number of its own size, which no digest can match.
    if (expectedDigest.length() != digestDigits)
    {
        problem = Problem::signatureInvalid;
        return;
    }

    contentStream.reset (outerArchive->createStreamForEntry (*contentEntry));
    if (contentStream == nullptr)
    {
        problem = Problem::damagedArchive;
        return;
    }
    const auto digest = PackageSigner::digestOf (*contentStream);
    // A stream that ended early would digest fewer bytes than the entry claims.
    if (digest != expectedDigest || contentStream->getPosition() != contentEntry->uncompressedSize)
    {
        problem = Problem::contentChanged;
        return;
    }
    if (! contentStream->setPosition (0))
    {
        problem = Problem::damagedArchive;
        return;
    }

    innerArchive = std::make_unique<juce::ZipFile> (contentStream.get(), false);
    // JUCE opens anything as an archive; bytes without a directory are no archive.
    if (innerArchive->getNumEntries() == 0)
    {
        innerArchive.reset();
        problem = Problem::contentNotAnArchive;
        return;
    }
    readManifest();
    readChecksums();
}

bool PackageFile::startsAsAnArchive (juce::InputStream& stream)
{
    // A zip file starts with an entry's local header, or with the end record when it is empty.
    char start[4] = {};
    return stream.setPosition (0) && stream.read (start, 4) == 4 && start[0] == 'P' && start[1] == 'K'
           && ((start[2] == 3 && start[3] == 4) || (start[2] == 5 && start[3] == 6));
}

bool PackageFile::endsWithADirectory (juce::InputStream& stream)
{
    // The end record lies within the last 64 KiB + 22 bytes (its comment is at most 65535 long),
    // and the directory it points to ends where it begins (JUCE's reader also takes a directory
    // said to start 4 bytes late). Bytes of another kind almost never hold such a record.
    constexpr juce::int64 recordBytes = 22, longestComment = 65535;
    const auto total = stream.getTotalLength();
    const auto tailStart = juce::jmax ((juce::int64) 0, total - recordBytes - longestComment);
    juce::MemoryBlock tail;
    if (total < recordBytes || ! stream.setPosition (tailStart)
        || stream.readIntoMemoryBlock (tail, (ssize_t) (total - tailStart)) != (size_t) (total - tailStart))
        return false;

    const auto* t = static_cast<const juce::uint8*> (tail.getData());
    for (auto i = (juce::int64) tail.getSize() - recordBytes; i >= 0; --i)
    {
        if (juce::ByteOrder::littleEndianInt (t + i) != 0x06054b50)
            continue;
        const auto recordStart = tailStart + i;
        const auto directorySize = (juce::int64) juce::ByteOrder::littleEndianInt (t + i + 12);
        const auto directoryStart = (juce::int64) juce::ByteOrder::littleEndianInt (t + i + 16);
        const auto directoryEnd = directoryStart + directorySize;
        return directorySize <= recordStart && directoryEnd <= recordStart + 4 && directoryEnd >= recordStart;
    }
    return false;
}

PackageFile::~PackageFile()
{
    innerArchive.reset();
    contentStream.reset();
    outerArchive.reset();
    fileStream.reset();
}

void PackageFile::readManifest()
{
    const auto* entry = innerArchive->getEntry (manifestEntryName, false);
    if (entry == nullptr)
        return;

    const auto xml = XmlDocumentReader::parse (readEntryText (*innerArchive, *entry, maximumManifestBytes));
    if (xml == nullptr)
        return;

    const auto tree = juce::ValueTree::fromXml (*xml);
    manifest.product = tree.getProperty ("product").toString();
    manifest.module = tree.getProperty ("module").toString();
    manifest.type = tree.getProperty ("type").toString();
    manifest.name = tree.getProperty ("name").toString();
    manifest.revision = (int) tree.getProperty ("revision", 0);
    manifest.author = tree.getProperty ("author").toString();
    manifest.organization = tree.getProperty ("organization").toString();
    manifest.extraData = tree.getChildWithName ("ExtraData");
}

std::unique_ptr<juce::InputStream> PackageFile::openContentEntry (const juce::String& entryName) const
{
    if (innerArchive == nullptr || entryName == manifestEntryName)
        return nullptr;

    const auto* entry = innerArchive->getEntry (entryName, false);
    if (entry == nullptr)
        return nullptr;

    const juce::ScopedLock sl (entryLock);
    std::unique_ptr<juce::InputStream> stream (innerArchive->createStreamForEntry (*entry));
    if (stream == nullptr)
        return nullptr;
    return std::make_unique<LockedEntryStream> (entryLock, std::move (stream));
}

void PackageFile::readChecksums()
{
    // The zip directory's end record lies within the last 64 KiB + 22 bytes of the archive.
    const auto total = contentStream->getTotalLength();
    const auto tailStart = juce::jmax ((juce::int64) 0, total - 65557);
    juce::MemoryBlock tail;
    if (! contentStream->setPosition (tailStart)
        || contentStream->readIntoMemoryBlock (tail, (ssize_t) (total - tailStart)) != (size_t) (total - tailStart))
        return;

    const auto* t = static_cast<const juce::uint8*> (tail.getData());
    for (auto i = (juce::int64) tail.getSize() - 22; i >= 0; --i)
    {
        if (juce::ByteOrder::littleEndianInt (t + i) != 0x06054b50)
            continue;

        const auto directorySize = (juce::int64) juce::ByteOrder::littleEndianInt (t + i + 12);
        const auto directoryStart = (juce::int64) juce::ByteOrder::littleEndianInt (t + i + 16);
        juce::MemoryBlock directory;
        if (directoryStart + directorySize > total || ! contentStream->setPosition (directoryStart)
            || contentStream->readIntoMemoryBlock (directory, (ssize_t) directorySize) != (size_t) directorySize)
            return;

        const auto* d = static_cast<const juce::uint8*> (directory.getData());
        for (size_t pos = 0; pos + 46 <= directory.getSize();)
        {
            if (juce::ByteOrder::littleEndianInt (d + pos) != 0x02014b50)
                break;
            const auto nameLength = (size_t) juce::ByteOrder::littleEndianShort (d + pos + 28);
            if (pos + 46 + nameLength > directory.getSize())
                break;
            checksums.set (juce::String::fromUTF8 (reinterpret_cast<const char*> (d + pos + 46), (int) nameLength),
                           juce::ByteOrder::littleEndianInt (d + pos + 16));
            pos += 46 + nameLength + juce::ByteOrder::littleEndianShort (d + pos + 30)
                   + juce::ByteOrder::littleEndianShort (d + pos + 32);
        }
        return;
    }
}

bool PackageFile::getEntryChecksum (const juce::String& entryName, juce::uint32& checksum) const
{
    if (! checksums.contains (entryName))
        return false;
    checksum = checksums[entryName];
    return true;
}
