// The results list's share of a keystroke in the browser's search box: a new result set sorted,
// its cells rebuilt and laid out, and one paint of the visible area; the first set of a fresh
// list apart from the sets that follow.

#include "browser/ItemInfo.h"
#include "browser/ResultsList.h"
#include "browser/PaneTestHost.h"
#include "content/ContentSource.h"
#include "support/PluginTestFixtures.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
/** Items named like a kit library: "Kick 12 Dark" and so on, in no particular order. */
class NamedSource : public ContentSource
{
public:
    NamedSource (BasePlugin& plugin, int count) : ContentSource (plugin, "User", 0, false, true, true), items (count) {}

    void scanItems (bool) override
    {
        static const char* words[] = { "Kick", "Snare", "Hat", "Tom", "Clap", "Rim", "Ride", "Crash" };
        juce::OwnedArray<ContentItem> list;
        for (int i = 0; i < items; ++i)
            list.add (new ContentItem (this, juce::String (words[(i * 7) % 8]) + " " + juce::String ((i * 7919) % items) + " Dark"));
        setItems (list);
    }

private:
    int items;
};

/** The list's world: a user source of `count` named items, the pane host and the item pane. */
struct ResultsRig
{
    explicit ResultsRig (int count) : source (plugin, count)
    {
        source.refresh (true);
        results = source.search ({}, {}, false, false);
        // A narrower set, as a typed letter leaves: every other item.
        for (int i = 0; i < results.size(); i += 2)
            narrowed.add (results[i]);
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    PluginTests::TemporaryRoot root;
    PluginTests::TestPlugin plugin { root.folder };
    BrowserTests::PaneTestHost host { plugin };
    NamedSource source;
    ItemInfo info { &host };
    juce::Array<ContentItem*> results, narrowed;
};

void setAndPaint (ResultsList& list, const juce::Array<ContentItem*>& items, juce::Image& image)
{
    list.setItems (items);
    juce::Graphics g (image);
    list.paintEntireComponent (g, true);
    benchmark::DoNotOptimize (list.getNumCells());
}

/** The first result set of a fresh list, as when a browser opens on its results. */
void setItemsOfResults (benchmark::State& state)
{
    ResultsRig rig ((int) state.range (0));
    juce::Image image (juce::Image::ARGB, 808, 404, true);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto list = std::make_unique<ResultsList> (&rig.host, &rig.info);
        list->setBounds (0, 0, 808, 404);
        state.ResumeTiming();
        setAndPaint (*list, rig.results, image);
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed (state.iterations() * state.range (0));
}

/** Each further result set on a list that holds one: all the items and half of them in turn,
    as typing and deleting a letter gives. */
void setNextItemsOfResults (benchmark::State& state)
{
    ResultsRig rig ((int) state.range (0));
    juce::Image image (juce::Image::ARGB, 808, 404, true);
    ResultsList list (&rig.host, &rig.info);
    list.setBounds (0, 0, 808, 404);
    setAndPaint (list, rig.results, image);
    bool narrow = true;
    for (auto _ : state)
    {
        setAndPaint (list, narrow ? rig.narrowed : rig.results, image);
        narrow = ! narrow;
    }
    state.SetItemsProcessed (state.iterations() * state.range (0));
}
} // namespace

BENCHMARK (setItemsOfResults)->Arg (5000)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK (setNextItemsOfResults)->Arg (5000)->Arg (10000)->Unit (benchmark::kMillisecond);
