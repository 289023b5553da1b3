// The content browser as the user meets it: search as you type over a large user folder (with a
// large factory source beside it), refresh, opening and closing, building the product's 21
// browsers over its factory packages, and importing dropped files.

#include "browser/ContentBrowser.h"
#include "content/ContentSource.h"
#include "content/Preset.h"
#include "core/PresetTestPlugin.h"
#include "engine/Tamborel.h"
#include "gui/BasePluginEditor.h"
#include "gui/FrontWindow.h"
#include "parameters/ParameterManager.h"
#include "support/MessagePump.h"
#include "support/WindowManagerAtoms.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>

namespace
{
const char* const words[] = { "Kick", "Snare", "Hat", "Tom", "Clap", "Rim", "Ride", "Crash" };
const char* const genres[] = { "House", "Techno", "Electro", "Classic", "Funk" };

/** Items named like a kit library, "Snare 1234 Dark" and so on. */
juce::String itemName (int i, int count)
{
    return juce::String (words[(i * 7) % 8]) + " " + juce::String ((i * 7919) % count) + " Dark";
}

/** A read-only source of tagged items kept in memory, standing for a large factory package. */
class LargeFactorySource : public ContentSource
{
public:
    LargeFactorySource (BasePlugin& plugin, int count) : ContentSource (plugin, "Factory", 0, true, true, true), items (count) {}

    void scanItems (bool) override
    {
        juce::OwnedArray<ContentItem> list;
        for (int i = 0; i < items; ++i)
        {
            ContentItemInfo info;
            info.tags = { genres[i % 5], words[(i * 7) % 8] };
            list.add (new ContentItem (this, itemName (i, items), info));
        }
        setItems (list);
    }

private:
    int items;
};

/** A plug-in with a main kind whose user folder holds `count` tagged preset files, every
    seventh pinned, an editor and its browser; optionally a factory source of as many items. */
class LargeBrowser
{
public:
    explicit LargeBrowser (int count, bool withFactory)
    {
        plugin.presetExtension = ".tsp";
        plugin.setUp();
        auto* user = plugin.getUserContentSource (0);
        const auto folder = plugin.getUserPresetsFolder (0);
        for (int i = 0; i < count; ++i)
        {
            Preset preset;
            preset.addValue (2, juce::String (i % 100));
            preset.setTags ({ genres[i % 5], words[(i * 7) % 8], "Bench" });
            folder.getChildFile (itemName (i, count) + ".tsp").replaceWithText (preset.createFileText (&plugin.getParameterManager()));
        }
        user->refresh (true);
        for (int i = 0; i < count; i += 7)
            user->setPinned (itemName (i, count), true);

        editor.setBounds (0, 0, 1200, 800);
        browser = std::make_unique<ContentBrowser> (editor, 0, ContentBrowser::Texts { "main", "preset", "presets" });
        editor.addChildComponent (browser.get());
        browser->setSize (1080, 720);
        if (withFactory)
        {
            factory = std::make_unique<LargeFactorySource> (plugin, count);
            auto& sources = browser->getSourcesManager();
            sources.sources.insert (0, factory.get());
            sources.addSource (factory.get());
            sources.rebuildItems();
        }
        browser->refresh();
        settle();
    }

    ~LargeBrowser()
    {
        browser.reset();
        factory.reset();
    }

    static void settle() { TestSupport::pumpMessages(); }

