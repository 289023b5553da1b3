// Damaged packages, seeded and bounded: truncations at many lengths and flipped bytes in the outer
// headers, "hash", "content" and the inner directory. Nothing may open unless its bytes are the
// signed ones; sources over a signed but damaged inner archive and the user-file readers over
// damaged files must neither crash nor hang.

#include "ContentFixture.h"

#include "content/PackageFile.h"
#include "support/PackageTestKeys.h"
#include "support/TextPackageContent.h"

using namespace ContentTests;

namespace
{
// A fixed seed makes every run damage the same bytes; each test adds its own offset to it, so the
// tests draw different sequences.
constexpr juce::int64 fuzzSeed = 0x7a3b01;

juce::MemoryBlock makeInnerArchive()
{
    // Nine entries: the description and eight items whose 40 words each make them long enough to
    // be compressed; tags cycle through t0, t1, t2.
    Entries entries { { "__desc__", "<Package name=\"Fuzz\" revision=\"2\"><ExtraData a=\"1\"/></Package>" } };
    for (int i = 0; i < 8; ++i)
    {
        juce::String text = "<Item state=\"s" + juce::String (i) + "\" tags=\"t" + juce::String (i % 3) + "\" desc=\"";
        for (int w = 0; w < 40; ++w)
            text << "word" << (w * i) << " ";
        entries.push_back ({ "Item " + juce::String (i) + ".txi", text + "\"/>" });
    }
    return makeZip (entries);
}

/** Offsets of every "PK" record signature in the bytes: local headers, the directory, its end. */
juce::Array<size_t> recordOffsets (const juce::MemoryBlock& bytes)
{
    juce::Array<size_t> offsets;
    const auto* b = static_cast<const unsigned char*> (bytes.getData());
    // A loose match: PK followed by two small bytes catches the standard signatures (PK 1 2, PK 3
    // 4, PK 5 6) and may also catch chance pairs inside compressed data, which only adds targets.
    for (size_t i = 0; i + 4 <= bytes.getSize(); ++i)
        if (b[i] == 'P' && b[i + 1] == 'K' && b[i + 2] < 8 && b[i + 3] < 9)
            offsets.add (i);
    return offsets;
}

class PackageFileFuzzTest : public ContentFixture
{
protected:
    const KeyPair& keys = getTestKeys();
    juce::File packageFile { root.folder.getChildFile ("fuzz.orvopkg") };

    // Overwrites the package file with the given bytes, so each attempt starts from fresh content.
    void write (const juce::MemoryBlock& bytes) const { packageFile.replaceWithData (bytes.getData(), bytes.getSize()); }

    /** Opens the package and reads everything it offers. */
    bool openAndReadAll() const
    {
        // Reading every entry to its end drives decompression over whatever the damage left; the
        // result is only whether the package counted as valid.
        const PackageFile package (packageFile, keys.publicKey);
        if (auto* archive = package.getContentArchive())
        {
            for (int i = 0; i < archive->getNumEntries(); ++i)
                if (auto stream = package.openContentEntry (archive->getEntry (i)->filename))
                    stream->readEntireStreamAsString();
        }
        return package.isValid();
    }
};
} // namespace

TEST_F (PackageFileFuzzTest, TruncatedPackagesNeverOpen)
{
    ASSERT_TRUE (writeSignedPackage (packageFile, makeInnerArchive(), keys.privateKey));
    juce::MemoryBlock signedBytes;
    packageFile.loadFileAsData (signedBytes);
    ASSERT_TRUE (openAndReadAll());

    juce::Random random (fuzzSeed);
    int iterations = 0;
    // Lengths step by 1 to 23 bytes from 0 up to, but never reaching, the full size, so every
    // written file is a strict prefix of the signed one.
    for (size_t length = 0; length < signedBytes.getSize(); length += 1 + (size_t) random.nextInt (23), ++iterations)
    {
        write (juce::MemoryBlock (signedBytes.getData(), length));
        EXPECT_FALSE (openAndReadAll()) << "length " << length;
    }
    // More than 100 prefixes keeps the random steps from skipping most lengths.
    EXPECT_GT (iterations, 100);
}

