/*
 * Tests the sections the drum machine adds to the settings menu: where they sit between "Quality"
 * and "Default State", each item's path, id, tick and enabled flag, the tracks order items that
 * write parameter 334, the items that open setup windows, and ids of no item doing nothing. walk
 * copies a PopupMenu into a tree of Entry values, so the tests can reach items by a path of texts.
 * choose runs the base editor's menu completion for an id and then pumps messages.
 */
#include "ProductEditorFixture.h"

#include "dmeditor/AudioOutputsSetup.h"
#include "dmeditor/PatternImportSetup.h"

#include <vector>

namespace
{
/** One entry of a menu as the user sees it. */
struct Entry
{
    juce::String text;
    int id = 0;
    bool ticked = false;
    bool enabled = true;
    bool separator = false;
    // Filled from the item's sub-menu, so nesting survives the copy.
    std::vector<Entry> items;
};

std::vector<Entry> walk (const juce::PopupMenu& menu)
{
    std::vector<Entry> entries;
    // The iterator does not search sub-menus itself; the recursion below keeps each level's items
    // apart.
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
    {
        const auto& item = it.getItem();
        Entry entry { item.text, item.itemID, item.isTicked, item.isEnabled, item.isSeparator, {} };
        if (item.subMenu != nullptr)
            entry.items = walk (*item.subMenu);
        entries.push_back (entry);
    }
    return entries;
}

/** The entry at a path of sub-menu texts; null when there is none. */
const Entry* find (const std::vector<Entry>& entries, juce::StringArray path)
{
    // Separators are skipped, and the first entry whose text matches the head of the path is
    // followed. The path is a copy, so dropping its head leaves the caller's path alone.
    for (const auto& entry : entries)
        if (! entry.separator && entry.text == path[0])
        {
            if (path.size() == 1)
                return &entry;
            path.remove (0);
            return find (entry.items, path);
        }
    return nullptr;
}

/** Texts of a menu level, separators as "-". */
juce::StringArray textsOf (const std::vector<Entry>& entries)
{
    juce::StringArray texts;
    for (const auto& entry : entries)
        texts.add (entry.separator ? "-" : entry.text);
    return texts;
}

struct DrumMachineSettingsMenuTest : ProductEditorTest
{
    std::vector<Entry> menu() { return walk (editor->createSettingsMenu()); }

    /** The menu's completion as the base editor runs it for a chosen id. */
    void choose (int id)
    {
        // This is the completion the menu runs; the pump lets any deferred window or parameter
        // change land before the test looks.
        static_cast<BasePluginEditor&> (*editor).settingsMenuFinished (id);
        TestSupport::pumpMessages();
    }
};
} // namespace

TEST_F (DrumMachineSettingsMenuTest, TheSectionsSitBetweenQualityAndDefaultState)
{
    const auto top = textsOf (menu());
    const int quality = top.indexOf ("Quality");
    ASSERT_GE (quality, 0) << top.joinIntoString ("|");
    // Checks that the five indices read next exist before they are used.
    ASSERT_LT (quality + 5, top.size());
    EXPECT_EQ (top[quality + 1], "-");
    EXPECT_EQ (top[quality + 2], "Audio Outputs");
    EXPECT_EQ (top[quality + 3], "Sequencer");
    EXPECT_EQ (top[quality + 4], "-");
    EXPECT_EQ (top[quality + 5], "Default State");
    // The search starts after the first "Audio Outputs", so any second copy would be found.
    EXPECT_EQ (top.indexOf ("Audio Outputs", false, quality + 3), -1) << "once only";
}

