/*
 * Renders the showcase skin's image strips and writes the widget elements that bind them to
 * parameters. The ShowcaseStrips constructor draws every strip through the SkinWriter and keeps
 * the names addImage returns. The free functions then take those names and add one widget each to
 * a PanelBuilder, setting its attributes and checking its caption. They also hand p.paint
 * callbacks that draw wells, slots and captions at matching offsets on the panel background.
 * buildDrumsPanel uses the same pieces to assemble a whole panel and returns what
 * PanelBuilder::finish produces, so the strips must exist before any of these functions runs.
 */
#include "ShowcaseParts.h"

using namespace SkinArt;

namespace
{
/** Sizes shared by the strips and the places that draw around them. */
constexpr float buttonWidth = 72.0f, buttonHeight = 30.0f;
// Vertical and horizontal faders share these sizes. faderThumbLong always lies along the travel,
// so half of it (20 px) is the scale padding at each end. faderTravel is the vertical slider's
// height and faderWidth the horizontal one's width.
constexpr float faderThumbLong = 40.0f, faderThumbShort = 26.0f, faderTravel = 132.0f, faderWidth = 200.0f;
// The vertical lever's drawing and its widget's border and thumb attributes both use these values,
// so the picture and the hit area agree.
constexpr float leverMargin = 4.0f, leverThumb = 22.0f;
// The horizontal lever's end positions stay far enough from its ends for their value texts.
constexpr float leverWideMargin = 16.0f, leverWideLength = 144.0f;
// Cell size of each frame in the look-ahead and scale-rate text strips.
constexpr float choiceWidth = 76.0f, choiceHeight = 26.0f;
// Used both for the display's font element and for measuring its background well, so the well fits
// the digits that are actually drawn.
constexpr float numericFontHeight = 20.0f;
// Height of every caption box drawn above a widget.
constexpr float captionHeight = 14.0f;

juce::Font captionFont (const Context& c)
{
    return c.font (SkinFonts::sansBold, 12.0f);
}

// Draws text engraved and centred in the box, in the palette's ink colour and the shared bold
// caption font.
void caption (juce::Graphics& g, const Context& c, const juce::String& text, juce::Rectangle<float> box)
{
    engravedText (g, c, text, box, captionFont (c), juce::Justification::centred, c.palette.ink);
}

} // namespace

// The strips are drawn from these lists, and their frame counts (4, 3, 5) must match the list
// lengths. comboBox also measures the quality items to size its well, so editing an entry changes
// both the picture and the width.
juce::StringArray ShowcaseTexts::quality() { return { "Draft", "Normal", "High", "Ultra" }; }
juce::StringArray ShowcaseTexts::lookAhead() { return { "5ms", "1ms", "Off" }; }
juce::StringArray ShowcaseTexts::scaleRate() { return { "1/64", "1/32", "1/16", "1/8", "1/4" }; }

