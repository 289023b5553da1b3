/*
 * Tests how the editor treats the widgets of a real skin, using a skin package written into the
 * plugin's AppData folder and loaded through the editor. The fixture owns a NamedWidgetsEditor and
 * writes a package holding generated image strips and a panel description. It then has the editor
 * scan, request and load that skin, and each test looks widgets up by id in the main panel. The
 * tests cover the editor's named-widget pointers, the Settings hover frame under synthetic and
 * desktop mouse events, which widgets a double click reverts, and how the value tooltip follows
 * presses and skin changes.
 */
#include <gtest/gtest.h>

#include "EditorTestFixtures.h"
#include "GuiTestHelpers.h"
#include "gui/ScaledGUI.h"
#include "skin/EnumDisplay.h"
#include "skin/ImgAnim.h"
#include "skin/ImgButton.h"
#include "skin/ImgKnob.h"
#include "skin/ImgSlider.h"
#include "skin/ImgSwitch.h"
#include "skin/NumericDisplay.h"
#include "skin/PresetNameDisplay.h"
#include "skin/TextDisplay.h"
#include "support/ComponentSearch.h"
#include "support/EditorRigTest.h"
#include "support/MessagePump.h"
#include "support/MouseClicks.h"
#include "support/SkinFixtures.h"

using namespace EditorTests;

// The editor's handling of the widgets a real skin is made of: the named ones it looks up after
// installing the skin, the hover frames of the "Settings" animation, and which widget kinds a
// double click may reset.

namespace
{
/** An editor that shows the named widgets it found and records the preset-name commands. */
struct NamedWidgetsEditor : TestEditor
{
    using TestEditor::TestEditor;

    // Records the display and command in call order, then forwards to the base, so a test can
    // check what reached the editor whatever the base then does with it.
    void presetNameCommand (PresetNameDisplay* display, int command) override
    {
        commands.push_back ({ display, command });
        TestEditor::presetNameCommand (display, command);
    }

    // Each getter returns the pointer the editor holds for the widget of that name; tests compare
    // it with the panel widget found by id, and with null when the skin has no widget of the right
    // kind under that name.
    ImgAnim* getSettingsAnim() const { return settingsAnim; }
    ImgButton* getSettingsButton() const { return settingsButton; }
    PresetNameDisplay* getPresetNameDisplay() const { return presetNameDisplay; }
    ImgButton* getPresetPreviousButton() const { return presetPreviousButton; }
    ImgButton* getPresetNextButton() const { return presetNextButton; }
    ImgButton* getPresetSaveButton() const { return presetSaveButton; }

    // One entry per presetNameCommand call, oldest first.
    std::vector<std::pair<PresetNameDisplay*, int>> commands;
};

/** A panel with one widget of every kind the editor meets, each bound to a parameter it accepts. */
const char* const everyKind = R"(<Panel name="Main" w="1200" h="400"><controls>
<ImgAnim name="Settings" x="10" y="10" img="settings_2.png"/>
<ImgKnob name="Knob" x="60" y="10" img="knob_101.png" param="BD Tone"/>
<ImgSlider name="Slider" x="110" y="10" thumb="thumb.png" h="100" param="BD Decay"/>
<ImgAnim name="Anim" x="140" y="10" img="lamp_5.png" param="BD Sweep"/>
<ImgButton name="Button" x="160" y="10" img="button_2.png" toggle="1" param="Enable Midi Out"/>
<ImgSwitch name="Switch" x="200" y="10" img="switch_3.png" param="Trigger 1 Bus Slot"/>
<TextDisplay name="Text" x="240" y="10" w="100" h="20" param="LG Depth"/>
<PresetNameDisplay name="PresetName" x="240" y="40" w="200" h="24" param="Scene Preset"/>
<EnumDisplay name="Choice" x="600" y="10" mode="CyclicButton" img="switch_3.png" param="Master MB Comp L.Ahead"/>
<NumericDisplay name="Number" x="660" y="10" param="Pattern Shuffle"/>
<ImgButton name="PresetPrevious" x="450" y="40" img="button_2.png"/>
<ImgButton name="PresetNext" x="490" y="40" img="button_2.png"/>
<ImgButton name="PresetSave" x="530" y="40" img="button_2.png"/>
</controls></Panel>)";

