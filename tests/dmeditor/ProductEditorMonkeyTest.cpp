#include "ProductEditorFixture.h"

#include "browser/ContentBrowser.h"
#include "browser/ResultsList.h"
#include "dmeditor/PatternEditorComp.h"
#include "dmeditor/PatternEditorTapButton.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/PatternBank.h"
#include "engine/Sequencer.h"
#include "engine/Track.h"
#include "parameters/FlagSweeper.h"
#include "skin/ImgButton.h"
#include "skin/ImgKnob.h"
#include "skin/ImgSwitch.h"
#include "skin/ParameterController.h"
#include "skin/PresetNameDisplay.h"
#include "support/AllocationCounter.h"
#include "support/GestureCounter.h"
#include "support/ShowsItsParameters.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <thread>

// The drum-machine editor on screen with the product skin, used at random while the plug-in plays:
// an audio thread renders 256-sample blocks with the sequencer running, a host thread automates
// parameters, and the message thread sends a fixed, seeded series of clicks, drags and wheel
// turns over the whole surface, opening and closing both setup windows. Nothing may crash, every
// sample stays finite, every gesture that began ends, the patterns and the effect orders stay
// well formed, the audio thread allocates nothing and keeps rendering while the message thread
// holds its locks, and at the end every widget shows its parameter. The content browsers take part
// too: opened from the preset names (a click or the browse command), used a little (clicks on
// results, arrow keys) and closed with OK or Cancel; while one shows, what lies under it is left
// alone, and inside it the monkey avoids right clicks and the title's menus, whose popups are
// windows of their own.

namespace
{
constexpr int numEvents = 700;
constexpr juce::uint32 seed = 29291213;

using TestSupport::GestureCounter;

/** The index of the parameter a widget is bound to; -1 for none. */
int boundIndex (juce::Component& c)
{
    auto* controller = dynamic_cast<ParameterController*> (&c);
    auto* parameter = controller != nullptr ? controller->getFirstParameter() : nullptr;
    return parameter != nullptr ? parameter->getIndex() : -1;
}

bool isInside (juce::Component& c, const juce::Component* parent)
{
    return parent != nullptr && (&c == parent || parent->isParentOf (&c));
}

/** The part of the surface a target belongs to; the monkey picks a part first, then a target in
    it, so that small parts (the step grid, the buses' selectors) get their share. */
juce::String partOf (DrumMachineEditor& editor, juce::Component& c)
{
    if (isInside (c, &editor.getAudioOutputsSetup()) || isInside (c, editor.getPatternImportSetup()))
        return "setup windows";
    if (isInside (c, &editor.getPatternEditor()))
        return "steps";
    if (dynamic_cast<PatternEditorTapButton*> (&c) != nullptr)
        return "pads";
    for (auto& bus : editor.getBuses())
        if (&c == bus.selector || &c == bus.selectorAlt)
            return "selectors";
    auto& keyboard = editor.getDrumMapKeyboard();
    if (keyboard.noteButtons.contains (dynamic_cast<ImgButton*> (&c)) || &c == &keyboard.octaveDownButton
        || &c == &keyboard.octaveUpButton)
        return "keys";
    for (auto& instrument : editor.getInstruments())
        for (auto* led : { instrument.muteLed, instrument.soloLed, instrument.stripMuteLed, instrument.stripSoloLed,
                           instrument.stripMuteAltLed, instrument.stripSoloAltLed })
            if (&c == led)
                return "mute/solo";
    for (const auto* mode : { "Pattern Draw Mode", "Pattern Tap Mode", "Pattern Randomize Mode" })
        if (c.getName() == mode || c.getComponentID() == mode)
            return "edit modes";
    const int index = boundIndex (c);
    if ((index >= 356 && index <= 371) || (index >= 391 && index <= 394))
        return "pattern buttons";
    if ((index >= 351 && index <= 354) || index == 335)
        return "views";
    if (dynamic_cast<juce::Slider*> (&c) != nullptr)
        return "knobs and switches";
    if (dynamic_cast<juce::Button*> (&c) != nullptr)
        return "buttons";
    if (dynamic_cast<ParameterController*> (&c) != nullptr)
        return "displays";
    return "other";
}

/** Every showing component under the parent a user could aim at (leaves and the widgets with
    children of their own, such as the pattern editor), except those in `excluded`, by part. */
void collectTargets (DrumMachineEditor& editor, juce::Component& parent, const std::set<juce::Component*>& excluded,
                     std::map<juce::String, std::vector<juce::Component*>>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (! child->isShowing() || child->getWidth() < 2 || child->getHeight() < 2 || excluded.count (child) > 0)
            continue;
        const auto part = partOf (editor, *child);
        if (child->getNumChildComponents() == 0 || part != "other")
            found[part].push_back (child);
        collectTargets (editor, *child, excluded, found);
    }
}

