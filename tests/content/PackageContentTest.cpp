/*
 * Tests a read-only content source over a signed package. Each test builds a zip of entries with
 * makeSource, which signs it into the package file with the test key and hands it to a
 * TextPackageContent that lists it through refresh. The checks cover which entries become items
 * and how their names and tags are derived, and that every write is refused while user tags and
 * favourites go to files in the settings folder named after the package. They also cover exports
 * into a sub-folder and how damaged entries, a package signed with another key and favourites of
 * absent items are handled.
 */
#include "ContentFixture.h"

#include "support/PackageTestKeys.h"
#include "support/TextPackageContent.h"

using namespace ContentTests;

namespace
{
// Builds the XML text of one item; the tags attribute is left out entirely when tags is empty, so
// itemText ("upper") gives <Item state="upper"/>.
juce::String itemText (const juce::String& state, const juce::String& tags = {})
{
    return "<Item state=\"" + state + "\"" + (tags.isNotEmpty() ? " tags=\"" + tags + "\"" : juce::String()) + "/>";
}

/** Finds the local header of an entry in a zip and returns where its data begin. */
size_t dataOffsetOf (const juce::MemoryBlock& zip, const juce::String& entryName)
{
    const auto* bytes = static_cast<const unsigned char*> (zip.getData());
    const auto nameLength = (size_t) entryName.getNumBytesAsUTF8();
    // Scans byte by byte for a local file header: the zip signature PK 3 4, a fixed 30-byte
    // header, then the entry's name. The bound keeps the name comparison inside the block, and 0
    // is returned when no header names the entry, which callers reject with ASSERT_GT.
    for (size_t i = 0; i + 30 + nameLength < zip.getSize(); ++i)
    {
        if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 3 && bytes[i + 3] == 4
            && memcmp (bytes + i + 30, entryName.toRawUTF8(), nameLength) == 0)
        {
            // Bytes 28 and 29 of the header hold the extra-field length, little-endian. The data
            // follow the name and that field, so "Broken.txi" (10 bytes) with no extra field gives
            // i + 40.
            const auto extra = (size_t) (bytes[i + 28] | (bytes[i + 29] << 8));
            return i + 30 + nameLength + extra;
        }
    }
    return 0;
}

class PackageContentTest : public ContentFixture
{
protected:
    const KeyPair& keys = getTestKeys();
    // The package file's stem, Factory, not the manifest's name "F", is what getName returns and
    // what names the settings files and the export sub-folder checked below.
    juce::File package { root.folder.getChildFile ("Factory.orvopkg") };

    // Signs inner with the test key into the package file and returns a source that has already
    // listed it. EXPECT rather than ASSERT is used because gtest's fatal assertions may only
    // appear in functions returning void.
    std::unique_ptr<TextPackageContent> makeSource (const juce::MemoryBlock& inner)
    {
        EXPECT_TRUE (writeSignedPackage (package, inner, keys.privateKey));
        auto source = std::make_unique<TextPackageContent> (plugin, package, keys.publicKey);
        source->refresh (false);
        return source;
    }

    // Mixes entries that must become items with ones that must not: the description entry, another
    // extension, an upper-case extension, a folder given with '/', one given with '\\', and an
    // entry whose whole name is the extension.
    juce::MemoryBlock standardInner() const
    {
        return makeZip ({ { "__desc__", "<Package name=\"F\"/>" },
                          { "Bass One.txi", itemText ("bass", "Bass|Dark") },
                          { "Design.filter", "<Filter/>" },
                          { "Upper.TXI", itemText ("upper") },
                          { "Sub/Soft Pad.txi", itemText ("pad", "Dark|Soft") },
                          { "Win\\Path.txi", itemText ("win") },
                          { ".txi", itemText ("dot") } });
    }
};
} // namespace

TEST_F (PackageContentTest, ListsOnlyEntriesOfItsExtensionWithTheirTags)
{
    auto source = makeSource (standardInner());
    // Only the four .txi entries are listed, in archive order with folder and extension removed;
    // Upper.TXI is left out, so the extension match is case-sensitive.
    EXPECT_EQ (source->getItemNames(), juce::StringArray ({ "Bass One", "Soft Pad", "Path", ".txi" }));
    // Built-in tags are the union of the items' tags without repeats: Bass|Dark and Dark|Soft give
    // Bass, Dark, Soft.
    EXPECT_EQ (source->getBuiltInTags(), juce::StringArray ({ "Bass", "Dark", "Soft" }));
    EXPECT_TRUE (source->isReadOnly());
    EXPECT_EQ (source->getName(), "Factory");

    EXPECT_TRUE (source->loadItemByName ("Soft Pad"));
    EXPECT_EQ (source->getLoaded(), "pad");
    EXPECT_EQ (source->getItemText ("Path"), itemText ("win"));
    // An unknown name gives empty text, and the description entry cannot be opened as an entry.
    EXPECT_EQ (source->getItemText ("Missing"), "");
    EXPECT_EQ (source->openEntry ("__desc__"), nullptr);
}

