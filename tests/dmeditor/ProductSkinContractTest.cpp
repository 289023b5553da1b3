// The product skin against what the drum-machine editor's binding looks up: every element name
// with its widget type, in both packages, and the geometry the binding relies on. The names are
// made here from the instrument, effect, bus, slot and note lists, not read from the skin tool.

#include <gtest/gtest.h>

#include "ProductSkinFixture.h"
#include "skin/ImgAnim.h"
#include "skin/ImgButton.h"
#include "skin/ImgKnob.h"
#include "skin/ImageStrip.h"
#include "skin/ImgSwitch.h"
#include "skin/NumericDisplay.h"
#include "skin/PresetNameDisplay.h"

#include <functional>

using ProductSkinTests::BuiltProductSkin;

namespace
{
// The widget type an expected name must resolve to; hasKind turns each value into the class it
// looks the name up as.
enum class Kind { panel, button, anim, knob, selector, numeric, presetName };

// One element the editor's binding looks up by name, paired with the widget type it must have in
// the skin.
struct Expected
{
    juce::String name;
    Kind kind;
};

// Seventeen entries in the same order as instrumentNames, so index t of one pairs with index t of
// the other: t = 0 yields "BD Level" and "Bass Drum Strip Panel".
const char* const abbreviations[] = { "BD", "LG", "SD", "RS", "CP", "LC", "MC", "HC", "LT",
                                      "MT", "HT", "CH", "OH", "CY", "CL", "MA", "CB" };
const char* const instrumentNames[] = { "Bass Drum", "Laser Gun", "Snare Drum", "Rim Shot", "Hand Clap", "Low Conga",
                                        "Mid Conga", "Hi Conga", "Low Tom", "Mid Tom", "Hi Tom", "Closed Hi Hat",
                                        "Open Hi Hat", "Cymbal", "Claves", "Maracas", "Cow Bell" };
// Ten effects; each gives a panel and an Alt panel in contract, and the parent checks use the
// plain panels.
const char* const fxNames[] = { "Distortion", "EQ 1", "EQ 2", "Delay", "Reverb", "Chorus", "Bit Crusher", "Dynamics 1", "Dynamics 2", "Filter" };
// Twelve semitone names, used both for the drum-map key names and for the pattern buttons that are
// named by note letter.
const char* const noteLetters[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

/** "Note_C0" ... "Note_C4": the 49 keys of the drum map from note 0. */
juce::StringArray keyNames()
{
    // Octave is i / 12 and the letter is i % 12: i = 13 gives "Note_C#1" and i = 48, the last,
    // gives "Note_C4".
    juce::StringArray names;
    for (int i = 0; i < 49; ++i)
        names.add ("Note_" + juce::String (noteLetters[i % 12]) + juce::String (i / 12));
    return names;
}

// Builds the whole list of expected names by crossing the name tables with fixed suffixes; order
// is irrelevant because each entry is checked on its own.
std::vector<Expected> contract()
{
    std::vector<Expected> e;
    // Appends one expectation; the lambda keeps the many loops below down to a single call each.
    const auto add = [&e] (const juce::String& name, Kind kind) { e.push_back ({ name, kind }); };

    for (const auto* n : { "Internal Bottom Panel", "External Bottom Panel", "Synthesis Panel", "StripPanel", "Triggers Panel",
                           "Master Bus Panel", "Bus 1 Setup Panel" })
        add (n, Kind::panel);
    add ("Drum Kit Save", Kind::button);
    add ("PresetSave", Kind::button);
    for (const auto* n : { "Drum Kit Preset", "Master Bus Preset Name", "Pattern Name", "Instrument Preset Name", "PresetName" })
        add (n, Kind::presetName);
    for (const auto* n : { "Select Synth View", "Select Strip View", "Select Triggers View", "Select Master Bus View", "Settings" })
        add (n, Kind::button);

    // Each sub-panel name exists twice, plain and Alt, and both must be panels.
    for (const auto* fx : { "Delay Free", "Delay Sync", "Compressor 1", "VCA 1", "Compressor 2", "VCA 2", "Filter LFO", "Filter ENV",
                            "Filter LFO Time", "Filter LFO Sync" })
    {
        add (juce::String (fx) + " Panel", Kind::panel);
        add (juce::String (fx) + " Panel Alt", Kind::panel);
    }

    add ("Insert Type Light", Kind::anim);
    add ("Insert Type Dark", Kind::anim);
    add ("Strip Instrument Activity", Kind::anim);
    add ("Strip Instrument Name", Kind::anim);
    for (const auto* n : { "Strip FilterEQ Copy", "Strip FilterEQ Paste", "Strip Compressor Copy", "Strip Compressor Paste" })
        add (n, Kind::button);
    add ("Strip Bus Slot", Kind::numeric);
    for (int k = 1; k <= 3; ++k)
        add ("Trigger " + juce::String (k) + " Bus Slot", Kind::numeric);

    // Per instrument: one level knob, eight LED animations (plain, strip and strip-Alt solo, mute
    // and activity), a strip panel, a strip-select button and a drum-map select button.
    for (int t = 0; t < 17; ++t)
    {
        const juce::String a (abbreviations[t]), n (instrumentNames[t]);
        add (a + " Level", Kind::knob);
        for (const auto& led : { a + " Solo", "Strip " + a + " Solo", "Strip " + a + " Solo Alt", a + " Mute", "Strip " + a + " Mute",
                                 "Strip " + a + " Mute Alt", a + " Activity", "Strip " + a + " Activity Alt" })
            add (led, Kind::anim);
        add (n + " Strip Panel", Kind::panel);
        add (n + " Strip Select", Kind::button);
        add ("Drum Map " + a + " Select", Kind::button);
    }

    for (const auto* f : fxNames)
    {
        add (juce::String (f) + " Panel", Kind::panel);
        add (juce::String (f) + " Panel Alt", Kind::panel);
    }

    // Per bus and per slot 1 to 5: six animations, two activity buttons and a left/right pair of
    // VU LEDs.
    for (int b = 1; b <= 2; ++b)
    {
        const auto bus = "Bus " + juce::String (b) + " ";
        add (bus + "Panel", Kind::panel);
        add (bus + "Panel Alt", Kind::panel);
        add (bus + "More", Kind::button);
        // Only bus 1 has a Config button.
        if (b == 1)
            add (bus + "Config", Kind::button);
        for (int k = 1; k <= 5; ++k)
        {
            const auto slot = bus + "Slot " + juce::String (k) + " ";
            for (const auto* suffix : { "Type", "Type Alt", "VU L", "VU R", "VU L Alt", "VU R Alt" })
                add (slot + suffix, Kind::anim);
            add (slot + "Active", Kind::button);
            add (slot + "Active Alt", Kind::button);
            add (bus + "VU Led " + juce::String (k) + "L", Kind::anim);
            add (bus + "VU Led " + juce::String (k) + "R", Kind::anim);
        }
        add (bus + "Selector", Kind::selector);
        add (bus + "Selector Alt", Kind::selector);
    }
    add ("Bus 1 Config", Kind::button);

    // Six-step VU ladders for the strip and for its bus.
    for (int i = 1; i <= 6; ++i)
    {
        add ("Strip VU Led " + juce::String (i), Kind::anim);
        add ("Strip Bus VU Led " + juce::String (i), Kind::anim);
    }
    // Seven-step ladders: left and right master VU, and one reduction ladder for each of the three
    // bands.
    for (int i = 1; i <= 7; ++i)
    {
        add ("Master VU Led " + juce::String (i) + "L", Kind::anim);
        add ("Master VU Led " + juce::String (i) + "R", Kind::anim);
        for (int b = 1; b <= 3; ++b)
            add ("Band " + juce::String (b) + " Reduction Led " + juce::String (i), Kind::anim);
    }
    for (int b = 1; b <= 3; ++b)
        add ("Band " + juce::String (b) + " Solo", Kind::anim);

    add ("Notes", Kind::panel);
    for (const auto& key : keyNames())
        add (key, Kind::button);
    for (const auto* n : { "Drum Map Restore", "Drum Map Load", "Drum Map Save", "Drum Map Learn" })
        add (n, Kind::button);

    for (const auto* n : { "Copy Track", "Paste Track", "Clear Track", "Shift Track Left", "Shift Track Right", "Shift Pattern Left",
                           "Shift Pattern Right", "Export Pattern", "Save Pattern", "Prev Pattern", "Next Pattern", "Pattern Draw Mode",
                           "Pattern Tap Mode", "Pattern Randomize Mode", "Pattern Draw Step Normal", "Pattern Draw Step Accent",
                           "Pattern Draw Step No Articulation", "Pattern Draw Step Flam", "Pattern Draw Step Sub Step 2",
                           "Pattern Draw Step Sub Step 3", "Pattern Draw Step Sub Step 4", "Randomize Step Normal",
                           "Randomize Step Accent", "Randomize Step No Articulation", "Randomize Step Flam",
                           "Randomize Step Sub Step 2", "Randomize Step Sub Step 3", "Randomize Step Sub Step 4", "Randomize Prev",
                           "Randomize Next", "Start Stop", "Seq Live Mode Settings" })
        add (n, Kind::button);
    for (const auto* n : { "Pattern Draw Mode Panel", "Pattern Tap Mode Panel", "Pattern Randomize Mode Panel", "Dynamics Panel",
                           "Flam Panel", "Sub Panel", "Pattern Live Panel", "Pattern Host Panel", "Seq Drag Panel",
                           "Randomize Amounts Placeholder", "Tap Buttons Placeholder", "Pattern Drag Placeholder",
                           "Pattern Edit Panel", "Pattern Editor Placeholder", "Pattern Editor Tracks Placeholder" })
        add (n, Kind::panel);
    add ("Sequencer Mode", Kind::selector);
    add ("Seq Drag Midi", Kind::anim);
    add ("Seq Drag Pattern", Kind::anim);
    // Zero-padded, so i = 1 becomes "01" and i = 12 stays "12"; these are the same names the
    // drop-target test builds.
    for (int i = 1; i <= 12; ++i)
        add ("Select Pattern " + juce::String (i).paddedLeft ('0', 2), Kind::button);
    // The second set of twelve pattern buttons is named by note letter instead of number.
    for (const auto* l : noteLetters)
        add ("Select Pattern " + juce::String (l), Kind::button);
    for (const auto* bank : { "A", "B", "C", "D" })
        add ("Select Bank " + juce::String (bank), Kind::button);
    for (int o = 0; o <= 3; ++o)
        add ("Select Octave " + juce::String (o), Kind::button);
    return e;
}

// True when the skin's lookup for the class that matches the kind returns an element with that
// name.
bool hasKind (BuiltProductSkin& s, const Expected& e)
{
    switch (e.kind)
    {
        case Kind::panel: return s.find<Panel> (e.name) != nullptr;
        case Kind::button: return s.find<ImgButton> (e.name) != nullptr;
        case Kind::anim: return s.find<ImgAnim> (e.name) != nullptr;
        case Kind::knob: return s.find<ImgKnob> (e.name) != nullptr;
        case Kind::selector: return s.find<ImgSwitch> (e.name) != nullptr;
        case Kind::numeric: return s.find<NumericDisplay> (e.name) != nullptr;
        case Kind::presetName: return s.find<PresetNameDisplay> (e.name) != nullptr;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

// The test parameter is the skin's width in pixels; each test builds the skin at that width.
class ProductSkinContract : public ::testing::TestWithParam<int>
{
protected:
    BuiltProductSkin built { GetParam() };
    // Measurements below are given at 1290 px wide: the factor is 1 at 1290 and 2 at 2580.
    float scale() const { return (float) GetParam() / 1290.0f; }
};
} // namespace

TEST_P (ProductSkinContract, EveryNameTheBindingLooksUpIsThereWithItsType)
{
    // On failure the message names the package file that did not build.
    ASSERT_NE (built.root, nullptr) << ProductSkinTests::productPackage (GetParam()).getFullPathName();
    EXPECT_EQ (built.root->getWidth(), GetParam());
    const auto expected = contract();
    // A floor on the list size, so the loop below cannot pass on a list that has shrunk.
    EXPECT_GT (expected.size(), 500u);
    for (const auto& e : expected)
        EXPECT_TRUE (hasKind (built, e)) << "\"" << e.name << "\" is missing or of another type";
}

// The two bottom panels are direct children of the root, and the internal one ends lower.
TEST_P (ProductSkinContract, BothBottomPanelsAreChildrenOfTheRoot)
{
    for (const auto* name : { "Internal Bottom Panel", "External Bottom Panel" })
    {
        auto* panel = built.find<Panel> (name);
        ASSERT_NE (panel, nullptr) << name;
        EXPECT_EQ (panel->getParentComponent(), built.root.get()) << name;
    }
    // The editor is about 1290 x 860 with the internal sequencer and shorter without it.
    const auto internalBottom = built.find<Panel> ("Internal Bottom Panel")->getBottom();
    // At 2580 px the scale is 2, so a bottom edge at 1720 px counts as 860 and must lie within 40
    // of it.
    EXPECT_NEAR ((float) internalBottom / scale(), 860.0f, 40.0f);
    // Without the internal sequencer the editor ends higher up.
    EXPECT_LT (built.find<Panel> ("External Bottom Panel")->getBottom(), internalBottom);
}

TEST_P (ProductSkinContract, ThePatternButtonsTileTheirDropTargetFourByThreeInReadingOrder)
{
    auto* target = built.find<Panel> ("Pattern Drag Placeholder");
    ASSERT_NE (target, nullptr);
    // In root coordinates, so it can be compared with buttons whose own parents differ.
    const auto area = built.onRoot (*target);

    juce::StringArray live, host;
    for (int i = 1; i <= 12; ++i)
        live.add ("Select Pattern " + juce::String (i).paddedLeft ('0', 2));
    for (const auto* l : noteLetters)
        host.add ("Select Pattern " + juce::String (l));

    for (const auto* set : { &live, &host })
    {
        // The union of all twelve button rectangles; the first button starts it.
        juce::Rectangle<int> covered;
        // Summed button areas, compared with the target's area at the end.
        int area12 = 0;
        std::vector<juce::Rectangle<int>> cells;
        for (const auto& name : *set)
        {
            auto* button = built.find<ImgButton> (name);
            ASSERT_NE (button, nullptr) << name;
            const auto r = built.onRoot (*button);
            EXPECT_TRUE (area.contains (r)) << name << " lies outside the drop target";
            covered = covered.isEmpty() ? r : covered.getUnion (r);
            area12 += r.getWidth() * r.getHeight();
            cells.push_back (r);
        }
        // Exact equality means the outer buttons reach every edge of the drop target.
        EXPECT_EQ (covered, area) << (set == &live ? "numbers" : "notes") << " do not span the drop target";
        for (int i = 0; i < 12; ++i)
        {
            // Reading order four by three: i = 5 is column 1, row 1, checked against cell 4 on its
            // left and cell 1 above it.
            const int column = i % 4, row = i / 4;
            if (column > 0)
            {
                EXPECT_EQ (cells[(size_t) i].getY(), cells[(size_t) i - 1].getY()) << (*set)[i];
                // Greater than right - 1 means x is at least the left neighbour's right edge: the
                // cells may leave gaps but never overlap.
                EXPECT_GT (cells[(size_t) i].getX(), cells[(size_t) i - 1].getRight() - 1) << (*set)[i];
            }
            if (row > 0)
            {
                EXPECT_EQ (cells[(size_t) i].getX(), cells[(size_t) i - 4].getX()) << (*set)[i];
                EXPECT_GT (cells[(size_t) i].getY(), cells[(size_t) i - 4].getBottom() - 1) << (*set)[i];
            }
        }
        // Gaps between the cells may not take up half of the target or more.
        EXPECT_GT (area12, area.getWidth() * area.getHeight() / 2) << "the buttons fill most of the target";
    }
}

// The keys sit inside Notes, and Notes leaves room within its parent for the controls that lie
// around it.
TEST_P (ProductSkinContract, KeysAreChildrenOfNotesWithRoomForTheOctaveControls)
{
    auto* notes = built.find<Panel> ("Notes");
    ASSERT_NE (notes, nullptr);
    auto* parent = notes->getParentComponent();
    ASSERT_NE (parent, nullptr);
    for (const auto& key : keyNames())
    {
        auto* button = built.find<ImgButton> (key);
        ASSERT_NE (button, nullptr) << key;
        EXPECT_EQ (button->getParentComponent(), notes) << key;
        // The button bounds are in Notes' coordinates, so they are compared with Notes' local
        // bounds.
        EXPECT_TRUE (notes->getLocalBounds().contains (button->getBounds())) << key;
    }
    // Octave buttons (20 px and a 5 px gap) on both sides, the high octave label 45 px to the right.
    const auto s = scale();
    // The left octave button is 20 px wide with a 5 px gap: 25 px at scale 1, 50 px at scale 2.
    EXPECT_GE ((float) notes->getX(), 25.0f * s);
    // Room for the high octave label on the right of Notes.
    EXPECT_GE ((float) (parent->getWidth() - notes->getRight()), 45.0f * s);
    // Key labels sit 30 px above the key's bottom and are 15 px high: the keys must be taller.
    EXPECT_GE ((float) notes->getHeight(), 45.0f * s);
}

// The plain effect panels share one parent, and the Alt panels of the two named effects sit inside
// their bus's Alt panel.
TEST_P (ProductSkinContract, EffectPanelsShareOneParentAndTheExpandedOnesSitInTheirBus)
{
    juce::Component* parent = nullptr;
    for (const auto* fx : fxNames)
    {
        auto* panel = built.find<Panel> (juce::String (fx) + " Panel");
        ASSERT_NE (panel, nullptr) << fx;
        if (parent == nullptr)
            parent = panel->getParentComponent();
        EXPECT_EQ (panel->getParentComponent(), parent) << fx;
    }
    // Distortion's Alt panel lies in bus 1 and Chorus's in bus 2.
    EXPECT_EQ (built.find<Panel> ("Distortion Panel Alt")->getParentComponent(), built.find<Panel> ("Bus 1 Panel Alt"));
    EXPECT_EQ (built.find<Panel> ("Chorus Panel Alt")->getParentComponent(), built.find<Panel> ("Bus 2 Panel Alt"));
}

TEST_P (ProductSkinContract, PlaceholdersAndSelectorsHaveTheSizesTheEditorLaysOutIn)
{
    const auto s = scale();
    auto* knobs = built.find<Panel> ("Randomize Amounts Placeholder");
    ASSERT_NE (knobs, nullptr);
    // 310 px at scale 1 and 620 px at scale 2.
    EXPECT_EQ (knobs->getWidth(), juce::roundToInt (310.0f * s));
    // Eighteen knobs of (310 - 30) / 4 in rows of four, 10 apart: five rows.
    EXPECT_GE ((float) knobs->getHeight(), (5.0f * 80.0f - 10.0f) * s - 1.0f);
    auto* pads = built.find<Panel> ("Tap Buttons Placeholder");
    ASSERT_NE (pads, nullptr);
    // Pad width: four pads across with three 10 px gaps.
    const float w = ((float) pads->getWidth() - 30.0f * s) / 4.0f;
    // Five rows of pads 1.4 times as tall as they are wide, with four gaps between them: a 310 px
    // wide placeholder at scale 1 gives w = 70 and needs at least 4 × 108 + 98 - 1 = 529 px.
    EXPECT_GE ((float) pads->getHeight(), 4.0f * (1.4f * w + 10.0f * s) + 1.4f * w - 1.0f);

    // The FX-swap button lands on the selected fifth of the selector, counted from the panel's left.
    for (const auto* name : { "Bus 1 Selector", "Bus 2 Selector", "Bus 1 Selector Alt", "Bus 2 Selector Alt" })
    {
        auto* selector = built.find<ImgSwitch> (name);
        ASSERT_NE (selector, nullptr) << name;
        // The fifths are counted from x 0, so the selector must start at the panel's left edge.
        EXPECT_EQ (selector->getX(), 0) << name;
        // A width divisible by five splits into whole-pixel fifths: 200 px gives five of 40.
        EXPECT_EQ (selector->getWidth() % 5, 0) << name;
    }
}

TEST_P (ProductSkinContract, WidgetFamiliesKeepTheirFrameCounts)
{
    // One knob drawing of 101 frames everywhere.
    const auto knobs = built.skin.findComponents<ImgKnob>();
    EXPECT_GT (knobs.size(), 150);
    for (auto* knob : knobs)
        EXPECT_EQ (knob->getNumFrames(), 101) << knob->getName();

    struct Family
    {
        juce::StringArray names;
        int frames;
    };
    // Each family is a list of names with the frame count that each of their image strips must
    // have.
    juce::StringArray keys = keyNames(), leds, displayState, commands;
    for (int t = 0; t < 17; ++t)
    {
        const juce::String a (abbreviations[t]);
        // A sample of each instrument's LEDs, not all eight.
        leds.addArray ({ a + " Solo", a + " Mute", a + " Activity", "Strip " + a + " Solo", "Strip " + a + " Mute Alt" });
        displayState.addArray ({ juce::String (instrumentNames[t]) + " Strip Select", "Drum Map " + a + " Select" });
    }
    for (int i = 1; i <= 12; ++i)
        displayState.add ("Select Pattern " + juce::String (i).paddedLeft ('0', 2));
    displayState.addArray ({ "Start Stop", "Select Bank A", "Select Octave 3", "Select Synth View", "Select Master Bus View" });
    commands.addArray ({ "Copy Track", "Next Pattern", "Pattern Draw Mode", "Pattern Draw Step Flam", "Randomize Step Sub Step 4",
                         "Randomize Next", "Strip FilterEQ Copy", "Drum Map Restore" });
    const Family families[] = { { { "Insert Type Light", "Insert Type Dark" }, 10 },
                                { { "Strip Instrument Name" }, 17 },
                                { keys, 3 },
                                { leds, 2 },
                                { displayState, 6 },
                                { commands, 4 } };
    for (const auto& family : families)
        for (const auto& name : family.names)
        {
            // Each name must resolve to an image strip before its frames can be counted.
            auto* strip = built.find<ImageStripComponent> (name);
            ASSERT_NE (strip, nullptr) << name;
            EXPECT_EQ (strip->getNumFrames(), family.frames) << name;
        }
}

// The two packages: 1290 px wide at scale 1 and 2580 px wide at scale 2.
INSTANTIATE_TEST_SUITE_P (BothSizes, ProductSkinContract, ::testing::Values (1290, 2580));
