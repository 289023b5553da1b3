// The pattern editor on the tests' skin of every element the editor binds, at the product's two
// widths (Arg 1: 100 %, 2: 200 %), with a dense 64-step pattern: one full paint of the editor
// (every row, label, cell, icon and line, into an image of its size), and one paintStepRange over a
// 64-column span (it writes the 16 visible columns, each with an exchange and the modified mark).

#include "BenchSupport.h"

#include "dmeditor/DrumMachineEditor.h"
#include "dmeditor/DrumMachineSkinFixture.h"
#include "engine/DrumMachine.h"
#include "engine/Pattern.h"
#include "engine/Tamborel.h"
#include "host/PluginAudioProcessor.h"

namespace
{
class PatternEditorRig
{
public:
    explicit PatternEditorRig (int scale)
    {
        processor = std::make_unique<PluginAudioProcessor>();
        auto& plugin = static_cast<Tamborel&> (processor->getPlugin());
        editor = dynamic_cast<DrumMachineEditor*> (plugin.getEditor());
        auto& manager = plugin.getParameterManager();
        manager.setText (330, "on");
        DrumMachineSkin::Options options;
        options.scale = scale;
        DrumMachineSkin::apply (*editor, options);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        // Every step set, a quarter of them with each articulation, the accent row on every beat.
        auto& pattern = plugin.getSequencer().getBank().getPattern (manager.getIntValue (343));
        pattern.setLength (64);
        for (int track = 0; track < 17; ++track)
            pattern.getTrack (track)->parseStepsText (juce::String::repeatedString ("OxX2@3#4$o", 7).substring (0, 64));
        pattern.globalAccentTrack.parseStepsText (juce::String::repeatedString ("o...", 16));
        auto& grid = editor->getPatternEditor();
        grid.pattern = &pattern;
        grid.setEnabled (true);
        grid.updateGridLayout();
        grid.playStep = 5;
        grid.highlightedRow = 3;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    std::unique_ptr<PluginAudioProcessor> processor;
    DrumMachineEditor* editor = nullptr;
};

void BM_PatternEditorFullPaint (benchmark::State& state)
{
    PatternEditorRig rig ((int) state.range (0));
    auto& grid = rig.editor->getPatternEditor();
    juce::Image image (juce::Image::ARGB, juce::jmax (1, grid.getWidth()), juce::jmax (1, grid.getHeight()), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        grid.paintEntireComponent (g, true);
    }
    state.counters["width"] = grid.getWidth();
}

void BM_PatternEditorPaintStepRange (benchmark::State& state)
{
    PatternEditorRig rig ((int) state.range (0));
    auto& tracks = rig.editor->getPatternEditor().tracks;
    tracks.pressTrack = 2;
    int word = 3;
    for (auto _ : state)
    {
        tracks.lastColumn = 0;
        tracks.hoverColumn = 63;
        tracks.pendingWord.store (word);
        tracks.paintStepRange();
        word ^= 2;
    }
}
} // namespace

BENCHMARK (BM_PatternEditorFullPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PatternEditorPaintStepRange)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
