/*
 * Tests for the image-strip keyboard and mixer widgets, each built from an XML string through the
 * fixture's build helper against a skin filled with generated strips. The keyboard fixture
 * registers strips of known sizes and frame counts and can build one octave from note 60 to 71.
 * Tests then press notes through setKeyDown, the shared keyboard state or mouse events, and read
 * back each key's frame, image and geometry. The mixer fixture registers four float parameters
 * named "Bar 1" to "Bar 4" and builds a mixer bound to them. It drives the mixer with short
 * press-drag-release strokes and checks layout, values and gesture counts.
 */
#include "WidgetFixture.h"

#include "skin/ImgAnim.h"
#include "skin/ImgKeyboard.h"
#include "skin/ImgMixer.h"
#include "skin/SkinValues.h"

using namespace WidgetTests;

namespace
{
// The strips added here give white keys 80 px high and black keys 48 px high, so an octave built
// from them reports a black-key length proportion of 48 / 80. The tiny strip has only 3 frames,
// for tests where key combinations run past the strip's end.
struct KeyboardTest : WidgetFixture
{
    KeyboardTest()
    {
        skin.add (SkinFixtures::strip ("white_4.png", 20, 80, 4));
        skin.add (SkinFixtures::strip ("black_4.png", 12, 48, 4));
        skin.add (SkinFixtures::strip ("shadow_10.png", 12, 10, 10));
        skin.add (SkinFixtures::strip ("tiny_3.png", 20, 80, 3));
    }

    /** One octave from C4 (60), white keys 20 apart, black keys between them. */
    std::unique_ptr<ImgKeyboard> octave (const juce::String& keyAttributes, const juce::String& extra = {})
    {
        // The width of 140 is the seven white keys of one octave at 20 px each.
        juce::String xml ("<ImgKeyboard x=\"0\" y=\"0\" w=\"140\" h=\"80\" firstKey=\"60\" lastKey=\"71\" " + extra + ">");
        int whiteX = 0;
        for (int note = 60; note < 72; ++note)
        {
            const bool black = juce::MidiMessage::isMidiNoteBlack (note);
            // A black key starts 6 px before the white-key edge it sits on, so a 12 px key is
            // centred on that edge. For example, C#61 follows C60 at 0 and gets x = 20 - 6 = 14,
            // spanning 14 to 26.
            xml << "<key x=\"" << (black ? whiteX - 6 : whiteX) << "\" img=\"" << (black ? "black_4.png" : "white_4.png")
                << "\" " << keyAttributes << "/>";
            // Only white keys advance the running x, so a black key never pushes the next white
            // key along.
            if (! black)
                whiteX += 20;
        }
        return build<ImgKeyboard> (xml + "</ImgKeyboard>");
    }
};
} // namespace

// With left 0 and right 1, the expected frames read as 2 × (key down) + (upper neighbour down):
// (false, true) gives 1, (true, false) gives 2 and (true, true) gives 3.
TEST_F (KeyboardTest, AKeysFrameFollowsItselfAndItsUpperNeighbour)
{
    auto keyboard = octave ("left=\"0\" right=\"1\"");
    ASSERT_NE (keyboard, nullptr);
    struct Case
    {
        bool self, upper;
        int frame;
    };
    const Case cases[] = { { false, false, 0 }, { false, true, 1 }, { true, false, 2 }, { true, true, 3 } };
    for (const auto& c : cases)
    {
        // Both notes are set on every pass, so no state from the previous case leaks into the next
        // one.
        keyboard->setKeyDown (60, c.self);
        keyboard->setKeyDown (61, c.upper);
        // The streamed flags name the failing case in the test output.
        EXPECT_EQ (keyboard->getKey (60).currentFrame, c.frame) << c.self << c.upper;
    }
}

