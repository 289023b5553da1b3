/*
 * Tests the Audio Outputs Setup window shown over the product editor: its size, its three tab
 * pages, and its rows, combos and check boxes. They also cover how Disabled and the routing check
 * boxes write parameters, and how Cancel and the close button undo edits while OK and a click
 * outside keep them. The window is opened through settings menu result 1000. Combo choices are
 * sent asynchronously and delivered by pumping messages, as a popup does. The last test runs on
 * the double-size skin and also opens the pattern import window through result 1004.
 */
#include "ProductEditorFixture.h"

#include "dmeditor/AudioOutputsSetup.h"
#include "engine/InstrumentType.h"
#include "gui/FrontWindow.h"
#include "gui/GlobalGuiTheme.h"
#include "gui/ScaledGUI.h"

namespace
{
struct AudioOutputsSetupTest : ProductEditorTest
{
    void SetUp() override
    {
        ProductEditorTest::SetUp();
        // Layout and colours are checked against the installed product skin, so a failed install
        // stops the test.
        ASSERT_TRUE (installProductSkin());
        showOnDesktop();
    }

    /** Opens the window as "Edit Setup" does and delivers its asynchronous selections. */
    AudioOutputsSetup& open()
    {
        editor->handleSettingsMenuResult (1000);
        // The pump delivers the window's queued selections before it is returned, so its combos
        // already show the current values.
        TestSupport::pumpMessages();
        return editor->getAudioOutputsSetup();
    }

    /** A choice in a combo as its popup makes it: asynchronous, then delivered. */
    static void choose (juce::ComboBox& combo, int id)
    {
        // The listener runs only when the pump delivers the notification, just as after a real
        // popup choice.
        combo.setSelectedId (id, juce::sendNotificationAsync);
        TestSupport::pumpMessages();
    }

    void clickTab (AudioOutputsSetup& window, int tab)
    {
        TestSupport::clickOn (*window.getTabs().getTabbedButtonBar().getTabButton (tab));
        TestSupport::pumpMessages();
    }

    juce::SharedResourcePointer<GlobalGuiTheme> theme;
};

// Instrument sources follow this one in order. Source bd + t pairs with output parameter 506 + t
// and routing parameter 560 + t, as the tests below show.
constexpr int bd = AudioOutputsSetup::firstInstrumentSource;
} // namespace