TEST_F (PackageContentTest, EveryWriteFailsAndTagsGoToTheTaggingFile)
{
    auto source = makeSource (standardInner());
    const auto outside = root.folder.getChildFile ("x.txi");
    outside.replaceWithText (itemText ("x"));

    // Every write to the package is refused, including saving a name not yet present, and none of
    // them changes the item count.
    EXPECT_FALSE (source->saveItem ("Bass One"));
    EXPECT_FALSE (source->saveItem ("New"));
    EXPECT_FALSE (source->renameItem ("Bass One", "Other"));
    EXPECT_FALSE (source->removeItem ("Bass One"));
    EXPECT_EQ (source->importFile (outside), "");
    EXPECT_FALSE (source->writeItemTags ("Bass One", { "x" }));
    EXPECT_FALSE (source->writeItemAuthor ("Bass One", "x"));
    EXPECT_FALSE (source->writeItemDescription ("Bass One", "x"));
    EXPECT_FALSE (source->rewriteItem ("Bass One"));
    EXPECT_EQ (source->getNumItems(), 4);

    // Tags are the one change allowed, since they are kept outside the package. Bass is already
    // built in, so only Mine is expected in the tagging file, and the item's tags merge to Bass,
    // Dark, Mine.
    EXPECT_TRUE (source->setItemTags ("Bass One", { "Bass", "Mine" }));
    // pump() runs before the file is read, so the check does not rely on the write finishing
    // inside setItemTags.
    pump();
    EXPECT_TRUE (plugin.settings.getChildFile ("Factory.tagging").loadFileAsString().contains ("tags=\"Mine\""));
    EXPECT_EQ (source->findItem ("Bass One")->info.tags, juce::StringArray ({ "Bass", "Dark", "Mine" }));
}

TEST_F (PackageContentTest, ExportWritesIntoTheFactorySubFolder)
{
    auto source = makeSource (standardInner());
    const auto destination = root.folder.getChildFile ("out");

    // The item stored under Sub/ is exported flat into a folder named after the package, byte for
    // byte as stored.
    const auto path = source->exportItemTo ("Soft Pad", destination);
    EXPECT_EQ (path, destination.getChildFile ("Factory/Soft Pad.txi").getFullPathName());
    EXPECT_EQ (juce::File (path).loadFileAsString(), itemText ("pad", "Dark|Soft"));
    EXPECT_EQ (source->exportItemTo ("Missing", destination), "");
    EXPECT_EQ (source->exportItemTo ("__desc__", destination), "");
}

TEST_F (PackageContentTest, ADamagedEntryIsListedButNeitherLoadsNorExports)
{
    // A long, compressible entry: its deflated bytes are damaged after signing would have been
    // impossible, so the damage is made before, and the package is signed over it.
    juce::String longText = "<Item state=\"long\" desc=\"";
    // 400 repetitions make the text long and repetitive, so the entry is compressed and has enough
    // compressed bytes to overwrite.
    for (int i = 0; i < 400; ++i)
        longText << "words " << i << " ";
    longText << "\"/>";
    auto inner = makeZip ({ { "Good.txi", itemText ("good") }, { "Broken.txi", longText } });
    const auto offset = dataOffsetOf (inner, "Broken.txi");
    ASSERT_GT (offset, 0u);
    // Bytes 4 to 39 of the compressed data are set to 0xff. The directory still lists the entry,
    // so it stays an item while its data cannot be inflated.
    for (size_t i = offset + 4; i < offset + 40; ++i)
        static_cast<char*> (inner.getData())[i] = (char) 0xff;

    auto source = makeSource (inner);
    EXPECT_EQ (source->getItemNames(), juce::StringArray ({ "Good", "Broken" }));

    const auto destination = root.folder.getChildFile ("out");
    // A file from an earlier export sits where the broken item would go, to show that a failed
    // export neither replaces it nor leaves other files beside it.
    const auto earlier = destination.getChildFile ("Factory/Broken.txi");
    earlier.getParentDirectory().createDirectory();
    earlier.replaceWithText ("an earlier export");

    EXPECT_FALSE (source->loadItemByName ("Broken"));
    EXPECT_EQ (source->exportItemTo ("Broken", destination), "");
    EXPECT_EQ (earlier.loadFileAsString(), "an earlier export");
    EXPECT_EQ (fileNamesIn (earlier.getParentDirectory(), true), juce::StringArray ({ "Broken.txi" }));

    // With nothing there before, a failed export must leave the folder empty, so no partial file
    // is written.
    earlier.deleteFile();
    EXPECT_EQ (source->exportItemTo ("Broken", destination), "");
    EXPECT_EQ (fileNamesIn (earlier.getParentDirectory(), true), juce::StringArray());

    // The undamaged entry of the same package still exports.
    EXPECT_NE (source->exportItemTo ("Good", destination), "");
}