//==================================================================================================
ShowcaseStrips::ShowcaseStrips (SkinWriter& w)
{
    const auto& c = w.getContext();
    const auto& p = c.palette;

    // In each call, the count given to the drawing function matches the frame count given to
    // addImage, so the strip is split into the frames that were drawn.
    knobLarge = w.addImage ("knob_large", knob (c, 72.0f, 101, { p.accent, p.ink, false }), 101);
    knobMedium = w.addImage ("knob_medium", knob (c, 56.0f, 101, { p.accent, p.ink, false }), 101);
    knobSmall = w.addImage ("knob_small", knob (c, 48.0f, 101, { p.cool, p.ink, false }), 101);

    // Each command button has two frames. The lambda draws the glyph into whatever box and colour
    // commandButton passes it for each frame.
    presetPrevious = w.addImage ("preset_previous", commandButton (c, 32.0f, 28.0f, 2, [] (juce::Graphics& g, auto box, auto colour) {
                                     arrowGlyph (g, box, colour, false);
                                 }), 2);
    presetNext = w.addImage ("preset_next", commandButton (c, 32.0f, 28.0f, 2, [] (juce::Graphics& g, auto box, auto colour) {
                                 arrowGlyph (g, box, colour, true);
                             }), 2);
    presetSave = w.addImage ("preset_save", commandButton (c, 32.0f, 28.0f, 2, [] (juce::Graphics& g, auto box, auto colour) {
                                 diskGlyph (g, box, colour);
                             }), 2);
    settings = w.addImage ("settings", commandButton (c, 36.0f, 36.0f, 2, [] (juce::Graphics& g, auto box, auto colour) {
                               gearGlyph (g, box, colour);
                           }), 2);

    // Each toggle is drawn with the same frame count it is registered with: 2 for the limiter and
    // the random button, 4 for the others.
    toggleLimiter = w.addImage ("toggle_limiter", button (c, buttonWidth, buttonHeight, 2, { "LIMITER", p.accent, true }), 2);
    toggleSoftClip = w.addImage ("toggle_softclip", button (c, buttonWidth, buttonHeight, 4, { "SOFT CLIP", p.green, true }), 4);
    toggleMidiOut = w.addImage ("toggle_midiout", button (c, buttonWidth, buttonHeight, 4, { "MIDI OUT", p.cool, true }), 4);
    toggleFollow = w.addImage ("toggle_follow", button (c, buttonWidth, buttonHeight, 4, { "FOLLOW", p.green, true }), 4);
    momentaryRandom = w.addImage ("momentary_random", button (c, buttonWidth, buttonHeight, 2, { "RANDOM", p.accent, true }), 2);

    lampAccent = w.addImage ("lamp_accent", lamp (c, 16.0f, p.accent), 2);
    lampGreen = w.addImage ("lamp_green", lamp (c, 16.0f, p.green), 2);
    meter = w.addImage ("meter", SkinArt::meter (c, 16.0f, 100.0f, 16), 17);

    // Both thumbs use the same two sizes, swapped: the vertical one is 26 wide and 40 tall, the
    // horizontal one 40 wide and 26 tall.
    faderThumbVertical = w.addImage ("fader_thumb_v", faderThumb (c, faderThumbShort, faderThumbLong, false));
    faderThumbHorizontal = w.addImage ("fader_thumb_h", faderThumb (c, faderThumbLong, faderThumbShort, true));

    qualitySwitch = w.addImage ("quality_switch", rotarySwitch (c, 56.0f, 4, 120.0f, false), 4);
    // Four 92 x 32 tiles, one per quality item. comboBox uses them as a picker laid out two per
    // row, which makes a 2 x 2 grid.
    qualityTiles = w.addImage ("quality_tiles", tileStrip (c, 92.0f, 32.0f, ShowcaseTexts::quality(), SkinFonts::sansBold, 13.0f), 4);
    lookAheadStrip = w.addImage ("lookahead", textStrip (c, choiceWidth, choiceHeight, ShowcaseTexts::lookAhead(), SkinFonts::sansBold, 13.0f), 3);
    scaleRateStrip = w.addImage ("scale_rate", textStrip (c, choiceWidth, choiceHeight, ShowcaseTexts::scaleRate(), SkinFonts::sansBold, 13.0f), 5);

    // The vertical lever is drawn with 3 positions but registered with 4 frames. leverSwitches
    // marks it with imgHasExtraFrame, and the extra frame is its disabled picture. The horizontal
    // lever has a 2 px larger thumb and wider margins so its end texts fit.
    leverVertical = w.addImage ("lever_v", leverSwitch (c, 28.0f, 96.0f, 3, true, leverMargin, leverThumb, true), 4);
    leverHorizontal = w.addImage ("lever_h", leverSwitch (c, leverWideLength, 28.0f, 3, false, leverWideMargin, leverThumb + 2.0f, false), 3);

    patternDigits = w.addImage ("pattern_digits", digitStrip (c, 64.0f, 38.0f, 65, 2, 0), 65);
    mixerBar = w.addImage ("mixer_bar", SkinArt::mixerBar (c, 20.0f, 104.0f, 51), 51);
    mixerIndicator = w.addImage ("mixer_indicator", SkinArt::mixerIndicator (c, 20.0f, 18.0f, 6), 6);

    // The three white-key strips differ only in their last two arguments. buildDrumsPanel picks
    // one for each key according to which neighbours are black keys.
    whiteKeyUpper = w.addImage ("key_white_upper", whiteKey (c, 24.0f, 100.0f, 0, 1), 4);
    whiteKeyBoth = w.addImage ("key_white_both", whiteKey (c, 24.0f, 100.0f, 1, 1), 8);
    whiteKeyLower = w.addImage ("key_white_lower", whiteKey (c, 24.0f, 100.0f, 1, 0), 4);
    blackKey = w.addImage ("key_black", SkinArt::blackKey (c, 14.0f, 62.0f), 2);
    blackKeyShadow = w.addImage ("key_black_shadow", SkinArt::blackKeyShadow (c, 6.0f, 62.0f), 10);

    // The name, kind and loop arrays run in parallel with four entries each. Their order is the
    // order of the pictures listed in the instrument display.
    const char* pictureNames[] = { "picture_kick", "picture_snare", "picture_hihat", "picture_clap" };
    const Picture kinds[] = { Picture::kick, Picture::snare, Picture::hiHat, Picture::clap };
    for (int i = 0; i < 4; ++i)
        pictures[i] = w.addImage (pictureNames[i], picture (c, 100.0f, 100.0f, kinds[i]));
}

