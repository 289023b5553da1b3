#pragma once

#include "SkinFonts.h"

#include <functional>

/** Drawing of skin artwork from code: every film strip, picture and background of a skin is
    drawn here with JUCE Graphics, in the layout's own units ("skin units", the size at 100 %)
    and rendered at a scale, so a 200 % skin is drawn again at twice the resolution rather than
    scaled up.

    One light falls from the top left on everything: highlights on top and left edges, shadows
    to the bottom right. Every shape is anti-aliased (JUCE's software renderer). Text uses the
    DejaVu faces of SkinFonts only; text that would not fit its box, or that would be smaller
    than 9 px at 100 %, is reported as an error of the context, which the tool turns into a
    failed build. */
namespace SkinArt
{
/** The skin's colours. */
struct Palette
{
    juce::Colour panel { 0xff2a2d32 }, panelTop { 0xff34383e }, panelBottom { 0xff202226 };
    juce::Colour plate { 0xff3a3f46 }, plateEdge { 0xff4d535b }, groove { 0xff141518 };
    juce::Colour ink { 0xffe6e2da }, inkDim { 0xff9aa0a8 }, inkDark { 0xff1b1c1f };
    juce::Colour accent { 0xfff08a24 }, accentDim { 0xff5a3a1c }, cool { 0xff46b4d8 }, green { 0xff5fd35a };
    juce::Colour red { 0xffe8483c }, metalLight { 0xffd9dde2 }, metalDark { 0xff7d848d };
    juce::Colour rubberLight { 0xff4b5058 }, rubberDark { 0xff1d1f23 };
    juce::Colour screen { 0xff101a16 }, screenInk { 0xff8ef0b0 }, screenGhost { 0xff1c2c24 };
};

/** The palette every layout starts from. */
const Palette& defaultPalette();

/** Where the light comes from (a unit vector pointing from the light to the scene: right, down). */
juce::Point<float> lightDirection();

/** What every drawing function needs: the scale, the typefaces, the colours and the place where
    problems are reported. */
struct Context
{
    float scale = 1.0f;
    const SkinFonts& fonts;
    Palette palette = defaultPalette();
    juce::StringArray* errors = nullptr;

