/*
 * Checks how a skin is read from a signed package file: which description it picks, its version
 * and header checks, and how it treats packages that fail to open. It also covers image and font
 * loading, caching, and the size limit on images. The fixture writes each package into a fresh
 * temporary folder with writeTestPackage and opens it as a PackageSkin. The skin gets the
 * fixture's parameter manager and the test public key, so fixture packages verify. getEntryLookups
 * counts reads of the archive, and the image tests use it to tell a cached result from a fresh
 * lookup.
 */
#include <gtest/gtest.h>

#include "content/PackageFile.h"
#include "parameters/ParameterManager.h"
#include "skin/PackageSkin.h"
#include "skin/SkinValues.h"
#include "support/PackageTestKeys.h"
#include "support/PluginTestFixtures.h"
#include "support/SkinFixtures.h"

using namespace SkinFixtures;

namespace
{
// The smallest Panel most tests need; description() wraps it in the editor root with a version
// header.
const juce::String panelBody = "<Panel name=\"Main\" w=\"300\" h=\"200\"/>";

/** The most address space the process has held so far (Linux's VmPeak); 0 when unknown. A
    decoder's allocation of an image shows there even when it never touches the memory. */
juce::int64 peakAddressSpaceBytes()
{
    // VmPeak is given in kilobytes, so a line "VmPeak:   204800 kB" yields 204800 (digits stop at
    // the unit) and 209715200 bytes. Without the file, the text is empty and the loop finds
    // nothing.
    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString()))
        if (line.startsWith ("VmPeak:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() * 1024;
    return 0;
}

// Each test gets its own temporary folder and parameter manager, so files from one test never
// reach another.
class PackageSkinTest : public ::testing::Test
{
protected:
    PluginTests::TemporaryRoot root;
    ParameterManager manager;

    // A test that writes more than one package passes its own name, since a second write with the
    // default name replaces the first file. EXPECT rather than ASSERT lets a failed write go on to
    // the checks on the skin.
    juce::File write (const Entries& entries, const juce::String& name = "skin.orvoskin")
    {
        const auto file = root.folder.getChildFile (name);
        EXPECT_TRUE (writeTestPackage (file, entries));
        return file;
    }
    // Opens with the public half of the same test key pair that writeTestPackage signs with, so
    // the signature check passes for fixture packages.
    std::unique_ptr<PackageSkin> open (const juce::File& file)
    {
        return std::make_unique<PackageSkin> (file, &manager, ContentTests::getTestKeys().publicKey);
    }
};
} // namespace

// b.orvogui is stored before a.ORVOGUI, so a main pick by alphabetical order would give A and fail
// the check below.
TEST_F (PackageSkinTest, TheFirstDescriptionInArchiveOrderIsTheMainOne)
{
    auto skin = open (write ({ text ("b.orvogui", description ("<Panel name=\"B\"/>")),
                               text ("a.ORVOGUI", description ("<Panel name=\"A\"/>")) }));
    // With an empty argument, loadDescription returns the main description.
    const auto main = skin->loadDescription ({});
    ASSERT_TRUE (main.isValid());
    EXPECT_EQ (Skin::findPanelElement (main).getProperty ("name").toString(), "B");

    EXPECT_EQ (Skin::findPanelElement (skin->getDescription ("a.ORVOGUI")).getProperty ("name").toString(), "A");
    EXPECT_FALSE (skin->getDescription ("A.orvogui").isValid()) << "the exact name, case included";
    EXPECT_FALSE (skin->getDescription ("a").isValid());

    // A package whose only description has a capitalised extension still yields a main
    // description.
    auto capitals = open (write ({ text ("Only.ORVOGUI", description (panelBody)) }, "caps.orvoskin"));
    EXPECT_TRUE (capitals->loadDescription ({}).isValid()) << "the extension ignores case in the pick";
}

