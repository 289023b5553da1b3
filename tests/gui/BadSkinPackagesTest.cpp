#include <gtest/gtest.h>

#include "ProductSkinFixtures.h"
#include "gui/AlertWindow.h"
#include "skin/PackageSkin.h"
#include "support/ComponentSearch.h"
#include "support/EditorRigTest.h"
#include "support/FileFlippedWithPipe.h"
#include "support/MessagePump.h"
#include "support/UnreadableFiles.h"

#include <limits>

// Damaged copies of a whole skin, loaded through the product's editor: a package the code cannot
// use is reported and the skin shown before stays; a package with damaged parts builds the rest
// with placeholders. Either way the editor goes on working.

namespace
{
/** Replaces the first occurrence of a text in the main description of the entries. */
bool editMainDescription (SkinFixtures::Entries& entries, const juce::String& mainName,
                          const std::function<juce::String (const juce::String&)>& edit)
{
    for (auto& entry : entries)
        if (entry.name == mainName)
        {
            const auto text = edit (entry.data.toString());
            entry.data = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
            return true;
        }
    return false;
}

/** Inserts elements as the first controls of the main description's panel. */
juce::String withControls (const juce::String& description, const juce::String& elements)
{
    const auto at = description.indexOf ("<controls>");
    return at < 0 ? description : description.replaceSection (at + 10, 0, elements);
}

struct BadSkinPackagesTest : TestSupport::EditorRigTest<const char*>
{
    void SetUp() override
    {
        showcase = juce::String (GetParam()) == "showcase";
        openOnSkins ([this] (const juce::File& skins) { return ProductSkins::installSkins (skins, showcase); },
                     ProductSkins::normalSize);
        if (IsSkipped() || HasFatalFailure())
            return;
        good = rig->getSkinsFolder().getChildFile ("Default").getChildFile (ProductSkins::normalSize + ".orvoskin");
        entries = SkinFixtures::readPackageEntries (good);
        ASSERT_FALSE (entries.empty());
        PackageSkin reader (good, nullptr);
        mainName = reader.getDescriptionEntryName ({});
        ASSERT_TRUE (mainName.isNotEmpty());
    }

    /** Writes a package as the theme's ProductSkins::normalSize and lists it. */
    juce::File install (const juce::String& theme, const SkinFixtures::Entries& packageEntries)
    {
        const auto file = rig->getSkinsFolder().getChildFile (theme).getChildFile (ProductSkins::normalSize + ".orvoskin");
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (SkinFixtures::writeBuildKeyPackage (file, packageEntries));
        editor().scanSkins();
        return file;
    }

    /** Requests the skin as the Size and GUI menus do, and waits until its load has ended. */
    void load (const juce::String& theme, const juce::String& name = ProductSkins::normalSize)
    {
        editor().requestSkin ({ theme, name }, false, false);
        TestSupport::pumpMessages();
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! editor().getSkinLoader().isBusy() && ! editor().isUpdatePending(); }, 30000));
        TestSupport::pumpMessages();
    }

    /** The editor still works: its settings menu opens and another skin loads. */
    void expectUsable()
    {
        editor().closeAll();
        editor().showSettingsMenu();
        // The menu window reaches the desktop on the message loop, later on a loaded machine, and
        // closes at its first timer when no window of the test is focused: looked for after each
        // message.
        EXPECT_TRUE (TestSupport::dispatchUntil (TestSupport::isPopupMenuShowing, 30000)) << "the settings menu opened";
        juce::PopupMenu::dismissAllActiveMenus();
        TestSupport::pumpMessages();
        load ("Default", ProductSkins::doubleSize);
        EXPECT_EQ (editor().currentSkin.name, ProductSkins::doubleSize) << "another skin loads";
        EXPECT_NE (editor().getMainPanel(), nullptr);
    }

    bool showcase = false;
    juce::File good;
    SkinFixtures::Entries entries;
    juce::String mainName;
};
} // namespace

