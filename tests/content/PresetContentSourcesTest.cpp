// The preset sources of the main kind: the user folder and the factory package, loading and
// skipping loaded items, importing, applying captured texts, and edits of tags, author and
// description in the files.

#include <gtest/gtest.h>

#include "content/ContentSource.h"
#include "content/Preset.h"
#include "core/PresetTestPlugin.h"
#include "core/XmlDocumentReader.h"
#include "parameters/ParameterManager.h"
#include "support/LargeFiles.h"
#include "support/MessagePump.h"
#include "support/PackageTestKeys.h"

using namespace PluginTests;

namespace
{
// Index of the parameter that holds the preset name. The tests fill it with a text that must not
// become the item's name: saving names the item after its file, and applying a captured text
// leaves the name empty.
constexpr int presetName = ParameterManager::presetNameIndex;

/** A preset file with one value of BD Tone and the given extra text inside `Preset`. */
juce::String presetText (const juce::String& tone, const juce::String& attributes = {}, const juce::String& extra = {})
{
    // Builds the saved-file form: the declaration, an empty line and CRLF endings. The attributes
    // go straight after the tag name, so callers pass them with a leading space. The one value is
    // for parameter "BD Tone", which the tests read back through index 2.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Preset" + attributes + "><Parameters><param name=\"BD Tone\" value=\""
           + tone + "\"/>" + extra + "</Parameters></Preset>\r\n";
}

// Each test gets its own temporary root, a main-kind plug-in built on that folder, and the kind-0
// user source. The root is declared before the plug-in, so its folder exists when the plug-in is
// constructed with it and is destroyed only after the plug-in.
class PresetSourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The plug-in must be set up before any source is asked for. A failed assertion in SetUp
        // stops the test body, so no test runs with a null source.
        plugin.setUp();
        user = plugin.getUserContentSource (0);
        ASSERT_NE (user, nullptr);
    }

    ParameterManager& manager() { return plugin.getParameterManager(); }
    // A user item is the file named exactly as the item, with no extension added, in the kind-0
    // user presets folder.
    juce::File userFile (const juce::String& name) { return plugin.getUserPresetsFolder (0).getChildFile (name); }

    // Writes the file directly, without the source, so the source lists it only after the next
    // refresh.
    juce::File writeUser (const juce::String& name, const juce::String& text)
    {
        const auto file = userFile (name);
        file.replaceWithText (text);
        return file;
    }

    TemporaryRoot root;
    MainKindPlugin plugin { root.folder };
    ContentSource* user = nullptr;
};
} // namespace

// Only kind 0 has a user source. No package is written into the data folder here, so neither a
// kind-0 factory source nor a main factory source exists.
TEST_F (PresetSourcesTest, TheMainKindHasAWritableUserFolderSource)
{
    EXPECT_EQ (user->getName(), "User");
    EXPECT_EQ (user->getKind(), 0);
    EXPECT_TRUE (user->isWritable());
    EXPECT_TRUE (user->isFolderSource());
    EXPECT_EQ (plugin.getUserContentSource (1), nullptr);
    EXPECT_EQ (plugin.getFactoryContentSource (0), nullptr) << "no package in the test's data folder";
    EXPECT_EQ (plugin.getMainFactorySource(), nullptr);
}