//==================================================================================================
void checkCaption (PanelBuilder& p, const juce::String& text)
{
    // The label look-and-feel's size is fixed in pixels, whatever the skin's scale.
    const auto font = p.art().fonts.get (SkinFonts::sansBold, 16.0f).withHorizontalScale (0.935f).withExtraKerningFactor (-0.06f);
    // Captions are split on ';' into lines, and each line is measured on its own. A line wider
    // than 120 px reports an error through the writer, but the caption is still written.
    for (const auto& line : juce::StringArray::fromTokens (text, ";", ""))
        if (! fits (line, font, 120.0f))
            p.writer.error ("the caption \"" + line + "\" is wider than 120 px");
}

void numericDisplay (PanelBuilder& p, const juce::String& name, const juce::String& parameter, juce::Point<float> at,
                     const juce::String& unit, const juce::String& captionText, bool continuous)
{
    // The element's position is the top-left corner of the digits. The paint callback below places
    // its well, unit and caption relative to that same point.
    auto& display = p.add ("NumericDisplay", name, at.x, at.y);
    display.setAttribute ("param", parameter);
    display.setAttribute ("txtCol", PanelBuilder::colour (p.colours().screenInk));
    display.setAttribute ("shdCol", PanelBuilder::colour (p.colours().screenGhost));
    // The attribute is written only for continuous displays; otherwise it is left out entirely.
    if (continuous)
        display.setAttribute ("continous", "1");
    display.addChildElement (p.writer.fontElement (SkinFonts::mono, numericFontHeight).release());

    // Room for a sign and three digits (every display here has at most three), measured in the
    // display's own font.
    p.paint ([at, unit, captionText] (juce::Graphics& g, const Context& c) {
        const auto font = c.font (SkinFonts::mono, numericFontHeight);
        // The width is the sign plus three digits, each rounded up. If "-" measures 6.3 and "999"
        // 33.1, width = 7 + 34 = 41, giving a well 57 wide and 34 high (20 + 14). The well starts
        // 8 px left of and 7 px above the element.
        const float width = std::ceil (font.getStringWidthFloat ("-")) + std::ceil (font.getStringWidthFloat ("999"));
        const juce::Rectangle<float> well (at.x - 8.0f, at.y - 7.0f, width + 16.0f, numericFontHeight + 14.0f);
        recessedWell (g, c, well, 4.0f, c.palette.screen);
        // The unit sits 4 px to the right of the well in a box 24 px wide. The caption sits 4 px
        // above the well and overhangs it by 10 px on each side.
        engravedText (g, c, unit, { well.getRight() + 4.0f, well.getY(), 24.0f, well.getHeight() }, captionFont (c),
                      juce::Justification::centredLeft, c.palette.inkDim);
        caption (g, c, captionText, { well.getX() - 10.0f, well.getY() - captionHeight - 4.0f, well.getWidth() + 20.0f, captionHeight });
    });
}

void labelledKnob (PanelBuilder& p, const juce::String& name, const juce::String& parameter, const juce::String& strip,
                   juce::Point<float> at, const juce::String& captionText)
{
    auto& k = p.add ("ImgKnob", name, at.x, at.y);
    k.setAttribute ("img", strip);
    k.setAttribute ("param", parameter);
    // The caption is checked against the 120 px limit before it is stored on the knob's Label
    // child.
    auto& label = PanelBuilder::container (k, "Label");
    checkCaption (p, captionText);
    label.setAttribute ("label", captionText);
    label.setAttribute ("txtCol", PanelBuilder::colour (p.colours().ink));
}

