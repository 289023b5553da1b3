// The skins of the build: opening a package and building every widget along the skin loader's path
// (the message thread waits that long for a new skin), and one full paint of the built panel. The
// showcase (every widget kind on one panel, test-skins/Showcase) at 1200 and 2400, the product's
// default skin (Skins/Default, every view and panel built) at 1290 and 2580. And a skin change in
// the product's editor as the user makes it, timed from the message thread's side.

#include "SkinTool.h"
#include "parameters/ParameterManager.h"
#include "skin/PackageSkin.h"
#include "support/ProductEditorRig.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>

namespace
{
juce::File skinPackage (int width)
{
    const auto name = juce::String (width) + ".orvoskin";
    if (width % 1290 == 0)
        return juce::File (TAMBOREL_SKINS_DIR).getChildFile ("Default").getChildFile (name);
    return juce::File (TAMBOREL_TEST_SKINS_DIR).getChildFile ("Showcase").getChildFile (name);
}

/** The loader's steps: a fresh skin object, the checked description, the factory over the panel. */
std::unique_ptr<juce::Component> loadAndBuild (const juce::File& package, ParameterManager& manager)
{
    PackageSkin skin (package, &manager);
    const auto panel = Skin::findPanelElement (skin.loadDescription ({}));
    return std::unique_ptr<juce::Component> (panel.isValid() ? skin.createComponent (panel) : nullptr);
}

void BM_LoadAndBuildSkin (benchmark::State& state)
{
    // Scoped to the run, not static: JUCE's shutdown list is made during the run, and a static
    // initialiser would be destroyed after it, deleting through a freed list at exit.
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto package = skinPackage ((int) state.range (0));
    if (! package.existsAsFile())
    {
        state.SkipWithError ("build the skins first (test-skins/Showcase and Skins/Default in the build tree)");
        return;
    }
    const auto manager = SkinTool::createParameterManager();
    for (auto _ : state)
    {
        auto panel = loadAndBuild (package, *manager);
        benchmark::DoNotOptimize (panel.get());
        if (panel == nullptr)
        {
            state.SkipWithError ("the skin does not load");
            return;
        }
        panel.reset();
    }
    state.counters["package_bytes"] = (double) package.getSize();
}
BENCHMARK (BM_LoadAndBuildSkin)->Arg (1200)->Arg (2400)->Arg (1290)->Arg (2580)->Unit (benchmark::kMillisecond);

void BM_PaintSkin (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto package = skinPackage ((int) state.range (0));
    const auto manager = SkinTool::createParameterManager();
    auto panel = package.existsAsFile() ? loadAndBuild (package, *manager) : nullptr;
    if (panel == nullptr)
    {
        state.SkipWithError ("build the skins first (test-skins/Showcase and Skins/Default in the build tree)");
        return;
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    juce::Image image (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        panel->paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = (double) image.getWidth() * image.getHeight();
}
BENCHMARK (BM_PaintSkin)->Arg (1200)->Arg (2400)->Arg (1290)->Arg (2580)->Unit (benchmark::kMillisecond);

/** How long the message thread answered nothing: a 1 ms timer notes the longest gap between two
    of its ticks. A gap is a lock someone held against the message thread, or a callback (the
    timer's own ticks included) that kept it busy; whichever it was, the editor was frozen that
    long. */
class MessageThreadWatch : private juce::Timer
{
public:
    void start()
    {
        longestGapMs = 0.0;
        lastTickMs = juce::Time::getMillisecondCounterHiRes();
        startTimer (1);
    }
    void stop()
    {
        stopTimer();
        timerCallback();
    }
    double getLongestGapMs() const noexcept { return longestGapMs; }

private:
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        longestGapMs = std::max (longestGapMs, now - lastTickMs);
        lastTickMs = now;
    }

    double longestGapMs = 0.0;
    double lastTickMs = 0.0;
};

/** Runs the message loop until the editor shows a main panel of that width with no load under
    way (false after 60 s). */
bool waitForPanelWidth (BasePluginEditor& editor, int width)
{
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    while (juce::Time::getMillisecondCounter() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        if (! editor.isUpdatePending() && ! editor.getSkinLoader().isBusy() && editor.getMainPanel() != nullptr
            && editor.getMainPanel()->getWidth() == width)
            return true;
    }
    return false;
}

/** The product's editor changes to the Default skin of the given width (from the other width),
    asynchronously behind its overlay as a user's choice in the settings menu loads it. The
    iteration time is the whole load, from the request until the new panel is installed and the
    overlay gone (the loader's 50 ms ticks included); "longest_hold_ms" is the longest time the
    message thread answered nothing during any load of the run, "mean_hold_ms" its mean per load,
    "idle_longest_gap_ms" the same watch's longest gap over a second without a load. */
void BM_SkinChangeInEditor (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto width = (int) state.range (0);
    const auto otherWidth = width == 1290 ? 2580 : 1290;
    const auto defaultSkins = juce::File (TAMBOREL_SKINS_DIR).getChildFile ("Default");
    if (! defaultSkins.getChildFile ("1290.orvoskin").existsAsFile() || ! defaultSkins.getChildFile ("2580.orvoskin").existsAsFile())
    {
        state.SkipWithError ("build the skins first (Skins/Default in the build tree)");
        return;
    }

    {
        TestSupport::ProductEditorRig rig ([&] (const juce::File& skins)
                                           { TestSupport::copySkins (juce::File (TAMBOREL_SKINS_DIR), skins); });
        rig.open (false);
        auto& editor = rig.editor();
        const auto change = [&] (int toWidth)
        {
            editor.requestSkin ({ "Default", juce::String (toWidth) }, false, false);
            return waitForPanelWidth (editor, toWidth);
        };
        if (! change (otherWidth))
        {
            state.SkipWithError ("the editor does not load the Default skins");
            return;
        }

        // The same watch over a second of the editor doing nothing: what the machine's load
        // alone makes of the message thread's answers.
        MessageThreadWatch watch;
        watch.start();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
        watch.stop();
        state.counters["idle_longest_gap_ms"] = watch.getLongestGapMs();

        double longestMs = 0.0, sumMs = 0.0;
        for (auto _ : state)
        {
            watch.start();
            const auto startMs = juce::Time::getMillisecondCounterHiRes();
            const auto loaded = change (width);
            const auto loadMs = juce::Time::getMillisecondCounterHiRes() - startMs;
            watch.stop();
            if (! loaded)
            {
                state.SkipWithError ("the skin change never finished");
                return;
            }
            state.SetIterationTime (loadMs / 1000.0);
            longestMs = std::max (longestMs, watch.getLongestGapMs());
            sumMs += watch.getLongestGapMs();

            state.PauseTiming();
            change (otherWidth);
            state.ResumeTiming();
        }
        state.counters["longest_hold_ms"] = longestMs;
        state.counters["mean_hold_ms"] = sumMs / (double) std::max<benchmark::IterationCount> (1, state.iterations());
    }
    // What the editor's windows and skins posted on their way out.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}
BENCHMARK (BM_SkinChangeInEditor)->Arg (1290)->Arg (2580)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
} // namespace