/** Every parameter-bound widget of the tree. */
void collectBoundWidgets (juce::Component& parent, std::vector<juce::Component*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* controller = dynamic_cast<ParameterController*> (child); controller != nullptr && controller->getFirstParameter() != nullptr)
            found.push_back (child);
        collectBoundWidgets (*child, found);
    }
}

using TestSupport::showsItsParameters;

/** Parks the message thread in a message callback that holds the editor's skin lock (and, being
    the message thread, the message-manager lock) until the audio thread finished `blocks` more
    blocks or a generous time ran out; whether it did. */
bool audioProgressesWhileTheMessageThreadIsParked (BasePluginEditor& editor, const std::atomic<int>& rendered, int blocks)
{
    std::atomic<int> result { -1 };
    juce::MessageManager::callAsync ([&]
    {
        const juce::ScopedLock skin (editor.skinLock);
        const int start = rendered.load();
        // Generous: the point is that blocks arrive at all, not how fast.
        const auto end = juce::Time::getMillisecondCounter() + 60000;
        while (rendered.load() - start < blocks && juce::Time::getMillisecondCounter() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        result = rendered.load() - start >= blocks ? 1 : 0;
    });
    TestSupport::pumpMessagesUntil ([&] { return result.load() >= 0; }, 120000);
    return result.load() == 1;
}

/** Whether every track of every pattern of the bank holds words that a steps text can say and a
    length of 1 to 64; the first fault otherwise. */
juce::String firstPatternFault (PatternBank& bank)
{
    for (int p = 0; p < PatternBank::numPatterns; ++p)
    {
        auto& pattern = bank.getPattern (p);
        for (int t = 0; t <= Pattern::globalAccentTrackNumber; ++t)
        {
            const auto* track = pattern.getTrack (t);
            if (track == nullptr)
                return "pattern " + juce::String (p) + " lacks track " + juce::String (t);
            if (track->getLength() < 1 || track->getLength() > Track::maxSteps)
                return "pattern " + juce::String (p) + " track " + juce::String (t) + " length " + juce::String (track->getLength());
            for (int s = 0; s < Track::maxSteps; ++s)
            {
                const auto word = track->getStep (s);
                if (Track::stepWordForCharacter (Track::stepCharacter (word)) != word)
                    return "pattern " + juce::String (p) + " track " + juce::String (t) + " step " + juce::String (s)
                           + " word " + juce::String (word);
            }
        }
    }
    return {};
}

/** The ten effect ids of both buses' orders, each once; the orders otherwise. */
juce::String fxOrderFault (ParameterManager& manager)
{
    int first[5], second[5];
    splitFxOrder (manager.getIntValue (DrumMachineParameterManager::bus1FxOrderIndex), first);
    splitFxOrder (manager.getIntValue (DrumMachineParameterManager::bus2FxOrderIndex), second);
    std::set<int> ids (first, first + 5);
    ids.insert (second, second + 5);
    if (ids.size() == 10 && *ids.begin() == 0 && *ids.rbegin() == 9)
        return {};
    return manager.getParameter (DrumMachineParameterManager::bus1FxOrderIndex)->getText() + " / "
           + manager.getParameter (DrumMachineParameterManager::bus2FxOrderIndex)->getText();
}

/** The content browser that shows; null when none does. */
ContentBrowser* shownBrowser (DrumMachineEditor& editor)
{
    for (int kind = 0; kind < 21; ++kind)
        if (auto* browser = editor.getContentBrowser (kind); browser != nullptr && browser->isShowing())
            return browser;
    return nullptr;
}

/** The preset-name displays of the tree that show. */
void collectNameDisplays (juce::Component& parent, std::vector<PresetNameDisplay*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (! child->isShowing())
            continue;
        if (auto* display = dynamic_cast<PresetNameDisplay*> (child))
            found.push_back (display);
        collectNameDisplays (*child, found);
    }
}

struct ProductEditorMonkeyTest : ProductEditorTest
{
};
} // namespace