void toggleWithLamp (PanelBuilder& p, const juce::String& name, const juce::String& parameter, const juce::String& strip,
                     const juce::String& lampStrip, juce::Point<float> at)
{
    auto& b = p.add ("ImgButton", name, at.x, at.y);
    b.setAttribute ("img", strip);
    b.setAttribute ("toggle", "1");
    b.setAttribute ("param", parameter);
    // The lamp sits 10 px right of the button and is centred vertically: (30 - 16) / 2 = 7 px
    // down, since the lamp strip is 16 px. It is bound to the same parameter, so it follows the
    // button's state.
    auto& lampAnim = p.add ("ImgAnim", name + "Lamp", at.x + buttonWidth + 10.0f, at.y + (buttonHeight - 16.0f) * 0.5f);
    lampAnim.setAttribute ("img", lampStrip);
    lampAnim.setAttribute ("param", parameter);
}

void verticalFader (PanelBuilder& p, const juce::String& name, const juce::String& parameter, const ShowcaseStrips& strips,
                    juce::Point<float> at, const juce::String& captionText)
{
    auto& f = p.add ("ImgSlider", name, at.x, at.y);
    // The slider's height is the full travel of 132 px, converted to pixels by the writer.
    f.setAttribute ("h", p.writer.px (faderTravel));
    f.setAttribute ("thumb", strips.faderThumbVertical);
    f.setAttribute ("param", parameter);
    auto& scale = PanelBuilder::container (f, "LinearScale");
    scale.setAttribute ("position", "left");
    // The scale pattern has nine marks, and the values list has nine ';'-separated entries. Only
    // the first and last are labelled.
    scale.setAttribute ("scale", "-...-...-");
    scale.setAttribute ("values", "+12;;;;;;;;-inf");
    // The ticks span the thumb's travel: its centre stays half a thumb inside each end.
    const auto half = p.writer.px (faderThumbLong * 0.5f);
    scale.setAttribute ("padding", half + ";0;" + half + ";" + p.writer.px (3.0f));
    scale.setAttribute ("txtCol", PanelBuilder::colour (p.colours().inkDim));
    checkCaption (p, captionText);
    scale.setAttribute ("label", captionText);
    p.paint ([at] (juce::Graphics& g, const Context& c) {
        // The slot is 6 px wide and centred on the thumb's middle (13 - 3 = 10 px in). It runs
        // from 8 px down to 124 px, leaving 8 px clear at each end of the travel.
        slot (g, c, { at.x + faderThumbShort * 0.5f - 3.0f, at.y + 8.0f, 6.0f, faderTravel - 16.0f });
    });
}

void horizontalFader (PanelBuilder& p, const juce::String& name, const juce::String& parameter, const ShowcaseStrips& strips,
                      juce::Point<float> at, const juce::String& captionText)
{
    auto& f = p.add ("ImgSlider", name, at.x, at.y);
    f.setAttribute ("style", "Horizontal");
    f.setAttribute ("w", p.writer.px (faderWidth));
    f.setAttribute ("thumb", strips.faderThumbHorizontal);
    f.setAttribute ("param", parameter);
    auto& scale = PanelBuilder::container (f, "LinearScale");
    scale.setAttribute ("position", "bottom");
    scale.setAttribute ("scale", "-...-...-");
    // Nine entries, matching the nine marks; only the two ends carry text.
    scale.setAttribute ("values", "2 Hz;;;;;;;;22k");
    const auto half = p.writer.px (faderThumbLong * 0.5f);
    scale.setAttribute ("padding", p.writer.px (2.0f) + ";" + half + ";0;" + half);
    scale.setAttribute ("txtCol", PanelBuilder::colour (p.colours().inkDim));
    checkCaption (p, captionText);
    scale.setAttribute ("label", captionText);
    p.paint ([at] (juce::Graphics& g, const Context& c) {
        // This mirrors the vertical slot: 6 px high, centred 13 px down, and running from 8 to 192
        // px across the 200 px slider.
        slot (g, c, { at.x + 8.0f, at.y + faderThumbShort * 0.5f - 3.0f, faderWidth - 16.0f, 6.0f });
    });
}

