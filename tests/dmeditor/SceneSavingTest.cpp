// Saving the current scene from the editor, as a user does on the product skin: the scene name's
// menu or the Save beside it opens the scene browser's save prompt with the scene's name; the
// scene saved under a new name is listed in the browser's User source, and loading it back from
// there brings its kit, buses, master and all 48 patterns.

#include "OpenProductEditorTest.h"

#include "browser/ContentBrowser.h"
#include "content/ContentSource.h"
#include "engine/Pattern.h"
#include "engine/PatternBank.h"
#include "engine/ScenePreset.h"
#include "gui/InputTextWindow.h"
#include "parameters/Parameter.h"
#include "skin/PresetNameDisplay.h"
#include "support/ComponentSearch.h"
#include "support/MessagePump.h"
#include "support/MouseClicks.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace
{
constexpr int sceneKind = 0;
constexpr int kitBrowserKind = 1;
constexpr int masterBusKind = 2;

/** One way of asking the editor to save the scene, done through the window's peer. */
struct SaveWay
{
    const char* name;
    /** Asks for the save; false with the reason when the editor offers no such way. */
    bool (*ask) (DrumMachineEditor& editor, juce::String& reason);
};

void PrintTo (const SaveWay& way, std::ostream* out)
{
    *out << way.name;
}

/** Holds the message thread at each press on a component, as a loaded machine holds it between
    the press that opens a menu and the release that follows. */
struct StallingPresses : juce::MouseListener
{
    StallingPresses (juce::Component& componentToUse, int millisecondsToUse)
        : component (componentToUse), milliseconds (millisecondsToUse)
    {
        component.addMouseListener (this, false);
    }
    ~StallingPresses() override { component.removeMouseListener (this); }

    void mouseDown (const juce::MouseEvent&) override { juce::Thread::sleep (milliseconds); }

    juce::Component& component;
    const int milliseconds;
};

/** A right click on the scene name, through the window's peer, and Save chosen in its menu the
    way assistive technology chooses one (the item's own trigger, as a click or Return on it).
    With a stall, the machine is busy: the message thread is held for that long between the
    press and the release, and the loop turns for as long before the choice. */
bool chooseSaveInTheNamesMenu (DrumMachineEditor& editor, juce::String& reason, int stallMilliseconds)
{
    auto* display = TestSupport::findById (*editor.getMainPanel(), "PresetName");
    if (display == nullptr)
    {
        reason = "the skin has no scene name";
        return false;
    }
    auto& window = *display->getTopLevelComponent();
    // A menu in a process none of whose windows has the display's focus closes itself at its first
    // look at the focus: the release of the press that opened it, once more than 10 ms have gone
    // by, or its first timer. A real press brings its window to the front with the focus before
    // JUCE sees it; a click sent through the peer skips that step, so the window takes the focus
    // here as a real press would give it, and the menu stays open however late the choice comes.
    window.toFront (true);
    if (! TestSupport::pumpMessagesUntil ([&window] {
            return juce::Process::isForegroundProcess() && window.getPeer() != nullptr && window.getPeer()->isFocused();
        }))
    {
        reason = "the editor's window does not take the display's focus";
        return false;
    }
    {
        std::optional<StallingPresses> stall;
        if (stallMilliseconds > 0)
            stall.emplace (*display, stallMilliseconds);
        TestSupport::PeerMouse mouse (window);
        mouse.click (window.getLocalPoint (display, display->getLocalBounds().getCentre()), {}, true);
    }
    if (! TestSupport::pumpMessagesUntil ([] { return TestSupport::isPopupMenuShowing(); }))
    {
        reason = "a right click on the scene name leaves no menu open";
        return false;
    }
    if (stallMilliseconds > 0)
        TestSupport::runMessageLoopFor (stallMilliseconds);
    if (auto* save = TestSupport::findPopupMenuItem ("Save"))
    {
        if (! save->getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press))
        {
            reason = "the menu's Save cannot be pressed";
            return false;
        }
        if (TestSupport::isPopupMenuShowing())
        {
            reason = "the menu stayed open when Save was chosen";
            return false;
        }
        return true;
    }
    juce::StringArray texts;
    if (auto* menu = TestSupport::findPopupMenuWindow())
        TestSupport::findChild<juce::Component> (*menu, [&] (juce::Component& item) {
            if (auto* handler = item.getAccessibilityHandler(); handler != nullptr && handler->getTitle().isNotEmpty())
                texts.add (handler->getTitle());
            return false;
        });
    juce::PopupMenu::dismissAllActiveMenus();
    reason = "the scene name's menu offers " + texts.joinIntoString (", ") + " and no Save";
    return false;
}