TEST_F (PresetSourcesTest, SavedItemsListWithTheirPathAndLoadSkippingWhatIsLoaded)
{
    // Parameter 2 is set to "61" before saving, so a later load can be seen to restore it over
    // other values.
    manager().setText (2, "61");
    manager().setText (presetName, "Anything");
    ASSERT_TRUE (user->saveItem ("Kit"));
    const auto file = userFile ("Kit");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (juce::parseXML (file)->hasAttribute ("name")) << "preset files carry no name";
    // Rescans the folder so the newly saved file appears as an item. Its path is the source name,
    // a slash and the item name.
    user->refresh (true);
    const auto* item = user->findItem ("Kit");
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->info.path, "User/Kit");

    // Pumping messages after the change delivers it to the plug-in before the load is asked for.
    manager().setText (2, "5");
    TestSupport::pumpMessages();
    ASSERT_TRUE (user->loadItemByName ("Kit"));
    EXPECT_EQ (manager().getText (2), "61");
    EXPECT_EQ (plugin.getPresetName (0), "Kit");
    EXPECT_EQ (plugin.getCurrentItemInfo (0).path, "User/Kit");

    // Loaded and clean: selecting it again does not reload. After a change it does.
    const int loads = plugin.core.presetLoadsBegun;
    ASSERT_TRUE (user->loadItemByName ("Kit"));
    EXPECT_EQ (plugin.core.presetLoadsBegun, loads);
    manager().setText (2, "7");
    TestSupport::pumpMessages();
    ASSERT_TRUE (user->loadItemByName ("Kit"));
    EXPECT_EQ (plugin.core.presetLoadsBegun, loads + 1);
    EXPECT_EQ (manager().getText (2), "61");

    // Through the plug-in, by name.
    manager().setText (2, "9");
    TestSupport::pumpMessages();
    // The plug-in's lookup finds "Kit" when asked for "kit" and restores its value. An unknown
    // name returns false.
    EXPECT_TRUE (plugin.loadContentItem ("kit", 0));
    EXPECT_EQ (manager().getText (2), "61");
    EXPECT_FALSE (plugin.loadContentItem ("No Such Item", 0));
}

TEST_F (PresetSourcesTest, AFileThatIsNoPresetIsNeitherAppliedNorImported)
{
    // Two values are set first, so the test can check that neither failed load touches them.
    manager().setText (2, "44");
    manager().setText (3, "12");
    // Two ways a file fails to be a preset: "Broken" stops before its closing tags, and "Foreign"
    // has another root element.
    writeUser ("Broken", "<Preset><Parameters><param name=\"BD Tone\" value=\"1\"/>");
    writeUser ("Foreign", "<Scene><Parameters><param name=\"BD Tone\" value=\"1\"/></Parameters></Scene>");
    user->refresh (true);

    for (const auto* name : { "Broken", "Foreign" })
    {
        const auto* item = user->findItem (name);
        ASSERT_NE (item, nullptr) << name << " is still listed, named after its file";
        EXPECT_TRUE (item->info.tags.isEmpty());
        EXPECT_FALSE (user->loadItemByName (name)) << name;
        EXPECT_EQ (manager().getText (2), "44") << name;
        EXPECT_EQ (manager().getText (3), "12") << name;
    }

    const auto outside = root.folder.getChildFile ("outside.preset");
    outside.replaceWithText ("<NotAPreset/>");
    // Counts the files directly in the user folder, without recursing, so the test can show that a
    // rejected import adds none.
    const auto before = plugin.getUserPresetsFolder (0).findChildFiles (juce::File::findFiles, false).size();
    // An empty returned name signals that the import failed.
    EXPECT_TRUE (user->importFile (outside).isEmpty());
    EXPECT_EQ (plugin.getUserPresetsFolder (0).findChildFiles (juce::File::findFiles, false).size(), before);

    // A captured text whose root is not Preset is refused and changes no value.
    EXPECT_FALSE (user->applyStateText ("<Scene/>"));
    EXPECT_EQ (manager().getText (2), "44");
}

TEST_F (PresetSourcesTest, ImportingWritesTheKindsVersion)
{
    const auto outside = root.folder.getChildFile ("Imported Kit.preset");
    // The outside file declares version "1.0" and an author. The copy keeps the author, but its
    // version becomes "2.0.3", the one this kind writes. The item is named after the file without
    // its extension.
    outside.replaceWithText (presetText ("33", " version=\"1.0\" author=\"Someone\""));
    const auto name = user->importFile (outside);
    ASSERT_EQ (name, "Imported Kit");

    const auto copy = juce::parseXML (userFile (name));
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getStringAttribute ("version"), "2.0.3");
    EXPECT_EQ (copy->getStringAttribute ("author"), "Someone");
}

TEST_F (PresetSourcesTest, ACapturedTextAppliesWithAnEmptyName)
{
    manager().setText (2, "21");
    manager().setText (presetName, "Captured");
    // The captured text has the same opening as a saved file. The name parameter was set to
    // "Captured", yet after applying the text the preset name is empty, because a text has no file
    // to take a name from.
    const auto text = user->captureStateText();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Preset"));

    manager().setText (2, "80");
    ASSERT_TRUE (user->applyStateText (text));
    EXPECT_EQ (manager().getText (2), "21");
    EXPECT_TRUE (plugin.getPresetName (0).isEmpty());
}

