/*
 * Tests how the drum machine editor keeps its widgets in step with the engine and the parameters:
 * the VU meter turning a level into LED frames, activity flashes counted per refresh tick, the
 * decay of released bus-slot meters, idle ticks, panel and button reactions to parameter writes,
 * strip selection by touched controls, and solo and mute clicks. The helpers build synthetic mouse
 * clicks and skinless LED film strips, and take a snapshot of every film-strip widget's frame and
 * mode. The fixture tests drive the editor through refreshGui ticks, set() writes and mouseDown
 * calls. They pump the message loop wherever the editor's reaction may come later.
 */
#include "DmEditorTestSupport.h"

#include "dmeditor/VUMeterComp.h"
#include "skin/ImgAnim.h"
#include "skin/ImgButton.h"
#include "skin/ImgSwitch.h"
#include "support/ComponentSearch.h"

#include <cmath>
#include <limits>

namespace
{
// Builds a single left or Ctrl click at a local point, with the target as both the event and the
// originating component, so that editor->mouseDown can tell from the event which LED was hit and
// which modifiers were held.
juce::MouseEvent clickOn (juce::Component& target, juce::ModifierKeys modifiers, juce::Point<float> at = { 2.0f, 2.0f })
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, modifiers, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, at, now, 1, false);
}

// The plain and Ctrl click modifiers that the solo and mute tests compare.
const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto leftWithCtrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

/** A film-strip animation of n frames without a skin. */
std::unique_ptr<ImgAnim> led (int frames)
{
    auto anim = std::make_unique<ImgAnim> ("led");
    ImageStrip strip;
    // The cleared image is four pixels wide and 4 * frames tall, so the strip splits it into
    // `frames` equal 4x4 frames and getFrame can range from 0 to frames - 1.
    strip.setImage (juce::Image (juce::Image::ARGB, 4, 4 * frames, true), frames);
    anim->setImageStrip (strip);
    return anim;
}

/** Every film-strip widget's frame and whether it animates, for comparing two moments. */
std::vector<std::pair<int, int>> framesOf (juce::Component& root)
{
    std::vector<std::pair<int, int>> frames;
    // The walk is depth-first in child order, so two snapshots of an unchanged tree line up entry
    // by entry. A std::function is used because the lambda calls itself.
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
        if (auto* strip = dynamic_cast<ImageStripComponent*> (&c))
            frames.emplace_back (strip->getFrame(), strip->mode);
        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (root);
    return frames;
}
} // namespace