bool saveFromTheNamesMenu (DrumMachineEditor& editor, juce::String& reason)
{
    return chooseSaveInTheNamesMenu (editor, reason, 0);
}

bool saveFromTheNamesMenuOnABusyMachine (DrumMachineEditor& editor, juce::String& reason)
{
    // Longer than the menu's grace after it opens and than its timer's period.
    return chooseSaveInTheNamesMenu (editor, reason, 100);
}

bool saveWithTheButtonBesideTheName (DrumMachineEditor& editor, juce::String& reason)
{
    auto* panel = editor.getMainPanel();
    auto* button = TestSupport::findById (*panel, "PresetSave");
    auto* name = TestSupport::findById (*panel, "PresetName");
    if (button == nullptr || name == nullptr || ! button->isShowing())
    {
        reason = "the skin shows no Save button beside the scene name";
        return false;
    }
    // Beside: on the name's row, just right of it.
    const auto buttonArea = panel->getLocalArea (button, button->getLocalBounds());
    const auto nameArea = panel->getLocalArea (name, name->getLocalBounds());
    if (buttonArea.getX() < nameArea.getRight() || buttonArea.getX() > nameArea.getRight() + 16
        || buttonArea.getCentreY() < nameArea.getY() || buttonArea.getCentreY() > nameArea.getBottom())
    {
        reason = "the Save button at " + buttonArea.toString() + " is not beside the scene name at " + nameArea.toString();
        return false;
    }
    TestSupport::clickOn (*button);
    return true;
}

const SaveWay saveWays[] {
    { "TheNamesMenu", saveFromTheNamesMenu },
    { "TheNamesMenuOnABusyMachine", saveFromTheNamesMenuOnABusyMachine },
    { "TheButtonBesideTheName", saveWithTheButtonBesideTheName },
};

struct SceneSavingTest : OpenProductEditorTest, ::testing::WithParamInterface<SaveWay>
{
    ParameterManager& manager() { return product().getParameterManager(); }

    /** The kind's values, one "index=text" a line; the preset names it holds are left out (a
        loaded kit's or master's name drops the "*" of its modification). */
    juce::String kindValues (int kind)
    {
        std::set<int> names;
        for (int k = 0; k < product().getNumPresetKinds(); ++k)
            names.insert (product().getPresetNameParameterIndex (k));
        ScenePreset preset;
        product().storePreset (&preset, kind);
        juce::String text;
        for (int i = 0; i < preset.getNumValues(); ++i)
            if (names.count (preset.getValueIndexAt (i)) == 0)
                text << preset.getValueIndexAt (i) << "=" << preset.getValueTextAt (i) << "\n";
        return text;
    }

    juce::String patternText (int slot)
    {
        return product().getSequencer().getBank().getPattern (slot).createValueTree (true).toXmlString();
    }

    /** Moves a parameter well away from where it is. */
    void turn (int index)
    {
        auto* parameter = manager().getParameter (index);
        ASSERT_NE (parameter, nullptr) << index;
        parameter->setNormalisedValue (parameter->getNormalisedValue() > 0.5f ? 0.1f : 0.9f, true);
    }

    /** A scene of the user's own: a kit sound, a bus, the master and patterns at both ends of the
        bank changed from the start-up scene. */
    void makeTheScenesOwn()
    {
        turn (kitValue);
        turn (busValue);
        turn (masterValue);
        auto& bank = product().getSequencer().getBank();
        const std::pair<int, int> stepsAt[] { { 0, 0 }, { 23, 5 }, { PatternBank::numPatterns - 1, Pattern::globalAccentTrackNumber } };
        for (const auto& [slot, track] : stepsAt)
        {
            auto& pattern = bank.getPattern (slot);
            pattern.setName ("Mine " + juce::String (slot));
            for (int step = 0; step < 16; step += 3)
                pattern.getTrack (track)->setStep (step, 1);
        }
        TestSupport::pumpMessages();
    }

    static constexpr int kitValue = 0;      // the bass drum's first voice control
    static constexpr int busValue = 181;    // "Bus 1 Level"
    static constexpr int masterValue = 114; // "Master MB Comp Active"
};
} // namespace