    PluginTests::TemporaryRoot root;
    PluginTests::MainKindPlugin plugin { root.folder };
    BasePluginEditor editor { plugin };
    std::unique_ptr<LargeFactorySource> factory;
    std::unique_ptr<ContentBrowser> browser;
};

/** Milliseconds of CPU this thread has used: the figure the machine's load does not inflate. */
double threadCpuMilliseconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

struct KeystrokeTime
{
    double wall = 0.0, cpu = 0.0;
};

/** One keystroke: the text changes, the browser searches, the list takes the results and is
    painted. */
KeystrokeTime keystroke (ContentBrowser& browser, juce::Image& image, const juce::String& text)
{
    const auto start = std::chrono::steady_clock::now();
    const auto cpuStart = threadCpuMilliseconds();
    auto& search = browser.getSearchInput();
    // As typing does: the editor posts its change, the message loop delivers it.
    search.setText (text, true);
    TestSupport::pumpMessages();
    juce::Graphics g (image);
    browser.getResultsList().paintEntireComponent (g, true);
    return { std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count(),
             threadCpuMilliseconds() - cpuStart };
}

/** The keystroke that clears the box, on its own so a profiler can be told to look at it alone
    (valgrind --tool=callgrind --toggle-collect='*clearingKeystroke*'). */
[[gnu::noinline]] KeystrokeTime clearingKeystroke (ContentBrowser& browser, juce::Image& image)
{
    return keystroke (browser, image, {});
}

/** Types "snare 12" one character at a time, then clears it. Counters per keystroke, as means
    over the iterations: "k1" is "s", ..., "k8" is "snare 12", "k9" the clearing (wall ms); "c1" to
    "c9" the same keystrokes' CPU ms on this (the message) thread, "m1" to "m9" their least CPU ms
    (on a loaded machine the least is the figure to compare). */
void searchAsYouType (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    LargeBrowser large ((int) state.range (1), state.range (0) != 0);
    auto& browser = *large.browser;
    juce::Image image (juce::Image::ARGB, browser.getResultsList().getWidth(), browser.getResultsList().getHeight(), true);

    const juce::String typed = "snare 12";
    double worst = 0.0, total = 0.0, clearing = 0.0, worstCpu = 0.0;
    std::vector<double> perKey ((size_t) typed.length() + 1, 0.0), perKeyCpu (perKey.size(), 0.0),
        leastCpu (perKey.size(), 1.0e9);
    int keys = 0;
    for (auto _ : state)
    {
        double elapsed = 0.0;
        for (int length = 1; length <= typed.length() + 1; ++length)
        {
            const auto clears = length > typed.length();
            const auto t = clears ? clearingKeystroke (browser, image) : keystroke (browser, image, typed.substring (0, length));
            perKey[(size_t) length - 1] += t.wall;
            perKeyCpu[(size_t) length - 1] += t.cpu;
            leastCpu[(size_t) length - 1] = std::min (leastCpu[(size_t) length - 1], t.cpu);
            worst = std::max (worst, t.wall);
            worstCpu = std::max (worstCpu, t.cpu);
            if (clears)
                clearing = std::max (clearing, t.wall);
            total += t.wall;
            elapsed += t.wall;
            ++keys;
        }
        state.SetIterationTime (elapsed / 1000.0);
    }
    state.counters["worst_key_ms"] = worst;
    state.counters["worst_key_cpu_ms"] = worstCpu;
    state.counters["mean_key_ms"] = total / std::max (1, keys);
    state.counters["clear_ms"] = clearing;
    const auto runs = (double) std::max<benchmark::IterationCount> (1, state.iterations());
    for (size_t k = 0; k < perKey.size(); ++k)
    {
        state.counters["k" + std::to_string (k + 1)] = perKey[k] / runs;
        state.counters["c" + std::to_string (k + 1)] = perKeyCpu[k] / runs;
        state.counters["m" + std::to_string (k + 1)] = leastCpu[k];
    }
}

/** Milliseconds at the middle of a set of keystroke times (the set is reordered). */
double median (std::vector<double>& times)
{
    if (times.empty())
        return 0.0;
    const auto middle = times.begin() + (std::ptrdiff_t) (times.size() / 2);
    std::nth_element (times.begin(), middle, times.end());
    return *middle;
}

/** Every kind of keystroke a search box takes, in the order a user might: typing "snare 12" a
    character at a time, clearing it, pasting "snare", deleting it a character at a time, pasting
    "dark" (a word every item holds), and clearing again. Counters per kind (type, clear, paste,
    delete): "<kind>_worst_cpu" and "<kind>_median_cpu", CPU ms on this (the message) thread,
    "<kind>_worst_ms" and "<kind>_median_ms" wall ms; on a loaded machine compare the CPU
    figures. (searchAsYouType's first keystroke also paints the list for the first time.) */
void keystrokeKinds (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    LargeBrowser large ((int) state.range (1), state.range (0) != 0);
    auto& browser = *large.browser;
    juce::Image image (juce::Image::ARGB, browser.getResultsList().getWidth(), browser.getResultsList().getHeight(), true);

    enum Kind { typing, clearing, pasting, deleting, kinds };
    const char* const names[kinds] = { "type", "clear", "paste", "delete" };
    std::vector<std::pair<Kind, juce::String>> steps;
    const juce::String typed = "snare 12", pasted = "snare";
    for (int length = 1; length <= typed.length(); ++length)
        steps.push_back ({ typing, typed.substring (0, length) });
    steps.push_back ({ clearing, {} });
    steps.push_back ({ pasting, pasted });
    for (int length = pasted.length(); --length >= 0;)
        steps.push_back ({ deleting, pasted.substring (0, length) });
    steps.push_back ({ pasting, "dark" });
    steps.push_back ({ clearing, {} });

    // The browser shows its results before anyone types in it: that first paint (the glyphs of
    // the font cached, the cells drawn once) belongs to opening, not to a keystroke.
    {
        juce::Graphics g (image);
        browser.getResultsList().paintEntireComponent (g, true);
    }
    std::vector<double> wall[kinds], cpu[kinds];
    for (auto _ : state)
    {
        double elapsed = 0.0;
        for (const auto& [kind, text] : steps)
        {
            const auto t = text.isEmpty() && kind == clearing ? clearingKeystroke (browser, image) : keystroke (browser, image, text);
            wall[kind].push_back (t.wall);
            cpu[kind].push_back (t.cpu);
            elapsed += t.wall;
        }
        state.SetIterationTime (elapsed / 1000.0);
    }
    for (int k = 0; k < kinds; ++k)
    {
        const std::string name = names[k];
        state.counters[name + "_worst_cpu"] = cpu[k].empty() ? 0.0 : *std::max_element (cpu[k].begin(), cpu[k].end());
        state.counters[name + "_worst_ms"] = wall[k].empty() ? 0.0 : *std::max_element (wall[k].begin(), wall[k].end());
        state.counters[name + "_median_cpu"] = median (cpu[k]);
        state.counters[name + "_median_ms"] = median (wall[k]);
    }
}

void refreshLarge (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    LargeBrowser large (5000, state.range (0) != 0);
    for (auto _ : state)
    {
        large.browser->refresh();
        LargeBrowser::settle();
    }
}

/** Opening and closing the browser over 5,000 user and 5,000 factory items as the framework
    editor does: opening (the item at opening remembered, shown modally in the editor's window
    stack, the results list focused at the current item) up to the browser's first full paint,
    and closing with Cancel (the item at opening found again and reselected). A browser opens and
    closes only in an editor that is showing, so this needs an X display: run it with DISPLAY
    naming one, e.g. a virtual server of its own,
        Xvfb :317 -screen 0 1600x1200x24 &
        DISPLAY=:317 bench/tamborel_bench --benchmark_filter=openAndClose
    Without one it reports an error and measures nothing. */
void openAndClose (benchmark::State& state)
{
    // Before JUCE opens its own connection: a bare server has no window manager's atoms.
    const TestSupport::WindowManagerAtoms atoms;
    if (! atoms.created())
    {
        state.SkipWithError ("no X display (set DISPLAY)");
        return;
    }
    const juce::ScopedJuceInitialiser_GUI gui;
    LargeBrowser large (5000, true);
    auto& editor = large.editor;
    auto& browser = *large.browser;
    editor.addToDesktop (0);
    editor.setVisible (true);
    LargeBrowser::settle();
    if (editor.getPeer() == nullptr || ! editor.isShowing())
    {
        state.SkipWithError ("no X display: the editor is not showing");
        return;
    }
    // An item of the user folder is current, so Cancel has one to find again.
    auto& list = browser.getResultsList();
    if (list.getItems().size() > 100)
        list.selectItems ({ list.getItems()[100] });
    LargeBrowser::settle();

    juce::Image image (juce::Image::ARGB, browser.getWidth(), browser.getHeight(), true);
    double opening = 0.0, closing = 0.0, worstOpening = 0.0, worstClosing = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        browser.rememberItemAtOpening();
        FrontWindow::showInEnclosing (editor, &browser, FrontWindow::modalAlert);
        browser.setModal (true);
        browser.focusResultsAtCurrentItem();
        {
            juce::Graphics g (image);
            browser.paintEntireComponent (g, true);
        }
        const auto opened = std::chrono::steady_clock::now();
        browser.close (false);
        LargeBrowser::settle();
        const auto closed = std::chrono::steady_clock::now();

        const auto openMs = std::chrono::duration<double, std::milli> (opened - start).count();
        const auto closeMs = std::chrono::duration<double, std::milli> (closed - opened).count();
        opening += openMs;
        closing += closeMs;
        worstOpening = std::max (worstOpening, openMs);
        worstClosing = std::max (worstClosing, closeMs);
        state.SetIterationTime ((openMs + closeMs) / 1000.0);
        if (browser.isVisible())
        {
            state.SkipWithError ("the browser did not close");
            break;
        }
    }
    const auto runs = (double) std::max<benchmark::IterationCount> (1, state.iterations());
    state.counters["open_ms"] = opening / runs;
    state.counters["close_ms"] = closing / runs;
    state.counters["worst_open_ms"] = worstOpening;
    state.counters["worst_close_ms"] = worstClosing;
    editor.removeFromDesktop();
}