TEST_F (KeyboardTest, CombinationsBeyondTheStripShowItsLastFrame)
{
    struct Case
    {
        const char* attributes;
        const char* image;
        std::vector<int> down;
        int frame;
    };
    // Every case reads key 60 on a 3-frame strip, so frames 0 to 2 are the only valid results.
    // Larger combinations are expected to stop at frame 2, and the neighbour counts are expected
    // to be clamped.
    const Case cases[] = {
        { "left=\"1\" right=\"1\"", "tiny_3.png", { 60, 61 }, 2 },                   // 1 + 1 wants 2 of 3: fits
        { "left=\"1\" right=\"1\"", "tiny_3.png", { 61 }, 2 },                       // bits 2 of 3 frames
        { "left=\"1\" right=\"1\"", "tiny_3.png", { 59 }, 1 },                       // the lower neighbour is the lowest bit
        { "left=\"0\" right=\"3\"", "tiny_3.png", { 63 }, 2 },                       // 4 clamps to the last
        { "left=\"99999\" right=\"99999\"", "tiny_3.png", { 71 }, 2 },              // 127 neighbours saturate
        { "left=\"-5\" right=\"-5\"", "tiny_3.png", { 60 }, 1 },                     // none: only itself (halfFrames 1)
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        // A single child element (named k here) gives note 60 its strip. No lastKey position or x
        // is set, because only key 60 is inspected.
        auto keyboard = build<ImgKeyboard> (juce::String ("<ImgKeyboard w=\"300\" h=\"80\" firstKey=\"60\" lastKey=\"71\"><k img=\"")
                                            + c.image + "\" " + c.attributes + "/></ImgKeyboard>");
        ASSERT_NE (keyboard, nullptr);
        for (auto note : c.down)
            keyboard->setKeyDown (note, true);
        EXPECT_EQ (keyboard->getKey (60).currentFrame, c.frame);
        // However large or negative the attributes, left must end up at most maximumNeighbours and
        // right must not be negative.
        EXPECT_LE (keyboard->getKey (60).left, ImgKeyboard::maximumNeighbours);
        EXPECT_GE (keyboard->getKey (60).right, 0);
    }
}

// 24 children starting at firstKey 48 cover notes 48 to 71. With no lastKey given, the range end
// defaults to 127, but keys past the children have no image.
TEST_F (KeyboardTest, KeysFromFirstKeyOnHaveImages)
{
    juce::String xml ("<ImgKeyboard w=\"600\" h=\"80\" firstKey=\"48\">");
    for (int i = 0; i < 24; ++i)
        xml << "<key x=\"" << i * 20 << "\" img=\"white_4.png\"/>";
    auto keyboard = build<ImgKeyboard> (xml + "</ImgKeyboard>");
    ASSERT_NE (keyboard, nullptr);
    EXPECT_EQ (keyboard->getRangeStart(), 48);
    EXPECT_EQ (keyboard->getRangeEnd(), 127);
    EXPECT_FALSE (keyboard->getKey (47).strip.hasImage());
    EXPECT_TRUE (keyboard->getKey (48).strip.hasImage());
    EXPECT_TRUE (keyboard->getKey (71).strip.hasImage());
    EXPECT_FALSE (keyboard->getKey (72).strip.hasImage());
    // Note 50 is the third child, at x = 2 × 20 = 40. The expected range 40 to 60 is that x plus
    // the strip's 20 px width, not a value worked out from the 16 passed in.
    EXPECT_EQ (keyboard->getKeyPosition (50, 16.0f), juce::Range<float> (40.0f, 60.0f));
    EXPECT_EQ (keyboard->getBlackNoteLengthProportion(), 1.0f) << "the first black and white keys have strips of one height";

    // With firstKey 126, only two of the five children fit (126 and 127). The test expects the
    // build to succeed and the extra children to be dropped.
    auto tooMany = build<ImgKeyboard> (juce::String ("<ImgKeyboard firstKey=\"126\">") + juce::String::repeatedString ("<k img=\"white_4.png\"/>", 5) + "</ImgKeyboard>");
    EXPECT_TRUE (tooMany->getKey (127).strip.hasImage()) << "children past 127 are ignored";
}