// Five three-frame LEDs give ten frame steps from empty to full. At 0.5, five steps light 2 + 2 +
// 1 frames. The 0.61 and 0.05 rows show that a part step still lights one more frame: 7 and 1.
TEST (VUMeterComp, TheFirstLedFillsThroughItsFramesBeforeTheNext)
{
    std::vector<std::unique_ptr<ImgAnim>> owned;
    juce::Array<ImgAnim*> leds;
    for (int i = 0; i < 5; ++i)
    {
        owned.push_back (led (3));
        leds.add (owned.back().get());
    }
    VUMeterComp meter;
    meter.setLeds (leds);
    struct Row
    {
        float level;
        int frames[5];
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN, negative and above-one levels are checked alongside the ordinary ones: NaN and -3 must
    // show nothing, and 7 must clamp to a full meter.
    for (const auto& row : { Row { 0.5f, { 2, 2, 1, 0, 0 } }, Row { 1.0f, { 2, 2, 2, 2, 2 } }, Row { 0.0f, { 0, 0, 0, 0, 0 } },
                             Row { 0.05f, { 1, 0, 0, 0, 0 } }, Row { nan, { 0, 0, 0, 0, 0 } }, Row { -3.0f, { 0, 0, 0, 0, 0 } },
                             Row { 7.0f, { 2, 2, 2, 2, 2 } }, Row { 0.61f, { 2, 2, 2, 1, 0 } } })
    {
        meter.setLevel (row.level);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (leds[i]->getFrame(), row.frames[i]) << row.level << " LED " << i;
    }

    // setLevel only moves the LEDs' frames; the meter component itself is never made visible here.
    EXPECT_FALSE (meter.isVisible());
}

TEST (VUMeterComp, ARefusedListLeavesTheMeterWithoutLeds)
{
    // The LEDs a meter held belong to a skin that may be gone by the time the next list comes:
    // whatever list is refused, the meter must not keep them.
    auto odd = led (4);
    auto other = led (3);
    struct Row
    {
        const char* what;
        juce::Array<ImgAnim*> list;
    };
    // The three kinds of list the meter refuses: mixed frame counts, a null entry and an empty
    // list.
    const Row rows[] { { "LEDs of different frame counts", { other.get(), odd.get() } },
                       { "a missing LED", { other.get(), nullptr } },
                       { "no LEDs", {} } };
    for (const auto& row : rows)
    {
        std::vector<std::unique_ptr<ImgAnim>> owned;
        juce::Array<ImgAnim*> leds;
        for (int i = 0; i < 3; ++i)
        {
            owned.push_back (led (3));
            leds.add (owned.back().get());
        }
        VUMeterComp meter;
        meter.setLeds (leds);
        meter.setLevel (0.5f);
        // With three three-frame LEDs, 0.5 is three of six steps, so the frames are {2, 1, 0}. The
        // last LED at 0 is what makes its later frame 2 prove that the meter drives it again.
        ASSERT_EQ (leds[2]->getFrame(), 0) << row.what;

        meter.setLeds (row.list);
        EXPECT_TRUE (meter.getLeds().isEmpty()) << row.what;
        meter.setLevel (1.0f);
        EXPECT_EQ (leds[2]->getFrame(), 0) << row.what << ": the refused meter drives none of its earlier LEDs";
        EXPECT_EQ (other->getFrame(), 0) << row.what << ": nor any LED of the refused list";

        // A good list afterwards shows the level on its LEDs again.
        meter.setLeds (leds);
        EXPECT_EQ (meter.getLeds().size(), 3) << row.what;
        EXPECT_EQ (leds[2]->getFrame(), 2) << row.what;
    }
}

TEST_F (DmEditorTest, SeveralNotesWithinOneTickGiveOneFlashAndANoteATickOneEach)
{
    set (330, 0); // the host's notes play the instruments
    set (341, 0);
    // The first instrument's activity LED, whose flashes the tick lambda counts.
    auto* bd = editor->getInstruments()[0].activityLed;
    ASSERT_NE (bd, nullptr);
    // A first tick settles whatever the editor showed before, so the LED starts without animation.
    editor->refreshGui (true);
    ASSERT_EQ (bd->mode, AnimatedComponent::none);

    int flashes = 0;
    // A flash counts only on the tick that starts it (flash mode at frame 1). Calling
    // timerCallback then ends it, so the next note can start a new flash.
    auto tick = [&] {
        editor->refreshGui (true);
        if (bd->mode == AnimatedComponent::flash && bd->getFrame() == 1)
            ++flashes;
        // The flash's 175 ms end, without waiting for it.
        if (bd->mode == AnimatedComponent::flash)
            bd->timerCallback();
    };

    // Both notes fall inside one 256-sample block, so both arrive before the same tick and must
    // merge into one flash.
    rig.noteAt (10, 36);
    rig.noteAt (150, 36);
    rig.render (256);
    tick();
    tick();
    EXPECT_EQ (flashes, 1) << "two notes between two ticks";
    EXPECT_EQ (bd->getFrame(), 0);

    // Each block holds one note and is followed by its own tick, so each note flashes once: 1 + 3
    // = 4.
    for (int note = 0; note < 3; ++note)
    {
        rig.noteAt (0, 36);
        rig.render (4800); // 100 ms
        tick();
    }
    EXPECT_EQ (flashes, 4);
}

TEST_F (DmEditorTest, ReleasedBusSlotMetersFallToNothingInThirteenTicks)
{
    // Without prepared resources the editor gets no fresh levels, so the slot level can only fall
    // from the value set next.
    rig.processor().releaseResources();
    ASSERT_FALSE (rig.plugin().isPrepared());
    editor->setFxSlotLevel (1, 2, 0, 1.0f);
    for (int tick = 1; tick <= 12; ++tick)
    {
        editor->refreshGui (false);
        // Each tick multiplies the level by 0.675: after tick 12 it is about 0.009.
        EXPECT_NEAR (editor->getFxSlotLevel (1, 2, 0), std::pow (0.675f, (float) tick), 1e-6f) << tick;
    }
    // A further multiply would leave about 0.006. The thirteenth tick must give exactly zero
    // instead, so small levels are cut to nothing.
    editor->refreshGui (false);
    EXPECT_EQ (editor->getFxSlotLevel (1, 2, 0), 0.0f);
}

TEST_F (DmEditorTest, AnIdleTickChangesNoWidget)
{
    rig.processor().releaseResources();
    editor->refreshGui (true);
    for (int i = 0; i < 20; ++i)
        editor->refreshGui (true); // every released level has fallen to nothing
    // Every strip's frame and mode are compared across two more ticks: nothing may restart an
    // animation or step a frame.
    const auto before = framesOf (*editor);
    editor->refreshGui (true);
    editor->refreshGui (true);
    EXPECT_EQ (framesOf (*editor), before);
}

TEST_F (DmEditorTest, ParameterReactionsShowPanelsStatesAndFrames)
{
    auto* main = editor->getMainPanel();
    // A missing id fails the test and counts as not visible, so a renamed panel cannot pass as
    // hidden.
    auto visible = [main] (const char* name) {
        auto* c = TestSupport::findById (*main, name);
        EXPECT_NE (c, nullptr) << name;
        return c != nullptr && c->isVisible();
    };
    // Reads the button's frameOffset, which gives the state it shows; -1 marks a missing button.
    auto state = [main] (const char* name) {
        auto* b = dynamic_cast<ImgButton*> (TestSupport::findById (*main, name));
        EXPECT_NE (b, nullptr) << name;
        return b != nullptr ? b->frameOffset : -1;
    };
    auto toggled = [main] (const char* name) {
        auto* b = dynamic_cast<juce::Button*> (TestSupport::findById (*main, name));
        return b != nullptr && b->getToggleState();
    };

    set (233, 3);
    EXPECT_TRUE (visible ("Delay Free Panel") && visible ("Delay Free Panel Alt"));
    EXPECT_FALSE (visible ("Delay Sync Panel") || visible ("Delay Sync Panel Alt"));
    set (233, 1);
    EXPECT_TRUE (visible ("Delay Sync Panel") && visible ("Delay Sync Panel Alt"));
    EXPECT_FALSE (visible ("Delay Free Panel"));

    set (271, 0);
    EXPECT_TRUE (visible ("VCA 1 Panel") && visible ("VCA 1 Panel Alt"));
    EXPECT_FALSE (visible ("Compressor 1 Panel") || visible ("Compressor 1 Panel Alt"));
    set (291, 1);
    EXPECT_TRUE (visible ("Compressor 2 Panel") && visible ("Compressor 2 Panel Alt"));
    set (314, 0);
    EXPECT_TRUE (visible ("Filter ENV Panel"));
    EXPECT_FALSE (visible ("Filter LFO Panel Alt"));
    set (323, 3);
    EXPECT_TRUE (visible ("Filter LFO Time Panel Alt"));
    EXPECT_FALSE (visible ("Filter LFO Sync Panel"));

    set (97, 2);
    EXPECT_FALSE (visible ("Trigger 1 Bus Slot"));
    set (109, 0);
    EXPECT_TRUE (visible ("Trigger 3 Bus Slot"));
    set (166, 2);
    EXPECT_FALSE (visible ("Strip Bus Slot"));
    set (166, 1);
    EXPECT_TRUE (visible ("Strip Bus Slot"));

    set (335, 2);
    EXPECT_TRUE (visible ("Triggers Panel"));
    EXPECT_FALSE (visible ("Synthesis Panel") || visible ("StripPanel") || visible ("Master Bus Panel"));
    EXPECT_EQ (state ("Select Triggers View"), 2);
    EXPECT_EQ (state ("Select Synth View"), 0);
    // The view button's parameter sets the view to 3, and returning it to 0 leaves the view where
    // it is.
    set (354, 1);
    EXPECT_EQ (value (335), 3) << "the view buttons' parameters choose the view";
    set (354, 0);
    EXPECT_EQ (value (335), 3);

    set (341, 2);
    EXPECT_TRUE (visible ("Snare Drum Strip Panel"));
    EXPECT_FALSE (visible ("Bass Drum Strip Panel"));
    EXPECT_EQ (state ("Snare Drum Strip Select"), 2);
    EXPECT_EQ (dynamic_cast<ImgAnim*> (TestSupport::findById (*main, "Strip Instrument Name"))->getFrame(), 2);
    // The select parameter at offset 2 of this run sets 341 to 4, so within this run the offset
    // and the selected value differ.
    set (410 + 2, 1);
    EXPECT_EQ (value (341), 4) << "Select HandClap Strip";
    // In this run the offset (16) and the value written to 342 match, and only the matching
    // drum-map button shows state 2.
    set (425 + 16, 1);
    EXPECT_EQ (value (342), 16);
    EXPECT_EQ (state ("Drum Map CB Select"), 2);
    EXPECT_EQ (state ("Drum Map BD Select"), 0);

    set (344, 1);
    EXPECT_TRUE (visible ("Pattern Tap Mode Panel"));
    EXPECT_FALSE (visible ("Pattern Draw Mode Panel"));
    EXPECT_TRUE (toggled ("Pattern Tap Mode"));
    EXPECT_FALSE (toggled ("Pattern Draw Mode"));
    // The mode parameter reaches the sequencer itself, not only the panels.
    EXPECT_TRUE (rig.plugin().getSequencer().isTapMode());
    set (344, 2);
    EXPECT_FALSE (rig.plugin().getSequencer().isTapMode());
    set (345, 2);
    EXPECT_TRUE (visible ("Sub Panel"));
    set (346, 1);
    EXPECT_TRUE (toggled ("Pattern Draw Step Accent"));
    EXPECT_FALSE (toggled ("Pattern Draw Step Normal"));
    set (347, 3);
    EXPECT_TRUE (toggled ("Pattern Draw Step Sub Step 3"));
    set (402, 0);
    EXPECT_FALSE (toggled ("Randomize Step Accent"));

    set (350, 36);
    EXPECT_EQ (editor->getDrumMapKeyboard().lowOctaveLabel.getText(), "C3");
    EXPECT_EQ (editor->getDrumMapKeyboard().highOctaveLabel.getText(), "C7");

    // While 349 is on, the learn button blinks with its timer running; switching 349 off stops the
    // animation.
    auto* learn = editor->getDrumMapKeyboard().learnButton;
    ASSERT_NE (learn, nullptr);
    set (349, 1);
    EXPECT_EQ (learn->mode, AnimatedComponent::blink);
    EXPECT_TRUE (learn->isTimerRunning());
    set (349, 0);
    EXPECT_EQ (learn->mode, AnimatedComponent::none);
}

TEST_F (DmEditorTest, TouchingAVoiceKnobOrALevelSelectsItsStrip)
{
    struct Control : ParameterController
    {
        // Each controller detaches its parameters while it is still whole.
        ~Control() override { removeAllParameters(); }
    };
    set (341, 0);
    Control tone;
    tone.addParameter (manager().findParameterByName ("SD Tone"));
    ASSERT_EQ (tone.getNumParameters(), 1);
    // The editor is told of the knob as a touched control would report it. The messages run before
    // 341 is read, so any deferred selection has landed.
    editor->controllerValueChanged (&tone);
    TestSupport::pumpMessages();
    EXPECT_EQ (value (341), 2);

    Control level;
    // The strip copy of a parameter for strip 13 selects strip 13.
    level.addParameter (manager().getParameter (DrumMachineParameterManager::stripCopyIndex (13, 170)));
    editor->controllerValueChanged (&level);
    TestSupport::pumpMessages();
    EXPECT_EQ (value (341), 13);

    Control mute;
    // A mute parameter of strip 5 leaves the selection at 13.
    mute.addParameter (manager().getParameter (manager().getMuteParameterIndex (5)));
    editor->controllerValueChanged (&mute);
    TestSupport::pumpMessages();
    EXPECT_EQ (value (341), 13) << "solo and mute select nothing";
}

TEST_F (DmEditorTest, SoloMuteAndBandSoloClicksPlainAndWithCtrl)
{
    const auto& instruments = editor->getInstruments();
    auto solo = [this] (int t) { return manager().getBoolValue (manager().getSoloParameterIndex (t)); };
    auto mute = [this] (int t) { return manager().getBoolValue (manager().getMuteParameterIndex (t)); };

    // soloLed, stripSoloLed and stripSoloAltLed of an instrument all act on the same solo
    // parameter, with the same plain and Ctrl rules.
    editor->mouseDown (clickOn (*instruments[0].soloLed, leftButton));
    TestSupport::pumpMessages();
    EXPECT_TRUE (solo (0));
    editor->mouseDown (clickOn (*instruments[2].stripSoloLed, leftWithCtrl));
    TestSupport::pumpMessages();
    EXPECT_TRUE (solo (0) && solo (2)) << "Ctrl adds a solo";
    editor->mouseDown (clickOn (*instruments[2].stripSoloAltLed, leftButton));
    TestSupport::pumpMessages();
    EXPECT_TRUE (solo (2) && ! solo (0)) << "a plain click is exclusive";
    editor->mouseDown (clickOn (*instruments[2].soloLed, leftButton));
    TestSupport::pumpMessages();
    EXPECT_FALSE (solo (2)) << "the only solo clicked plainly clears all";

    // Two plain mute clicks before one pump: each toggles only its own mute, so both end up muted.
    editor->mouseDown (clickOn (*instruments[3].muteLed, leftButton));
    editor->mouseDown (clickOn (*instruments[4].stripMuteLed, leftButton));
    TestSupport::pumpMessages();
    EXPECT_TRUE (mute (3) && mute (4)) << "a plain click toggles only that mute";
    editor->mouseDown (clickOn (*instruments[5].stripMuteAltLed, leftWithCtrl));
    TestSupport::pumpMessages();
    EXPECT_TRUE (mute (5) && ! mute (3) && ! mute (4)) << "Ctrl mutes only that one";

    auto& bands = editor->getBandMeters();
    // Band solo parameters sit 8 apart, starting at 121 for band 0.
    auto bandSolo = [this] (int j) { return value (121 + 8 * j) != 0; };
    editor->mouseDown (clickOn (*bands[1].soloLed, leftButton));
    TestSupport::pumpMessages();
    EXPECT_TRUE (bandSolo (1) && ! bandSolo (0) && ! bandSolo (2));
    editor->mouseDown (clickOn (*bands[2].soloLed, leftWithCtrl));
    TestSupport::pumpMessages();
    EXPECT_TRUE (bandSolo (1) && bandSolo (2));
    editor->mouseDown (clickOn (*bands[0].soloLed, leftButton));
    TestSupport::pumpMessages();
    EXPECT_TRUE (bandSolo (0) && ! bandSolo (1) && ! bandSolo (2));
    // Band 0 is then the only solo, so a second plain click on it clears every band.
    editor->mouseDown (clickOn (*bands[0].soloLed, leftButton));
    TestSupport::pumpMessages();
    EXPECT_FALSE (bandSolo (0) || bandSolo (1) || bandSolo (2));
}
