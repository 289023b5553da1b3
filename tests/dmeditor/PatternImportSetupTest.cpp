/*
 * Tests the window that edits how each source product's tracks map onto this product's 17
 * destination rows. The fixture opens the window for a source kind through settings menu result
 * 1004 + kind. choose selects a combo item and pumps messages so the asynchronous change reaches
 * the window. entriesText writes a map's entries as "destination<source" pairs separated by
 * spaces. The tests cover the items offered, how a stored map is shown, greying on None, what OK,
 * Cancel, Close and an outside click store, Restore Default, replacing the window, and its layout.
 */
#include "ProductEditorFixture.h"

#include "dmeditor/PatternImportSetup.h"
#include "engine/InstrumentType.h"
#include "gui/GlobalGuiTheme.h"

namespace
{
struct PatternImportSetupTest : ProductEditorTest
{
    void SetUp() override
    {
        ProductEditorTest::SetUp();
        ASSERT_TRUE (installProductSkin());
        showOnDesktop();
    }

    /** Opens the window of a source kind as the menu does and delivers its selections. */
    PatternImportSetup& open (int kind)
    {
        editor->handleSettingsMenuResult (1004 + kind);
        TestSupport::pumpMessages();
        return *editor->getPatternImportSetup();
    }

    PatternImportMap& map (int kind) { return rig.plugin().getPatternImportMap (kind); }

    static void choose (juce::ComboBox& combo, int id)
    {
        // The async notification only arrives once messages are pumped, hence the pump that
        // follows.
        combo.setSelectedId (id, juce::sendNotificationAsync);
        TestSupport::pumpMessages();
    }

    void click (juce::Component& component)
    {
        TestSupport::clickOn (component);
        TestSupport::pumpMessages();
    }

    static juce::String entriesText (const PatternImportMap& m)
    {
        juce::StringArray pairs;
        // Keys are destinations and values are sources: the pair "BD<SD" means getSourceFor ("BD")
        // returns "SD".
        for (int i = 0; i < m.getEntries().size(); ++i)
            pairs.add (m.getEntries().getAllKeys()[i] + "<" + m.getEntries().getAllValues()[i]);
        return pairs.joinIntoString (" ");
    }

    juce::SharedResourcePointer<GlobalGuiTheme> theme;
};

// Row indices of the bass drum, snare and cymbal destinations.
constexpr int bd = 0, sd = 2, cy = 13;
} // namespace

TEST_F (PatternImportSetupTest, EachSourceOffersItsTracksAfterNone)
{
    struct Case
    {
        int kind;
        const char* title;
        juce::StringArray items;
    };
    const Case cases[] = {
        { 0, "Pattern Import Setup From Kestrune 2",
          { "Bass Drum", "Snare Drum", "Rim Shot", "Hand Clap", "Low Tom", "Mid Tom", "Hi Tom", "Closed Hi Hat", "Open Hi Hat", "Crash", "Ride" } },
        { 1, "Pattern Import Setup From Mirovan 2",
          { "Bass Drum", "Snare Drum", "Low Tom", "Hi Tom", "Closed Hi Hat", "Open Hi Hat", "Cymbal" } },
        { 2, "Pattern Import Setup From Tamborel 2",
          { "Bass Drum", "Laser Gun", "Snare Drum", "Rim Shot", "Hand Clap", "Low Conga", "Mid Conga", "Hi Conga", "Low Tom",
            "Mid Tom", "Hi Tom", "Closed Hi Hat", "Open Hi Hat", "Cymbal", "Claves", "Maracas", "Cow Bell" } },
    };
    for (const auto& c : cases)
    {
        auto& window = open (c.kind);
        EXPECT_EQ (window.getTitle(), c.title);
        EXPECT_TRUE (window.isVisible());
        // For every source kind, each of the 17 rows offers None (id -1) first, then the source's
        // tracks with ids 1 to n in list order.
        for (int i = 0; i < 17; ++i)
        {
            auto& combo = window.getRow (i).combo;
            ASSERT_EQ (combo.getNumItems(), c.items.size() + 1) << c.kind;
            EXPECT_EQ (combo.getItemId (0), -1);
            EXPECT_EQ (combo.getItemText (0), "None");
            for (int k = 0; k < c.items.size(); ++k)
            {
                EXPECT_EQ (combo.getItemId (k + 1), k + 1);
                EXPECT_EQ (combo.getItemText (k + 1), c.items[k]);
            }
            // Each row's label is the full name of the destination track at that index.
            EXPECT_EQ (window.getRow (i).label.getText(), PatternImportSetup::getTrackFullName (TAMBOREL::instrumentTypeAbbreviation (i)));
            EXPECT_NE (window.getRow (i).arrow->getDrawable(), nullptr);
        }
        for (int half = 0; half < 2; ++half)
        {
            EXPECT_EQ (window.getHeader (half).source.getText(), "Source");
            EXPECT_EQ (window.getHeader (half).destination.getText(), "Destination");
            EXPECT_NE (window.getHeader (half).document->getDrawable(), nullptr);
        }
    }
    // A lowercase abbreviation and the accent code "GA" both get an empty full name.
    EXPECT_EQ (PatternImportSetup::getTrackFullName ("bd"), "") << "letter case counts";
    EXPECT_EQ (PatternImportSetup::getTrackFullName ("GA"), "");
    // Kind 3 has no source tracks.
    EXPECT_TRUE (PatternImportSetup::getSourceTracks (3).isEmpty());
}