// The shadow strip has 10 frames of 12 × 10, and the attributes offset it by 1 px across and 2 px
// down from each black key.
TEST_F (KeyboardTest, BlackKeyLengthAndShadows)
{
    auto keyboard = octave ("", "blackKeyShadow=\"shadow_10.png\" blackKeyShadowOfsX=\"1\" blackKeyShadowOfsY=\"2\"");
    EXPECT_FLOAT_EQ (keyboard->getBlackNoteLengthProportion(), 48.0f / 80.0f);
    EXPECT_EQ (keyboard->getShadow().getFrameCount(), 10);

    keyboard->setKeyDown (63, true);    // D#: the second black key, pressed
    const auto image = GuiTest::render (*keyboard);
    // The +1 is the shadow's x offset, and the +3 / 2 + 3 sample a point 3 px inside the shadow's
    // drawn area.
    const auto dSharpX = juce::roundToInt (keyboard->getKeyStartPosition (63)) + 1;
    // The pressed D# is expected to draw shadow frame 3, while the unpressed C# below draws shadow
    // frame 0.
    EXPECT_EQ (image.getPixelAt (dSharpX + 3, 2 + 3), SkinFixtures::frameColour (3));
    const auto cSharpX = juce::roundToInt (keyboard->getKeyStartPosition (61)) + 1;
    EXPECT_EQ (image.getPixelAt (cSharpX + 3, 2 + 3), SkinFixtures::frameColour (0));

    auto plain = octave ("");
    plain->setKeyDown (63, true);
    const auto plainImage = GuiTest::render (*plain);
    // dSharpX is reused from the shadowed keyboard because both octaves are built with identical
    // key positions. Without a shadow strip, the same point shows the pressed key's own frame 2.
    EXPECT_EQ (plainImage.getPixelAt (dSharpX + 3, 5), SkinFixtures::frameColour (2)) << "no shadow strip: the key's own frame";
}

// With right 1, a pressed key whose upper neighbour is up shows frame 2, as the earlier frame
// table gives.
TEST_F (KeyboardTest, NotesOnInTheStateShowPressedAndClicksPlay)
{
    auto keyboard = octave ("right=\"1\"");
    auto& state = manager.getKeyboardState();
    state.noteOn (1, 64, 1.0f);
    // Notes reaching the keyboard state show on the keys only once timerCallback runs, so each
    // change is followed by an explicit call.
    keyboard->timerCallback();
    EXPECT_TRUE (keyboard->getKey (64).down);
    EXPECT_EQ (keyboard->getKey (64).currentFrame, 2);
    state.noteOff (1, 64, 0.0f);
    keyboard->timerCallback();
    EXPECT_FALSE (keyboard->getKey (64).down);

    Window window (*keyboard);
    // y = 75 lies below the 48 px black keys, so the press lands on the white key E (64) and not
    // on a neighbouring black key.
    const juce::Point<int> onE (keyboard->getKeyPosition (64, 16.0f).getStart() + 10, 75);
    // Press and release carry explicit timestamps 100 ms apart, later than the current time.
    mouse (window.top, onE, juce::ModifierKeys::leftButtonModifier, juce::Time::currentTimeMillis() + 5000);
    EXPECT_TRUE (keyboard->getKey (64).down) << "pressed at once";
    EXPECT_EQ (keyboard->getMouseNote(), 64);
    EXPECT_TRUE (state.isNoteOn (1, 64));
    // Empty modifiers mean no button is held, so this event is the release; it must clear the key
    // and send the note-off.
    mouse (window.top, onE, {}, juce::Time::currentTimeMillis() + 5100);
    EXPECT_FALSE (keyboard->getKey (64).down);
    EXPECT_FALSE (state.isNoteOn (1, 64));
}

