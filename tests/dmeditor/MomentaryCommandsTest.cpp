#include "PatternEditorRig.h"

#include "browser/ContentBrowser.h"
#include "dmeditor/DrumMachineEditorIndices.h"
#include "dmeditor/PatternDragLayers.h"
#include "dmeditor/Randomizer.h"
#include "parameters/ParameterManager.h"

#include <thread>

// The momentary buttons of the product skin set their parameter on while held and off when
// released; the editor acts on "on". An X server hands a quick click's press and release over
// together, and a busy message thread lets both pass before the editor is told: such a click must
// still act, once, and a press told on its own must not act again when its release is told.

namespace
{
constexpr int snareTrack = 2;
constexpr int sceneBrowserKind = DrumMachineEditorIndices::sceneKind;
constexpr int patternBrowserKind = DrumMachineEditorIndices::patternKind;

/** Counts how often each of some of the editor's windows came and went: a condition per window,
    looked at again whenever a watched component gains or loses a child or is shown or hidden. A
    window that a command opened twice over (the second replacing the first) counts two openings. */
class WindowOpenings : private juce::ComponentListener
{
public:
    WindowOpenings() = default;
    WindowOpenings (const WindowOpenings&) = delete;
    WindowOpenings& operator= (const WindowOpenings&) = delete;

    ~WindowOpenings() override
    {
        for (auto& component : watched)
            if (component != nullptr)
                component->removeComponentListener (this);
    }

    void watch (juce::Component& component)
    {
        component.addComponentListener (this);
        watched.emplace_back (&component);
    }

    /** A window that is open while the condition holds; its number for the counts. */
    int add (std::function<bool()> isOpen)
    {
        const bool open = isOpen();
        windows.push_back ({ std::move (isOpen), open, 0, 0 });
        return (int) windows.size() - 1;
    }

    int openings (int window) const { return windows[(size_t) window].openings; }
    /** Openings and closings. */
    int changes (int window) const { return windows[(size_t) window].changes; }

private:
    struct Window
    {
        std::function<bool()> isOpen;
        bool open;
        int openings, changes;
    };

    void look()
    {
        for (auto& w : windows)
        {
            const bool now = w.isOpen();
            w.openings += now && ! w.open ? 1 : 0;
            w.changes += now != w.open ? 1 : 0;
            w.open = now;
        }
    }

    void componentChildrenChanged (juce::Component&) override { look(); }
    void componentVisibilityChanged (juce::Component&) override { look(); }

    std::vector<juce::Component::SafePointer<juce::Component>> watched;
    std::vector<Window> windows;
};

/** The rig with the factory packages installed, whose items the browsers' commands step through
    and load, and with the windows the commands open counted. */
struct CommandRig : PatternEditorRig
{
    CommandRig() : PatternEditorRig (1290, Content::factoryPackages)
    {
        if (! ready)
            return;
        windows.watch (*editor); // the stack of in-editor windows, where prompts come up
        for (const int kind : { sceneBrowserKind, patternBrowserKind })
            windows.watch (browser (kind));
        auto* exportPanel = editor->getPatternEditorDrag().dragPanel;
        if (exportPanel != nullptr)
            windows.watch (*exportPanel);
        exportPanelWindow = windows.add ([exportPanel] { return exportPanel != nullptr && exportPanel->isVisible(); });
        sceneBrowserWindow = windows.add ([this] { return browser (sceneBrowserKind).isVisible(); });
        for (const int kind : { sceneBrowserKind, patternBrowserKind })
            savePromptWindows[kind == sceneBrowserKind ? 0 : 1] = windows.add ([this, kind] { return browser (kind).getSavePrompt() != nullptr; });
    }

    ContentBrowser& browser (int kind) { return *editor->getContentBrowser (kind); }

    int savePromptOpenings (int kind) const { return windows.openings (savePromptWindows[kind == sceneBrowserKind ? 0 : 1]); }

    /** The position of the browser's current item among its results; -1 when it has none. */
    int currentResult (int kind)
    {
        auto& list = browser (kind).getResultsList();
        return list.getItems().indexOf (list.getCurrentItem());
    }

    /** Loads the item at a position of the browser's results, as a click on it does. */
    void selectResult (int kind, int position)
    {
        auto& list = browser (kind).getResultsList();
        ASSERT_GT (list.getItems().size(), position) << "the factory items of kind " << kind << " are listed";
        list.toggleItemSelection (list.getItems()[position], true);
        settle();
    }

    /** Closes what a command opened and turns Int Seq back on, which a loaded scene turns off. */
    void tidy()
    {
        for (const int kind : { sceneBrowserKind, patternBrowserKind })
            if (auto* prompt = browser (kind).getSavePrompt())
                browser (kind).savingAlertClosed (prompt, Orvo::AlertWindow::cancel);
        for (const int kind : { sceneBrowserKind, patternBrowserKind })
            browser (kind).close (true);
        editor->getPatternEditorDrag().hideExportPanel();
        set (330, 1);
    }

