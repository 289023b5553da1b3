// The tap pads: their figures, and taps clicked through the product skin between rendered blocks
// of the running instrument (120 BPM, 48 kHz: a 1/16 step is 6000 samples).

#include "ProductEditorFixture.h"

#include "dmeditor/PatternEditorComp.h"
#include "dmeditor/PatternEditorTapButton.h"
#include "engine/Pattern.h"
#include "skin/ImgButton.h"
#include "support/SignalChecks.h"

using TestSupport::InstrumentOutput;
using TestSupport::rms;

namespace
{
// The tests' sample positions are multiples of this: at 120 BPM a beat is 24000 samples at 48 kHz,
// and a 1/16 step is a quarter of that, 6000; it only holds for the tempo and rate the file
// assumes.
constexpr int stepSamples = 6000;
// Both the pad under test and the fresh reference instrument use this track, so their outputs can
// be compared.
constexpr int snare = 2;

// At 100 × 100 the label takes the bottom 28 pixels and the 72 above are split into two zones of
// 36. Each indicator is 42 × 14, centred at x = (100 − 42) / 2 = 29, on the top edge of the upper
// zone and at 72 − 14 = 58, the bottom edge of the lower.
TEST (TapPadFigures, APadOfHundredPixels)
{
    PatternEditorTapButton pad;
    pad.setSize (100, 100);
    EXPECT_EQ (pad.label.getBounds(), juce::Rectangle<int> (0, 72, 100, 28));
    EXPECT_EQ (pad.area, juce::Rectangle<int> (0, 0, 100, 72));
    EXPECT_EQ (pad.upperZone, juce::Rectangle<int> (0, 0, 100, 36));
    EXPECT_EQ (pad.lowerZone, juce::Rectangle<int> (0, 36, 100, 36));
    EXPECT_EQ (pad.upperIndicator, juce::Rectangle<int> (29, 0, 42, 14));
    EXPECT_EQ (pad.lowerIndicator, juce::Rectangle<int> (29, 58, 42, 14));
}

// The sizes run from nothing to one pixel to a pad narrower than a 42-pixel indicator. Every
// rectangle must have no negative side and must lie inside the pad, unless it is empty.
TEST (TapPadFigures, TinyPadsHaveNoNegativeSizes)
{
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (3, 2), juce::Point<int> (7, 1000) })
    {
        PatternEditorTapButton pad;
        pad.setSize (size.x, size.y);
        for (const auto& r : { pad.area, pad.upperZone, pad.lowerZone, pad.upperIndicator, pad.lowerIndicator, pad.label.getBounds() })
        {
            EXPECT_GE (r.getWidth(), 0) << size.toString();
            EXPECT_GE (r.getHeight(), 0) << size.toString();
            EXPECT_TRUE (pad.getLocalBounds().contains (r) || r.isEmpty()) << size.toString() << " " << r.toString();
        }
    }
}

/** The product editor of a running instrument in the tap mode, with an empty pattern 0. */
struct TapPads : ::testing::Test
{
    // The step checks below rely on pattern 0 being empty, which copying a default Pattern gives.
    // The tap mode is switched on by clicking the skin's button, as a user would, and both its
    // parameter and the sequencer are checked before any test runs.
    void SetUp() override
    {
        ASSERT_TRUE (product.installed);
        auto& plugin = product.rig.plugin();
        pattern().copyFrom (Pattern());
        product.set (343, 0);
        auto* tapMode = product.find<ImgButton> ("Pattern Tap Mode");
        ASSERT_NE (tapMode, nullptr);
        product.click (*tapMode);
        ASSERT_EQ (product.manager().getIntValue (344), 1);
        ASSERT_TRUE (plugin.getSequencer().isTapMode());
        ASSERT_TRUE (pad (snare).isShowing());
    }

    Pattern& pattern() { return product.rig.plugin().getSequencer().getBank().getPattern (0); }
    // Pads are indexed by track number, so track 17 reaches the accent pad.
    PatternEditorTapButton& pad (int track) { return product.editor->getPatternEditor().tapButtons[(size_t) track]; }

    // Starting the transport at ppq 0 and resetting the count makes a rendered sample number equal
    // a position from step 0. The first 256-sample block starts the sequencer.
    void start()
    {
        product.rig.playHead().playing = true;
        product.rig.playHead().ppq = 0.0;
        rendered = 0;
        render (256);
        ASSERT_TRUE (product.rig.plugin().getSequencer().isRunning());
    }