// Builds every image strip the panels refer to; only the Settings strip varies, so settingsFrames
// 4 yields a strip named settings_4.png with four frames, matching a panel edited to use that
// file.
SkinFixtures::Entries imagesOf (int settingsFrames)
{
    return { SkinFixtures::strip ("settings_" + juce::String (settingsFrames) + ".png", 40, 40, settingsFrames),
             SkinFixtures::strip ("knob_101.png", 40, 40, 101), SkinFixtures::strip ("thumb.png", 20, 10, 1),
             SkinFixtures::strip ("lamp_5.png", 10, 10, 5), SkinFixtures::strip ("button_2.png", 30, 20, 2),
             SkinFixtures::strip ("switch_3.png", 30, 100, 3) };
}

using TestSupport::findById;

// EditorFixture supplies the plugin the editor is built on.
struct SkinWidgetsInEditorTest : ::testing::Test, EditorFixture
{
    SkinWidgetsInEditorTest() { editor = std::make_unique<NamedWidgetsEditor> (plugin); }
    ~SkinWidgetsInEditorTest() override
    {
        // The editor is destroyed before the ScaledGUI singleton's scale is set back to 1, so the
        // next test starts unscaled whatever a loaded skin left there.
        editor.reset();
        ScaledGUI::getInstance().scale = 1.0f;
    }

    /** Installs a package of the description (with the strips) and loads it; false when the
        build's package key cannot be read here. */
    bool load (const juce::String& theme, const juce::String& panel, int settingsFrames = 2)
    {
        auto entries = imagesOf (settingsFrames);
        // The panel description travels in the same package as the strips under the name
        // main.orvogui.
        entries.push_back (SkinFixtures::text ("main.orvogui", SkinFixtures::description (panel)));
        // The package lands at AppData/Skins/<theme>/1200.orvoskin, and its file name matches the
        // size requested from the editor below.
        const auto file = plugin.getNamedFolder ("AppData").getChildFile ("Skins").getChildFile (theme).getChildFile ("1200.orvoskin");
        file.getParentDirectory().createDirectory();
        // Writing fails when the build's package key cannot be read; load then returns false and
        // LOAD_OR_SKIP turns that into a skip.
        if (! SkinFixtures::writeBuildKeyPackage (file, entries))
            return false;
        // The scan comes first so the freshly written theme is known when it is requested and
        // loaded.
        editor->scanSkins();
        editor->requestSkin ({ theme, "1200" }, false, false);
        editor->loadRequestedSkin (false);
        // Success means the editor's current theme became the requested one, which is why every
        // case that loads again uses a theme name of its own.
        return editor->currentSkin.theme == theme;
    }

    juce::Component& widget (const juce::String& name)
    {
        // On a miss this records a non-fatal failure and returns the editor itself, so callers
        // still get a component; a dynamic_cast of it to a widget type then gives null.
        auto* found = editor->getMainPanel() != nullptr ? findById (*editor->getMainPanel(), name) : nullptr;
        EXPECT_NE (found, nullptr) << name;
        return found != nullptr ? *found : *editor;
    }

    std::unique_ptr<NamedWidgetsEditor> editor;
};

// The if has no braces, so GTEST_SKIP runs only when the load fails; it returns from the whole
// test, even from inside a loop.
#define LOAD_OR_SKIP(call) \
    if (! (call))           \
    GTEST_SKIP() << "the build's package key is not readable here"
} // namespace

