// The results list's share of a keystroke in the browser's search box: a new result set sorted,
// its cells rebuilt and laid out, and one paint of the visible area.

#include "browser/ItemInfo.h"
#include "browser/ResultsList.h"
#include "browser/PaneTestHost.h"
#include "content/ContentSource.h"
#include "support/PluginTestFixtures.h"

#include <benchmark/benchmark.h>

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

void setItemsOfResults (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    PluginTests::TemporaryRoot root;
    PluginTests::TestPlugin plugin (root.folder);
    BrowserTests::PaneTestHost host (plugin);
    NamedSource source (plugin, (int) state.range (0));
    source.refresh (true);
    ItemInfo info (&host);
    ResultsList list (&host, &info);
    list.setBounds (0, 0, 808, 404);
    const auto results = source.search ({}, {}, false, false);
    juce::Image image (juce::Image::ARGB, list.getWidth(), list.getHeight(), true);

    for (auto _ : state)
    {
        list.setItems (results);
        juce::Graphics g (image);
        list.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (list.getNumCells());
    }
    state.SetItemsProcessed (state.iterations() * state.range (0));
}
} // namespace

BENCHMARK (setItemsOfResults)->Arg (5000)->Arg (10000)->Unit (benchmark::kMillisecond);