TEST_F (AudioOutputsSetupTest, TheWindowsPagesRowsAndItems)
{
    auto& window = open();
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getTitle(), "Audio Outputs Setup");
    int w = 0, h = 0;
    window.getContentSize (w, h);
    EXPECT_EQ (w, 722);
    EXPECT_EQ (h, 435);
    EXPECT_EQ (window.getWidth(), 722 + 2 * window.borderThickness);
    // The content is 722 by 435. The window adds a border on each side, the title bar on top and
    // one border at the bottom.
    EXPECT_EQ (window.getHeight(), 435 + window.titleBarHeight + window.borderThickness);
    EXPECT_EQ (window.getTabs().getTabNames(), juce::StringArray ({ "Instruments", "Triggers", "Master / Buses" }));
    EXPECT_EQ (window.getTabs().getHeight(), 385);

    for (int source = 0; source < AudioOutputsSetup::numSources; ++source)
    {
        auto& combo = window.getOutputCombo (source);
        ASSERT_EQ (combo.getNumItems(), 17) << source;
        // "Disabled" has item id -1, while the parameter stores it as 0 (see the Disabled test).
        // Outputs 1..16 use their own numbers as ids.
        EXPECT_EQ (combo.getItemId (0), -1);
        EXPECT_EQ (combo.getItemText (0), "Disabled");
        for (int output = 1; output <= 16; ++output)
        {
            EXPECT_EQ (combo.getItemId (output), output);
            EXPECT_EQ (combo.getItemText (output), "Output " + juce::String (output));
        }
        // Source 0 is the master, which has a combo but no routing check box.
        EXPECT_EQ (window.getRoutingToggle (source) == nullptr, source == 0) << "only the master has no check box";
        if (auto* toggle = window.getRoutingToggle (source))
        {
            EXPECT_TRUE (toggle->getButtonText().isEmpty());
        }
    }

    struct PageRows
    {
        AudioOutputsSetup::Page& page;
        juce::StringArray captions;
        juce::StringArray headers;
    };
    juce::StringArray instrumentNames;
    for (int i = 0; i < 17; ++i)
        instrumentNames.add (TAMBOREL::instrumentTypeName (i));
    // The instruments page has two headers, one for each column of rows.
    const PageRows pages[] = {
        { window.getInstrumentsPage(), instrumentNames, { "to Bus / Master", "to Bus / Master" } },
        { window.getTriggersPage(), { "Trigger 1", "Trigger 2", "Trigger 3" }, { "to Bus / Master" } },
        { window.getMasterBusesPage(), { "Master Out", "Bus 1", "Bus 2" }, { "to Master" } },
    };
    for (const auto& p : pages)
    {
        ASSERT_EQ (p.page.rows.size(), p.captions.size());
        for (int r = 0; r < p.captions.size(); ++r)
        {
            EXPECT_EQ (p.page.rows[r]->label.getText(), p.captions[r]);
            if (p.page.rows[r]->switchIcon != nullptr)
            {
                EXPECT_NE (p.page.rows[r]->switchIcon->getDrawable(), nullptr);
            }
        }
        ASSERT_EQ (p.page.headers.size(), p.headers.size());
        for (int i = 0; i < p.headers.size(); ++i)
            EXPECT_EQ (p.page.headers[i]->getText(), p.headers[i]);
    }

    // Master / Buses: the master's combo in the first row, the buses' check boxes under "to Master".
    clickTab (window, 2);
    auto& master = window.getMasterBusesPage();
    EXPECT_TRUE (master.isShowing());
    EXPECT_EQ (master.rows[0]->combo.getY(), 0);
    EXPECT_EQ (master.rows[0]->combo.getX(), 130);
    // The header sits at y 56 and is indented 130 px through its border rather than by its
    // position.
    EXPECT_EQ (master.headers[0]->getY(), 25 + 10 + 11 + 10);
    EXPECT_EQ (master.headers[0]->getBorderSize().getLeft(), 130);
    for (int bus = 1; bus <= 2; ++bus)
    {
        EXPECT_GT (master.rows[bus]->toggle->getY(), master.headers[0]->getY());
        // The switch icon starts at x 250 and the check box at x 276, 26 px to its right.
        EXPECT_EQ (master.rows[bus]->toggle->getX(), 120 + 10 + 110 + 10 + 16 + 10);
        EXPECT_EQ (master.rows[bus]->switchIcon->getX(), 120 + 10 + 110 + 10);
    }

    // Instruments: 0-8 in the left half, 9-16 in the right half, one row of 35 px each.
    auto& instruments = window.getInstrumentsPage();
    const int half = instruments.getWidth() / 2;
    for (int i = 0; i < 17; ++i)
    {
        const auto& row = *instruments.rows[i];
        EXPECT_EQ (row.label.getX(), i < 9 ? 0 : half) << i;
        // Rows are 35 px apart, starting at y 35. Instrument 8 sits at y 315 in the left half, and
        // instrument 9 starts the right half again at y 35.
        EXPECT_EQ (row.label.getY(), 35 * (1 + (i < 9 ? i : i - 9))) << i;
    }
}

TEST_F (AudioOutputsSetupTest, ChoosingDisabledGreysTheComboAndRoutesTheSourceBackOn)
{
    set (506, 3);
    set (560, 0);
    auto& window = open();
    auto& combo = window.getOutputCombo (bd);
    auto* toggle = window.getRoutingToggle (bd);
    EXPECT_EQ (combo.getSelectedId(), 3);
    EXPECT_TRUE (toggle->isEnabled());
    EXPECT_FALSE (toggle->getToggleState());
    // While an output is chosen the combo uses theme colour 0, and with Disabled it uses colour
    // 14.
    EXPECT_EQ (combo.findColour (juce::ComboBox::textColourId), theme->colours[0]);

    choose (combo, -1);
    // Choosing item -1 writes 0 to the output parameter.
    EXPECT_EQ (value (506), 0);
    EXPECT_EQ (value (560), 1) << "a source without an output of its own feeds its bus or the master";
    // The check box is then ticked and disabled, so the routing cannot be turned off while the
    // source has no output.
    EXPECT_FALSE (toggle->isEnabled());
    EXPECT_TRUE (toggle->getToggleState());
    EXPECT_EQ (combo.findColour (juce::ComboBox::textColourId), theme->colours[14]);

    // Choosing a real output enables the check box again.
    choose (combo, 7);
    EXPECT_EQ (value (506), 7);
    EXPECT_TRUE (toggle->isEnabled());
    EXPECT_EQ (combo.findColour (juce::ComboBox::textColourId), theme->colours[0]);
}