    // Keeps the running total that renderTo subtracts from.
    InstrumentOutput render (int samples)
    {
        rendered += samples;
        return product.rig.render (samples);
    }

    /** Renders on to the sample (counted from the start) where the next block begins. */
    void renderTo (int sample) { render (sample - rendered); }

    // Clicks the centre of one zone; for a 100-pixel pad that is (50, 18) upper or (50, 54) lower.
    void tap (int track, bool upper)
    {
        auto& p = pad (track);
        const auto zone = upper ? p.upperZone : p.lowerZone;
        product.click (p, zone.getCentre());
    }

    /** A fresh instrument, stopped in the tap mode, playing the snare at a velocity: 1 (an accented
        tap, which the engine's tests hold equal to a note of velocity 127) or 0.5 (a preview). */
    static InstrumentOutput reference (bool full)
    {
        // A separate rig, so the product's pattern and playhead play no part. The first 256
        // samples let the settings take effect before the hit, and 2048 samples match the length
        // rendered after each tap.
        TestSupport::InstrumentRig rig;
        rig.setText (330, "on");
        rig.plugin().getSequencer().setTapMode (true);
        rig.render (256);
        if (full)
            rig.plugin().pressTapPad (snare, true);
        else
            rig.plugin().requestPreview (snare);
        return rig.render (2048);
    }

    ProductSkinTests::ProductEditor product;
    int rendered = 0;
};
} // namespace

TEST_F (TapPads, TheUpperZoneRecordsAnAccentedStepAndSoundsAtFullVelocityTheLowerAtHalf)
{
    start();
    // 2.17 steps: the step that began last is the nearer.
    renderTo (2 * stepSamples + 1000);
    tap (snare, true);
    // The click only queues the tap; the pattern changes when the next block is rendered.
    EXPECT_EQ (pattern().tracks[snare].getStep (2), 0) << "nothing before the audio thread takes it";
    const auto upper = render (2048);
    // 3 is an accented step here, against 1 for a lower-zone tap below.
    EXPECT_EQ (pattern().tracks[snare].getStep (2), 3);
    const auto full = reference (true), half = reference (false);
    // The snare's noise differs from hit to hit: onsets within a few samples, levels within 5 %.
    EXPECT_NEAR (InstrumentOutput::firstAbove (upper.output (0), 1.0e-4f), InstrumentOutput::firstAbove (full.output (0), 1.0e-4f), 3)
        << "the tap sounds from the block's first sample";

    // 1000 samples into step 8, so the lower tap is quantised back to step 8.
    renderTo (8 * stepSamples + 1000);
    tap (snare, false);
    const auto lower = render (2048);
    EXPECT_EQ (pattern().tracks[snare].getStep (8), 1);

    const double fullLevel = rms (full.output (0)), halfLevel = rms (half.output (0));
    ASSERT_GT (halfLevel, 0.0);
    EXPECT_NEAR (rms (upper.output (0)), fullLevel, 0.05 * fullLevel);
    EXPECT_NEAR (rms (lower.output (0)) / rms (upper.output (0)), halfLevel / fullLevel, 0.05 * halfLevel / fullLevel);
    // Levels are compared as a ratio to the reference's ratio, within 5 %, so the snare's varying
    // noise matters less.
    EXPECT_LT (halfLevel / fullLevel, 0.8) << "the velocity law makes half velocity clearly quieter";
    // Only the two tapped steps may hold anything.
    for (int s = 0; s < 16; ++s)
    {
        if (s != 2 && s != 8)
        {
            EXPECT_EQ (pattern().tracks[snare].getStep (s), 0) << s;
        }
    }
}

TEST_F (TapPads, ALateTapLandsOnTheNextStepWhichDoesNotSoundTwice)
{
    start();
    // 29000 samples, with 5000 of step 4's 6000 gone, so step 5 is nearer.
    renderTo (4 * stepSamples + 5000); // 4.83 steps
    tap (snare, true);
    // 500 samples, ending at 29500, just before step 5 begins at 30000. The tap must already sound
    // within them.
    const auto tapped = render (stepSamples - 5000 - 500);
    EXPECT_EQ (pattern().tracks[snare].getStep (5), 3);
    EXPECT_EQ (pattern().tracks[snare].getStep (4), 0);
    EXPECT_GT (InstrumentOutput::peak (tapped.output (0)), 0.01f);

    // Step 5 begins within this block: the tap already played it.
    const auto stepFive = render (1000);
    // 30500, so step 5 begins 500 samples into this block. The peak of samples 0–400 is compared
    // with the peak of samples 600–1000, around that point.
    ASSERT_EQ (rendered, 5 * stepSamples + 500);
    const auto& out = stepFive.output (0);
    const float before = InstrumentOutput::peak (out, 0, 400);
    const float after = InstrumentOutput::peak (out, 600, 1000);
    EXPECT_LE (after, before * 1.05f) << "no second onset at the step";
}