// Each case writes its own package and expects either a tree with an ok result, or no tree with
// the exact message shown.
TEST_F (PackageSkinTest, VersionCheck)
{
    struct Case
    {
        const char* guiVersion;
        bool loads;
        const char* message;
    };
    const Case cases[] = {
        { "01.01.01", true, "" },
        { "010101", true, "" },
        { "1.1.1", false, "Skin is not compatible. Skin is older than current code." },
        { "01.01.02", false, "Skin is not compatible. Current code is older than skin." },
        { nullptr, false, "Skin is not compatible. Skin is older than current code." },
    };
    int n = 0;
    for (const auto& c : cases)
    {
        // description() always adds a version attribute, so the absent case builds the root by
        // hand; the table expects it to be reported as older than the code.
        const auto body = c.guiVersion != nullptr
                              ? description (panelBody, c.guiVersion)
                              : juce::String ("<PluginEditor application=\"x\">" + panelBody + "</PluginEditor>");
        // n++ gives each case its own file, v0 to v4, so no case reads an earlier one's package.
        auto skin = open (write ({ text ("main.orvogui", body) }, "v" + juce::String (n++) + ".orvoskin"));
        const auto tree = skin->loadDescription ({});
        EXPECT_EQ (tree.isValid(), c.loads) << (c.guiVersion ? c.guiVersion : "(absent)");
        EXPECT_EQ (skin->getResult().wasOk(), c.loads);
        EXPECT_EQ (skin->getResult().getErrorMessage(), c.message);
    }
    // Each dotted part fills one byte: 1.1.1 gives 0x010101 and a single part is the low byte. For
    // 300.2.1 only the low byte of 300 is kept: 44 * 65536 + 2 * 256 + 1 = 2884097.
    EXPECT_EQ (parseVersionText ("1.1.1"), 0x010101);
    EXPECT_EQ (parseVersionText ("7"), 7);
    EXPECT_EQ (parseVersionText ("300.2.1"), (300 & 0xff) * 65536 + 2 * 256 + 1);
}

TEST_F (PackageSkinTest, TheHeaderIsReadIntoTheSkin)
{
    // The application, version and id checked below are the ones the description() fixture writes
    // into its root.
    auto skin = open (write ({ text ("main.orvogui", description (panelBody)) }));
    ASSERT_TRUE (skin->loadDescription ({}).isValid());
    EXPECT_EQ (skin->getApplication(), "Tests");
    EXPECT_EQ (skin->getGuiVersion(), 0x010101);
    EXPECT_EQ (skin->getId().toDashedString(), "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");

    // A root with a version and no other header attributes still loads.
    auto noId = open (write ({ text ("main.orvogui", "<PluginEditor gui_ver=\"010101\"><Panel/></PluginEditor>") }, "noid.orvoskin"));
    ASSERT_TRUE (noId->loadDescription ({}).isValid());
    EXPECT_TRUE (noId->getId().isNull()) << "an absent id gives 16 zero bytes";
}

// The only error result in these tests is a version mismatch. A package that cannot be opened or
// verified gives no content at all, yet getResult stays ok with an empty message.
TEST_F (PackageSkinTest, BadPackagesAreEmptyWithAnOkResult)
{
    const auto good = write ({ text ("main.orvogui", description (panelBody)) }, "good.orvoskin");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.loadFileAsData (bytes));

    std::vector<std::pair<juce::String, juce::File>> cases;
    const auto add = [&] (const juce::String& label, const juce::MemoryBlock& data)
    {
        const auto file = root.folder.getChildFile (label + ".orvoskin");
        file.replaceWithData (data.getData(), data.getSize());
        cases.emplace_back (label, file);
    };
    // Keeping the first half drops the end of the archive.
    add ("truncated", juce::MemoryBlock (bytes.getData(), bytes.getSize() / 2));
    {
        // A byte in the middle, inside the stored "content" entry (most of the file): its digest
        // no longer matches the signature.
        auto changed = bytes;
        changed[bytes.getSize() / 2] ^= 0x5a;
        add ("changed", changed);
    }
    add ("notZip", juce::MemoryBlock ("hello, not a zip", 16));
    {
        // A raw package holding only the content archive, with none of the other entries that
        // writeTestPackage adds.
        const auto inner = SkinPacker::buildContentArchive ({ text ("main.orvogui", description (panelBody)) }, {});
        const auto file = root.folder.getChildFile ("noHash.orvoskin");
        ContentTests::writeRawPackage (file, { { "content", inner } });
        cases.emplace_back ("noHash", file);
    }
    // A directory with a package's name, and a path where nothing exists, both open as empty
    // skins.
    const auto folder = root.folder.getChildFile ("folder.orvoskin");
    folder.createDirectory();
    cases.emplace_back ("folder", folder);
    cases.emplace_back ("missing", root.folder.getChildFile ("missing.orvoskin"));

    for (const auto& [label, file] : cases)
    {
        auto skin = open (file);
        EXPECT_FALSE (skin->loadDescription ({}).isValid()) << label;
        EXPECT_TRUE (skin->getResult().wasOk()) << label;
        EXPECT_EQ (skin->getResult().getErrorMessage(), "") << label;
        EXPECT_FALSE (skin->getImage ("anything.png").isValid()) << label;
        EXPECT_FALSE (skin->hasEntry ("main.orvogui")) << label;
    }
}

