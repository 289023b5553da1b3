/*
 * Tests PackageFile, which opens a package holding a signed inner zip, and PackageSigner, which
 * makes and decodes its signatures. Packages are written with the test keys and opened with the
 * public key. A package is expected to be valid only when its content entry matches the signature
 * in its hash entry, and only then to expose its manifest, content archive and entries. Further
 * cases open paths that are no package: pipes, devices, huge sparse files, and files that swap
 * with a pipe or are held under a lease. Each must end quickly with the expected problem.
 */
#include <gtest/gtest.h>

#include "content/PackageFile.h"
#include "content/PackageSigner.h"
#include "support/PackageTestKeys.h"
#include "support/FileChangedWhenOpened.h"
#include "support/FileFlippedWithPipe.h"
#include "support/PluginTestFixtures.h"
#include "support/UnreadableFiles.h"

#include <cstdio>
#include <cstdlib>

using namespace ContentTests;

namespace
{
// Every manifest field is set, and ExtraData holds an attribute and a child, so the test can check
// that the whole element is kept.
const juce::String manifestText =
    "<Package product=\"Tamborel 2\" module=\"Drums\" type=\"Presets\" name=\"Factory Kits\" revision=\"7\" "
    "author=\"Someone\" organization=\"Orvo Group\"><ExtraData colour=\"red\"><Inner/></ExtraData></Package>";

juce::MemoryBlock makeInner (const juce::String& manifest = manifestText)
{
    // The description comes first, so it is entry 0 of the content archive.
    return makeZip ({ { "__desc__", manifest }, { "Kick.txi", "<Item state=\"kick\"/>" }, { "Snare.txi", "<Item/>" } });
}

juce::MemoryBlock bytesOf (const juce::String& text)
{
    // The UTF-8 bytes of the text, with no terminating zero.
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String signatureOf (const juce::MemoryBlock& inner, const juce::String& privateKey)
{
    // Digest, then signature: the steps that make a hash for given bytes, used to build hash
    // entries that are right or deliberately wrong.
    juce::MemoryInputStream in (inner, false);
    return PackageSigner::signDigest (PackageSigner::digestOf (in), privateKey);
}

class PackageFileTest : public ::testing::Test
{
protected:
    PluginTests::TemporaryRoot root;
    const KeyPair& keys = getTestKeys();

    juce::File file (const juce::String& name) const { return root.folder.getChildFile (name); }

    // A package counts as opening when it is valid under the test public key.
    bool opens (const juce::File& package) const { return PackageFile (package, keys.publicKey).isValid(); }
};
} // namespace

TEST_F (PackageFileTest, ASignedPackageOpensWithItsManifest)
{
    const auto package = file ("good.orvopkg");
    ASSERT_TRUE (writeSignedPackage (package, makeInner(), keys.privateKey));

    const auto before = juce::Time::getCurrentTime();
    const PackageFile opened (package, keys.publicKey);
    ASSERT_TRUE (opened.isValid());

    const auto& manifest = opened.getManifest();
    EXPECT_EQ (manifest.product, "Tamborel 2");
    EXPECT_EQ (manifest.module, "Drums");
    EXPECT_EQ (manifest.type, "Presets");
    EXPECT_EQ (manifest.name, "Factory Kits");
    EXPECT_EQ (manifest.revision, 7);
    EXPECT_EQ (manifest.author, "Someone");
    EXPECT_EQ (manifest.organization, "Orvo Group");
    // The manifest's time stamp is not earlier than the moment taken before opening, allowing one
    // millisecond for rounding.
    EXPECT_GE (manifest.timeStamp.toMilliseconds() + 1, before.toMilliseconds());
    ASSERT_TRUE (manifest.extraData.isValid());
    EXPECT_EQ (manifest.extraData["colour"].toString(), "red");
    // extraData is the ExtraData element itself: its colour attribute and its single Inner child.
    EXPECT_EQ (manifest.extraData.getNumChildren(), 1);

    auto* archive = opened.getContentArchive();
    ASSERT_NE (archive, nullptr);
    EXPECT_EQ (archive->getNumEntries(), 3);
    EXPECT_EQ (archive->getEntry (0)->filename, "__desc__");

    // The description entry is never opened as content, and entry names match case-sensitively:
    // kick.txi finds nothing.
    EXPECT_EQ (opened.openContentEntry ("__desc__"), nullptr);
    EXPECT_EQ (opened.openContentEntry ("kick.txi"), nullptr);
    auto kick = opened.openContentEntry ("Kick.txi");
    ASSERT_NE (kick, nullptr);
    EXPECT_EQ (kick->readEntireStreamAsString(), "<Item state=\"kick\"/>");
}

TEST_F (PackageFileTest, AManifestWithoutFieldsOrUnreadableKeepsTheEmptyOne)
{
    // A manifest with no fields, text that is not XML and an empty text all leave the package
    // valid with a blank manifest.
    for (const auto* text : { "<Package/>", "not a document", "" })
    {
        const auto package = file ("plain.orvopkg");
        ASSERT_TRUE (writeSignedPackage (package, makeInner (text), keys.privateKey));
        const PackageFile opened (package, keys.publicKey);
        ASSERT_TRUE (opened.isValid()) << text;
        EXPECT_EQ (opened.getManifest().name, "");
        EXPECT_EQ (opened.getManifest().revision, 0);
        EXPECT_FALSE (opened.getManifest().extraData.isValid());
    }
}

TEST_F (PackageFileTest, AnythingButTheSignedBytesLeavesThePackageEmpty)
{
    const auto inner = makeInner();
    // hash signs the true inner bytes, changedInner has one bit flipped in its middle byte, and
    // otherHash signs the true bytes with another key.
    const auto hash = signatureOf (inner, keys.privateKey);
    auto changedInner = inner;
    static_cast<char*> (changedInner.getData())[changedInner.getSize() / 2] ^= 0x01;
    const auto otherHash = signatureOf (inner, getOtherKeys().privateKey);

    // The bare digest, unsigned, is tried below as if it were a hash.
    juce::String upperDigest;
    {
        juce::MemoryInputStream in (inner, false);
        upperDigest = PackageSigner::digestOf (in).toUpperCase();
    }

    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::String, juce::MemoryBlock>> entries;
    };
    // Only the first case may open. The others change the case of the entry names, drop an entry,
    // give a hash that is not hex, is empty, comes from another key, is the unsigned digest, or is
    // too long or above the modulus, or sign bytes that are no zip.
    const Case cases[] = {
        { "signed", { { "hash", bytesOf (hash) }, { "content", inner } } },
        { "one changed byte of content", { { "hash", bytesOf (hash) }, { "content", changedInner } } },
        { "Hash in other letters", { { "Hash", bytesOf (hash) }, { "content", inner } } },
        { "Content in other letters", { { "hash", bytesOf (hash) }, { "Content", inner } } },
        { "no hash", { { "content", inner } } },
        { "no content", { { "hash", bytesOf (hash) } } },
        { "hash without hex digits", { { "hash", bytesOf ("xyz!") }, { "content", inner } } },
        { "empty hash", { { "hash", {} }, { "content", inner } } },
        { "another key", { { "hash", bytesOf (otherHash) }, { "content", inner } } },
        { "the digest itself", { { "hash", bytesOf (upperDigest.toLowerCase()) }, { "content", inner } } },
        { "hash longer than the modulus", { { "hash", bytesOf ("0" + hash + hash) }, { "content", inner } } },
        { "hash above the modulus", { { "hash", bytesOf (juce::String::repeatedString ("f", 512)) }, { "content", inner } } },
        { "content not a zip", { { "hash", bytesOf (signatureOf (bytesOf ("plain"), keys.privateKey)) }, { "content", bytesOf ("plain") } } },
    };