// Out-of-range and reversed key bounds are expected to be clamped to 0 to 127 and swapped into
// order.
TEST_F (KeyboardTest, KeysWithoutImagesAndSeparatorsAreNotDrawn)
{
    auto keyboard = build<ImgKeyboard> ("<ImgKeyboard w=\"200\" h=\"60\" firstKey=\"300\" lastKey=\"-4\"/>");
    ASSERT_NE (keyboard, nullptr);
    EXPECT_EQ (keyboard->getRangeStart(), 0) << "clamped and put in order";
    EXPECT_EQ (keyboard->getRangeEnd(), 127);
    // The built keyboard sets the JUCE keyboard colours to fully transparent white, so keys
    // without images, separators and scroll buttons leave no pixels.
    EXPECT_EQ (keyboard->findColour (juce::MidiKeyboardComponent::whiteNoteColourId), juce::Colour (0x00ffffff));
    EXPECT_EQ (keyboard->findColour (juce::MidiKeyboardComponent::keySeparatorLineColourId), juce::Colour (0x00ffffff));
    EXPECT_EQ (keyboard->findColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId), juce::Colour (0x00ffffff));
    const auto image = GuiTest::render (*keyboard);
    EXPECT_EQ (image.getPixelAt (5, 20).getAlpha(), 0) << "a white key without image";
}

TEST_F (KeyboardTest, ARangeWithoutBlackKeysKeepsTheDefaultBlackLength)
{
    auto keyboard = build<ImgKeyboard> ("<ImgKeyboard w=\"40\" h=\"80\" firstKey=\"64\" lastKey=\"65\"><k img=\"white_4.png\"/><k x=\"20\" img=\"white_4.png\"/></ImgKeyboard>");
    ASSERT_NE (keyboard, nullptr);
    // A keyboard with no children gives the default black-key proportion; a range with only white
    // keys must not change it.
    auto reference = build<ImgKeyboard> ("<ImgKeyboard w=\"40\" h=\"80\"/>");
    EXPECT_EQ (keyboard->getBlackNoteLengthProportion(), reference->getBlackNoteLengthProportion());
}

//==================================================================================================
namespace
{
// The parameters get IDs 81 to 84, a range of 0 to 1 and a value of 0. The bar strip has 11 frames
// of 20 × 100 and the lamp strip has 3 frames of 20 × 10.
struct MixerTest : WidgetFixture
{
    MixerTest()
    {
        for (int i = 1; i <= 4; ++i)
            manager.addParameter (std::make_unique<FloatParameter> (80 + i, "Bar " + juce::String (i), 0.0f, 1.0f, 0.0f));
        skin.add (SkinFixtures::strip ("bar_11.png", 20, 100, 11));
        skin.add (SkinFixtures::strip ("lamp_3.png", 20, 10, 3));
    }

    std::unique_ptr<ImgMixer> mixer (const juce::String& attributes,
                                     const juce::String& base = "w=\"140\" h=\"100\" slider=\"bar_11.png\"")
    {
        // Every mixer binds all four bars in order, and only the attributes and the size or strip
        // part of the element change between tests.
        return build<ImgMixer> ("<ImgMixer name=\"Mix\" " + base + " " + attributes
                                + "><parameters><param name=\"Bar 1\"/><param name=\"Bar 2\"/><param name=\"Bar 3\"/>"
                                  "<param name=\"Bar 4\"/></parameters></ImgMixer>");
    }

    // Bar indices are zero-based here, so bar (0) is the parameter "Bar 1".
    Parameter* bar (int i) { return manager.findParameterByName ("Bar " + juce::String (i + 1)); }

    /** A press at from, one drag event at to, a release there: a quick stroke. */
    static void stroke (juce::Component& top, juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = {})
    {
        // The static clock is shared by every stroke in the run and moves forward 1000 ms per
        // stroke, so each stroke's events come after the previous stroke's.
        static juce::int64 clock = juce::Time::currentTimeMillis() + 100000;
        clock += 1000;
        // The press and the drag hold the left button plus any extra modifiers. The release
        // carries only the extra modifiers, which ends the stroke.
        const auto held = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        mouse (top, from, held, clock);
        mouse (top, to, held, clock + 10);
        mouse (top, to, mods, clock + 20);
    }
};
} // namespace