// A body that is not XML, has another root, or is empty gives no tree, still with an ok result.
TEST_F (PackageSkinTest, DescriptionsThatAreNotOnesAreAbsent)
{
    const std::pair<const char*, juce::String> cases[] = {
        { "not xml", "this is not < xml" },
        { "another root", "<Skin gui_ver=\"010101\"><Panel/></Skin>" },
        { "empty", "" },
    };
    int n = 0;
    for (const auto& [label, body] : cases)
    {
        auto skin = open (write ({ text ("main.orvogui", body) }, "d" + juce::String (n++) + ".orvoskin"));
        EXPECT_FALSE (skin->loadDescription ({}).isValid()) << label;
        EXPECT_TRUE (skin->getResult().wasOk()) << label;
    }

    auto lower = open (write ({ text ("main.orvogui", "<plugineditor gui_ver=\"010101\"><Panel/></plugineditor>") }, "lower.orvoskin"));
    EXPECT_TRUE (lower->loadDescription ({}).isValid()) << "the root's tag ignores case";
    // The root tag is matched without regard to case, but findPanelElement needs the exact Panel
    // tag, so a lower-case panel is not found.
    auto noPanel = open (write ({ text ("main.orvogui", description ("<panel/>")) }, "nopanel.orvoskin"));
    EXPECT_FALSE (Skin::findPanelElement (noPanel->loadDescription ({})).isValid());
}

TEST_F (PackageSkinTest, ImagesAreDecodedOnceAndMissingOnesAreNotCached)
{
    // strip() stacks its frames vertically: 4 frames of 10 x 8 give a 10 x 32 image.
    auto skin = open (write ({ text ("main.orvogui", description (panelBody)), strip ("knob_4.png", 10, 8, 4),
                               text ("broken.png", "not an image at all") }));
    const auto first = skin->getImage ("knob_4.png");
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getWidth(), 10);
    EXPECT_EQ (first.getHeight(), 32);
    // Taken after the first decode, so the second getImage must read nothing from the archive.
    const auto lookups = skin->getEntryLookups();
    EXPECT_EQ (skin->getImage ("knob_4.png"), first) << "one shared decoded image";
    EXPECT_EQ (skin->getEntryLookups(), lookups);

    // broken.png is a real entry whose bytes no format decodes.
    EXPECT_FALSE (skin->getImage ("broken.png").isValid());
    const auto afterBroken = skin->getEntryLookups();
    EXPECT_FALSE (skin->getImage ("broken.png").isValid());
    EXPECT_EQ (skin->getEntryLookups(), afterBroken) << "an undecodable image is remembered as null";

    const auto beforeMissing = skin->getEntryLookups();
    EXPECT_FALSE (skin->getImage ("missing.png").isValid());
    EXPECT_FALSE (skin->getImage ("missing.png").isValid());
    EXPECT_EQ (skin->getEntryLookups(), beforeMissing + 2) << "a missing image is looked up each time";

    // hasEntry ignores case while getImage reads only the exact name; the font test shows the same
    // split.
    EXPECT_TRUE (skin->hasEntry ("KNOB_4.PNG"));
    EXPECT_FALSE (skin->getImage ("KNOB_4.PNG").isValid()) << "reading is exact";
}

