// The showcase skin (every widget kind on one panel): opening its package and building every
// widget along the skin loader's path (the message thread waits that long for a new skin), and one
// full paint of the built panel, at 1200 and at 2400. The packages are the build tree's own
// (test-skins/Showcase).

#include "SkinTool.h"
#include "parameters/ParameterManager.h"
#include "skin/PackageSkin.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
juce::File showcaseSkin (int width)
{
    return juce::File (TAMBOREL_TEST_SKINS_DIR).getChildFile ("Showcase").getChildFile (juce::String (width) + ".orvoskin");
}

/** What a message thread needs to build and paint components. */
void initialiseGui()
{
    static const juce::ScopedJuceInitialiser_GUI gui;
}

/** The loader's steps: a fresh skin object, the checked description, the factory over the panel. */
std::unique_ptr<juce::Component> loadAndBuild (const juce::File& package, ParameterManager& manager)
{
    PackageSkin skin (package, &manager);
    const auto panel = Skin::findPanelElement (skin.loadDescription ({}));
    return std::unique_ptr<juce::Component> (panel.isValid() ? skin.createComponent (panel) : nullptr);
}

void BM_LoadAndBuildShowcaseSkin (benchmark::State& state)
{
    initialiseGui();
    const auto package = showcaseSkin ((int) state.range (0));
    if (! package.existsAsFile())
    {
        state.SkipWithError ("build the skins first (test-skins/Showcase in the build tree)");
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
BENCHMARK (BM_LoadAndBuildShowcaseSkin)->Arg (1200)->Arg (2400)->Unit (benchmark::kMillisecond);

void BM_PaintShowcaseSkin (benchmark::State& state)
{
    initialiseGui();
    const auto package = showcaseSkin ((int) state.range (0));
    const auto manager = SkinTool::createParameterManager();
    auto panel = package.existsAsFile() ? loadAndBuild (package, *manager) : nullptr;
    if (panel == nullptr)
    {
        state.SkipWithError ("build the skins first (test-skins/Showcase in the build tree)");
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
BENCHMARK (BM_PaintShowcaseSkin)->Arg (1200)->Arg (2400)->Unit (benchmark::kMillisecond);
} // namespace