TEST_F (PresetSourcesTest, TagEditsKeepTheFileAndFollowTheLoadedItemOnly)
{
    // "Kit" carries a value for a parameter this build does not know. It shows that rewriting the
    // file for an edit keeps that value.
    const auto kit = writeUser ("Kit", presetText ("33", " author=\"A\"", "<param name=\"Parameter Of A Later Build\" value=\"7\"/>"));
    writeUser ("Other", presetText ("34"));
    // Ends inside Parameters, so it never parses as a whole document.
    const juce::String brokenText = "<Preset author=\"A\"><Parameters>";
    const auto broken = writeUser ("Broken", brokenText);
    user->refresh (true);
    ASSERT_TRUE (user->loadItemByName ("Kit"));
    const auto loadedInfo = plugin.getCurrentItemInfo (0);
    ASSERT_EQ (loadedInfo.path, "User/Kit");

    // Another item's edit leaves the kind's current information alone.
    ASSERT_TRUE (user->setItemTags ("Other", { "x" }));
    EXPECT_EQ (plugin.getCurrentItemInfo (0), loadedInfo);

    // The loaded item's edit becomes the kind's information, without path: the next selection reloads.
    ASSERT_TRUE (user->setItemTags ("Kit", { "dark", "loud" }));
    EXPECT_EQ (plugin.getCurrentItemInfo (0).tags, juce::StringArray ({ "dark", "loud" }));
    EXPECT_EQ (plugin.getCurrentItemInfo (0).author, "A");
    EXPECT_TRUE (plugin.getCurrentItemInfo (0).path.isEmpty());
    EXPECT_TRUE (kit.loadFileAsString().contains ("Parameter Of A Later Build")) << "values of unknown parameters stay";
    const int loads = plugin.core.presetLoadsBegun;
    ASSERT_TRUE (user->loadItemByName ("Kit"));
    EXPECT_EQ (plugin.core.presetLoadsBegun, loads + 1);

    // The author and description edits land in the file beside the earlier tag edit. Tags are
    // written joined by "|".
    ASSERT_TRUE (user->writeItemAuthor ("Kit", "B"));
    ASSERT_TRUE (user->writeItemDescription ("Kit", "Described"));
    const auto edited = juce::parseXML (kit);
    EXPECT_EQ (edited->getStringAttribute ("author"), "B");
    EXPECT_EQ (edited->getStringAttribute ("desc"), "Described");
    EXPECT_EQ (edited->getStringAttribute ("tags"), "dark|loud");

    // A broken file keeps its bytes.
    EXPECT_FALSE (user->setItemTags ("Broken", { "x" }));
    EXPECT_FALSE (user->writeItemAuthor ("Broken", "B"));
    EXPECT_EQ (broken.loadFileAsString(), brokenText);
}

TEST_F (PresetSourcesTest, AScanReadsOnlyTheOpeningTagsAndSkipsFilesTooLongToEverLoad)
{
    // What the list shows is in the opening tag at the start of the file: a large preset is not
    // read whole to list it. A file longer than any document the plug-in reads is not listed.
    const auto padding = "<!--" + juce::String::repeatedString ("padding ", 1 << 20) + "-->";
    writeUser ("Large", presetText ("33", " author=\"Large\" tags=\"Big\"", padding));
    // "Longest" is exactly the largest document the reader accepts and is still listed. "Too Long"
    // is one byte more and is left out.
    const auto limit = (juce::int64) XmlDocumentReader::maximumTextBytes;
    ASSERT_TRUE (TestSupport::writeSparseFile (userFile ("Longest"), "<Preset author=\"Longest\">", limit));
    ASSERT_TRUE (TestSupport::writeSparseFile (userFile ("Too Long"), "<Preset author=\"Too Long\">", limit + 1));

    // The whole rescan must read under 1 MiB in total, far less than the 8 MiB "Large" file alone.
    EXPECT_TRUE (TestSupport::readsLessThanAMebibyte ([&] { user->refresh (true); })) << "the scan read whole files";

    const auto* large = user->findItem ("Large");
    ASSERT_NE (large, nullptr);
    EXPECT_EQ (large->info.author, "Large");
    EXPECT_EQ (large->info.tags, juce::StringArray ({ "Big" }));
    const auto* longest = user->findItem ("Longest");
    ASSERT_NE (longest, nullptr);
    EXPECT_EQ (longest->info.author, "Longest");
    EXPECT_EQ (user->findItem ("Too Long"), nullptr);

    // Loading still reads the whole document.
    manager().setText (2, "80");
    // A real load parses past the padding and restores "33".
    ASSERT_TRUE (user->loadItemByName ("Large"));
    EXPECT_EQ (manager().getText (2), "33");
}