TEST_F (SkinWidgetsInEditorTest, TheNamedWidgetsOfAnAppliedSkinAreFoundByNameAndKind)
{
    LOAD_OR_SKIP (load ("Default", everyKind));
    // The animation kind under the name Settings fills the animation pointer and leaves the button
    // pointer null.
    EXPECT_EQ (editor->getSettingsAnim(), dynamic_cast<ImgAnim*> (&widget ("Settings")));
    EXPECT_EQ (editor->getSettingsButton(), nullptr) << "\"Settings\" is an animation here";
    EXPECT_EQ (editor->getPresetNameDisplay(), dynamic_cast<PresetNameDisplay*> (&widget ("PresetName")));
    EXPECT_EQ (editor->getPresetPreviousButton(), dynamic_cast<ImgButton*> (&widget ("PresetPrevious")));
    EXPECT_EQ (editor->getPresetNextButton(), dynamic_cast<ImgButton*> (&widget ("PresetNext")));
    EXPECT_EQ (editor->getPresetSaveButton(), dynamic_cast<ImgButton*> (&widget ("PresetSave")));
    // Asserted so that the command checks below never go through a null display.
    ASSERT_NE (editor->getSettingsAnim(), nullptr);
    ASSERT_NE (editor->getPresetNameDisplay(), nullptr);

    // The display offers init and reload besides browsing, and its commands reach the editor.
    auto* display = editor->getPresetNameDisplay();
    // The enabled commands are bit flags, so the expectation is the union of browse, init and
    // reload.
    EXPECT_EQ (display->getEnabledCommands(), PresetNameDisplay::browse | PresetNameDisplay::init | PresetNameDisplay::reload);
    // menuFinished is called as the menu's callback would call it, with the display passed in;
    // exactly one reload should then reach the override.
    PresetNameDisplay::menuFinished (display, PresetNameDisplay::reload);
    ASSERT_EQ (editor->commands.size(), 1u);
    EXPECT_EQ (editor->commands[0].first, display);
    EXPECT_EQ (editor->commands[0].second, PresetNameDisplay::reload);

    // A skin with a "Settings" button and widgets of the wrong kinds under the other names.
    const auto other = juce::String (R"(<Panel name="Main" w="1200" h="400"><controls>
<ImgButton name="Settings" x="10" y="10" img="button_2.png"/>
<TextDisplay name="PresetName" x="240" y="40" w="200" h="24"/>
<ImgAnim name="PresetPrevious" x="450" y="40" img="button_2.png"/>
</controls></Panel>)");
    // An assertion rather than a skip, since the first load already showed that the key is
    // readable.
    ASSERT_TRUE (load ("Other", other));
    EXPECT_EQ (editor->getSettingsAnim(), nullptr);
    EXPECT_EQ (editor->getSettingsButton(), dynamic_cast<ImgButton*> (&widget ("Settings")));
    ASSERT_NE (editor->getSettingsButton(), nullptr);
    // A click on the button opens a popup menu, which needs the editor on the desktop.
    editor->setVisible (true);
    editor->addToDesktop (0);
    editor->getSettingsButton()->triggerClick();
    // Looked for as soon as the click is handled: with no window of the test focused, the menu
    // closes again at its first timer.
    EXPECT_TRUE (TestSupport::dispatchUntil (TestSupport::isPopupMenuShowing)) << "a click on the button opens the settings menu";
    // Dismissing and pumping removes the menu's window before the editor leaves the desktop.
    juce::PopupMenu::dismissAllActiveMenus();
    TestSupport::pumpMessages();
    editor->removeFromDesktop();
    // After the second skin, the pointers from the first skin must be cleared rather than kept: a
    // text display or an animation under the preset names fills none of them.
    EXPECT_EQ (editor->getPresetNameDisplay(), nullptr) << "a plain text display is no preset-name display";
    EXPECT_EQ (editor->getPresetPreviousButton(), nullptr);
    EXPECT_EQ (editor->getPresetNextButton(), nullptr);
    EXPECT_EQ (editor->getPresetSaveButton(), nullptr);
}