TEST_F (PatternImportSetupTest, TheRowsShowTheMapsSources)
{
    // Kestrune's defaults: the ride feeds the cymbal, the crash nothing, the congas nothing.
    auto& kestrune = open (0);
    EXPECT_EQ (kestrune.getRow (bd).combo.getText(), "Bass Drum");
    EXPECT_EQ (kestrune.getRow (cy).combo.getText(), "Ride");
    // No source is stored for these rows, so they show None (-1).
    EXPECT_EQ (kestrune.getRow (1).combo.getSelectedId(), -1) << "Laser Gun";
    EXPECT_EQ (kestrune.getRow (5).combo.getSelectedId(), -1) << "Low Conga";

    // A source outside the list (a state edited by hand; letter case counts): no selection.
    map (1).setEntries ([]
                        {
                            juce::StringPairArray pairs;
                            pairs.set ("GA", "GA");
                            pairs.set ("BD", "XX");
                            pairs.set ("SD", "sd");
                            pairs.set ("LT", "LT");
                            return pairs;
                        }());
    auto& mirovan = open (1);
    // A stored source that is not in the list leaves the combo with no selection (id 0), which is
    // not the same as None (-1).
    EXPECT_EQ (mirovan.getRow (bd).combo.getSelectedId(), 0);
    EXPECT_EQ (mirovan.getRow (sd).combo.getSelectedId(), 0);
    EXPECT_EQ (mirovan.getRow (8).combo.getText(), "Low Tom");
    EXPECT_EQ (mirovan.getRow (10).combo.getSelectedId(), -1);

    // OK drops the pairs the window could not show.
    click (mirovan.getOkButton());
    EXPECT_FALSE (mirovan.isVisible());
    // BD<XX and SD<sd could not be shown, so OK drops them; GA<GA and LT<LT remain.
    EXPECT_EQ (entriesText (map (1)), "GA<GA LT<LT");
}

TEST_F (PatternImportSetupTest, NoneGreysTheComboAndDisablesTheRowsLabel)
{
    auto& window = open (1);
    auto& row = window.getRow (bd);
    EXPECT_TRUE (row.label.isEnabled());
    EXPECT_EQ (row.combo.findColour (juce::ComboBox::textColourId), theme->colours[0]);
    choose (row.combo, -1);
    EXPECT_FALSE (row.label.isEnabled());
    // Choosing None changes the combo's text colour from theme colour 0 to colour 14.
    EXPECT_EQ (row.combo.findColour (juce::ComboBox::textColourId), theme->colours[14]);
    EXPECT_FALSE (window.getRow (5).label.isEnabled()) << "Low Conga has no Mirovan source";
    // Picking a real source enables the label again.
    choose (row.combo, 2);
    EXPECT_TRUE (row.label.isEnabled());
}

TEST_F (PatternImportSetupTest, OkStoresTheRowsInRowOrderAndKeepsTheAccentPair)
{
    auto& window = open (1);
    choose (window.getRow (bd).combo, 2); // BD <- SD
    choose (window.getRow (cy).combo, -1);
    choose (window.getRow (16).combo, 7); // CB <- CY
    click (window.getOkButton());
    // Entries follow row order. CY is missing because its row was set to None, and Cymbal (id 7)
    // now feeds CB. GA<GA stays at the front even though no row shows it.
    EXPECT_EQ (entriesText (map (1)), "GA<GA BD<SD SD<SD LT<LT HT<HT CH<CH OH<OH CB<CY");
    EXPECT_EQ (map (1).getSourceCode(), "MV");

    // Every row set to None: no instrument pair is left, the accent pair is.
    auto& again = open (1);
    for (int i = 0; i < 17; ++i)
        choose (again.getRow (i).combo, -1);
    click (again.getOkButton());
    // The accent pair survives even when every instrument row is None.
    EXPECT_EQ (entriesText (map (1)), "GA<GA");
}

TEST_F (PatternImportSetupTest, CancelCloseButtonAndAClickOutsideStoreNothing)
{
    // The map as it stands before any of the three ways of closing without OK.
    const auto before = entriesText (map (0));
    for (int how = 0; how < 3; ++how)
    {
        auto& window = open (0);
        // Id 11 is Ride in the Kestrune list.
        choose (window.getRow (bd).combo, 11);
        choose (window.getRow (cy).combo, -1);
        if (how == 0)
            click (window.getCancelButton());
        else if (how == 1)
            click (window.getCloseButton());
        else
            TestSupport::clickAt (*editor, { 3, editor->getHeight() - 3 });
        TestSupport::pumpMessages();
        EXPECT_FALSE (window.isVisible()) << how;
        EXPECT_EQ (entriesText (map (0)), before) << how;
    }
}