TEST_F (AudioOutputsSetupTest, UntickingAndDisablingTheBassDrumRouting)
{
    set (506, 3);
    set (560, 1);
    auto& window = open();
    auto* toggle = window.getRoutingToggle (bd);
    ASSERT_TRUE (toggle->isShowing());
    // A click on an enabled check box writes the routing parameter at once.
    TestSupport::clickOn (*toggle);
    TestSupport::pumpMessages();
    EXPECT_EQ (value (560), 0);
    EXPECT_FALSE (toggle->getToggleState());

    choose (window.getOutputCombo (bd), -1);
    // Choosing Disabled turns the routing back on, even after the user unticked it.
    EXPECT_EQ (value (560), 1);

    // A disabled check box takes no click.
    TestSupport::clickOn (*toggle);
    TestSupport::pumpMessages();
    EXPECT_EQ (value (560), 1);
}

TEST_F (AudioOutputsSetupTest, CancelAndTheCloseButtonRestoreWhatTheWindowOpenedWith)
{
    struct Case
    {
        const char* how;
        bool viaCloseButton;
    };
    for (const auto c : { Case { "Cancel", false }, Case { "close button", true } })
    {
        set (500, 1);
        for (int t = 0; t < 5; ++t)
        {
            set (506 + t, t % 2 == 0 ? 0 : 2);
            set (560 + t, 1);
        }
        set (552, 0); // Trigger 1: no output, yet off (another writer's doing)
        std::vector<int> before;
        // The snapshot covers all 77 indices from 500 to 576, so Cancel must also leave the
        // indices between the setup ranges alone.
        for (int index = 500; index < 577; ++index)
            before.push_back (value (index));

        auto& window = open();
        for (int t = 0; t < 5; ++t)
            choose (window.getOutputCombo (bd + t), 9 + t);
        // Only sources bd, bd + 2 and bd + 4 have their check boxes clicked.
        for (int t = 0; t < 5; t += 2)
            TestSupport::clickOn (*window.getRoutingToggle (bd + t));
        choose (window.getOutputCombo (0), 4);
        TestSupport::pumpMessages();
        // Edits are written while the window is open, so the restore below is done by Cancel or
        // close.
        EXPECT_EQ (value (506), 9) << c.how;
        EXPECT_EQ (value (560), 0) << c.how;

        TestSupport::clickOn (c.viaCloseButton ? static_cast<juce::Component&> (window.getCloseButton())
                                               : static_cast<juce::Component&> (window.getCancelButton()));
        TestSupport::pumpMessages();
        EXPECT_FALSE (window.isVisible()) << c.how;
        // Closing removes the window from the editor's front windows, not just hides it.
        EXPECT_FALSE (editor->FrontWindow::contains (&window)) << c.how;
        for (int index = 500; index < 577; ++index)
            EXPECT_EQ (value (index), before[(size_t) (index - 500)]) << c.how << " " << index;
    }
}

TEST_F (AudioOutputsSetupTest, OkAndAClickOutsideKeepTheEdits)
{
    struct Case
    {
        const char* how;
        bool outside;
    };
    for (const auto c : { Case { "OK", false }, Case { "outside", true } })
    {
        set (507, 0);
        auto& window = open();
        choose (window.getOutputCombo (bd + 1), 12);
        TestSupport::clickOn (*window.getRoutingToggle (bd + 1));
        TestSupport::pumpMessages();
        ASSERT_EQ (value (561), 0);

        if (c.outside)
            TestSupport::clickAt (*editor, { 3, editor->getHeight() - 3 });
        else
            TestSupport::clickOn (window.getOkButton());
        TestSupport::pumpMessages();
        EXPECT_FALSE (window.isVisible()) << c.how;
        EXPECT_EQ (value (507), 12) << c.how;
        EXPECT_EQ (value (561), 0) << c.how;
    }
}