juce::File buildFolder()
{
    return juce::File (TAMBOREL_BUILD_DIR);
}

void buildProductBrowsers (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    PluginTests::TemporaryRoot root;
    const auto presets = root.folder.getChildFile ("common").getChildFile ("Presets");
    presets.createDirectory();
    for (const auto& file : buildFolder().getChildFile ("packages").findChildFiles (juce::File::findFiles, false, "*.orvopkg"))
        file.copyFileTo (presets.getChildFile (file.getFileName()));

    Tamborel product;
    product.setUserDataRoot (root.folder.getChildFile ("user"));
    product.setCommonDataRoot (root.folder.getChildFile ("common"));
    product.setUp();
    product.createContentSources();
    BasePluginEditor editor { product };
    editor.setBounds (0, 0, 1290, 800);

    int listed = 0;
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<ContentBrowser>> browsers;
        for (int kind = 0; kind < 21; ++kind)
        {
            browsers.push_back (std::make_unique<ContentBrowser> (editor, kind, ContentBrowser::Texts { "kind", "preset", "presets" }));
            editor.addChildComponent (browsers.back().get());
            browsers.back()->setSize (1290, 400);
        }
        LargeBrowser::settle();
        listed = 0;
        for (auto& browser : browsers)
            listed += browser->getResultsList().getItems().size();
    }
    state.counters["items_listed"] = listed;
}