    for (const auto& c : cases)
    {
        const auto package = file ("case.orvopkg");
        ASSERT_TRUE (writeRawPackage (package, c.entries));
        const PackageFile opened (package, keys.publicKey);
        // isValid must be true just for the signed case, and an invalid package exposes no
        // archive, entry or manifest name.
        EXPECT_EQ (opened.isValid(), juce::String (c.what) == "signed") << c.what;
        if (! opened.isValid())
        {
            EXPECT_EQ (opened.getContentArchive(), nullptr) << c.what;
            EXPECT_EQ (opened.openContentEntry ("Kick.txi"), nullptr) << c.what;
            EXPECT_EQ (opened.getManifest().name, "") << c.what;
        }
    }
}

TEST_F (PackageFileTest, FilesThatAreNoPackageAreEmpty)
{
    const auto folder = file ("folder.orvopkg");
    folder.createDirectory();
    const auto empty = file ("empty.orvopkg");
    empty.create();
    const auto text = file ("text.orvopkg");
    text.replaceWithText ("PK this is not a zip");

    ASSERT_TRUE (writeSignedPackage (file ("good.orvopkg"), makeInner(), keys.privateKey));
    juce::MemoryBlock good;
    file ("good.orvopkg").loadFileAsData (good);
    // Cutting 30 bytes removes more than the 22-byte end record a zip is read from.
    const auto truncated = file ("truncated.orvopkg");
    truncated.replaceWithData (good.getData(), good.getSize() - 30);

    // A default File, a missing path, a folder, an empty file, text that starts like a zip and the
    // truncated package must all fail to open.
    for (const auto& f : { juce::File(), file ("missing.orvopkg"), folder, empty, text, truncated })
        EXPECT_FALSE (opens (f)) << f.getFullPathName();
}