TEST_F (PackageSkinTest, ImagesOfMorePixelsThanASkinsAreRefusedBeforeTheyAreDecoded)
{
    // A skin's images stay within 8192 x 8192 pixels, in any shape: film strips are tall. An
    // entry that declares more is remembered as a null image without being decoded, like one no
    // format decodes; its few bytes must not make the decoder allocate the declared size.
    struct Case
    {
        const char* name;
        SkinPacker::Entry entry;
        int width, height; // 0: refused
    };
    const Case cases[] = {
        { "a film strip taller than 8192", strip ("strip.png", 112, 112, 101), 112, 11312 },
        { "a GIF of 8192 x 8192", { "limit.gif", imageDeclaring ("gif", 8192, 8192) }, 8192, 8192 },
        { "a GIF one row beyond", { "beyond.gif", imageDeclaring ("gif", 8192, 8193) }, 0, 0 },
        { "a GIF of 65535 x 65535", { "huge.gif", imageDeclaring ("gif", 65535, 65535) }, 0, 0 },
        { "a JPEG beyond", { "beyond.jpg", imageDeclaring ("jpeg", 8200, 8200) }, 0, 0 },
        { "a PNG of 60000 x 60000", { "huge.png", imageDeclaring ("png", 60000, 60000) }, 0, 0 },
    };

    Entries entries { text ("main.orvogui", description (panelBody)) };
    for (const auto& c : cases)
        entries.push_back (c.entry);
    auto skin = open (write (entries));

    // The peak only grows, so the difference after the loop bounds what the decodes added. Where
    // it is unknown, both reads give 0 and the check below passes.
    const auto peakBefore = peakAddressSpaceBytes();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The first call decodes or refuses; the second, after the lookup count is taken, must
        // come from what was remembered.
        const auto image = skin->getImage (c.entry.name);
        EXPECT_EQ (image.isValid(), c.width > 0);
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);

        const auto lookups = skin->getEntryLookups();
        EXPECT_EQ (skin->getImage (c.entry.name).isValid(), c.width > 0);
        EXPECT_EQ (skin->getEntryLookups(), lookups) << "remembered, not read again";
    }
    // The largest image allowed takes 8192 x 8192 x 3 bytes (192 MiB) here; the huge ones
    // declare 12 and 13.4 GiB.
    EXPECT_LT (peakAddressSpaceBytes() - peakBefore, (juce::int64) 1 << 30)
        << "no decoder allocated a refused image's declared size";
}

TEST_F (PackageSkinTest, TheManifestIsNeverAnEntry)
{
    // The packer adds the __desc__ entry to every package, as the packer test shows, yet none of
    // the reading methods reach it.
    auto skin = open (write ({ text ("main.orvogui", description (panelBody)) }));
    EXPECT_FALSE (skin->hasEntry ("__desc__"));
    EXPECT_EQ (skin->getText ("__desc__"), "");
    juce::MemoryBlock block;
    // The block starts empty, and reading the manifest leaves it so.
    skin->readEntry ("__desc__", block);
    EXPECT_EQ (block.getSize(), 0u);

    EXPECT_EQ (skin->getText ("main.orvogui"), description (panelBody));
    // getText, like getImage, needs the exact case.
    EXPECT_EQ (skin->getText ("Main.orvogui"), "");
    skin->readEntry ("main.orvogui", block);
    EXPECT_EQ (block.toString(), description (panelBody));
    // The block still holds the last successful read.
    skin->readEntry ("nothing", block);
    EXPECT_EQ (block.toString(), description (panelBody)) << "a missing entry leaves the block unchanged";
}

TEST_F (PackageSkinTest, FontsComeFromTheirEntryOrAreTheDefault)
{
    juce::MemoryBlock ttf;
    // A system TrueType font that is present on many Linux systems; the test is skipped where it
    // is absent.
    const auto fontFile = juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    if (! fontFile.loadFileAsData (ttf))
        GTEST_SKIP() << "no TrueType file to pack";

    auto skin = open (write ({ text ("main.orvogui", description (panelBody)), { "face.ttf", ttf },
                               text ("fake.ttf", "not a font") }));
    const auto font = skin->getFont ("face.ttf");
    EXPECT_EQ (font.getTypefaceName(), "DejaVu Sans");
    // A font made from an entry has a height of 14.
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
    EXPECT_EQ (skin->getFont ("face.ttf").getTypefacePtr(), font.getTypefacePtr()) << "made once per name";

    const juce::Font defaultFont;
    // An entry that holds no font, and a name with no entry, both give a default-constructed font.
    EXPECT_EQ (skin->getFont ("fake.ttf").getTypefaceName(), defaultFont.getTypefaceName());
    EXPECT_EQ (skin->getFont ("Tahoma").getTypefaceName(), defaultFont.getTypefaceName());
    EXPECT_EQ (skin->getFont ("FACE.TTF").getTypefaceName(), defaultFont.getTypefaceName())
        << "passes the case-blind test, then reads no bytes";
}