void comboBox (PanelBuilder& p, const juce::String& name, const juce::String& parameter, const ShowcaseStrips& strips,
               juce::Point<float> at, const juce::String& captionText)
{
    auto& e = p.add ("EnumDisplay", name, at.x, at.y);
    e.setAttribute ("mode", "ComboBox");
    e.setAttribute ("param", parameter);
    e.setAttribute ("txtCol", PanelBuilder::colour (p.colours().screenInk));
    e.setAttribute ("bkgCol", PanelBuilder::colour (p.colours().screen));
    // The picker shows the four quality tiles two per row. The tiles come from the same quality
    // texts that the well below is measured against.
    e.setAttribute ("pickerImg", strips.qualityTiles);
    e.setAttribute ("tilesInRow", "2");
    e.addChildElement (p.writer.fontElement (SkinFonts::sansBold, 14.0f).release());
    auto& label = PanelBuilder::container (e, "Label");
    checkCaption (p, captionText);
    label.setAttribute ("label", captionText);
    label.setAttribute ("txtCol", PanelBuilder::colour (p.colours().ink));

    // The display is as wide as its widest item and as high as its font.
    p.paint ([at] (juce::Graphics& g, const Context& c) {
        const auto font = c.font (SkinFonts::sansBold, 14.0f);
        float widest = 0.0f;
        for (const auto& text : ShowcaseTexts::quality())
            widest = juce::jmax (widest, std::ceil (font.getStringWidthFloat (text)));
        // The well is 16 px wider than the widest quality item and 26 px high (14 px font plus
        // 12). It starts 8 px left of and 6 px above the element.
        recessedWell (g, c, { at.x - 8.0f, at.y - 6.0f, widest + 16.0f, 14.0f + 12.0f }, 4.0f, c.palette.screen);
    });
}

void cyclicButton (PanelBuilder& p, const juce::String& name, const juce::String& parameter, const ShowcaseStrips& strips,
                   juce::Point<float> at, const juce::String& captionText)
{
    auto& e = p.add ("EnumDisplay", name, at.x, at.y);
    e.setAttribute ("mode", "CyclicButton");
    // Uses the 3-frame look-ahead strip, one frame per choice, so the bound parameter should offer
    // those three choices.
    e.setAttribute ("img", strips.lookAheadStrip);
    e.setAttribute ("param", parameter);
    auto& label = PanelBuilder::container (e, "Label");
    checkCaption (p, captionText);
    label.setAttribute ("label", captionText);
    label.setAttribute ("txtCol", PanelBuilder::colour (p.colours().ink));
}

void verticalSliderChoice (PanelBuilder& p, const juce::String& name, const juce::String& parameter, const ShowcaseStrips& strips,
                           juce::Point<float> at, const juce::String& captionText)
{
    auto& e = p.add ("EnumDisplay", name, at.x, at.y);
    e.setAttribute ("mode", "VerticalSlider");
    // Uses the 5-frame scale-rate strip, one frame per rate text.
    e.setAttribute ("img", strips.scaleRateStrip);
    e.setAttribute ("param", parameter);
    auto& label = PanelBuilder::container (e, "Label");
    checkCaption (p, captionText);
    label.setAttribute ("label", captionText);
    label.setAttribute ("txtCol", PanelBuilder::colour (p.colours().ink));
}

void leverSwitches (PanelBuilder& p, const ShowcaseStrips& strips)
{
    // The vertical lever has a picture for its disabled state.
    auto& vertical = p.add ("ImgSwitch", "ScaleModifier", 640.0f, 272.0f);
    vertical.setAttribute ("img", strips.leverVertical);
    vertical.setAttribute ("style", "Vertical");
    // The strip holds one more frame than the lever has positions. This flag tells the widget that
    // the extra frame is the disabled picture.
    vertical.setAttribute ("imgHasExtraFrame", "1");
    vertical.setAttribute ("thumb", p.writer.px (leverThumb));
    vertical.setAttribute ("border", p.writer.px (leverMargin) + ";" + p.writer.px (leverMargin));
    vertical.setAttribute ("param", "Pattern Scale Modifier");
    auto& verticalScale = PanelBuilder::container (vertical, "LinearScale");
    verticalScale.setAttribute ("position", "right");
    verticalScale.setAttribute ("scale", "---");
    verticalScale.setAttribute ("values", "Triplet;Dotted;Full");
    // The end ticks line up with the thumb's centre at each end: 4 + 22 / 2 = 15 px from the edge.
    const auto end = p.writer.px (leverMargin + leverThumb * 0.5f);
    verticalScale.setAttribute ("padding", end + ";" + p.writer.px (2.0f) + ";" + end + ";0");
    verticalScale.setAttribute ("txtCol", PanelBuilder::colour (p.colours().inkDim));
    checkCaption (p, "MODIFIER");
    verticalScale.setAttribute ("label", "MODIFIER");

    auto& horizontal = p.add ("ImgSwitch", "EditMode", 736.0f, 296.0f);
    horizontal.setAttribute ("img", strips.leverHorizontal);
    horizontal.setAttribute ("style", "Horizontal");
    horizontal.setAttribute ("noDrag", "1");
    horizontal.setAttribute ("thumb", p.writer.px (leverThumb + 2.0f));
    horizontal.setAttribute ("border", p.writer.px (leverWideMargin) + ";" + p.writer.px (leverWideMargin));
    horizontal.setAttribute ("param", "Pattern Edit Mode");
    auto& horizontalScale = PanelBuilder::container (horizontal, "LinearScale");
    horizontalScale.setAttribute ("position", "bottom");
    horizontalScale.setAttribute ("scale", "---");
    horizontalScale.setAttribute ("values", "Draw;Tap;Random");
    // Here the ticks sit 16 + 24 / 2 = 28 px in from each side, so on the 144 px lever they span
    // 88 px.
    const auto side = p.writer.px (leverWideMargin + (leverThumb + 2.0f) * 0.5f);
    horizontalScale.setAttribute ("padding", p.writer.px (2.0f) + ";" + side + ";0;" + side);
    horizontalScale.setAttribute ("txtCol", PanelBuilder::colour (p.colours().inkDim));
    checkCaption (p, "EDIT MODE");
    horizontalScale.setAttribute ("label", "EDIT MODE");
}