TEST_F (PackageFileTest, APipeOrADeviceNamedLikeAPackageIsNoArchiveAndIsNotWaitedFor)
{
    // Opening a pipe to read waits for a writer, and a device may never end: neither is read. A
    // file far larger than any package is not read either (a directory's search for its end
    // would take all of it into memory), and one of a size a package may have is read no further
    // than its start and its end.
    constexpr juce::int64 gibibyte = (juce::int64) 1 << 30;
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> make;
        PackageFile::Problem problem;
    };
    // The two 200 MiB files differ only in their first bytes: zeros are no archive at all, while a
    // zip signature makes the file an archive whose end is missing, so it is reported as damaged.
    const Case cases[] = {
        { "a named pipe", TestSupport::makeFifo, PackageFile::Problem::notAnArchive },
        { "a link to endless zeros", TestSupport::makeLinkToEndlessZeros, PackageFile::Problem::notAnArchive },
        { "a sparse file of 50 GiB", [] (const juce::File& f) { return TestSupport::writeSparseFile (f, {}, 50 * gibibyte); },
          PackageFile::Problem::notAnArchive },
        { "a sparse file of 50 GiB that starts as an archive",
          [] (const juce::File& f) { return TestSupport::writeSparseFile (f, "PK\x03\x04", 50 * gibibyte); },
          PackageFile::Problem::notAnArchive },
        { "zeros of 200 MiB", [] (const juce::File& f) { return TestSupport::writeSparseFile (f, {}, 200 << 20); },
          PackageFile::Problem::notAnArchive },
        { "an archive's start and 200 MiB of zeros",
          [] (const juce::File& f) { return TestSupport::writeSparseFile (f, "PK\x03\x04", 200 << 20); },
          PackageFile::Problem::damagedArchive },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto package = file ("odd.orvopkg");
        ASSERT_TRUE (c.make (package));
        auto problem = PackageFile::Problem::none;
        bool valid = true;
        // Opening must finish within 5 seconds and read under a mebibyte; if it blocks, the last
        // callback opens the pipe's write end so the test ends rather than hangs.
        EXPECT_TRUE (TestSupport::finishesWithin (
            5.0,
            [&] {
                EXPECT_TRUE (TestSupport::readsLessThanAMebibyte ([&] {
                    const PackageFile opened (package, keys.publicKey);
                    problem = opened.getProblem();
                    valid = opened.isValid();
                }));
            },
            [&] { TestSupport::openWriteEndOf (package); }));
        // problem and valid are written inside the timed call and checked only after it returns.
        EXPECT_FALSE (valid);
        EXPECT_EQ (problem, c.problem);
        package.deleteFile();
    }
}

