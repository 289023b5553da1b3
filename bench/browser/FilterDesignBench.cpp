// The filter block's share of a keystroke in the browser: rebuilding the rows of a taxonomy of
// 300 tags in 12 groups (the tag view alone, and the filters editor taking a new taxonomy, with
// and without the paint that follows), the tag states every refresh sets, and the design
// operations that run on each refresh.

#include "browser/FilterComp.h"
#include "browser/FiltersEditor.h"
#include "browser/BrowserTestHelpers.h"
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

/** A filters editor on a user file that does not exist, over a factory design of 6 groups of 25
    tags, with one tag of each of 12 groups selected. */
struct FiltersEditorRig
{
    FiltersEditorRig()
    {
        editor = std::make_unique<FiltersEditor> (folder.getFile().getChildFile ("User.filter"));
        editor->setFactoryDesign (makeDesign (6, 25, "F "));
        editor->setWidth (260);
        // Twelve groups of 25: the factory's six and six of the user's; the second taxonomy
        // differs by one renamed user tag, as after a rename in the tag menu.
        taxonomies[0] = makeDesign (12, 25, "F ");
        taxonomies[1] = taxonomies[0];
        taxonomies[1].groups.getReference (11).tags.set (24, "Renamed");
        editor->setTaxonomy (taxonomies[0]);
        auto chosen = taxonomies[0];
        juce::StringArray selected;
        for (int i = 0; i < 12; ++i)
            selected.add ("F " + juce::String (i) + "-3");
        chosen.keepOnlyTags (selected, true);
        editor->setSelection (chosen);
        editor->updateTagStates();
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    const juce::TemporaryFile folder;
    std::unique_ptr<FiltersEditor> editor;
    FilterDesign taxonomies[2];
};

/** What the browser does with a taxonomy it delivers (less the save): rows, states and layout of
    the whole block; optionally the paint that follows. */
void filtersEditorNewTaxonomy (benchmark::State& state, bool paint)
{
    FiltersEditorRig rig;
    auto& editor = *rig.editor;
    juce::Image image (juce::Image::ARGB, 260, juce::jmax (1, editor.getHeight()), true);
    int next = 1;
    for (auto _ : state)
    {
        editor.setTaxonomy (rig.taxonomies[next]);
        next = 1 - next;
        if (paint)
        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, false);
        }
        benchmark::DoNotOptimize (editor.getHeight());
    }
    if (editor.filterComp.design.getAllTags().size() != 300 || editor.selection.getAllTags().size() != 12)
        state.SkipWithError ("the editor does not show the 300 tags with 12 selected");
}

void FiltersEditorNewTaxonomy300Tags (benchmark::State& state) { filtersEditorNewTaxonomy (state, false); }
BENCHMARK (FiltersEditorNewTaxonomy300Tags)->Unit (benchmark::kMillisecond);

void FiltersEditorNewTaxonomyAndPaint300Tags (benchmark::State& state) { filtersEditorNewTaxonomy (state, true); }
BENCHMARK (FiltersEditorNewTaxonomyAndPaint300Tags)->Unit (benchmark::kMillisecond);

/** Every refresh sets the tag states of the shown rows again. */
void FiltersEditorTagStates300Tags (benchmark::State& state)
{
    FiltersEditorRig rig;
    for (auto _ : state)
    {
        rig.editor->updateTagStates();
        benchmark::DoNotOptimize (rig.editor->filterComp.onTags.size());
    }
}
BENCHMARK (FiltersEditorTagStates300Tags)->Unit (benchmark::kMicrosecond);

/** A tag click: the clicked tags become the selection, restricted to the taxonomy. */
void FiltersEditorTagClick300Tags (benchmark::State& state)
{
    FiltersEditorRig rig;
    auto& comp = rig.editor->filterComp;
    auto* button = comp.rows[5]->tagButtons[7];
    const auto event = BrowserTests::eventFor (*button, BrowserTests::left);
    int selectionChanges = 0;
    rig.editor->onSelectionChanged = [&] { ++selectionChanges; };
    for (auto _ : state)
        button->mouseUp (event);
    if (selectionChanges != (int) state.iterations())
        state.SkipWithError ("a click did not change the selection");
}
BENCHMARK (FiltersEditorTagClick300Tags)->Unit (benchmark::kMicrosecond);
} // namespace