TEST_F (PackageFileFuzzTest, FlippedBytesOpenOnlyWhenTheSignedBytesSurvive)
{
    const auto inner = makeInnerArchive();
    ASSERT_TRUE (writeSignedPackage (packageFile, inner, keys.privateKey));
    juce::MemoryBlock signedBytes;
    packageFile.loadFileAsData (signedBytes);

    // Regions worth damaging: every record header (and its first bytes), the "hash" text, the
    // stored inner archive and its own directory.
    juce::Array<size_t> targets;
    // 46 bytes cover the fixed part of any record header, a directory entry's being the largest.
    for (const auto offset : recordOffsets (signedBytes))
        for (size_t i = 0; i < 46 && offset + i < signedBytes.getSize(); ++i)
            targets.add (offset + i);

    juce::Random random (fuzzSeed + 1);
    // 200 positions anywhere add damage beyond the headers.
    for (int i = 0; i < 200; ++i)
        targets.add ((size_t) random.nextInt ((int) signedBytes.getSize()));

    int opened = 0, iterations = 0;
    for (const auto position : targets)
    {
        auto damaged = signedBytes;
        // xor with 1 to 255 always changes the byte.
        static_cast<unsigned char*> (damaged.getData())[position] ^= (unsigned char) (1 + random.nextInt (255));
        write (damaged);
        ++iterations;

        const PackageFile package (packageFile, keys.publicKey);
        if (! package.isValid())
            continue;

        // A package may still open when the damage hit bytes outside the signed content (an
        // outer header field the reader does not use): its inner archive must then be intact.
        ++opened;
        // An opened package must be the signed one: all nine entries present and Item 3 with its
        // own text.
        auto* archive = package.getContentArchive();
        ASSERT_NE (archive, nullptr);
        EXPECT_EQ (archive->getNumEntries(), 9) << "position " << position;
        auto stream = package.openContentEntry ("Item 3.txi");
        ASSERT_NE (stream, nullptr);
        EXPECT_TRUE (stream->readEntireStreamAsString().startsWith ("<Item state=\"s3\""));
    }
    EXPECT_GT (iterations, 300);
    // Damage outside the signed bytes is the exception, so fewer than half of the attempts may
    // open.
    EXPECT_LT (opened, iterations / 2);
}

TEST_F (PackageFileFuzzTest, SourcesOverASignedButDamagedInnerArchiveNeitherCrashNorHang)
{
    const auto inner = makeInnerArchive();
    const auto innerRecords = recordOffsets (inner);
    juce::Random random (fuzzSeed + 2);
    const auto destination = root.folder.getChildFile ("export");

    for (int iteration = 0; iteration < 150; ++iteration)
    {
        auto damaged = inner;
        auto* bytes = static_cast<unsigned char*> (damaged.getData());
        const auto flips = 1 + random.nextInt (4);
        for (int f = 0; f < flips; ++f)
        {
            // Half the damage lands on record headers (directory included), half anywhere.
            const auto position = random.nextBool() && ! innerRecords.isEmpty()
                                      ? innerRecords[random.nextInt (innerRecords.size())] + (size_t) random.nextInt (46)
                                      : (size_t) random.nextInt ((int) damaged.getSize());
            // A header offset plus up to 45 can pass the end of the archive; such a flip is
            // dropped.
            if (position < damaged.getSize())
                bytes[position] ^= (unsigned char) (1 + random.nextInt (255));
        }

        // Damage is made before signing, so the signature passes and the damaged archive reaches
        // the source.
        ASSERT_TRUE (writeSignedPackage (packageFile, damaged, keys.privateKey));
        TextPackageContent source (plugin, packageFile, keys.publicKey);
        source.refresh (true);
        // Every listed item is loaded, read and exported; results are ignored except that a failed
        // export must leave no file behind.
        for (const auto& name : source.getItemNames())
        {
            source.loadItemByName (name);
            source.getItemText (name);
            const auto path = source.exportItemTo (name, destination);
            if (path.isEmpty())
            {
                EXPECT_FALSE (destination.getChildFile ("Factory").getChildFile (name + ".txi").exists()) << name;
            }
        }
        // Clearing the export folder keeps one iteration's files from hiding a later failure.
        destination.deleteRecursively();
    }
}

TEST_F (PackageFileFuzzTest, DamagedUserFilesReadAsEmptyOrAsWhatTheyHold)
{
    const juce::String favourites = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<UserAttributes name=\"favorites\">\r\n"
                                    "  <item name=\"Item 1\"/>\r\n  <item name=\"Item 2\"/>\r\n</UserAttributes>\r\n";
    const juce::String tagging = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<UserTagging>\r\n"
                                 "  <item name=\"Item 1\" tags=\"a|b\"/>\r\n</UserTagging>\r\n";
    ASSERT_TRUE (writeSignedPackage (packageFile, makeInnerArchive(), keys.privateKey));
    plugin.settings.createDirectory();

    juce::Random random (fuzzSeed + 3);
    for (int iteration = 0; iteration < 200; ++iteration)
    {
        for (const auto& [fileName, text] : { std::pair<const char*, juce::String> { "Factory.favorites", favourites },
                                              std::pair<const char*, juce::String> { "Factory.tagging", tagging } })
        {
            juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
            // Half the time the file is cut to a random length below its full size; then zero to
            // three bytes are xored with a random value, which may be 0 and leave the byte as it
            // was.
            if (random.nextBool())
                bytes.setSize ((size_t) random.nextInt ((int) bytes.getSize()));
            // The size check keeps nextInt from being called with 0 after a cut to nothing.
            for (int f = random.nextInt (4); --f >= 0 && bytes.getSize() > 0;)
                static_cast<unsigned char*> (bytes.getData())[random.nextInt ((int) bytes.getSize())] ^= (unsigned char) random.nextInt (256);
            plugin.settings.getChildFile (fileName).replaceWithData (bytes.getData(), bytes.getSize());
        }

        TextPackageContent source (plugin, packageFile, keys.publicKey);
        source.refresh (false);
        // Whatever survives must come from the file: favourite names all start with "Item ", and
        // there are no more tags than the two, a and b, that the whole file holds.
        for (const auto& name : source.getFavourites().getNames())
            EXPECT_TRUE (name.startsWith ("Item ")) << name;
        EXPECT_LE (source.getUserTags().size(), 2);
    }
}