TEST_F (PackageContentTest, ADamagedStoredEntryFailsItsChecksumAndIsNotExported)
{
    // Stored entries have no compression to fail: only the recorded checksum shows the damage.
    auto inner = makeZip ({ { "Good.txi", itemText ("good") }, { "Broken.txi", itemText ("broken but readable") } }, 0);
    const auto offset = dataOffsetOf (inner, "Broken.txi");
    ASSERT_GT (offset, 0u);
    // Offset 15 into the stored data is the o of "broken"; xor 0x20 turns it into O, so the text
    // stays readable and only the recorded CRC shows the damage.
    static_cast<char*> (inner.getData())[offset + 15] ^= 0x20;

    auto source = makeSource (inner);
    const auto destination = root.folder.getChildFile ("out");
    EXPECT_EQ (source->exportItemTo ("Broken", destination), "");
    EXPECT_FALSE (destination.getChildFile ("Factory/Broken.txi").exists());

    const auto good = source->exportItemTo ("Good", destination);
    ASSERT_NE (good, "");
    EXPECT_EQ (juce::File (good).loadFileAsString(), itemText ("good"));

    juce::uint32 checksum = 0;
    // getEntryChecksum returns true for an entry present and false for a missing one.
    EXPECT_TRUE (source->getPackage().getEntryChecksum ("Good.txi", checksum));
    EXPECT_FALSE (source->getPackage().getEntryChecksum ("Missing.txi", checksum));
}

TEST_F (PackageContentTest, AnUnsignedPackageListsNothing)
{
    auto inner = standardInner();
    // Signed with a different private key, the signature does not match the public key the source
    // checks with, so the package is treated as empty.
    ASSERT_TRUE (writeSignedPackage (package, inner, getOtherKeys().privateKey));
    TextPackageContent source (plugin, package, keys.publicKey);
    source.refresh (true);

    EXPECT_EQ (source.getNumItems(), 0);
    EXPECT_TRUE (source.getBuiltInTags().isEmpty());
    EXPECT_FALSE (source.loadItemByName ("Bass One"));
    EXPECT_EQ (source.exportItemTo ("Bass One", root.folder), "");
    EXPECT_EQ (source.getItemText ("Bass One"), "");
}

TEST_F (PackageContentTest, EntryNamesSplitAtEitherSeparator)
{
    struct Case { const char* entry; const char* base; const char* extension; };
    // The directory part ends at the last '/' or '\\', so a dot in it is never an extension; a
    // name that is all extension keeps it as its base name too.
    const Case cases[] = {
        { "a.txi", "a", ".txi" },
        { "dir/b.c.txi", "b.c", ".txi" },
        { "dir\\c.txi", "c", ".txi" },
        { ".txi", ".txi", ".txi" },
        { "dir.x/noext", "noext", "" },
        { "dir.x\\noext", "noext", "" },
        { "", "", "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (PackageContent::getEntryBaseName (c.entry), c.base) << c.entry;
        EXPECT_EQ (PackageContent::getEntryExtension (c.entry), c.extension) << c.entry;
    }
}

TEST_F (PackageContentTest, AFavouriteMissingFromThePackageAtOneStartKeepsItsEntryAndHasItsHeartAtTheNext)
{
    // "Bass One" and "Path" are favourites. One start finds a package without "Bass One" (an
    // update installed half way, a copy restored from an older backup), and the user gives "Soft
    // Pad" a heart; the next start finds the whole package again.
    const auto heartsOf = [] (ContentSource& source) {
        juce::StringArray names;
        for (const auto& name : source.getItemNames())
            if (source.findItem (name)->favourite)
                names.add (name);
        // Sorting makes the joined string independent of listing order, e.g. "Bass One,Path,Soft
        // Pad".
        names.sort (true);
        return names.joinIntoString (",");
    };
    // The favourites file sits in the settings folder, named after the package.
    const auto favourites = plugin.settings.getChildFile ("Factory.favorites");
    auto source = makeSource (standardInner());
    ASSERT_TRUE (source->setFavourite ("Bass One", true));
    ASSERT_TRUE (source->setFavourite ("Path", true));
    // Destroying the source ends this start.
    source.reset();

    // The second start lacks Bass One, so only Path can show a heart.
    source = makeSource (makeZip ({ { "Path.txi", itemText ("win") }, { "Sub/Soft Pad.txi", itemText ("pad") } }));
    EXPECT_EQ (heartsOf (*source), juce::String ("Path"));
    ASSERT_TRUE (source->setFavourite ("Soft Pad", true));
    // Refresh and pump before the source is destroyed, so the heart for Soft Pad is written while
    // Bass One is absent; the file must still hold Bass One afterwards.
    source->refresh (true);
    pump();
    source.reset();
    EXPECT_TRUE (favourites.loadFileAsString().contains ("\"Bass One\"")) << "the entry of the item missing left the file";

    source = makeSource (standardInner());
    const auto shown = heartsOf (*source);
    EXPECT_EQ (shown, juce::String ("Bass One,Path,Soft Pad"));
    // Records in the test report whether Bass One's heart was lost (1) or kept (0).
    RecordProperty ("heartLost", shown.contains ("Bass One") ? 0 : 1);
}
