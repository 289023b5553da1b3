// The showcase skin's main panel. Every widget is bound to a parameter of the instrument whose
// kind the widget accepts and whose meaning fits it; the geometry of each widget and of what the
// background draws for it (wells, slots, captions) comes from the same numbers.

#include "ShowcaseLayout.h"

#include "PanelBuilder.h"
#include "ShowcaseParts.h"

using namespace SkinArt;

namespace
{
// These are skin units of the main panel; the header band runs from y 0 to 60.
constexpr float panelWidth = 1200.0f, panelHeight = 800.0f;
constexpr float headerHeight = 60.0f;

/** Where the sections sit, in skin units. */
const juce::Rectangle<float> masterArea { 16.0f, 72.0f, 574.0f, 332.0f };
// Sections are 16 px apart horizontally and 12 px apart vertically: master ends at x 590 and
// processing starts at 606, and processing ends at y 222 where pattern starts at 234. The drums
// area ends at y 784, 16 px above the panel's bottom.
const juce::Rectangle<float> processingArea { 606.0f, 72.0f, 578.0f, 150.0f };
const juce::Rectangle<float> patternArea { 606.0f, 234.0f, 578.0f, 170.0f };
const juce::Rectangle<float> grooveArea { 16.0f, 416.0f, 1168.0f, 180.0f };
const juce::Rectangle<float> drumsArea { 16.0f, 608.0f, 1168.0f, 176.0f };

// Paints the title band and places the preset widgets over the screen it draws; the widget
// positions repeat the numbers used in the drawing.
void header (PanelBuilder& p, ShowcaseStrips& strips)
{
    p.paint ([] (juce::Graphics& g, const Context& c) {
        const juce::Rectangle<float> band (0.0f, 0.0f, panelWidth, headerHeight);
        // A vertical gradient runs from a brightened to a darkened panel colour across the
        // header's 60 px.
        g.setGradientFill (juce::ColourGradient (c.palette.panelBottom.brighter (0.08f), 0.0f, 0.0f,
                                                 c.palette.panelBottom.darker (0.35f), 0.0f, headerHeight, false));
        g.fillRect (band);
        // A dark line at y 59 and a light one at y 60 form the edge under the header.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRect (0.0f, headerHeight - 1.0f, panelWidth, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRect (0.0f, headerHeight, panelWidth, 1.0f);
        engravedText (g, c, "TAMBOREL 2", { 24.0f, 10.0f, 200.0f, 28.0f }, c.font (SkinFonts::sansBold, 24.0f),
                      juce::Justification::centredLeft, c.palette.ink);
        engravedText (g, c, "SKIN SHOWCASE", { 26.0f, 36.0f, 200.0f, 14.0f }, c.font (SkinFonts::condensedBold, 11.0f),
                      juce::Justification::centredLeft, c.palette.accent);
        // The preset screen.
        recessedWell (g, c, { 454.0f, 14.0f, 300.0f, 32.0f }, 4.0f, c.palette.screen);
        engravedText (g, c, "SCENE", { 380.0f, 16.0f, 30.0f, 28.0f }, c.font (SkinFonts::condensedBold, 10.0f),
                      juce::Justification::centredLeft, c.palette.inkDim);
        // The screws sit at x 8 and 1192, halfway down the header.
        for (const float x : { 8.0f, panelWidth - 8.0f })
            screw (g, c, { x, 30.0f }, 4.0f, 35.0f);
    });

    // The previous button sits between the SCENE caption and the screen.
    auto& previous = p.add ("ImgButton", "PresetPrevious", 418.0f, 16.0f);
    previous.setAttribute ("img", strips.presetPrevious);
    // The name display sits 4 px inside the well on the left and right and 2 px at the top and
    // bottom, so the well {454, 14, 300, 32} gives {458, 16, 292, 28}.
    auto& name = p.add ("PresetNameDisplay", "PresetName", 458.0f, 16.0f);
    p.writer.place (name, 458.0f, 16.0f, 292.0f, 28.0f);
    name.setAttribute ("param", "Scene Preset");
    name.setAttribute ("shadow", "");
    name.setAttribute ("justification", "centred");
    name.setAttribute ("txtCol", PanelBuilder::colour (p.colours().screenInk));
    // The background is transparent so the drawn well shows behind the text.
    name.setAttribute ("bkgCol", "00000000");
    name.addChildElement (p.writer.fontElement (SkinFonts::sansBold, 15.0f).release());
    auto& next = p.add ("ImgButton", "PresetNext", 760.0f, 16.0f);
    next.setAttribute ("img", strips.presetNext);
    auto& save = p.add ("ImgButton", "PresetSave", 796.0f, 16.0f);
    save.setAttribute ("img", strips.presetSave);
    auto& settings = p.add ("ImgButton", "Settings", 1148.0f, 12.0f);
    settings.setAttribute ("img", strips.settings);
}

// Master binds three widgets to Master Output Volume (the knob, a numeric display and a meter), so
// one parameter can be read three ways.
void master (PanelBuilder& p, ShowcaseStrips& strips)
{
    const auto area = masterArea;
    p.paint ([area] (juce::Graphics& g, const Context& c) { section (g, c, area, "Master bus"); });

    // Output: a knob with a circular scale, the same parameter on a numeric display and a meter.
    auto& output = p.add ("ImgKnob", "MasterOutput", 52.0f, 120.0f);
    output.setAttribute ("img", strips.knobLarge);
    output.setAttribute ("param", "Master Output Volume");
    // The scale is a CircularScale child of the knob element, running from -inf to +12 with its
    // angle at -135.
    auto& outputScale = PanelBuilder::container (output, "CircularScale");
    outputScale.setAttribute ("min", "-inf");
    outputScale.setAttribute ("max", "+12");
    outputScale.setAttribute ("angle", "-135");
    outputScale.setAttribute ("txtCol", PanelBuilder::colour (p.colours().inkDim));
    // The caption goes through checkCaption before it becomes the scale's label, in the same way
    // as QUALITY below.
    checkCaption (p, "OUTPUT");
    outputScale.setAttribute ("label", "OUTPUT");

    numericDisplay (p, "MasterOutputValue", "Master Output Volume", { 160.0f, 132.0f }, "dB", "LEVEL");

    auto& meterAnim = p.add ("ImgAnim", "MasterOutputMeter", 246.0f, 112.0f);
    meterAnim.setAttribute ("img", strips.meter);
    meterAnim.setAttribute ("param", "Master Output Volume");

    // The limiter: two knobs with captions, one plain knob with an engraved caption.
    labelledKnob (p, "LimiterThreshold", "Master Limiter Threshold", strips.knobMedium, { 300.0f, 124.0f }, "THRESHOLD");
    labelledKnob (p, "LimiterRelease", "Master Limiter Release", strips.knobMedium, { 424.0f, 124.0f }, "RELEASE");
    auto& attack = p.add ("ImgKnob", "LimiterAttack", 524.0f, 232.0f);
    attack.setAttribute ("img", strips.knobSmall);
    attack.setAttribute ("param", "Master Limiter Attack");
    // The attack knob has no label; its caption is engraved into the background, centred on x 548
    // at y 284.
    p.paint ([] (juce::Graphics& g, const Context& c) {
        engravedText (g, c, "ATTACK", { 508.0f, 284.0f, 80.0f, 14.0f }, c.font (SkinFonts::condensedBold, 11.0f),
                      juce::Justification::centred, c.palette.ink);
    });

    // Switches with their lamps.
    toggleWithLamp (p, "LimiterActive", "Master Limiter Active", strips.toggleLimiter, strips.lampAccent, { 40.0f, 250.0f });
    toggleWithLamp (p, "SoftClip", "Master Limiter Soft Clip", strips.toggleSoftClip, strips.lampGreen, { 40.0f, 298.0f });

    // Bus levels on vertical faders with scales; the crossover on a horizontal fader.
    verticalFader (p, "Bus1Level", "Bus 1 Level", strips, { 212.0f, 246.0f }, "BUS 1");
    verticalFader (p, "Bus2Level", "Bus 2 Level", strips, { 298.0f, 246.0f }, "BUS 2");
    // The crossover fader is bound to the multiband compressor's band 1/2 frequency parameter.
    horizontalFader (p, "CrossoverLow", "Master MB Comp B1/B2 Frq", strips, { 360.0f, 318.0f }, "CROSSOVER 1/2");
}

void processing (PanelBuilder& p, ShowcaseStrips& strips)
{
    const auto area = processingArea;
    p.paint ([area] (juce::Graphics& g, const Context& c) { section (g, c, area, "Processing"); });

    // Quality on a rotary selector whose spokes match its detents, and on a combo box.
    auto& quality = p.add ("ImgSwitch", "QualitySelector", 642.0f, 116.0f);
    quality.setAttribute ("img", strips.qualitySwitch);
    quality.setAttribute ("style", "Rotary");
    quality.setAttribute ("param", "Processing Quality");
    // The quality switch gets its own CircularScale child, with the scale string "----" and an
    // angle of -60.
    auto& qualityScale = PanelBuilder::container (quality, "CircularScale");
    qualityScale.setAttribute ("scale", "----");
    qualityScale.setAttribute ("angle", "-60");
    qualityScale.setAttribute ("txtCol", PanelBuilder::colour (p.colours().inkDim));
    checkCaption (p, "QUALITY");
    qualityScale.setAttribute ("label", "QUALITY");

    // The same Processing Quality parameter also drives a combo box beside the rotary switch.
    comboBox (p, "QualityMenu", "Processing Quality", strips, { 760.0f, 128.0f }, "QUALITY MENU");
    cyclicButton (p, "LookAhead", "Master MB Comp L.Ahead", strips, { 920.0f, 124.0f }, "LOOK-AHEAD");

    // A latching ImgButton: "toggle" set to "1" makes it hold its state, and Pattern Follow below
    // does the same.
    auto& midiOut = p.add ("ImgButton", "MidiOut", 1078.0f, 122.0f);
    midiOut.setAttribute ("img", strips.toggleMidiOut);
    midiOut.setAttribute ("toggle", "1");
    midiOut.setAttribute ("param", "Enable Midi Out");
}

void pattern (PanelBuilder& p, ShowcaseStrips& strips)
{
    const auto area = patternArea;
    p.paint ([area] (juce::Graphics& g, const Context& c) { section (g, c, area, "Pattern"); });

    leverSwitches (p, strips);
    verticalSliderChoice (p, "ScaleRate", "Pattern Scale Rate", strips, { 900.0f, 292.0f }, "RATE");
    numericDisplay (p, "Shuffle", "Pattern Shuffle", { 1040.0f, 290.0f }, "%", "SHUFFLE", true);

    // Randomize has no toggle attribute, so it acts only while pressed, whereas Follow latches.
    auto& randomize = p.add ("ImgButton", "RandomizeNext", 1014.0f, 350.0f);
    randomize.setAttribute ("img", strips.momentaryRandom);
    randomize.setAttribute ("param", "Pattern Randomize Draw Next");
    auto& follow = p.add ("ImgButton", "PatternFollow", 1096.0f, 350.0f);
    follow.setAttribute ("img", strips.toggleFollow);
    follow.setAttribute ("toggle", "1");
    follow.setAttribute ("param", "Pattern Follow");
}

// Groove draws its section frame and leaves the layout of its four groups to the helpers.
void groove (PanelBuilder& p, ShowcaseStrips& strips)
{
    const auto area = grooveArea;
    p.paint ([area] (juce::Graphics& g, const Context& c) { section (g, c, area, "Dynamics and groove"); });
    patternNameAndNumber (p, strips);
    volumeMixer (p, strips);
    grooveRoom (p);
    randomAmount (p, strips);
}
} // namespace