void patternNameAndNumber (PanelBuilder& p, const ShowcaseStrips& strips)
{
    auto& name = p.add ("TextDisplay", "PatternName", 44.0f, 478.0f);
    // add only sets the element's position; place also gives it its 220 x 28 size at that same
    // point.
    p.writer.place (name, 44.0f, 478.0f, 220.0f, 28.0f);
    name.setAttribute ("param", "Pattern Name");
    name.setAttribute ("placeholder", "Untitled pattern");
    name.setAttribute ("shadow", "");
    name.setAttribute ("justification", "centredLeft");
    name.setAttribute ("txtCol", PanelBuilder::colour (p.colours().screenInk));
    name.setAttribute ("bkgCol", PanelBuilder::colour (p.colours().screen));
    name.addChildElement (p.writer.fontElement (SkinFonts::sans, 14.0f).release());
    auto& frame = PanelBuilder::container (name, "Frame");
    frame.setAttribute ("header", "PATTERN NAME");
    frame.setAttribute ("hdrPos", "top");
    frame.setAttribute ("hdrJust", "centredLeft");
    frame.setAttribute ("border", p.writer.px (2.0f));
    frame.setAttribute ("bkgCol", PanelBuilder::colour (p.colours().plate.darker (0.25f)));
    frame.setAttribute ("borderCol", PanelBuilder::colour (p.colours().groove));
    frame.setAttribute ("textCol", PanelBuilder::colour (p.colours().ink));

    // The digit strip is 64 x 38 per frame, so this display covers 300 to 364 across and 470 to
    // 508 down.
    auto& number = p.add ("ImgAnim", "PatternNumber", 300.0f, 470.0f);
    number.setAttribute ("img", strips.patternDigits);
    number.setAttribute ("param", "Selected Pattern");
    p.paint ([] (juce::Graphics& g, const Context& c) {
        // The caption box, 80 px wide starting at 292, is centred on the digits (centre 332). It
        // starts 4 px below their bottom edge at 508.
        caption (g, c, "PATTERN", { 292.0f, 512.0f, 80.0f, captionHeight });
    });
}