TEST_P (SceneSavingTest, TheCurrentSceneSavedUnderANewNameIsListedAsTheUsersAndLoadsBackWhole)
{
    makeTheScenesOwn();
    const auto shownName = product().getPresetName (sceneKind).trimCharactersAtStart ("*");
    const auto scene = kindValues (sceneKind), kit = kindValues (kitBrowserKind), master = kindValues (masterBusKind);
    const auto bus = manager().getParameter (busValue)->getText();
    std::vector<juce::String> patterns;
    for (int slot = 0; slot < PatternBank::numPatterns; ++slot)
        patterns.push_back (patternText (slot));

    // Asked for from the editor, the scene browser's prompt comes up with the scene's name.
    auto& scenes = browser (sceneKind);
    juce::String reason;
    ASSERT_TRUE (GetParam().ask (*editor, reason)) << reason;
    // The command reaches the browser through the message loop (the menu's choice, the button's
    // parameter), later on a loaded machine than one turn of it.
    TestSupport::pumpMessagesUntil ([&scenes] { return scenes.getSavePrompt() != nullptr && scenes.getSavePrompt()->isShowing(); });
    auto* prompt = scenes.getSavePrompt();
    ASSERT_NE (prompt, nullptr) << "no save prompt of the scene browser";
    EXPECT_TRUE (prompt->isShowing());
    EXPECT_EQ (prompt->getTextField().getText(), shownName);
    for (int kind = 1; kind < 21; ++kind)
        EXPECT_EQ (browser (kind).getSavePrompt(), nullptr) << "the prompt of kind " << kind << " came up too";

    const juce::String name ("Saved from " + juce::String (GetParam().name));
    prompt->getTextField().setText (name, true);
    ASSERT_NE (prompt->getDefaultButton(), nullptr);
    TestSupport::clickOn (*prompt->getDefaultButton());
    TestSupport::pumpMessagesUntil ([&scenes] { return scenes.getSavePrompt() == nullptr; });
    EXPECT_EQ (scenes.getSavePrompt(), nullptr);
    EXPECT_EQ (scenes.getSaveErrorAlert(), nullptr);

    // Listed in the scene browser as an item of its User source.
    auto* user = product().getUserContentSource (sceneKind);
    ASSERT_NE (user, nullptr);
    EXPECT_TRUE (product().getUserPresetsFolder (sceneKind).getChildFile (name + product().getPresetFileExtension (sceneKind)).existsAsFile());
    const auto listed = [&scenes, user, &name]() -> ContentItem* {
        for (auto* item : scenes.getResultsList().getItems())
            if (item->source == user && item->name == name)
                return item;
        return nullptr;
    };
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&listed] { return listed() != nullptr; }, 20000))
        << "\"" << name << "\" is not among the scene browser's items of its User source";

    // Another scene, then the saved one chosen in the browser.
    editor->handlePresetCommand (sceneKind, PresetNameDisplay::init);
    TestSupport::pumpMessages();
    ASSERT_NE (kindValues (sceneKind), scene) << "the init scene must differ, or loading proves nothing";
    editor->handlePresetCommand (sceneKind, PresetNameDisplay::browse);
    TestSupport::pumpMessages();
    ASSERT_TRUE (scenes.isShowing());
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&listed] { return listed() != nullptr; }, 20000));
    scenes.getResultsList().toggleItemSelection (listed(), true);
    TestSupport::pumpMessages();
    scenes.close (true);
    TestSupport::pumpMessages();

    EXPECT_EQ (product().getPresetName (sceneKind), name);
    EXPECT_EQ (kindValues (kitBrowserKind), kit) << "the kit";
    EXPECT_EQ (manager().getParameter (busValue)->getText(), bus) << "the buses";
    EXPECT_EQ (kindValues (masterBusKind), master) << "the master";
    for (int slot = 0; slot < PatternBank::numPatterns; ++slot)
        EXPECT_EQ (patternText (slot), patterns[(size_t) slot]) << "pattern " << slot;
    EXPECT_EQ (kindValues (sceneKind), scene) << "every value of the scene";
}

INSTANTIATE_TEST_SUITE_P (FromTheEditor, SceneSavingTest, ::testing::ValuesIn (saveWays),
                          [] (const ::testing::TestParamInfo<SaveWay>& way) { return std::string (way.param.name); });