// The package sits in a subfolder. Each name below would reach one of these files if it were
// resolved as a path from the package's folder instead of matched against entry names.
TEST_F (PackageSkinTest, NamesAreEntryNamesNeverPaths)
{
    // Real files of those names next to the package: none of them may be read.
    const auto image = strip ("x.png", 4, 4, 1);
    root.folder.getChildFile ("outside.png").replaceWithData (image.data.getData(), image.data.getSize());
    root.folder.getChildFile ("..\\x.png").replaceWithData (image.data.getData(), image.data.getSize());
    const auto absolute = root.folder.getChildFile ("absolute.png");
    absolute.replaceWithData (image.data.getData(), image.data.getSize());

    const auto inner = root.folder.getChildFile ("skins");
    inner.createDirectory();
    const auto file = inner.getChildFile ("skin.orvoskin");
    ASSERT_TRUE (writeTestPackage (file, { text ("main.orvogui", description (panelBody)) }));
    auto skin = open (file);
    for (const auto& name : { juce::String ("../outside.png"), absolute.getFullPathName(), juce::String ("..\\x.png") })
    {
        EXPECT_FALSE (skin->getImage (name).isValid()) << name;
        EXPECT_FALSE (skin->hasEntry (name)) << name;
        EXPECT_EQ (skin->getText (name), "") << name;
    }
}

TEST_F (PackageSkinTest, ThePackerWritesTheSameBytesEveryTime)
{
    const Entries entries { text ("main.orvogui", description (panelBody)), strip ("knob_2.png", 3, 3, 2) };
    juce::MemoryBlock first, second;
    // The second build runs more than a second after the first, so any clock time written into the
    // package would make the bytes differ.
    ASSERT_TRUE (SkinPacker::buildPackage (entries, {}, ContentTests::getTestKeys().privateKey, first));
    juce::Thread::sleep (1100);
    ASSERT_TRUE (SkinPacker::buildPackage (entries, {}, ContentTests::getTestKeys().privateKey, second));
    EXPECT_EQ (first, second);

    const auto file = root.folder.getChildFile ("packed.orvoskin");
    ASSERT_TRUE (file.replaceWithData (first.getData(), first.getSize()));
    const PackageFile package (file, ContentTests::getTestKeys().publicKey);
    ASSERT_TRUE (package.isValid());
    const auto* archive = package.getContentArchive();
    // The two given entries come first, in the given order, and the packer adds the __desc__
    // manifest as the last entry.
    ASSERT_EQ (archive->getNumEntries(), 3);
    EXPECT_EQ (archive->getEntry (0)->filename, "main.orvogui");
    EXPECT_EQ (archive->getEntry (1)->filename, "knob_2.png");
    EXPECT_EQ (archive->getEntry (2)->filename, "__desc__");
    EXPECT_EQ (package.getManifest().type, "Skin");
    EXPECT_EQ (package.getManifest().product, "Tamborel 2");

    juce::MemoryBlock unsigned_;
    // Text that is not a private key makes buildPackage fail rather than write an unsigned
    // package.
    EXPECT_FALSE (SkinPacker::buildPackage (entries, {}, "not a key", unsigned_));
}

TEST_F (PackageSkinTest, APackageSignedWithTheBuildKeyOpensWithTheEmbeddedKey)
{
    const auto file = root.folder.getChildFile ("build.orvoskin");
    // writeBuildKeyPackage signs with the build's own key. The skin is then opened without a key
    // argument and must verify with the key built into the code.
    if (! writeBuildKeyPackage (file, { text ("main.orvogui", description (panelBody)) }))
        GTEST_SKIP() << "the build's key folder is not readable here";
    PackageSkin skin (file, &manager);
    EXPECT_TRUE (skin.loadDescription ({}).isValid());
}