void volumeMixer (PanelBuilder& p, const ShowcaseStrips& strips)
{
    // The lambda below captures nothing. It can still use these values and the name table only
    // because they are constexpr or static.
    constexpr float x = 420.0f, y = 458.0f, width = 240.0f, bar = 20.0f;
    // Parameters and names are parallel arrays; both must have count entries.
    static const char* const parameters[] = { "Pattern Dynamics Normal", "Pattern Dynamics Accented",
                                              "Pattern Dynamics Global Boost", "Pattern Flam Volume",
                                              "Pattern Sub Step Start Volume", "Pattern Sub Step End Volume" };
    static const char* const names[] = { "NORM", "ACC", "BOOST", "FLAM", "SUB IN", "SUB OUT" };
    constexpr int count = 6;

    auto& mixer = p.add ("ImgMixer", "Volumes", x, y);
    mixer.setAttribute ("w", p.writer.px (width));
    mixer.setAttribute ("h", p.writer.px (122.0f));
    mixer.setAttribute ("slider", strips.mixerBar);
    mixer.setAttribute ("display", strips.mixerIndicator);
    mixer.setAttribute ("borderGaps", "1");
    auto* list = mixer.createNewChildElement ("parameters");
    for (const auto* name : parameters)
        list->createNewChildElement ("param")->setAttribute ("name", name);
    auto& label = PanelBuilder::container (mixer, "Label");
    checkCaption (p, "VOLUMES");
    label.setAttribute ("label", "VOLUMES");
    label.setAttribute ("txtCol", PanelBuilder::colour (p.colours().ink));

    // Names over the bars, where the mixer puts them: equal gaps, also at both ends.
    p.paint ([] (juce::Graphics& g, const Context& c) {
        // The gap is (240 - 6 * 20) / 7 ≈ 17.14 px. The first bar's centre is then x + 17.14 + 10,
        // and each later bar is 37.14 px further right.
        const float gap = (width - (float) count * bar) / (float) (count + 1);
        for (int i = 0; i < count; ++i)
        {
            const float centre = x + gap + (float) i * (bar + gap) + bar * 0.5f;
            // Each name gets a box one bar-plus-gap wide, centred on its bar and 16 px above the
            // mixer's top.
            engravedText (g, c, names[i], { centre - (bar + gap) * 0.5f, y - 16.0f, bar + gap, 12.0f },
                          c.font (SkinFonts::condensedBold, 9.5f), juce::Justification::centred, c.palette.inkDim);
        }
    });
}

void grooveRoom (PanelBuilder& p)
{
    // No parameter of the instrument is a room. The visualizer shows the flam in a plane of
    // percentages: across, the flam's delay; up, its volume. The plane's extent is the sub-step
    // volume range (start x end, 100 x 100 % by default), and the one object (M2) is the flam.
    constexpr float x = 760.0f, y = 452.0f, w = 136.0f, h = 136.0f;
    auto& room = p.add ("RoomVisualizer", "Groove", x, y);
    // The visualizer is given a 136 x 136 size at the same point it was added.
    p.writer.place (room, x, y, w, h);
    room.setAttribute ("roomWidthParam", "Pattern Sub Step Start Volume");
    room.setAttribute ("roomLengthParam", "Pattern Sub Step End Volume");
    // The second microphone's label stands to the right of its dot, inside the room.
    room.setAttribute ("mic2XParam", "Pattern Flam Delay");
    room.setAttribute ("mic2YParam", "Pattern Flam Volume");
    room.setAttribute ("mic2Col", PanelBuilder::colour (p.colours().accent.darker (0.3f)));
    // The objects bound to nothing would sit in a corner: they are drawn in no colour.
    for (const auto* unused : { "mic1Col", "spk1Col", "spk2Col" })
        room.setAttribute (unused, "00000000");
    p.paint ([] (juce::Graphics& g, const Context& c) {
        // The well extends 3 px beyond the room on every side; the caption sits 18 px above the
        // room.
        recessedWell (g, c, juce::Rectangle<float> (x, y, w, h).expanded (3.0f), 3.0f, c.palette.groove);
        caption (g, c, "FLAM", { x, y - 18.0f, w, captionHeight });
    });
}

void randomAmount (PanelBuilder& p, const ShowcaseStrips& strips)
{
    // Uses the 56 px medium knob strip at a fixed position, with the shared caption check.
    labelledKnob (p, "RandomAmount", "GA Random Amount", strips.knobMedium, { 1030.0f, 476.0f }, "RANDOMIZE");
}