TEST_F (SkinWidgetsInEditorTest, TheSettingsAnimationShowsItsHoverFrameWhileTheMouseIsOverIt)
{
    struct Case
    {
        int frames;
        int hoverFrame;
    };
    // With two or four frames the hover frame is 1; a single-frame strip has only frame 0 to show.
    const Case cases[] = { { 2, 1 }, { 4, 1 }, { 1, 0 } };
    for (const auto& c : cases)
    {
        const auto theme = "Frames" + juce::String (c.frames);
        // The panel is edited to name the strip with c.frames frames, which load writes under that
        // same name.
        auto panel = juce::String (everyKind).replace ("settings_2.png", "settings_" + juce::String (c.frames) + ".png");
        // A distinct theme per case lets load's theme check confirm that the new skin was applied.
        LOAD_OR_SKIP (load (theme, panel, c.frames));
        auto* anim = editor->getSettingsAnim();
        ASSERT_NE (anim, nullptr);
        auto& knob = widget ("Knob");

        // The event is aimed at the animation but handled by the editor's own mouseEnter.
        editor->mouseEnter (eventFor (*anim, {}));
        EXPECT_EQ (anim->getFrame(), c.hoverFrame) << c.frames << " frames";
        EXPECT_FALSE (anim->isTimerRunning()) << "shown directly, not animated";
        editor->mouseExit (eventFor (*anim, {}));
        EXPECT_EQ (anim->getFrame(), 0);

        // Other widgets leave it alone.
        editor->mouseEnter (eventFor (knob, {}));
        EXPECT_EQ (anim->getFrame(), 0);
    }
}

TEST_F (SkinWidgetsInEditorTest, TheMouseReachesTheSettingsAnimationThroughThePanel)
{
    LOAD_OR_SKIP (load ("Default", everyKind));
    auto* anim = editor->getSettingsAnim();
    ASSERT_NE (anim, nullptr);
    editor->setVisible (true);
    editor->addToDesktop (0);
    // Events go in through the peer, so the panel's own hit testing decides which widget the mouse
    // is over.
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto move = [&] (juce::Point<int> at)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), {},
                                juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    };
    // The first move puts the mouse inside the editor but off the animation, so the next move
    // counts as an enter.
    move ({ 1100, 300 });
    EXPECT_EQ (anim->getFrame(), 0);
    move (anim->getBounds().getCentre());
    EXPECT_EQ (anim->getFrame(), 1) << "entering it shows the hover frame";
    move ({ 1100, 300 });
    EXPECT_EQ (anim->getFrame(), 0) << "leaving it shows the rest frame";
    editor->removeFromDesktop();
}

