#include "PatternEditorRig.h"

#include "../gui/GuiTestHelpers.h"

#include <set>

// The track selection made by clicking labels decides which density knobs of the randomizer work:
// the real knobs in the product skin's placeholders, dragged through the window's peer.

namespace
{
const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
constexpr int bd = 0, sd = 2, ht = 10, ga = PatternEditorComp::globalAccentTrack;

void clickLabel (PatternEditorRig& r, int track, juce::ModifierKeys keys)
{
    auto& g = r.grid();
    if (track == ga)
        r.click (r.editor->getLocalPoint (&g.accentLabel, g.accentLabel.getLocalBounds().getCentre()), keys);
    else
        r.click (r.rowCentre (g.tracksLabels, g.tracksLabels.rowTracks[(size_t) track]), keys);
}

int amountIndex (PatternEditorRig& r, int track) { return r.manager().getRandomAmountParameterIndex (track); }

float amount (PatternEditorRig& r, int track) { return r.manager().getParameter (amountIndex (r, track))->getNormalisedValue(); }

/** An upward drag over the knob's middle, through the peer. */
void dragKnobUp (PatternEditorRig& r, int track)
{
    auto& knob = r.grid().randomizerKnobs[(size_t) track];
    const auto centre = r.editor->getLocalPoint (&knob, knob.getLocalBounds().getCentre());
    std::vector<juce::Point<int>> path;
    for (int dy = 0; dy <= 200; dy += 10)
        path.push_back (centre.translated (0, -dy));
    r.drag (path);
    r.settle();
}

/** The most opaque pixel of the knob as drawn (ring, pointer and caption). */
int strongestAlpha (juce::Component& knob)
{
    const auto image = GuiTest::render (knob);
    int strongest = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            strongest = juce::jmax (strongest, (int) image.getPixelAt (x, y).getAlpha());
    return strongest;
}

struct Click
{
    int track;
    bool withCtrl;
    std::set<int> selection;
};
} // namespace

TEST (PatternEditorSelection, OnlyTheSelectedTracksKnobsAreEnabledAndTakeADrag)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    r.set (344, 2); // "Pattern Edit Mode" Randomize shows the knobs
    auto& g = r.grid();
    ASSERT_TRUE (g.tracksLabels.isShowing());
    for (int t = 0; t < PatternEditorComp::numTracks; ++t)
    {
        ASSERT_TRUE (g.randomizerKnobs[(size_t) t].isShowing()) << t;
        ASSERT_TRUE (g.randomizerKnobs[(size_t) t].isEnabled()) << "nothing selected: every knob works " << t;
    }

    const std::vector<Click> clicks {
        { sd, false, { sd } },     { ga, true, { sd, ga } }, { sd, true, { ga } },
        { bd, true, { bd, ga } },  { ht, false, { ht } },    { ht, false, {} },
    };
    for (const auto& click : clicks)
    {
        SCOPED_TRACE (juce::String (click.withCtrl ? "Ctrl-click " : "click ") + juce::String (click.track));
        clickLabel (r, click.track, click.withCtrl ? ctrl : juce::ModifierKeys());
        const auto enabledFor = [&] (int t) { return click.selection.empty() || click.selection.count (t) > 0; };

        int firstEnabled = -1, firstDisabled = -1;
        for (int t = 0; t < PatternEditorComp::numTracks; ++t)
        {
            auto& knob = g.randomizerKnobs[(size_t) t];
            const bool enabled = enabledFor (t);
            EXPECT_EQ (knob.isEnabled(), enabled) << t;
            // Drawn at full strength when it works, at half when it does not (where the
            // pointer's and the caption's edges overlap, a little more than half).
            const int strongest = strongestAlpha (knob);
            if (enabled)
                EXPECT_GE (strongest, 250) << t;
            else
                EXPECT_TRUE (strongest >= 120 && strongest < 160) << t << ": " << strongest;
            int& first = enabled ? firstEnabled : firstDisabled;
            if (first < 0)
                first = t;
        }

        // A drag moves an enabled knob's density and leaves a disabled knob's alone.
        for (const int t : { firstEnabled, firstDisabled })
        {
            if (t < 0)
                continue;
            r.set (amountIndex (r, t), 0);
            dragKnobUp (r, t);
            if (enabledFor (t))
                EXPECT_GT (amount (r, t), 0.5f) << t;
            else
                EXPECT_EQ (amount (r, t), 0.0f) << t;
        }
    }
}

TEST (PatternEditorSelection, AClickedSnareLabelLetsTheRandomizerWriteOnlyTheSnare)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    for (int t = 0; t < PatternEditorComp::numTracks; ++t)
        r.set (amountIndex (r, t), 100);
    clickLabel (r, sd, {});
    r.grid().randomizer.drawNextSeed();
    r.settle();
    for (int t = 0; t < PatternEditorComp::numTracks; ++t)
    {
        // Full density sets every step of the selected track.
        int set = 0;
        for (int step = 0; step < 16; ++step)
            set += r.word (t, step) != 0 ? 1 : 0;
        EXPECT_EQ (set, t == sd ? 16 : 0) << t;
    }
}