    WindowOpenings windows;
    int exportPanelWindow = -1, sceneBrowserWindow = -1;
    int savePromptWindows[2] { -1, -1 };
};

/** How a command's on and off reach the parameter before the editor is told. */
enum class SwitchRoute
{
    messageThread, // the skin's button
    hostThread     // the host's automation, delivered by the plug-in's sweeper
};

void setFrom (CommandRig& r, SwitchRoute setter, int index, bool on)
{
    if (setter == SwitchRoute::messageThread)
    {
        r.manager().setBoolValue (index, on);
        return;
    }
    std::thread host ([&r, index, on] { r.manager().setBoolValue (index, on); });
    host.join();
}

/** Delivers what waits, as the message loop and the sweeper's timer would. */
void deliver (CommandRig& r)
{
    r.rig.plugin().getSweeper().sweep();
    r.settle();
}

struct Command
{
    const char* name;
    int index;
    /** Brings the editor to a state the command changes. */
    std::function<void (CommandRig&)> prepare;
    /** A number that the command changes each time it acts (a selection, a count, a step, the
        openings of its window). */
    std::function<int (CommandRig&)> effect;
    /** The number after the command acted once. */
    std::function<int (CommandRig&, int before)> actedOnce;
};

void selectSnareTrackWithSteps (PatternEditorRig& r)
{
    r.pattern().tracks[snareTrack].setStep (0, 1);
    r.pattern().tracks[snareTrack].setStep (5, 1);
    auto& labels = r.grid().tracksLabels;
    if (! r.grid().trackSelection.contains (snareTrack))
        r.click (r.rowCentre (labels, labels.rowTracks[snareTrack]));
}

/** The first step of the bass drum's row that is on; -1 when none is. */
int firstBassDrumStep (PatternEditorRig& r)
{
    for (int s = 0; s < Track::maxSteps; ++s)
        if (r.pattern().tracks[0].getStep (s) != 0)
            return s;
    return -1;
}

int oneMore (CommandRig&, int before)
{
    return before + 1;
}

int oneLess (CommandRig&, int before)
{
    return before - 1;
}

/** A factory scene other than the init scene, loaded from the scene browser, as a user loads one. */
void loadAnAuthoredScene (CommandRig& r)
{
    for (int position = 1; position < 4; ++position)
    {
        r.selectResult (sceneBrowserKind, position);
        if (r.rig.plugin().getPresetName (sceneBrowserKind) != r.rig.plugin().getInitPresetName (sceneBrowserKind))
            return;
    }
}

/** 1 while the scene is marked as changed since it was loaded, else 0. */
int sceneModified (CommandRig& r)
{
    return r.rig.plugin().getPresetName (sceneBrowserKind).startsWithChar ('*') ? 1 : 0;
}

const std::vector<Command>& commands()
{
    static const std::vector<Command> table {
        { "Select Pattern 3", 358, [] (PatternEditorRig& r) { r.set (368, 1); r.set (368, 0); r.set (343, 0); },
          [] (PatternEditorRig& r) { return r.manager().getIntValue (343); }, [] (PatternEditorRig&, int) { return 2; } },
        { "Select Bank B", 369, [] (PatternEditorRig& r) { r.set (368, 1); r.set (368, 0); },
          [] (PatternEditorRig& r) { return r.editor->getCurrentBank(); }, [] (PatternEditorRig&, int) { return 1; } },
        { "Select SnareDrum Strip", 408 + snareTrack, [] (PatternEditorRig& r) { r.set (341, 0); },
          [] (PatternEditorRig& r) { return r.manager().getIntValue (341); }, [] (PatternEditorRig&, int) { return snareTrack; } },
        { "Select SnareDrum Drum Map", 425 + snareTrack, [] (PatternEditorRig& r) { r.set (342, 0); },
          [] (PatternEditorRig& r) { return r.manager().getIntValue (342); }, [] (PatternEditorRig&, int) { return snareTrack; } },
        { "Clear Track", 386, selectSnareTrackWithSteps,
          [] (PatternEditorRig& r) { return r.pattern().tracks[snareTrack].isEmpty() ? 1 : 0; }, [] (PatternEditorRig&, int) { return 1; } },
        { "Shift Pattern Right", 390, [] (PatternEditorRig& r) { r.pattern().tracks[0].setStep (0, 1); },
          firstBassDrumStep, [] (PatternEditorRig&, int before) { return before + 1; } },
        { "Pattern Randomize Draw Next", 399, [] (PatternEditorRig&) {},
          [] (PatternEditorRig& r) { return r.grid().randomizer.seedHistory.size(); },
          [] (PatternEditorRig&, int before) { return before + 1; } },
        // The pattern browser's commands beside the pattern's name.
        { "Prev Pattern", DrumMachineEditorIndices::prevPatternIndex, [] (CommandRig& r) { r.selectResult (patternBrowserKind, 2); },
          [] (CommandRig& r) { return r.currentResult (patternBrowserKind); }, oneLess },
        { "Next Pattern", DrumMachineEditorIndices::nextPatternIndex, [] (CommandRig& r) { r.selectResult (patternBrowserKind, 2); },
          [] (CommandRig& r) { return r.currentResult (patternBrowserKind); }, oneMore },
        { "Export Pattern", DrumMachineEditorIndices::exportPatternIndex, [] (CommandRig&) {},
          [] (CommandRig& r) { return r.windows.openings (r.exportPanelWindow); }, oneMore },
        { "Save Pattern", DrumMachineEditorIndices::savePatternIndex, [] (CommandRig&) {},
          [] (CommandRig& r) { return r.savePromptOpenings (patternBrowserKind); }, oneMore },
        // The preset commands of the editor's main kind, the scene.
        { "Preset Previous", ParameterManager::presetPreviousIndex, [] (CommandRig& r) { r.selectResult (sceneBrowserKind, 2); },
          [] (CommandRig& r) { return r.currentResult (sceneBrowserKind); }, oneLess },
        { "Preset Next", ParameterManager::presetNextIndex, [] (CommandRig& r) { r.selectResult (sceneBrowserKind, 2); },
          [] (CommandRig& r) { return r.currentResult (sceneBrowserKind); }, oneMore },
        { "Preset Browse", ParameterManager::presetBrowseIndex, [] (CommandRig&) {},
          [] (CommandRig& r) { return r.windows.changes (r.sceneBrowserWindow); }, oneMore },
        { "Preset Init", ParameterManager::presetInitIndex, loadAnAuthoredScene,
          [] (CommandRig& r) { return r.rig.plugin().getPresetName (sceneBrowserKind) == r.rig.plugin().getInitPresetName (sceneBrowserKind) ? 1 : 0; },
          [] (CommandRig&, int) { return 1; } },
        { "Preset Reload", ParameterManager::presetReloadIndex,
          [] (CommandRig& r) {
              loadAnAuthoredScene (r);
              auto& busLevel = *r.manager().getParameter (181);
              busLevel.setNormalisedValue (busLevel.getNormalisedValue() > 0.5f ? 0.1f : 0.9f, true);
          },
          sceneModified, [] (CommandRig&, int) { return 0; } },
        { "Preset Save", ParameterManager::presetSaveIndex, [] (CommandRig&) {},
          [] (CommandRig& r) { return r.savePromptOpenings (sceneBrowserKind); }, oneMore },
    };
    return table;
}
} // namespace