TEST_F (PackageFileTest, APackageAPipeKeepsChangingPlacesWithIsReadAsOneOrTheOtherAndNeverWaitedFor)
{
    // Whatever the path names at the moment it is opened is what is read: the signed package, or
    // a pipe that is no archive and is not waited for. The pipe swaps in every 50 us, so a check
    // of the path followed by another opening of it finds a pipe where it saw the package within
    // a few hundred openings.
    const auto package = file ("flipped.orvopkg");
    ASSERT_TRUE (writeSignedPackage (package, makeInner(), keys.privateKey));
    int opened = 0, valid = 0, pipes = 0, others = 0;
    {
        // The flipper swaps the pipe with the package while the loop keeps opening; at least 100
        // openings run even if it has already ended.
        TestSupport::FileFlippedWithPipe flipped (package, 20000);
        ASSERT_TRUE (flipped.isArmed());
        // If an opening waits on the pipe, unblock lets it finish, so the time check fails instead
        // of hanging.
        EXPECT_TRUE (TestSupport::finishesWithin (
            30.0,
            [&] {
                while (! flipped.hasEnded() || opened < 100)
                {
                    const PackageFile read (package, keys.publicKey);
                    ++opened;
                    // Each opening counts as the full signed package, as the pipe found as no
                    // archive, or as anything else, which must never happen: a read mixing both.
                    if (read.isValid() && read.getManifest().name == "Factory Kits")
                        ++valid;
                    else if (read.getProblem() == PackageFile::Problem::notAnArchive)
                        ++pipes;
                    else
                        ++others;
                }
            },
            [&] { flipped.unblock(); }))
            << "an opening waited on the pipe";
    }
    // The counts go to the test report.
    RecordProperty ("packagesOpened", opened);
    RecordProperty ("packagesRead", valid);
    RecordProperty ("pipesFound", pipes);
    EXPECT_GT (valid, 0) << "the package was read while it flipped";
    EXPECT_GT (pipes, 0) << "the pipe was found in its place";
    EXPECT_EQ (others, 0) << "a package read partly from one and partly from the other";
    // Once the flipper has ended, the package must open again.
    EXPECT_TRUE (opens (package)) << "the package is back in its place";
}

TEST_F (PackageFileTest, APackageUnderALeaseIsReadOnceTheLeaseIsGivenUpAndIsNeverWaitedFor)
{
    // A file server may hold a lease on a file it serves: an opening that does not wait is
    // refused while the lease breaks, and is tried again. What the path names once the holder
    // has let go is what is read: the package as it was, or a pipe put in its place meanwhile,
    // which is not waited for.
    for (const bool swapped : { false, true })
    {
        SCOPED_TRACE (swapped ? "swapped for a pipe" : "left as it was");
        const auto package = file ("leased.orvopkg");
        const auto pipe = file ("pipe");
        ASSERT_TRUE (writeSignedPackage (package, makeInner(), keys.privateKey));
        ASSERT_TRUE (TestSupport::makeFifo (pipe));
        // Starting from missing and invalid means a problem of none can only come from the opening
        // itself.
        auto problem = PackageFile::Problem::missing;
        bool valid = false;
        {
            // The callback runs when the lease is broken. When swapped, it moves the pipe over the
            // package, and it returns true unless that rename fails.
            TestSupport::FileChangedWhenOpened leased (package, [&] (int) {
                return ! swapped || std::rename (pipe.getFullPathName().toRawUTF8(), package.getFullPathName().toRawUTF8()) == 0;
            });
            ASSERT_TRUE (leased.isArmed());
            EXPECT_TRUE (TestSupport::finishesWithin (
                10.0,
                [&] {
                    const PackageFile opened (package, keys.publicKey);
                    problem = opened.getProblem();
                    valid = opened.isValid();
                },
                [&] {
                    // If the opening waits, releasing the lease and opening the pipe's write end
                    // let it end.
                    leased.release();
                    TestSupport::openWriteEndOf (package);
                }));
            EXPECT_TRUE (leased.hasChanged()) << "the lease was never broken";
        }
        // Unswapped, the package is read as it was; swapped, the pipe is found and reported as no
        // archive.
        EXPECT_EQ (valid, ! swapped);
        EXPECT_EQ (problem, swapped ? PackageFile::Problem::notAnArchive : PackageFile::Problem::none);
        package.deleteFile();
        pipe.deleteFile();
    }
}