// Builds two descriptions that share one set of strips: "Showcase" with the main panel, and the
// drums panel under includedDescription, which the main panel pulls in through an Include element.
void ShowcaseLayout::build (SkinWriter& writer) const
{
    // The strips are created once here and reused by both descriptions.
    ShowcaseStrips strips (writer);

    PanelBuilder main (writer, "Main", panelWidth, panelHeight);
    header (main, strips);
    master (main, strips);
    processing (main, strips);
    pattern (main, strips);
    groove (main, strips);

    // The drums panel comes from the second description.
    const auto drums = drumsArea;
    main.paint ([drums] (juce::Graphics& g, const Context& c) { section (g, c, drums, "Drums"); });
    // The include sits 12 px inside the drums area and 28 px below its top, clear of the section
    // title, which puts it at (28, 636).
    auto& include = main.add ("Include", "Drums", drums.getX() + 12.0f, drums.getY() + 28.0f);
    include.setAttribute ("source", includedDescription);

    auto root = makeDescriptionRoot ("{6a1f0c52-3b7e-4d2a-9c1e-5f0b7d3a2e61}");
    // The main panel is finished only after every section has painted and added its widgets.
    root->addChildElement (main.finish ("background").release());
    writer.addDescription ("Showcase", *root);

    auto drumsRoot = makeDescriptionRoot ("{c3d9e8a4-7f21-4b6c-8e05-2a9d4f6b1c37}");
    // The drums panel gets the size left inside the drums section, 24 px narrower and 40 px
    // shorter: 1144 by 136.
    drumsRoot->addChildElement (buildDrumsPanel (writer, strips, drums.getWidth() - 24.0f, drums.getHeight() - 40.0f).release());
    writer.addDescription (includedDescription, *drumsRoot);
}