TEST_F (PatternImportSetupTest, RestoreDefaultShowsTheDefaultsWithoutStoringThem)
{
    auto& first = open (0);
    for (int i = 0; i < 17; ++i)
        choose (first.getRow (i).combo, -1);
    choose (first.getRow (bd).combo, 3);
    click (first.getOkButton());
    const auto edited = entriesText (map (0));
    // Only the edited row and the accent pair remain: id 3 is Rim Shot, stored as RS.
    ASSERT_EQ (edited, "GA<GA BD<RS");

    auto& window = open (0);
    click (window.getRestoreDefaultButton());
    EXPECT_EQ (window.getRow (bd).combo.getText(), "Bass Drum");
    EXPECT_EQ (window.getRow (cy).combo.getText(), "Ride");
    EXPECT_EQ (window.getRow (9).combo.getText(), "Mid Tom");
    // Restore Default changes only the combos; the map still holds the edit until OK.
    EXPECT_EQ (entriesText (map (0)), edited) << "not stored before OK";
    click (window.getCancelButton());
    EXPECT_EQ (entriesText (map (0)), edited);

    auto& third = open (0);
    click (third.getRestoreDefaultButton());
    click (third.getOkButton());
    // After Restore Default and OK, the map must match one freshly built from these two codes.
    EXPECT_EQ (entriesText (map (0)), entriesText (PatternImportMap ("TB", "KS")));
}

TEST_F (PatternImportSetupTest, EachCommandReplacesTheWindow)
{
    // A SafePointer turns null once its component is deleted, which shows that opening the second
    // window removed the first.
    juce::Component::SafePointer<PatternImportSetup> first (&open (0));
    juce::Component::SafePointer<PatternImportSetup> second (&open (1));
    EXPECT_EQ (first, nullptr) << "the previous window is deleted";
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getSourceKind(), 1);
    EXPECT_TRUE (second->isVisible());
    EXPECT_EQ (second->getParentComponent(), editor);
}

TEST_F (PatternImportSetupTest, TheLayoutOfHalvesHeadersRowsAndButtons)
{
    auto& window = open (0);
    int w = 0, h = 0;
    window.getContentSize (w, h);
    EXPECT_EQ (w, 622);
    EXPECT_EQ (h, 382);
    EXPECT_EQ (window.leftMargin, 15);
    EXPECT_EQ (window.topMargin, 15);
    const auto content = window.getContentArea();
    EXPECT_EQ (content.getWidth(), 622);
    EXPECT_EQ (content.getHeight(), 382);
    const int x = content.getX(), y = content.getY();
    for (int half = 0; half < 2; ++half)
    {
        // The second half starts at 622 / 2 = 311 pixels.
        const int left = half == 0 ? x : x + 622 / 2;
        auto& header = window.getHeader (half);
        EXPECT_EQ (header.document->getBounds(), juce::Rectangle<int> (left + 40, y, 16, 25));
        EXPECT_EQ (header.source.getX(), left + 66);
        EXPECT_EQ (header.destination.getX(), left + 161);
    }
    for (int i = 0; i < 17; ++i)
    {
        const int left = i < 9 ? x : x + 311;
        // Rows 0 to 8 go in the left half and rows 9 to 16 in the right, 35 pixels apart. Example:
        // row 10 sits in the right half at index 1, so its top is y + 67.
        const int top = y + 32 + 35 * (i < 9 ? i : i - 9);
        auto& row = window.getRow (i);
        EXPECT_EQ (row.combo.getBounds(), juce::Rectangle<int> (left, top, 135, 25)) << i;
        EXPECT_EQ (row.arrow->getBounds(), juce::Rectangle<int> (left + 145, top, 16, 25)) << i;
        EXPECT_EQ (row.label.getBounds(), juce::Rectangle<int> (left + 171, top, 135, 25)) << i;
    }
    auto& restore = window.getRestoreDefaultButton();
    auto& ok = window.getOkButton();
    auto& cancel = window.getCancelButton();
    EXPECT_EQ (restore.getX(), x);
    EXPECT_EQ (ok.getRight(), content.getRight());
    // Cancel sits 10 pixels to the left of OK, which sits at the content's bottom-right corner.
    EXPECT_EQ (cancel.getRight(), ok.getX() - 10);
    EXPECT_EQ (ok.getBottom(), content.getBottom());
    EXPECT_EQ (ok.findColour (juce::TextButton::buttonColourId), theme->colours[6]);
    EXPECT_FALSE (ok.getWantsKeyboardFocus());
}