TEST_P (BadSkinPackagesTest, APackageTheCodeCannotUseIsReportedAndTheSkinShownStays)
{
    struct Case
    {
        const char* theme;
        const char* message; // the reason
    };
    const Case cases[] = {
        { "OlderVersion", "Skin is not compatible. Skin is older than current code." },
        { "NewerVersion", "Skin is not compatible. Current code is older than skin." },
        { "Corrupt", "The skin package was changed or damaged after it was signed: its content does not match its signature." },
        { "Truncated", "The skin package is damaged: its archive cannot be read." },
        // Opening a pipe to read would wait for a writer; a device may never end.
        { "Pipe", "The file is not a skin package." },
        { "Endless", "The file is not a skin package." },
        // A file larger than any package is not read: a search for its directory would take it
        // all into memory.
        { "Sparse", "The file is not a skin package." },
        { "Fake", "The file is not a skin package." },
        // A fake package and a pipe change places every 50 us while it loads: either is refused,
        // and the pipe is not waited for.
        { "Flipped", "The file is not a skin package." },
    };

    auto older = entries, newer = entries;
    ASSERT_TRUE (editMainDescription (older, mainName, [] (const juce::String& d) { return d.replace ("01.01.01", "01.01.00"); }));
    ASSERT_TRUE (editMainDescription (newer, mainName, [] (const juce::String& d) { return d.replace ("01.01.01", "01.02.01"); }));
    install ("OlderVersion", older);
    install ("NewerVersion", newer);

    // The real package with bytes of its content overwritten, and cut in half.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.loadFileAsData (bytes));
    auto corrupt = bytes;
    for (size_t i = corrupt.getSize() / 3; i < corrupt.getSize() / 3 + 4096 && i < corrupt.getSize(); ++i)
        corrupt[i] = (char) (corrupt[i] ^ 0x5a);
    const auto corruptFile = rig->getSkinsFolder().getChildFile ("Corrupt").getChildFile (ProductSkins::normalSize + ".orvoskin");
    const auto truncatedFile = rig->getSkinsFolder().getChildFile ("Truncated").getChildFile (ProductSkins::normalSize + ".orvoskin");
    corruptFile.getParentDirectory().createDirectory();
    truncatedFile.getParentDirectory().createDirectory();
    ASSERT_TRUE (corruptFile.replaceWithData (corrupt.getData(), corrupt.getSize()));
    ASSERT_TRUE (truncatedFile.replaceWithData (bytes.getData(), bytes.getSize() / 2));
    const auto packageOf = [this] (const juce::String& theme)
    { return rig->getSkinsFolder().getChildFile (theme).getChildFile (ProductSkins::normalSize + ".orvoskin"); };
    for (const auto* theme : { "Pipe", "Endless", "Sparse", "Fake", "Flipped" })
        ASSERT_TRUE (packageOf (theme).getParentDirectory().createDirectory());
    ASSERT_TRUE (TestSupport::makeFifo (packageOf ("Pipe")));
    ASSERT_TRUE (TestSupport::makeLinkToEndlessZeros (packageOf ("Endless")));
    ASSERT_TRUE (TestSupport::writeSparseFile (packageOf ("Sparse"), {}, (juce::int64) 50 << 30));
    ASSERT_TRUE (packageOf ("Fake").replaceWithText ("This is no skin package."));
    ASSERT_TRUE (packageOf ("Flipped").replaceWithText ("This is no skin package either."));
    editor().scanSkins();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.theme);
        auto* panelBefore = editor().getMainPanel();
        const auto sizeBefore = editor().getBounds();
        // Past the deadline the pipe gets a writer, so a load that waits for one fails here
        // instead of hanging the suite.
        const auto package = packageOf (c.theme);
        std::unique_ptr<TestSupport::FileFlippedWithPipe> flipping;
        if (juce::String (c.theme) == "Flipped")
            flipping = std::make_unique<TestSupport::FileFlippedWithPipe> (package, std::numeric_limits<int>::max() / 2);
        EXPECT_TRUE (TestSupport::finishesWithin (
            20.0, [&] { load (c.theme); },
            [&] {
                TestSupport::openWriteEndOf (package);
                if (flipping != nullptr)
                    flipping->unblock();
            }))
            << "the load waited on the file";
        flipping.reset();
        auto* alert = editor().getErrorAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getTitle(), "Skin loading error");
        const auto path = package.getFullPathName();
        const auto text = alert->getMessage().getText();
        EXPECT_EQ (text, juce::String (c.message) + "\n" + path);
        EXPECT_EQ (editor().currentSkin.theme, "Default") << "the skin shown before stays";
        EXPECT_EQ (editor().getMainPanel(), panelBefore);
        EXPECT_EQ (editor().getBounds(), sizeBefore);
        editor().closeAll();
    }
    expectUsable();
}

