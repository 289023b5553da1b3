// The filter block's share of a keystroke in the browser: rebuilding the rows of a taxonomy of
// 300 tags in 12 groups, and the design operations that run on each refresh.

#include "browser/FilterComp.h"
#include "content/FilterDesign.h"

#include <benchmark/benchmark.h>

namespace
{
FilterDesign makeDesign (int groups, int tagsPerGroup, const juce::String& prefix)
{
    FilterDesign design;
    for (int g = 0; g < groups; ++g)
    {
        juce::StringArray tags;
        for (int t = 0; t < tagsPerGroup; ++t)
            tags.add (prefix + juce::String (g) + "-" + juce::String (t));
        design.addGroup ("Group " + juce::String (g), tags, TagsOperator::Any);
    }
    return design;
}

void FiltersRowsRebuild300Tags (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    FilterComp comp;
    comp.design = makeDesign (12, 25, "Tag ");
    comp.width = 260;
    comp.groupsEditable = comp.showOperators = true;
    juce::StringArray selected;
    for (int i = 0; i < 12; ++i)
        selected.add ("Tag " + juce::String (i) + "-3");
    for (auto _ : state)
    {
        comp.rebuildRows();
        comp.setTagStates (true, false, selected, {}, {});
        benchmark::DoNotOptimize (comp.getHeight());
    }
}
BENCHMARK (FiltersRowsRebuild300Tags)->Unit (benchmark::kMillisecond);

void FilterDesignMergeAndRestrict300Tags (benchmark::State& state)
{
    const auto factory = makeDesign (6, 25, "F ");
    const auto user = makeDesign (12, 25, "F ");    // half of its groups repeat factory names
    auto selection = makeDesign (12, 2, "F ");
    for (auto _ : state)
    {
        auto taxonomy = factory;
        taxonomy.merge (user);
        taxonomy.addUncoveredTags ({ "new 1", "new 2", "F 1-1" }, {});
        benchmark::DoNotOptimize (selection.restrictedTo (taxonomy).groups.size());
    }
}
BENCHMARK (FilterDesignMergeAndRestrict300Tags)->Unit (benchmark::kMicrosecond);
} // namespace