TEST_F (ProductEditorMonkeyTest, RandomUseOfTheWholeSurfaceWhilePlayingAndAutomatingKeepsEverythingConsistent)
{
    ASSERT_TRUE (installProductSkin());
    showOnDesktop();
    auto& window = *editor;
    auto& plugin = rig.plugin();
    auto& processor = rig.processor();
    auto& bank = plugin.getSequencer().getBank();

    // The sequencer runs over a busy pattern, driven by a playing host.
    rig.setText (DrumMachineParameterManager::intSeqIndex, "on");
    for (int t = 0; t <= Pattern::globalAccentTrackNumber; ++t)
        bank.getPattern (0).getTrack (t)->parseStepsText (t % 2 == 0 ? "o.x.O.2.o.3.X.4." : ".o.o@o#o$o.oOoxo");
    rig.playHead().playing = true;
    TestSupport::pumpMessages();
    GestureCounter gestures (manager());

    // The test's home holds no factory packages: a few items of the user's, saved from this state
    // as the browsers save, give their result lists something to click and step through.
    for (int kind : { 0, 1, 2, 3, 4, 6, 15 })
        for (const auto* name : { "Monkey One", "Monkey Two" })
            editor->getContentBrowser (kind)->saveOverExisting (name);
    TestSupport::pumpMessages();

    // Host automation: every automatable parameter in a host slot (the map starts empty), except
    // the effect orders (arrangements the editor moves as wholes) and Int Seq (the sequencer stays on).
    std::vector<juce::AudioProcessorParameter*> automated;
    for (int i = 0, slot = 0; i < manager().getNumParameters() && slot < processor.getParameters().size(); ++i)
    {
        auto* parameter = manager().getParameterAt (i);
        const int index = parameter->getIndex();
        if (! parameter->isAutomatable() || index == DrumMachineParameterManager::bus1FxOrderIndex
            || index == DrumMachineParameterManager::bus2FxOrderIndex || index == DrumMachineParameterManager::intSeqIndex
            || plugin.findHostSlot (parameter) >= 0)
            continue;
        plugin.assignHostSlot (slot, parameter, false);
        if (plugin.getHostSlotParameter (slot) == parameter)
            automated.push_back (processor.getParameters()[slot++]);
    }
    ASSERT_GT (automated.size(), 20u);

    std::atomic<bool> stop { false };
    std::atomic<int> rendered { 0 };
    std::atomic<bool> finite { true };
    std::atomic<std::size_t> audioAllocations { 0 };
    // The clock's running state is the audio thread's own; it is handed over after each block.
    std::atomic<bool> sequencerRunning { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        const double rate = rig.getSampleRate();
        // The first block may set up what it needs; the steady state is what is counted.
        processor.processBlock (buffer, midi);
        const TestSupport::AllocationCounter::Scope counting;
        while (! stop.load())
        {
            buffer.clear();
            midi.clear();
            processor.processBlock (buffer, midi);
            rig.playHead().advance (256, rate);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        finite = false;
            sequencerRunning = plugin.getSequencer().isRunning();
            ++rendered;
            audioAllocations = counting.getCount();
            // A host's audio thread waits for the device between blocks.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });
    std::thread automation ([&]
    {
        juce::Random random (seed + 1);
        while (! stop.load())
        {
            automated[(size_t) random.nextInt ((int) automated.size())]->setValue (random.nextFloat());
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    // Left out: the buttons whose clicks open a file chooser (the monkey cannot answer one), and
    // the sequencer's on/off and mode switches (live mode waits for a trigger: the sequencer stops).
    std::set<juce::Component*> excluded { editor->getDrumMapKeyboard().loadButton, editor->getDrumMapKeyboard().saveButton };
    // The browsers are used by their own events below.
    for (int kind = 0; kind < 21; ++kind)
        excluded.insert (editor->getContentBrowser (kind));
    {
        std::vector<juce::Component*> bound;
        collectBoundWidgets (*editor->getMainPanel(), bound);
        for (auto* widget : bound)
            if (const int index = boundIndex (*widget); index == DrumMachineParameterManager::intSeqIndex || index == DrumMachine::sequencerModeIndex)
                excluded.insert (widget);
    }
    const int desktopWindows = juce::Desktop::getInstance().getNumComponents();

    TestSupport::PeerMouse mouse (window);
    juce::Random random (seed);
    std::map<juce::String, int> counts;
    int windowsOpened = 0, windowButtons = 0, whileRunning = 0;
    std::map<juce::String, int> browsing;

    // One act in or on the browsers: opening one (a click on a preset name or the browse command),
    // a click on a result, an arrow key in the results, or OK or Cancel.
    const auto useBrowsers = [&]
    {
        auto* browser = shownBrowser (*editor);
        if (browser == nullptr || random.nextInt (5) == 0)
        {
            std::vector<PresetNameDisplay*> displays;
            collectNameDisplays (*editor->getMainPanel(), displays);
            if (! displays.empty() && random.nextBool())
            {
                auto* display = displays[(size_t) random.nextInt ((int) displays.size())];
                const auto centre = window.getLocalPoint (display, display->getLocalBounds().getCentre());
                if (browser == nullptr || ! browser->getBounds().contains (centre))
                {
                    mouse.click (centre);
                    ++browsing["name clicks"];
                    return;
                }
            }
            editor->handlePresetCommand (random.nextInt (21), PresetNameDisplay::browse);
            ++browsing["browse commands"];
            return;
        }

        auto& list = browser->getResultsList();
        switch (random.nextInt (6))
        {
            case 0: case 1:
            {
                std::vector<ResultsList::Item*> cells;
                const auto viewArea = window.getLocalArea (&list.getViewport(), list.getViewport().getLocalBounds());
                for (int i = 0; i < list.getNumCells(); ++i)
                    if (auto* cell = list.getCell (i); cell != nullptr && cell->isShowing()
                        && viewArea.contains (window.getLocalPoint (cell, cell->getLocalBounds().getCentre())))
                        cells.push_back (cell);
                if (cells.empty())
                    break;
                auto* cell = cells[(size_t) random.nextInt ((int) cells.size())];
                mouse.click (window.getLocalPoint (cell, juce::Point<int> (8, cell->getHeight() / 2)),
                             random.nextInt (4) == 0 ? juce::ModifierKeys (juce::ModifierKeys::ctrlModifier) : juce::ModifierKeys());
                ++browsing["result clicks"];
                break;
            }
            case 2: case 3:
            {
                static const int keys[] = { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::leftKey, juce::KeyPress::rightKey };
                list.keyPressed (juce::KeyPress (keys[random.nextInt (4)]));
                ++browsing["arrow keys"];
                break;
            }
            default:
            {
                auto& button = random.nextBool() ? browser->getOkButton() : browser->getCancelButton();
                mouse.click (window.getLocalPoint (&button, button.getLocalBounds().getCentre()));
                ++browsing[&button == &browser->getOkButton() ? "OK" : "Cancel"];
                break;
            }
        }
    };
    juce::String patternFault, orderFault;

    for (int event = 0; event < numEvents; ++event)
    {
        std::map<juce::String, std::vector<juce::Component*>> parts;
        collectTargets (*editor, window, excluded, parts);
        // What a shown browser covers is out of reach; the browser's own events use it.
        if (const auto* covering = shownBrowser (*editor))
            for (auto it = parts.begin(); it != parts.end();)
            {
                auto& list = it->second;
                list.erase (std::remove_if (list.begin(), list.end(), [&] (juce::Component* c)
                            { return covering->getBounds().intersects (window.getLocalArea (c, c->getLocalBounds())); }),
                            list.end());
                it = list.empty() ? parts.erase (it) : std::next (it);
            }
        ASSERT_FALSE (parts.empty());
        const auto& [part, targets] = *std::next (parts.begin(), random.nextInt ((int) parts.size()));
        auto* target = targets[(size_t) random.nextInt ((int) targets.size())];
        const auto inside = target->getLocalBounds().reduced (1);
        const auto at = window.getLocalPoint (target, juce::Point<int> (inside.getX() + random.nextInt (inside.getWidth()),
                                                                        inside.getY() + random.nextInt (inside.getHeight())));
        const int reach = random.nextBool() ? 40 : 260; // a knob's drag spans 250 px
        const auto elsewhere = at + juce::Point<int> (random.nextInt ({ -reach, reach + 1 }), random.nextInt ({ -reach, reach + 1 }));
        const auto modifiers = random.nextInt (4) == 0 ? juce::ModifierKeys (random.nextBool() ? juce::ModifierKeys::shiftModifier
                                                                                                 : juce::ModifierKeys::ctrlModifier)
                                                       : juce::ModifierKeys();
        if (sequencerRunning.load())
            ++whileRunning;

        // A gesture that would end on a shown browser is the browser's.
        const int action = random.nextInt (14);
        const auto* shown = shownBrowser (*editor);
        const bool inBrowsers = action >= 12
                                || (shown != nullptr && shown->getBounds().contains (elsewhere));
        ++counts[inBrowsers ? juce::String ("browsers") : part];
        if (inBrowsers)
            useBrowsers();
        else switch (action)
        {
            case 0: case 1: case 2: mouse.click (at, modifiers); break;
            case 3: mouse.click (at, {}, true); break;
            case 4: mouse.doubleClick (at); break;
            case 5: case 6: mouse.drag (at, elsewhere, modifiers); break;
            case 7: mouse.wheel (at, random.nextBool() ? 0.2f : -0.2f); break;
            case 8: mouse.move (elsewhere); break;
            case 9:
                // A setup window, as the settings menu opens it.
                editor->handleSettingsMenuResult (random.nextBool() ? 1000 : 1004 + random.nextInt (3));
                ++windowsOpened;
                break;
            default:
            {
                // OK, Cancel (or Restore Default) of a showing setup window; otherwise a click.
                std::vector<juce::Button*> buttons;
                if (auto& outputs = editor->getAudioOutputsSetup(); outputs.isShowing())
                    buttons.insert (buttons.end(), { &outputs.getOkButton(), &outputs.getCancelButton() });
                if (auto* import = editor->getPatternImportSetup(); import != nullptr && import->isShowing())
                    buttons.insert (buttons.end(), { &import->getOkButton(), &import->getCancelButton() });
                if (buttons.empty())
                {
                    mouse.click (at, modifiers);
                    break;
                }
                auto* button = buttons[(size_t) random.nextInt ((int) buttons.size())];
                mouse.click (window.getLocalPoint (button, button->getLocalBounds().getCentre()));
                ++windowButtons;
                break;
            }
        }
        // Menus a gesture opened (preset names, settings, combos, right clicks) go again.
        TestSupport::pumpMessages();
        juce::PopupMenu::dismissAllActiveMenus();
        TestSupport::pumpMessages();

        ASSERT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindows)
            << "event " << event << " on " << (inBrowsers ? juce::String ("the browsers") : target->getName() + " (" + part + ")") << " opened a window";
        if (patternFault.isEmpty())
            patternFault = firstPatternFault (bank);
        if (orderFault.isEmpty())
            orderFault = fxOrderFault (manager());
        if (event == numEvents / 2)
        {
            EXPECT_TRUE (audioProgressesWhileTheMessageThreadIsParked (*editor, rendered, 20));
        }
    }
    EXPECT_TRUE (audioProgressesWhileTheMessageThreadIsParked (*editor, rendered, 20));

    stop = true;
    audio.join();
    automation.join();
    // The last host changes wait for the sweeper's timer: swept now.
    if (auto* sweeper = manager().getSweeper())
        sweeper->sweep();
    TestSupport::pumpMessages();

    EXPECT_TRUE (finite.load());
    EXPECT_EQ (audioAllocations.load(), 0u) << "the audio thread allocated";
    EXPECT_GT (rendered.load(), 40);
    EXPECT_GT (whileRunning, numEvents / 4) << "the sequencer ran during the events";
    for (const auto* part : { "steps", "pads", "pattern buttons", "selectors", "keys", "knobs and switches", "mute/solo", "views", "edit modes", "setup windows", "browsers" })
        EXPECT_GT (counts[part], 0) << part;
    for (const auto* act : { "name clicks", "browse commands", "result clicks", "arrow keys", "OK", "Cancel" })
        EXPECT_GT (browsing[act], 0) << act;
    EXPECT_EQ (patternFault, juce::String());
    EXPECT_EQ (orderFault, juce::String());
    EXPECT_GT (gestures.total.load(), 0) << "the gestures reached parameters";
    for (size_t i = 0; i < gestures.begins.size(); ++i)
    {
        EXPECT_EQ (gestures.begins[i].load(), gestures.ends[i].load()) << manager().getParameterAt ((int) i)->getName();
    }

    std::vector<juce::Component*> widgets;
    if (auto* panel = editor->getMainPanel())
        collectBoundWidgets (*panel, widgets);
    EXPECT_GT (widgets.size(), 100u);
    for (auto* widget : widgets)
    {
        EXPECT_TRUE (showsItsParameters (*widget))
            << widget->getName() << " on " << dynamic_cast<ParameterController*> (widget)->getFirstParameter()->getName();
    }

    juce::String kinds;
    for (const auto& [kind, count] : counts)
        kinds << kind << " " << count << ", ";
    kinds << "in the browsers:";
    for (const auto& [act, count] : browsing)
        kinds << " " << act << " " << count;
    kinds << ", ";
    std::cout << "[ monkey   ] " << numEvents << " events (" << kinds << windowsOpened << " windows opened, " << windowButtons
              << " OK/Cancel clicks, " << whileRunning << " while the sequencer ran), " << gestures.total.load() << " gestures, " << rendered.load() << " blocks rendered"
              << std::endl;
}