TEST_P (BadSkinPackagesTest, DamagedPartsOfAPackageGivePlaceholdersAndTheRestBuilds)
{
    const auto widgetsOf = [] (BasePluginEditor& e) { return ProductSkins::boundWidgetsOf (e).size(); };
    const auto normalWidgets = widgetsOf (editor());
    const auto normalSize = editor().getBounds();
    ASSERT_GT (normalWidgets, 0u);

    // An image every strip widget may need is gone: the first PNG of the package.
    auto missingImage = entries;
    const auto png = std::find_if (missingImage.begin(), missingImage.end(), [] (const auto& e) { return e.name.endsWithIgnoreCase (".png"); });
    ASSERT_NE (png, missingImage.end());
    missingImage.erase (png);

    // The same image declaring far more pixels than a skin's image may have, in a few bytes.
    auto hugeImage = entries;
    const auto first = std::find_if (hugeImage.begin(), hugeImage.end(), [] (const auto& e) { return e.name.endsWithIgnoreCase (".png"); });
    first->data = SkinFixtures::imageDeclaring ("png", 60000, 60000);

    // Tags this code does not know, among the controls.
    auto unknownTags = entries;
    ASSERT_TRUE (editMainDescription (unknownTags, mainName, [] (const juce::String& d)
    {
        return withControls (d, "<Gizmo name=\"Gizmo\" x=\"4\" y=\"4\" w=\"40\" h=\"40\"/><FutureKnob name=\"Future\" param=\"BD Tone\"/>");
    }));

    // An include whose description includes itself.
    auto includeLoop = entries;
    const juce::String loop = "<PluginEditor gui_ver=\"01.01.01\"><Panel name=\"Loop\" w=\"60\" h=\"60\"><controls>"
                              "<Include name=\"Again\" x=\"0\" y=\"0\" source=\"loop\"/></controls></Panel></PluginEditor>";
    includeLoop.push_back (SkinFixtures::text ("loop.orvogui", loop));
    ASSERT_TRUE (editMainDescription (includeLoop, mainName, [] (const juce::String& d)
    { return withControls (d, "<Include name=\"Loop\" x=\"4\" y=\"4\" source=\"loop\"/>"); }));

    const std::pair<const char*, const SkinFixtures::Entries*> cases[] = {
        { "MissingImage", &missingImage },
        { "HugeImage", &hugeImage },
        { "UnknownTags", &unknownTags },
        { "IncludeLoop", &includeLoop },
    };
    for (const auto& [theme, packageEntries] : cases)
    {
        SCOPED_TRACE (theme);
        install (theme, *packageEntries);
        load (theme);
        EXPECT_EQ (editor().getErrorAlert(), nullptr) << editor().getErrorAlert()->getMessage().getText();
        EXPECT_EQ (editor().currentSkin.theme, theme);
        ASSERT_NE (editor().getMainPanel(), nullptr);
        EXPECT_EQ (editor().getBounds(), normalSize) << "the panel is whole";
        EXPECT_EQ (widgetsOf (editor()), normalWidgets) << "every widget was built";
        // Painting the damaged skin works too.
        const auto image = editor().createComponentSnapshot (editor().getLocalBounds());
        EXPECT_TRUE (image.isValid());
        load ("Default");
        ASSERT_EQ (editor().currentSkin.theme, "Default");
    }
    expectUsable();
}

INSTANTIATE_TEST_SUITE_P (Skins, BadSkinPackagesTest, ::testing::Values ("fixture", "showcase"),
                          [] (const auto& test) { return std::string (test.param); });