    /** A length in skin units as whole pixels at this scale (rounded). */
    int px (float units) const;
    /** Reports a problem (kept in errors when there is a list). */
    void error (const juce::String& message) const;
    /** A font of a face at a height in skin units (the returned font is in skin units too:
        drawing happens in a context scaled by the scale). */
    juce::Font font (const juce::String& face, float heightUnits) const { return fonts.get (face, heightUnits); }
};

//==================================================================================================
// Images and strips

/** Draws into a new transparent image of the given size in skin units; the graphics context is
    scaled so the function draws in skin units. */
juce::Image makeImage (const Context&, float widthUnits, float heightUnits,
                       const std::function<void (juce::Graphics&)>& draw);

/** A film strip: frames stacked top to bottom, each frameWidth × frameHeight skin units
    (whole pixels at the scale), drawn one by one by draw (g, frameIndex) in skin units and
    clipped to the frame. */
juce::Image makeStrip (const Context&, float frameWidth, float frameHeight, int frames,
                       const std::function<void (juce::Graphics&, int frame)>& draw);

//==================================================================================================
// Text

/** Draws one line of text fitted into the box (never squeezed): reports an error when it is
    wider than the box or the font is smaller than 9 skin units. */
void text (juce::Graphics&, const Context&, const juce::String& text, juce::Rectangle<float> box,
           const juce::Font& font, juce::Justification justification, juce::Colour colour);

/** Text pressed into the panel: a dark line above, a light one below (light from the top left). */
void engravedText (juce::Graphics&, const Context&, const juce::String& text, juce::Rectangle<float> box,
                   const juce::Font& font, juce::Justification justification, juce::Colour colour);

/** Whether one line of text fits a width in a font (what text() checks). */
bool fits (const juce::String& text, const juce::Font& font, float width);

//==================================================================================================
// Surfaces (used for backgrounds and inside widgets)

/** The brushed, lit panel surface over an area. */
void panelSurface (juce::Graphics&, const Context&, juce::Rectangle<float> area);
/** A raised plate with a bevel (rounded corners of the given radius). */
void raisedPlate (juce::Graphics&, const Context&, juce::Rectangle<float> area, float corner, juce::Colour fill);
/** A recessed well (screens, slots) with an inner shadow at the top left. */
void recessedWell (juce::Graphics&, const Context&, juce::Rectangle<float> area, float corner, juce::Colour fill);
/** A section of a panel: a plate with a title strip engraved at its top. */
void section (juce::Graphics&, const Context&, juce::Rectangle<float> area, const juce::String& title);
/** A slot along which a fader thumb or lever runs (vertical when taller than wide). */
void slot (juce::Graphics&, const Context&, juce::Rectangle<float> area);
/** A countersunk screw head. */
void screw (juce::Graphics&, const Context&, juce::Point<float> centre, float radius, float slotAngle);
/** A soft shadow under a shape, cast away from the light. */
void castShadow (juce::Graphics&, const Context&, const juce::Path& shape, float distance);

//==================================================================================================
// Controls. Sizes are in skin units; every function returns the finished image or strip.

/** Looks of a knob. */
struct KnobLook
{
    juce::Colour arc;          ///< the value arc around the knob
    juce::Colour pointer;      ///< the line on the cap
    bool bipolar = false;      ///< the arc grows from the top instead of from the minimum
};

/** A rotary knob of `frames` frames (101 for a smooth knob) turned over 270°, square frames
    of `size` units with the value arc around the body. */
juce::Image knob (const Context&, float size, int frames, const KnobLook& look);

/** A fader cap: a ridged block with a lit index line across the travel (vertical fader when
    `horizontal` is false). One frame. */
juce::Image faderThumb (const Context&, float width, float height, bool horizontal);

/** Looks of a push button. */
struct ButtonLook
{
    juce::String label;        ///< engraved on the key; may be empty
    juce::Colour lamp;         ///< the colour of its lamp when on
    bool lampStrip = true;     ///< a lamp strip above the label
};

/** A push button: 2 frames (off, on) or 4 frames (off, off pressed, on, on pressed). */
juce::Image button (const Context&, float width, float height, int frames, const ButtonLook& look);

/** A command button (no parameter) with a glyph drawn by the caller in skin units inside the
    given box, in the colour given. 2 frames: normal, pressed (a button's display-state frames);
    4 frames: normal, over, disabled, pressed (a button using mouse-state frames). */
juce::Image commandButton (const Context&, float width, float height, int frames,
                           const std::function<void (juce::Graphics&, juce::Rectangle<float>, juce::Colour)>& glyph);

/** A rotary selector with `positions` detents spread over `sweepDegrees` (centred on the top)
    and a pointer; square frames of `size` units. With `extraDisabled` one more frame shows the
    selector greyed out. */
juce::Image rotarySwitch (const Context&, float size, int positions, float sweepDegrees, bool extraDisabled);

/** A lever switch in a slot: `positions` frames with the lever at each position, from the
    minimum end (the bottom of a vertical switch, the left of a horizontal one); the lever's
    centre runs from margin + thumb / 2 to length − margin − thumb / 2 as the switch maps its
    track. With `extraDisabled` a last frame shows it greyed out. */
juce::Image leverSwitch (const Context&, float width, float height, int positions, bool vertical,
                         float margin, float thumb, bool extraDisabled);

/** A round lamp: frame 0 off, frame 1 lit. */
juce::Image lamp (const Context&, float diameter, juce::Colour colour);

/** A segment meter (vertical when taller than wide): frame i lights i of `segments` segments;
    frames = segments + 1. The top segments turn amber then red. */
juce::Image meter (const Context&, float width, float height, int segments);

/** Seven-segment digits: one frame per value from 0 to count − 1, each showing the value with
    `digits` digits (leading blanks), lit segments over their unlit ghosts. */
juce::Image digitStrip (const Context&, float width, float height, int count, int digits, int firstValue);

/** A text strip: one frame per item, the item's text on a small screen (for enumeration
    displays and animations of names). */
juce::Image textStrip (const Context&, float width, float height, const juce::StringArray& items,
                       const juce::String& face, float fontHeight);

/** Tiles for a picker: one frame per item, a raised key with the item's text. */
juce::Image tileStrip (const Context&, float width, float height, const juce::StringArray& items,
                       const juce::String& face, float fontHeight);

//==================================================================================================
// Keyboard and mixer

/** A white key whose frame shows the shade of its pressed black neighbours: `left` and `right`
    are how many lower and upper neighbours choose the frame (0 or 1 each); frames =
    2 × 2^(left + right): first the released key with every neighbour combination, then the
    pressed key with them. In a combination, bit 0 is the lower neighbour when there is one, the
    next bit the upper one. */
juce::Image whiteKey (const Context&, float width, float height, int left, int right);

/** A black key: frame 0 released, frame 1 pressed. */
juce::Image blackKey (const Context&, float width, float height);

/** The shadow a black key casts on the white keys: 10 frames, for the five black keys of an
    octave lowest first, released then pressed. */
juce::Image blackKeyShadow (const Context&, float width, float height);

/** A mixer bar: frame i fills i / (frames − 1) of its height with a lit column. */
juce::Image mixerBar (const Context&, float width, float height, int frames);

/** A mixer indicator under a bar: a small lamp from dark (frame 0) to lit (last frame). */
juce::Image mixerIndicator (const Context&, float width, float height, int frames);

//==================================================================================================
// Pictures

/** The pictures a layout can show. */
enum class Picture
{
    kick, snare, hiHat, clap
};

/** A picture of an instrument on a small screen. */
juce::Image picture (const Context&, float width, float height, Picture which);

/** Glyphs for command buttons, drawn in a box in the given colour. */
void gearGlyph (juce::Graphics&, juce::Rectangle<float> box, juce::Colour colour);
void arrowGlyph (juce::Graphics&, juce::Rectangle<float> box, juce::Colour colour, bool pointsRight);
void diskGlyph (juce::Graphics&, juce::Rectangle<float> box, juce::Colour colour);
} // namespace SkinArt