TEST_F (AudioOutputsSetupTest, ChangesElsewhereShowAtTheNextOpeningAndCancelWritesTheOpeningsValues)
{
    set (510, 5);
    auto& window = open();
    EXPECT_EQ (window.getOutputCombo (bd + 4).getSelectedId(), 5);

    // Host automation while the window is open: not shown.
    set (510, 6);
    EXPECT_EQ (window.getOutputCombo (bd + 4).getSelectedId(), 5);
    TestSupport::clickOn (window.getCancelButton());
    TestSupport::pumpMessages();
    // Cancel writes back the value the window opened with (5), so the automated 6 is lost.
    EXPECT_EQ (value (510), 5);

    set (510, 8);
    open();
    // The reference from the first opening is still used, so the same window object is reopened
    // and shows the value set while it was closed.
    EXPECT_EQ (window.getOutputCombo (bd + 4).getSelectedId(), 8);
    TestSupport::clickOn (window.getOkButton());
    TestSupport::pumpMessages();
}

TEST_F (AudioOutputsSetupTest, OkIsTheAccentButtonAndTheButtonsSitAtTheRight)
{
    auto& window = open();
    auto& ok = window.getOkButton();
    auto& cancel = window.getCancelButton();
    // OK takes the accent colour, theme colour 6, with white text in both states. Neither button
    // takes keyboard focus.
    EXPECT_EQ (ok.findColour (juce::TextButton::buttonColourId), theme->colours[6]);
    EXPECT_EQ (ok.findColour (juce::TextButton::textColourOffId), juce::Colour (0xffffffff));
    EXPECT_EQ (ok.findColour (juce::TextButton::textColourOnId), juce::Colour (0xffffffff));
    EXPECT_FALSE (ok.getWantsKeyboardFocus());
    EXPECT_FALSE (cancel.getWantsKeyboardFocus());

    const auto content = window.getContentArea();
    EXPECT_EQ (ok.getRight(), content.getRight() - 15);
    EXPECT_EQ (cancel.getRight(), ok.getX() - 10);
    // The buttons sit 10 px below the 385 px tab area, 25 px tall. OK is 15 px from the right edge
    // and Cancel 10 px left of OK.
    EXPECT_EQ (ok.getY(), content.getY() + 385 + 10);
    EXPECT_EQ (ok.getHeight(), 25);
    EXPECT_EQ (ok.getWidth(), ok.getLookAndFeel().getTextButtonWidthToFitText (ok, 25));
}

TEST_F (AudioOutputsSetupTest, OnTheDoubleSizeSkinBothWindowsAreMagnifiedAndTakeClicks)
{
    // A 2580-wide skin sets the GUI scale to exactly 2.
    ASSERT_TRUE (installProductSkin (2580));
    ASSERT_EQ (editor->getWidth(), 2580);
    const float scale = ScaledGUI::getInstance().scale;
    ASSERT_EQ (scale, 2.0f);

    set (506, 3);
    auto& window = open();
    EXPECT_EQ (window.getTransform(), juce::AffineTransform::scale (scale));
    EXPECT_EQ (window.getWidth(), 722 + 2 * window.borderThickness) << "its own size stays in reference units";
    const auto onEditor = editor->getLocalArea (&window, window.getLocalBounds());
    EXPECT_EQ (onEditor.getCentre().x, editor->getWidth() / 2) << "centred";
    choose (window.getOutputCombo (bd), 11);
    TestSupport::clickOn (window.getCancelButton());
    TestSupport::pumpMessages();
    EXPECT_FALSE (window.isVisible());
    // Cancel still restores the opening value when the window is scaled.
    EXPECT_EQ (value (506), 3);

    // Result 1004 opens the pattern import window, which is scaled the same way.
    editor->handleSettingsMenuResult (1004);
    TestSupport::pumpMessages();
    auto* import = editor->getPatternImportSetup();
    ASSERT_NE (import, nullptr);
    EXPECT_EQ (import->getTransform(), juce::AffineTransform::scale (scale));
    EXPECT_EQ (import->getWidth(), 622 + 2 * 15 + 2 * import->borderThickness);
    TestSupport::clickOn (import->getCancelButton());
    TestSupport::pumpMessages();
    EXPECT_FALSE (import->isVisible());
}
