// The product skin: opening each package and building its whole component tree, as the skin loader
// does (here on the message thread itself, which the loader's thread stands in for while it holds
// the message-manager lock), and one full paint of the built surface.

#include "host/PluginAudioProcessor.h"
#include "core/BasePlugin.h"
#include "skin/PackageSkin.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
juce::File productPackage (int width)
{
    // The benchmark runs as build/bench/tamborel_bench; the packages live in build/skins/Default.
    const auto build = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
    return build.getChildFile ("skins/Default/" + juce::String (width) + ".orvoskin");
}

std::unique_ptr<juce::Component> buildSkin (PackageSkin& skin)
{
    const auto description = skin.loadDescription ({});
    return std::unique_ptr<juce::Component> (skin.createComponent (Skin::findPanelElement (description)));
}

void ProductSkinLoadAndBuild (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PluginAudioProcessor processor;
    auto& manager = processor.getPlugin().getParameterManager();
    const auto file = productPackage ((int) state.range (0));
    if (! file.existsAsFile())
    {
        state.SkipWithError ("the product package is not built");
        return;
    }
    for (auto _ : state)
    {
        PackageSkin skin (file, &manager);
        auto root = buildSkin (skin);
        benchmark::DoNotOptimize (root.get());
        // Deleting the tree is part of a skin change too.
        root.reset();
    }
    state.counters["package_MiB"] = (double) file.getSize() / (1024.0 * 1024.0);
}

void ProductSkinFullPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PluginAudioProcessor processor;
    const auto file = productPackage ((int) state.range (0));
    if (! file.existsAsFile())
    {
        state.SkipWithError ("the product package is not built");
        return;
    }
    PackageSkin skin (file, &processor.getPlugin().getParameterManager());
    auto root = buildSkin (skin);
    // What the editor shows at start: the Synth view over the internal sequencer, Draw mode.
    for (const auto* hidden : { "StripPanel", "Triggers Panel", "Master Bus Panel", "External Bottom Panel", "Pattern Host Panel",
                                "Pattern Tap Mode Panel", "Pattern Randomize Mode Panel", "Seq Drag Panel", "Flam Panel", "Sub Panel" })
        if (auto* c = skin.findComponent<juce::Component> (hidden))
            c->setVisible (false);
    juce::Image image (juce::Image::ARGB, root->getWidth(), root->getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        root->paintEntireComponent (g, false);
    }
    state.counters["pixels"] = (double) root->getWidth() * root->getHeight();
}
} // namespace

BENCHMARK (ProductSkinLoadAndBuild)->Arg (1290)->Arg (2580)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (ProductSkinFullPaint)->Arg (1290)->Arg (2580)->Unit (benchmark::kMillisecond)->Iterations (10);