TEST_F (MixerTest, BarsStandSideBySide)
{
    struct Case
    {
        const char* attributes;
        int x[4];
    };
    // Without border gaps, four 20 px bars share 140 px with three 20 px gaps between them (4 × 20
    // + 3 × 20). With borderGaps, five 12 px gaps include both edges: 12, 12 + 32 = 44, 76 and
    // 108.
    const Case cases[] = { { "", { 0, 40, 80, 120 } }, { "borderGaps=\"1\"", { 12, 44, 76, 108 } } };
    for (const auto& c : cases)
    {
        auto m = mixer (c.attributes);
        ASSERT_NE (m, nullptr);
        ASSERT_EQ (m->getNumBars(), 4);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (m->getBar (i)->getX(), c.x[i]) << c.attributes << " " << i;
            EXPECT_EQ (m->getBar (i)->getY(), 0);
            EXPECT_EQ (m->getBar (i)->getWidth(), 20);
        }
        // The slider covers the whole mixer, so a stroke anywhere reaches it.
        EXPECT_EQ (m->getSlider().getBounds(), juce::Rectangle<int> (0, 0, 140, 100));
    }

    // The element asks for h 50, but the test expects a height of 110: the 100 px bar strip plus
    // the 10 px display strip below it.
    auto withDisplays = mixer ("display=\"lamp_3.png\"", "w=\"140\" h=\"50\" slider=\"bar_11.png\"");
    EXPECT_EQ (withDisplays->getHeight(), 110) << "bars and indicators one above the other";
    ASSERT_EQ (withDisplays->getNumDisplays(), 4);
    EXPECT_EQ (withDisplays->getDisplay (3)->getBounds(), juce::Rectangle<int> (120, 100, 20, 10));
}

TEST_F (MixerTest, BarsFollowTheirOwnParameter)
{
    auto m = mixer ("display=\"lamp_3.png\"");
    // A full value drives bar 2 to the last of its 11 frames (10) and its display to the last of 3
    // frames (2). The other bars stay at 0.
    bar (2)->setNormalisedValue (1.0f, true);
    TestSupport::pumpMessages();
    EXPECT_EQ (m->getBar (2)->getFrame(), 10);
    EXPECT_EQ (m->getDisplay (2)->getFrame(), 2);
    for (int i : { 0, 1, 3 })
        EXPECT_EQ (m->getBar (i)->getFrame(), 0) << i;

    // setFrame on the mixer returns true and sets the same frame on every bar.
    EXPECT_TRUE (m->setFrame (5));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (m->getBar (i)->getFrame(), 5) << "animated all together";
}

TEST_F (MixerTest, AStrokeSweepsItsHeightIntoEveryBarPassed)
{
    auto m = mixer ("");
    Window window (*m);
    // A probe per bar counts the gesture begins and ends that the stroke opens on each parameter.
    std::vector<std::unique_ptr<ParameterProbe>> probes;
    for (int i = 0; i < 4; ++i)
        probes.push_back (std::make_unique<ParameterProbe> (bar (i)));

    // The whole stroke runs at y = 30, near the top of the 100 px bars, so the value set must be
    // above one half.
    stroke (window.top, { 5, 30 }, { 135, 30 });
    const auto value = bar (0)->getNormalisedValue();
    EXPECT_GT (value, 0.5f);
    for (int i = 0; i < 4; ++i)
    {
        // The stroke has a single drag event from bar 0 to bar 3. Bars 1 and 2 get no event of
        // their own but must still take the same value.
        EXPECT_FLOAT_EQ (bar (i)->getNormalisedValue(), value) << "bar " << i << ", skipped ones too";
        EXPECT_EQ (probes[(size_t) i]->begins, 1) << i;
        EXPECT_EQ (probes[(size_t) i]->ends, 1) << i;
    }

    // Backwards, lower.
    stroke (window.top, { 135, 80 }, { 45, 80 });
    EXPECT_LT (bar (3)->getNormalisedValue(), 0.5f);
    EXPECT_FLOAT_EQ (bar (1)->getNormalisedValue(), bar (3)->getNormalisedValue());
    EXPECT_FLOAT_EQ (bar (0)->getNormalisedValue(), value) << "not reached";
}