void importFiles (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    LargeBrowser large (0, false);
    auto& browser = *large.browser;
    const auto drops = large.root.folder.getChildFile ("drops");
    drops.createDirectory();
    juce::StringArray paths;
    Preset preset;
    preset.addValue (2, "9");
    const auto text = preset.createFileText (&large.plugin.getParameterManager());
    for (int i = 0; i < (int) state.range (0); ++i)
    {
        const auto file = drops.getChildFile ("Drop " + juce::String (i) + ".tsp");
        file.replaceWithText (text);
        paths.add (file.getFullPathName());
    }
    const auto folder = large.plugin.getUserPresetsFolder (0);
    for (auto _ : state)
    {
        browser.importFiles (paths);
        while (browser.getRunningJob() != nullptr)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        LargeBrowser::settle();

        state.PauseTiming();
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.tsp"))
            file.deleteFile();
        large.plugin.getUserContentSource (0)->refresh (true);
        LargeBrowser::settle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed (state.iterations() * state.range (0));
}
} // namespace

// Arguments: with a factory source beside the user folder (0/1), items in each.
BENCHMARK (searchAsYouType)->Args ({ 0, 5000 })->Args ({ 1, 5000 })->Args ({ 0, 10000 })->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (keystrokeKinds)->Args ({ 0, 5000 })->Args ({ 1, 5000 })->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (refreshLarge)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (openAndClose)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (buildProductBrowsers)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (importFiles)->Arg (200)->Unit (benchmark::kMillisecond)->Iterations (3);