TEST_F (TapPads, TheAccentPadRecordsWithoutSoundAndNothingIsRecordedWhileStopped)
{
    start();
    renderTo (3 * stepSamples + 100);
    tap (17, true);
    const auto out = render (2048);
    // The engine's recording rule stores an upper-zone tap as on and accented on every track.
    EXPECT_EQ (pattern().globalAccentTrack.getStep (3), 3);
    // The accent track stores the tap but drives no voice, so the output stays silent.
    EXPECT_EQ (InstrumentOutput::peak (out.output (0)), 0.0f);

    product.rig.playHead().playing = false;
    render (512);
    ASSERT_FALSE (product.rig.plugin().getSequencer().isRunning());
    // The whole pattern's text is compared, so a stray step on any track would show.
    const auto before = pattern().toXmlText (false);
    tap (snare, true);
    tap (17, false);
    render (2048);
    EXPECT_EQ (pattern().toXmlText (false), before);
}

TEST_F (TapPads, TheNextCycleSendsTheTappedNotes)
{
    product.set (333, 1);
    start();
    renderTo (2 * stepSamples + 500);
    tap (snare, true);
    // The lower tap falls 200 samples into step 9, so it lands on step 9.
    renderTo (9 * stepSamples + 200);
    tap (snare, false);
    render (256);
    // Ends the first cycle; the next render covers exactly the second cycle of 16 steps.
    renderTo (16 * stepSamples);

    const auto cycle = render (16 * stepSamples);
    const int note = product.rig.plugin().getDrumMap().getFirstNote (snare);
    std::vector<std::pair<std::int64_t, int>> notes;
    for (const auto& event : cycle.midiOut)
        if (event.message.isNoteOn() && event.message.getNoteNumber() == note)
            notes.emplace_back (event.sample, event.message.getVelocity());
    ASSERT_EQ (notes.size(), 2u);
    // Sample offsets within the cycle: 2 × 6000 = 12000 and, below, 9 × 6000 = 54000.
    EXPECT_EQ (notes[0].first, 2 * stepSamples);
    EXPECT_EQ (notes[0].second, pattern().accentedVelocity.load());
    EXPECT_EQ (notes[1].first, 9 * stepSamples);
    EXPECT_EQ (notes[1].second, pattern().normalVelocity.load());
}

TEST_F (TapPads, PressingLightsTheIndicatorAndHoveringHighlightsTheRow)
{
    auto& p = pad (snare);
    auto& patternEditor = product.editor->getPatternEditor();
    product.move (p, p.upperZone.getCentre());
    EXPECT_EQ (patternEditor.highlightedRow, snare);
    EXPECT_EQ (p.mousePosition, p.upperZone.getCentre());

    product.press (p, p.upperZone.getCentre());
    EXPECT_TRUE (p.upperPressed);
    EXPECT_FALSE (p.lowerPressed);
    EXPECT_EQ (product.rig.plugin().getPendingTap(), snare);
    EXPECT_TRUE (product.rig.plugin().isTapAccented());
    const auto image = p.createComponentSnapshot (p.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (p.upperIndicator.getCentreX(), p.upperIndicator.getCentreY()).getARGB(), 0xffff0000u);
    EXPECT_NE (image.getPixelAt (p.lowerIndicator.getCentreX(), p.lowerIndicator.getCentreY()).getARGB(), 0xffff0000u);
    product.release (p, p.upperZone.getCentre());
    EXPECT_FALSE (p.upperPressed);

    // The label below both zones taps nothing.
    product.rig.plugin().pressTapPad (0, false);
    product.rig.render (256); // taken
    product.click (p, p.label.getBounds().getCentre());
    EXPECT_EQ (product.rig.plugin().getPendingTap(), -1);

    // Leaving the pad for the editor's corner.
    product.move (*product.editor, { 1, 1 });
    EXPECT_EQ (patternEditor.highlightedRow, -1);
    EXPECT_EQ (p.mousePosition, juce::Point<int> (-1, -1));
}