TEST (MomentaryCommands, OnAndOffBeforeTheEditorIsToldActOnceHoweverTheyArrive)
{
    CommandRig r;
    ASSERT_TRUE (r.ready);
    ASSERT_TRUE (TestSupport::buildTreePackages().isDirectory()) << "no factory packages in the build tree for the browsers' commands";

    // How on and off follow each other and the deliveries: a quick click (both before one
    // delivery), a held one (on told, then off told), and two quick clicks before one delivery,
    // which the parameter coalesces into one notification as it does every change.
    struct Timing
    {
        const char* name;
        std::vector<bool> switches; // in order; true: on, false: off
        bool deliveredBetween;      // after each switch, else only after the last
    };
    const Timing timings[] {
        { "on and off together", { true, false }, false },
        { "on told, then off told", { true, false }, true },
        { "two clicks together", { true, false, true, false }, false },
    };

    for (const auto setter : { SwitchRoute::messageThread, SwitchRoute::hostThread })
    {
        for (const auto& timing : timings)
        {
            for (const auto& c : commands())
            {
                SCOPED_TRACE (std::string (c.name) + ", " + timing.name + (setter == SwitchRoute::hostThread ? ", from the host's thread" : ""));
                r.reset();
                c.prepare (r);
                deliver (r);
                const int before = c.effect (r);
                const int expected = c.actedOnce (r, before);
                ASSERT_NE (before, expected) << "the command must change what is checked";

                for (const bool on : timing.switches)
                {
                    setFrom (r, setter, c.index, on);
                    if (timing.deliveredBetween)
                        deliver (r);
                }
                deliver (r);
                EXPECT_EQ (c.effect (r), expected) << "acted on " << (c.effect (r) == before ? "none" : "other than one") << " of the switches on";
                EXPECT_FALSE (r.manager().getBoolValue (c.index));
                r.tidy();
            }
        }
    }
}