TEST_F (DrumMachineSettingsMenuTest, EveryItemOfTheSectionsWithItsIdAndTick)
{
    struct Row
    {
        juce::StringArray path;
        int id;
        bool tickedOnTop; // "Seq Tracks Order" 0
        bool tickedOnBottom;
    };
    const Row rows[] = {
        { { "Audio Outputs", "Load Setup" }, 1001, false, false },
        { { "Audio Outputs", "Save Setup" }, 1002, false, false },
        { { "Audio Outputs", "Edit Setup" }, 1000, false, false },
        { { "Sequencer", "Pattern Import Setup", "from Kestrune 2" }, 1004, false, false },
        { { "Sequencer", "Pattern Import Setup", "from Mirovan 2" }, 1005, false, false },
        { { "Sequencer", "Tracks Order", "Bass Drum On Top" }, 1007, true, false },
        { { "Sequencer", "Tracks Order", "Bass Drum On Bottom" }, 1008, false, true },
        { { "MIDI", "Enable Midi Out" }, 1003, false, false },
    };
    for (const int order : { 0, 1 })
    {
        set (334, order);
        const auto entries = menu();
        for (const auto& row : rows)
        {
            const auto* entry = find (entries, row.path);
            ASSERT_NE (entry, nullptr) << row.path.joinIntoString (" > ");
            EXPECT_EQ (entry->id, row.id) << row.path.joinIntoString (" > ");
            EXPECT_TRUE (entry->enabled) << row.id;
            // The MIDI item's tick follows its own parameter, not the tracks order, so it is left
            // out here.
            if (row.id != 1003)
            {
                EXPECT_EQ (entry->ticked, order == 0 ? row.tickedOnTop : row.tickedOnBottom) << row.id << " order " << order;
            }
        }
        EXPECT_EQ (textsOf (find (entries, { "Audio Outputs" })->items), juce::StringArray ({ "Load Setup", "Save Setup", "-", "Edit Setup" }));
        EXPECT_EQ (textsOf (find (entries, { "Sequencer" })->items), juce::StringArray ({ "Pattern Import Setup", "Tracks Order" }));
        EXPECT_EQ (textsOf (find (entries, { "Sequencer", "Pattern Import Setup" })->items),
                   juce::StringArray ({ "from Kestrune 2", "from Mirovan 2" }))
            << "no entry for the product itself";
    }
}

TEST_F (DrumMachineSettingsMenuTest, TheTracksOrderItemsSetTheParameterAndTheTicksFollow)
{
    set (334, 0);
    // Choosing 1008 writes 1 to 334, whose text becomes "BD-OnBottom"; the ticks move to match.
    choose (1008);
    EXPECT_EQ (value (334), 1);
    EXPECT_EQ (manager().getText (334), "BD-OnBottom");
    auto entries = menu();
    EXPECT_TRUE (find (entries, { "Sequencer", "Tracks Order", "Bass Drum On Bottom" })->ticked);
    EXPECT_FALSE (find (entries, { "Sequencer", "Tracks Order", "Bass Drum On Top" })->ticked);

    choose (1007);
    EXPECT_EQ (value (334), 0);
    entries = menu();
    EXPECT_TRUE (find (entries, { "Sequencer", "Tracks Order", "Bass Drum On Top" })->ticked);
}

TEST_F (DrumMachineSettingsMenuTest, TheWindowItemsOpenTheirWindowsThroughTheBaseEditor)
{
    choose (1000);
    EXPECT_TRUE (editor->getAudioOutputsSetup().isVisible());
    EXPECT_TRUE (editor->FrontWindow::contains (&editor->getAudioOutputsSetup()));

    // Kind 2 uses id 1006, which has no menu entry, yet the base editor still opens a setup of
    // that kind.
    for (const int kind : { 0, 1, 2 })
    {
        choose (1004 + kind);
        ASSERT_NE (editor->getPatternImportSetup(), nullptr);
        EXPECT_EQ (editor->getPatternImportSetup()->getSourceKind(), kind);
        EXPECT_TRUE (editor->getPatternImportSetup()->isVisible());
    }
}

TEST_F (DrumMachineSettingsMenuTest, IdsOfNoItemDoNothing)
{
    std::vector<float> before;
    for (int i = 0; i < manager().getNumParameters(); ++i)
        before.push_back (manager().getParameterAt (i)->getValue());
    const int children = editor->getNumChildComponents();
    // Ids just below and just above the used range, far off and negative. The test compares every
    // parameter's value, the child count and the missing import setup before and after them.
    for (const int id : { 999, 1009, 1010, 2000, -1 })
        editor->handleSettingsMenuResult (id);
    TestSupport::pumpMessages();
    for (int i = 0; i < manager().getNumParameters(); ++i)
        EXPECT_EQ (manager().getParameterAt (i)->getValue(), before[(size_t) i]) << manager().getParameterAt (i)->getName();
    EXPECT_EQ (editor->getNumChildComponents(), children);
    EXPECT_EQ (editor->getPatternImportSetup(), nullptr);
}