TEST_F (MixerTest, ModifiersOfAStroke)
{
    struct Case
    {
        juce::ModifierKeys mods;
        const char* what;
    };
    const Case cases[] = { { juce::ModifierKeys::altModifier, "alt copies the pressed bar" },
                           { juce::ModifierKeys::ctrlModifier, "ctrl keeps to the pressed bar" },
                           { juce::ModifierKeys::shiftModifier, "shift belongs to the editor" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto m = mixer ("");
        Window window (*m);
        bar (0)->setNormalisedValue (0.8f, true);
        for (int i = 1; i < 4; ++i)
            bar (i)->setNormalisedValue (0.1f, true);
        // Every stroke runs from low on bar 0 to high on bar 3, so a plain stroke would change
        // every bar.
        stroke (window.top, { 5, 90 }, { 135, 10 }, c.mods);
        if (c.mods.isAltDown())
        {
            // Alt is expected to copy the pressed bar's 0.8 into every bar passed, whatever the
            // mouse height.
            for (int i = 0; i < 4; ++i)
                EXPECT_FLOAT_EQ (bar (i)->getNormalisedValue(), 0.8f) << i;
        }
        else if (c.mods.isCtrlDown())
        {
            // Ctrl moves only the pressed bar, which follows the mouse up from 0.8 toward the top.
            EXPECT_GT (bar (0)->getNormalisedValue(), 0.8f) << "the pressed bar follows the mouse";
            for (int i = 1; i < 4; ++i)
                EXPECT_FLOAT_EQ (bar (i)->getNormalisedValue(), 0.1f) << i;
        }
        else
        {
            // Shift leaves every value unchanged.
            EXPECT_FLOAT_EQ (bar (0)->getNormalisedValue(), 0.8f);
            for (int i = 1; i < 4; ++i)
                EXPECT_FLOAT_EQ (bar (i)->getNormalisedValue(), 0.1f) << i;
        }
    }
}

TEST_F (MixerTest, ReadOnlyIgnoresClicksButFollows)
{
    // A read-only mixer is expected to hide its slider, so strokes find nothing to drag.
    auto m = mixer ("readOnly=\"1\"");
    EXPECT_TRUE (m->isReadOnly());
    EXPECT_FALSE (m->getSlider().isVisible());
    Window window (*m);
    stroke (window.top, { 5, 10 }, { 135, 10 });
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (bar (i)->getNormalisedValue(), 0.0f) << i;
    bar (1)->setNormalisedValue (0.5f, true);
    TestSupport::pumpMessages();
    // Half of the 0 to 1 range maps to frame 5 of the 11-frame strip (0.5 × 10).
    EXPECT_EQ (m->getBar (1)->getFrame(), 5);
}

TEST_F (MixerTest, PlaceholderAndLimits)
{
    // A mixer with no parameters has no bars and is expected to take a 100 × 100 size with a
    // placeholder. setFrame reports no change there.
    auto empty = build<ImgMixer> ("<ImgMixer slider=\"bar_11.png\"/>");
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->getNumBars(), 0);
    EXPECT_EQ (empty->getBounds().getWidth(), 100);
    EXPECT_EQ (empty->getBounds().getHeight(), 100);
    EXPECT_NE (empty->placeholder, nullptr);
    EXPECT_FALSE (empty->setFrame (3));

    // Four bars of a 30000 px wide strip would exceed SkinValues::maximumPixels, as would the huge
    // thumb value, so both are expected to be clamped to that limit.
    skin.add (SkinFixtures::strip ("wide_2.png", 30000, 2, 2));
    auto wide = mixer ("thumb=\"99999999999\"", "slider=\"wide_2.png\"");
    EXPECT_LE (wide->getWidth(), SkinValues::maximumPixels) << "four bars of 30000 px";
    EXPECT_LE (wide->thumb, SkinValues::maximumPixels);
}
