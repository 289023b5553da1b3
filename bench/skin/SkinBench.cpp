// The skins of the build: opening a package and building every widget along the skin loader's path
// (the message thread waits that long for a new skin), and one full paint of the built panel. The
// showcase (every widget kind on one panel, test-skins/Showcase) at 1200 and 2400, the product's
// default skin (Skins/Default, every view and panel built) at 1290 and 2580.

#include "SkinTool.h"
#include "parameters/ParameterManager.h"
#include "skin/PackageSkin.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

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
} // namespace