//==================================================================================================
std::unique_ptr<juce::XmlElement> buildDrumsPanel (SkinWriter& w, const ShowcaseStrips& strips, float width, float height)
{
    PanelBuilder p (w, "DrumsPanel", width, height);
    // Keys 36 to 71 cover three octaves starting on a C (36 % 12 = 0). whiteCount is not derived
    // from these bounds, so the 21 white keys (3 x 7) must be kept in step with them by hand.
    constexpr int firstKey = 36, lastKey = 71;
    constexpr float keyboardX = 12.0f, keyboardY = 12.0f, whiteWidth = 24.0f, blackWidth = 14.0f;
    const int whiteCount = 21;

    p.paint ([=] (juce::Graphics& g, const Context& c) {
        // The bed extends 6 px beyond the keys on each side: 21 * 24 + 12 = 516 px wide and 112 px
        // high.
        const juce::Rectangle<float> bed (keyboardX - 6.0f, keyboardY - 6.0f, whiteWidth * (float) whiteCount + 12.0f, 112.0f);
        recessedWell (g, c, bed, 4.0f, c.palette.groove);
        g.setColour (juce::Colour (0xff7a1f1f));
        g.fillRect (keyboardX, keyboardY - 3.0f, whiteWidth * (float) whiteCount, 3.0f);
        // Octave labels sit under the first white key of each octave, at offsets 0, 168 and 336
        // px, just below the 100 px keys.
        for (int octave = 0; octave < 3; ++octave)
            engravedText (g, c, "C" + juce::String (octave + 1), { keyboardX + whiteWidth * 7.0f * (float) octave, keyboardY + 104.0f, 24.0f, 12.0f },
                          c.font (SkinFonts::condensedBold, 9.5f), juce::Justification::centred, c.palette.inkDim);
    });

    auto& keyboard = p.add ("ImgKeyboard", "Keyboard", keyboardX, keyboardY);
    w.place (keyboard, keyboardX, keyboardY, whiteWidth * (float) whiteCount, 100.0f);
    keyboard.setAttribute ("firstKey", firstKey);
    keyboard.setAttribute ("lastKey", lastKey);
    keyboard.setAttribute ("blackKeyShadow", strips.blackKeyShadow);
    // The black-key shadow is drawn one black-key width to the right, at the same height.
    keyboard.setAttribute ("blackKeyShadowOfsX", w.px (blackWidth));
    keyboard.setAttribute ("blackKeyShadowOfsY", 0);
    int white = 0;
    for (int note = firstKey; note <= lastKey; ++note)
    {
        const int inOctave = note % 12;
        // Pitch classes 1, 3, 6, 8 and 10 are the black keys of each octave.
        const bool black = inOctave == 1 || inOctave == 3 || inOctave == 6 || inOctave == 8 || inOctave == 10;
        auto* key = keyboard.createNewChildElement ("key");
        if (black)
        {
            // A black key is centred on the edge after the white keys placed so far. For note 37,
            // one white key precedes it, so x = 24 - 7 = 17.
            key->setAttribute ("x", w.px ((float) white * whiteWidth - blackWidth * 0.5f));
            key->setAttribute ("y", 0);
            key->setAttribute ("img", strips.blackKey);
            continue;
        }
        // A white key's frame follows the black keys beside it.
        const bool blackBelow = inOctave == 2 || inOctave == 4 || inOctave == 7 || inOctave == 9 || inOctave == 11;
        const bool blackAbove = inOctave == 0 || inOctave == 2 || inOctave == 5 || inOctave == 7 || inOctave == 9;
        key->setAttribute ("x", w.px ((float) white * whiteWidth));
        key->setAttribute ("y", 0);
        key->setAttribute ("img", blackBelow && blackAbove ? strips.whiteKeyBoth : (blackBelow ? strips.whiteKeyLower : strips.whiteKeyUpper));
        // The ends clear these flags. Within this range they change nothing, because the first key
        // is a C and the last (71) is a B, but they matter if the range moves.
        key->setAttribute ("left", blackBelow && note > firstKey ? 1 : 0);
        key->setAttribute ("right", blackAbove && note < lastKey ? 1 : 0);
        // The counter advances only for white keys, so each key's x comes from the number of white
        // keys before it.
        ++white;
    }

    auto& pictures = p.add ("ImgPictureDisplay", "Instrument", 560.0f, 12.0f);
    // The display is placed as a 100 x 100 box. The callback below writes its label in the 12 px
    // just under it.
    w.place (pictures, 560.0f, 12.0f, 100.0f, 100.0f);
    auto* list = pictures.createNewChildElement ("pictures");
    for (const auto& entry : strips.pictures)
        list->createNewChildElement ("picture")->setAttribute ("file", entry);
    p.paint ([] (juce::Graphics& g, const Context& c) {
        engravedText (g, c, "INSTRUMENT", { 560.0f, 116.0f, 100.0f, 12.0f }, c.font (SkinFonts::condensedBold, 9.5f),
                      juce::Justification::centred, c.palette.inkDim);
        engravedText (g, c, "Play the drums from the keys: C1 is the bass drum.", { 690.0f, 40.0f, 420.0f, 16.0f },
                      c.font (SkinFonts::sans, 12.0f), juce::Justification::centredLeft, c.palette.inkDim);
    });
    // Finishing turns the queued paint callbacks and widgets into the panel element, with its
    // background image under the given name.
    return p.finish ("drums_background", true);
}