TEST_F (PackageFileTest, ADigestWithLeadingZerosStillMatches)
{
    // Vary a manifest field until the inner archive's digest begins with "0": its signature then
    // decodes to fewer than 32 digits, which the check pads.
    for (int attempt = 0; attempt < 4096; ++attempt)
    {
        const auto inner = makeInner ("<Package name=\"n" + juce::String (attempt) + "\"/>");
        juce::MemoryInputStream in (inner, false);
        if (! PackageSigner::digestOf (in).startsWith ("0"))
            continue;

        const auto package = file ("zeros.orvopkg");
        ASSERT_TRUE (writeSignedPackage (package, inner, keys.privateKey));
        const PackageFile opened (package, keys.publicKey);
        EXPECT_TRUE (opened.isValid());
        EXPECT_EQ (opened.getManifest().name, "n" + juce::String (attempt));
        return;
    }
    FAIL() << "no digest with a leading zero found";
}

TEST_F (PackageFileTest, TheBuildsOwnPackageOpensWithTheEmbeddedKey)
{
    // The build folder comes from the environment; without it, the test is skipped.
    const auto* buildDir = std::getenv ("TAMBOREL_BUILD_DIR");
    if (buildDir == nullptr)
        GTEST_SKIP() << "run through CTest, which names the build folder";

    const auto package = juce::File (buildDir).getChildFile ("test-packages/BuildPackage.orvopkg");
    ASSERT_TRUE (package.existsAsFile());

    // Opened without a key argument, so the key built into PackageFile is used.
    const PackageFile opened (package);
    ASSERT_TRUE (opened.isValid());
    EXPECT_EQ (opened.getManifest().name, "Build Package");
    EXPECT_EQ (opened.getManifest().revision, 3);
    EXPECT_NE (opened.openContentEntry ("Built.txi"), nullptr);

    // The throwaway test key is not the build's key.
    EXPECT_FALSE (PackageFile (package, keys.publicKey).isValid());
}

TEST (PackageSigner, HashTextsAreDecodedOnlyWithinTheModulus)
{
    const auto& keys = getOtherKeys();
    const auto digest = juce::String ("0123456789abcdef0123456789abcdef");
    // A 32-digit hex digest is signed with the other private key, then decoded with its public
    // key.
    const auto hash = PackageSigner::signDigest (digest, keys.privateKey);

    EXPECT_EQ (PackageSigner::decodeHash (hash, keys.publicKey), digest);
    // Spaces and a line break around the hash are ignored.
    EXPECT_EQ (PackageSigner::decodeHash (" " + hash + "\r\n", keys.publicKey), digest);
    // Short results are padded to 32 digits, as the empty text shows.
    EXPECT_EQ (PackageSigner::decodeHash ("", keys.publicKey), juce::String::repeatedString ("0", 32));
    const auto modulusDigits = PackageSigner::getMaximumHashLength (keys.publicKey);
    // All f's, as many digits as the modulus allows, is at or above the modulus and is refused; so
    // is a text one digit longer than that, even when its value is 1.
    EXPECT_EQ (PackageSigner::decodeHash (juce::String::repeatedString ("f", modulusDigits), keys.publicKey), "");
    EXPECT_EQ (PackageSigner::decodeHash (juce::String::repeatedString ("0", modulusDigits) + "1", keys.publicKey), "");
    // An extra digit multiplies the value by 16, so it no longer decodes to the digest.
    EXPECT_NE (PackageSigner::decodeHash (hash + "0", keys.publicKey), digest);
    // Keys that cannot be parsed give an empty result.
    EXPECT_EQ (PackageSigner::decodeHash (hash, "3,abc"), "");
    EXPECT_EQ (PackageSigner::decodeHash (hash, "not a key"), "");
    EXPECT_EQ (PackageSigner::decodeHash (hash, ""), "");
}