namespace
{
/** A plug-in whose data folder holds the factory packages named, signed with the test key. */
class FactoryFixture
{
public:
    // The packages go in common/Presets under the data root. Each holds one preset, "Deep Kit",
    // whose author is the package's file name, so a test can tell which package the source was
    // built from.
    explicit FactoryFixture (const juce::StringArray& packageNames)
    {
        const auto presets = root.folder.getChildFile ("common").getChildFile ("Presets");
        presets.createDirectory();
        for (const auto& name : packageNames)
            ContentTests::writeSignedPackage (presets.getChildFile (name),
                                              ContentTests::makeZip ({ { "Deep Kit", presetText ("22", " author=\"" + name + "\" tags=\"Bass\"") },
                                                                       { "__desc__", "manifest" } }),
                                              ContentTests::getTestKeys().privateKey);
        // The public key must be set before setUp, so the packages' signatures are checked against
        // the test key when the source is created.
        plugin.packageKey = ContentTests::getTestKeys().publicKey;
        plugin.setUp();
    }

    TemporaryRoot root;
    MainKindPlugin plugin { root.folder };
};
} // namespace

TEST (PresetFactorySource, TheMainKindFindsItsPackageByNameThenByPattern)
{
    struct Case
    {
        juce::StringArray packages;
        const char* expectedAuthor; // null: no factory source
    };
    // When both files exist, "Presets.orvopkg" is chosen over the other. "Old Factory Set.orvopkg"
    // alone is still found, "Something Else.orvopkg" is not, and an empty folder gives no source.
    const Case cases[] = { { { "Presets.orvopkg", "Old Factory Set.orvopkg" }, "Presets.orvopkg" },
                           { { "Old Factory Set.orvopkg" }, "Old Factory Set.orvopkg" },
                           { { "Something Else.orvopkg" }, nullptr },
                           { {}, nullptr } };

    for (const auto& c : cases)
    {
        FactoryFixture fixture (c.packages);
        auto* factory = fixture.plugin.getFactoryContentSource (0);
        if (c.expectedAuthor == nullptr)
        {
            EXPECT_EQ (factory, nullptr) << c.packages.joinIntoString (",");
            continue;
        }
        ASSERT_NE (factory, nullptr) << c.packages.joinIntoString (",");
        // The kind-0 factory source is the same object the plug-in reports as its main factory
        // source.
        EXPECT_EQ (factory, fixture.plugin.getMainFactorySource());
        EXPECT_EQ (factory->getName(), "Factory");
        EXPECT_FALSE (factory->isWritable());
        ASSERT_EQ (factory->getNumItems(), 1) << "scanned at once";
        const auto item = factory->getItemCopy ("Deep Kit");
        ASSERT_TRUE (item.has_value());
        EXPECT_EQ (item->info.path, "Factory/Deep Kit");
        EXPECT_EQ (item->info.author, c.expectedAuthor);
    }
}

TEST (PresetFactorySource, LoadingAFactoryItemTakesItsPath)
{
    FactoryFixture fixture ({ "Presets.orvopkg" });
    auto& plugin = fixture.plugin;
    // Loading by name through the plug-in finds the item in the factory source, since the user
    // folder is empty.
    ASSERT_TRUE (plugin.loadContentItem ("Deep Kit", 0));
    EXPECT_EQ (plugin.getParameterManager().getText (2), "22");
    EXPECT_EQ (plugin.getPresetName (0), "Deep Kit");
    EXPECT_EQ (plugin.getCurrentItemInfo (0).path, "Factory/Deep Kit");
    // The item is traced back to the factory source that the kind's current path names.
    EXPECT_EQ (plugin.findContentSourceOfItem ("Deep Kit", 0), plugin.getFactoryContentSource (0));
}