TEST_F (SkinWidgetsInEditorTest, ADoubleClickResetsOnlyWidgetsWhoseValueItCanMean)
{
    LOAD_OR_SKIP (load ("Default", everyKind));
    struct Case
    {
        const char* name;
        bool reverts;
    };
    // Buttons, switches, texts and item choices keep their value: a double click there is two
    // clicks. A number is reset like a knob.
    const Case cases[] = {
        { "Knob", true },    { "Slider", true }, { "Anim", true },        { "Button", false },
        { "Switch", false }, { "Text", false },  { "PresetName", false }, { "Choice", false },
        { "Number", true },
    };
    for (const auto& c : cases)
    {
        auto& w = widget (c.name);
        // Every case widget must be a ParameterController bound to a parameter, so the reverted
        // index can be compared with it.
        auto* controller = dynamic_cast<ParameterController*> (&w);
        ASSERT_NE (controller, nullptr) << c.name;
        auto* parameter = controller->getFirstParameter();
        ASSERT_NE (parameter, nullptr) << c.name << " is bound";

        editor->reverted.clear();
        // Click count 2 makes this a double click with the left button.
        editor->mouseDoubleClick (eventFor (w, juce::ModifierKeys::leftButtonModifier, 2));
        EXPECT_EQ (! editor->reverted.empty(), c.reverts) << c.name;
        if (c.reverts && ! editor->reverted.empty())
        {
            // The reverted entry must be the widget's own parameter index.
            EXPECT_EQ (editor->reverted.front(), parameter->getIndex()) << c.name;
        }

        // A right-button double click resets nothing; a Shift-click resets every kind.
        editor->reverted.clear();
        editor->mouseDoubleClick (eventFor (w, juce::ModifierKeys::rightButtonModifier, 2));
        EXPECT_TRUE (editor->reverted.empty()) << c.name;
        // A Shift-press with the left button reverts a widget of any kind, exactly once.
        editor->mouseDown (eventFor (w, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
        EXPECT_EQ (editor->reverted.size(), 1u) << c.name;
        editor->closeAll();
    }
}

TEST_F (SkinWidgetsInEditorTest, TheValueTooltipGoesWithThePressThatMadeItAndWithItsWidget)
{
    LOAD_OR_SKIP (load ("Default", everyKind));
    editor->setVisible (true);
    editor->addToDesktop (0);
    TestSupport::PeerMouse mouse (*editor);
    // getLocalArea converts the widget's bounds into editor coordinates whatever its parent, so
    // the centre can be given to peer mouse events.
    const auto centreOf = [this] (const char* name)
    {
        auto& w = widget (name);
        return editor->getLocalArea (&w, w.getLocalBounds()).getCentre();
    };
    const auto parameterOf = [this] (const char* name)
    {
        auto* controller = dynamic_cast<ParameterController*> (&widget (name));
        return controller != nullptr ? controller->getFirstParameter() : nullptr;
    };
    // As the host's automation or a MIDI controller would move it.
    const auto automate = [] (Parameter& parameter)
    {
        // The value always crosses 0.5, so it always changes: 0.8 becomes 0.25 and 0.25 becomes
        // 0.75; pumping delivers the change to the editor.
        parameter.setNormalisedValue (parameter.getNormalisedValue() > 0.5f ? 0.25f : 0.75f, true);
        TestSupport::pumpMessages();
    };

    struct Case
    {
        const char* name;
        bool enabled;
    };
    // A knob's press begins a change gesture, whose end took its tooltip away; a press on an
    // animation, a text or a disabled knob begins none.
    const Case cases[] = { { "Knob", true }, { "Anim", true }, { "Text", true }, { "Knob", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (c.enabled ? "" : ", disabled"));
        auto* parameter = parameterOf (c.name);
        ASSERT_NE (parameter, nullptr);
        ASSERT_TRUE (plugin.getParameterManager().showsValueTooltip (parameter)) << "a widget that gets a tooltip";
        // The widget is disabled for this case only and enabled again at the end of the iteration,
        // so later cases and blocks find it enabled.
        widget (c.name).setEnabled (c.enabled);

        // The mouse moves onto the widget first; a send with the left button then presses and a
        // send with no buttons releases.
        mouse.move (centreOf (c.name));
        mouse.send (centreOf (c.name), juce::ModifierKeys::leftButtonModifier);
        EXPECT_NE (editor->getValueTooltip(), nullptr) << "the press prepares it";
        mouse.send (centreOf (c.name), {});
        TestSupport::pumpMessages();
        EXPECT_EQ (editor->getValueTooltip(), nullptr) << "the release takes it away";
        automate (*parameter);
        // Zero windows means the automated change brought up no tooltip.
        EXPECT_EQ (editor->getNumWindows(), 0) << "a later change shows no tooltip";
        widget (c.name).setEnabled (true);
    }

    // Pressed and released, then another skin: a change afterwards finds nothing of the old widget.
    {
        // The pointer is taken before the reload and used after it, when the widget it came from
        // is gone.
        auto* parameter = parameterOf ("Anim");
        mouse.click (centreOf ("Anim"));
        ASSERT_TRUE (load ("Other", everyKind));
        automate (*parameter);
        EXPECT_EQ (editor->getValueTooltip(), nullptr);
        EXPECT_EQ (editor->getNumWindows(), 0);
    }

    // Still held while the skin changes (a host restoring its project): the tooltip goes with the
    // widget it belonged to.
    for (const auto* name : { "Anim", "Knob" })
    {
        SCOPED_TRACE (name);
        auto* parameter = parameterOf (name);
        const auto at = centreOf (name);
        mouse.move (at);
        mouse.send (at, juce::ModifierKeys::leftButtonModifier);
        ASSERT_NE (editor->getValueTooltip(), nullptr);
        // HeldAnim and HeldKnob differ, so each load is seen as a change of theme.
        ASSERT_TRUE (load (juce::String ("Held") + name, everyKind));
        automate (*parameter);
        EXPECT_EQ (editor->getValueTooltip(), nullptr);
        EXPECT_EQ (editor->getNumWindows(), 0) << "no tooltip of a widget that is gone";
        // The release comes after the reload; the knob's gesture must have ended anyway.
        mouse.send (at, {});
        TestSupport::pumpMessages();
        EXPECT_FALSE (parameter->isInGesture()) << "the knob that went ended its gesture";
    }
    editor->removeFromDesktop();
}
