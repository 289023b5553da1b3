// The internal sequencer's panel: transport and pattern choice, pattern settings, the pattern
// editor's tool bar and place, and the draw, tap and randomize panels.

#include "ProductLayout.h"

namespace ProductSkin
{
using namespace ProductArt;

namespace
{
// Three columns across the 1290 width: left 8 to 292, centre 300 to 836, and right 844 to 1282,
// which makes the right column 438 wide.
constexpr float leftX = 8.0f, leftW = 284.0f;
constexpr float centreX = 300.0f, centreW = 536.0f;
constexpr float rightX = 844.0f, rightW = editorWidth - 8.0f - 844.0f;
constexpr float gridX = 16.0f, gridY = 70.0f, buttonW = 62.0f, buttonH = 30.0f, gap = 6.0f;
// The grid is 4 x 62 + 3 x 6 = 266 wide and 3 x 30 + 2 x 6 = 102 tall.
constexpr float gridW = 4.0f * buttonW + 3.0f * gap, gridH = 3.0f * buttonH + 2.0f * gap;

/** The twelve position buttons (4 x 3, reading order) and four bank buttons of one pattern panel. */
void patternButtons (PanelWriter& panel, bool host)
{
    const char* notes[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    for (int i = 0; i < 12; ++i)
    {
        // Button i goes in column i % 4 and row i / 4, so i = 5 lands at (68, 36).
        const float x = (float) (i % 4) * (buttonW + gap), y = (float) (i / 4) * (buttonH + gap);
        // Host widgets are named by note letter and live ones by a two-digit number. Both variants
        // pass the same second name, "Select Pattern n".
        const auto name = host ? juce::String ("Select Pattern ") + notes[i] : "Select Pattern " + juce::String (i + 1).paddedLeft ('0', 2);
        panel.stateButton (name, "Select Pattern " + juce::String (i + 1), x, y, buttonW, buttonH,
                           host ? juce::String (notes[i]) : juce::String (i + 1), 13.0f);
    }
    const char* banks[] = { "A", "B", "C", "D" };
    for (int j = 0; j < 4; ++j)
    {
        const auto name = host ? "Select Octave " + juce::String (j) : juce::String ("Select Bank ") + banks[j];
        // The bank row sits 8 below the grid at 110, so the panel needs gridH + 32 = 134 to hold
        // it.
        panel.stateButton (name, juce::String ("Select Bank ") + banks[j], (float) j * (buttonW + gap), gridH + 8.0f, buttonW, 24.0f,
                           host ? "Oct " + juce::String (j) : juce::String ("Bank ") + banks[j], 10.0f, Colours::cream);
    }
}

void modeSection (PanelWriter& panel, const juce::String& title)
{
    // The mode panels fill with the base colour and draw their section frame over their whole
    // area.
    panel.fill = Colours::base;
    panel.section ({ 0.0f, 0.0f, panel.width, panel.height }, title, Colours::sequencer);
}
} // namespace

void buildInternalSequencer (PanelWriter& bottom)
{
    bottom.fill = Colours::base;
    bottom.accent = Colours::sequencer;

    // Transport and pattern choice.
    bottom.section ({ leftX, 6.0f, leftW, internalBottomHeight - 12.0f }, "SEQUENCER", Colours::sequencer);
    bottom.stateButton ("Start Stop", "Sequencer Start/Stop", gridX, 30.0f, 84.0f, 30.0f, "Start/Stop", 11.0f);
    // Two frames, and each draws both halves. The half whose index equals the frame is lit, so
    // frame 0 marks LIVE and frame 1 marks HOST.
    const auto modeImg = bottom.skin.strip ("sequencer mode", 2, 104.0f, 26.0f, [] (juce::Graphics& g, const SkinArt::Context& c, int frame, juce::Rectangle<float> r) {
        drawPlate (g, c, r.reduced (1.0f), Colours::well, 4.0f, false);
        for (int i = 0; i < 2; ++i)
        {
            auto half = r.reduced (3.0f).withWidth ((r.getWidth() - 6.0f) * 0.5f).translated ((float) i * (r.getWidth() - 6.0f) * 0.5f, 0.0f);
            if (i == frame)
                drawPlate (g, c, half, Colours::orange.interpolatedWith (Colours::surfaceLight, 0.4f), 3.0f, true);
            drawCaption (g, c, half, i == 0 ? "LIVE" : "HOST", i == frame ? juce::Colour (0xff1c1e1e) : Colours::dim, 10.0f, true);
        }
    });
    auto& mode = bottom.widget ("ImgSwitch", "Sequencer Mode", gridX + 90.0f, 32.0f);
    mode.setAttribute ("img", modeImg);
    mode.setAttribute ("param", "Sequencer Mode");
    mode.setAttribute ("style", "Horizontal");
    // A 52-pixel thumb is half the 104-pixel strip, one position per half.
    mode.setAttribute ("thumb", bottom.skin.px (52.0f));
    mode.setAttribute ("noDrag", 1);
    bottom.command ("Seq Live Mode Settings", {}, gridX + 200.0f, 32.0f, 66.0f, 26.0f, "Options");

    // The live and host panels share one place; the placeholder below covers only the button grid,
    // without the bank row.
    auto& live = bottom.panel ("Pattern Live Panel", gridX, gridY, gridW, gridH + 32.0f);
    patternButtons (live, false);
    auto& host = bottom.panel ("Pattern Host Panel", gridX, gridY, gridW, gridH + 32.0f);
    patternButtons (host, true);
    // The drop target over the pattern buttons takes this place; the buttons tile it exactly.
    bottom.panel ("Pattern Drag Placeholder", gridX, gridY, gridW, gridH);

    // 40 below the grid clears the bank row (110 + 24) with 6 to spare, so the name sits at 212.
    const float nameY = gridY + gridH + 40.0f;
    bottom.text ("PresetNameDisplay", "Pattern Name", "Pattern Name", gridX, nameY, gridW, 22.0f, 12.0f)
        .setAttribute ("placeholder", "Untitled pattern");

    // Four cells of 66.5 split the grid width.
    const float setY = nameY + 28.0f, cell = gridW / 4.0f;
    control (bottom, "Pattern Scale Rate", gridX, setY, cell, "Rate");
    control (bottom, "Pattern Scale Modifier", gridX + cell, setY, cell, "Modifier");
    control (bottom, "Pattern Shuffle", gridX + 2.0f * cell, setY, cell, "Shuffle");
    control (bottom, "Pattern Length", gridX + 3.0f * cell, setY, cell, "Steps");

    // The attribute the pattern editor's lower lane edits, with that attribute's settings.
    const float attrY = setY + 50.0f;
    control (bottom, "Pattern Attributes Edit Mode", gridX, attrY, cell, "Lane");
    const float attrX = gridX + cell, attrW = gridW - cell;
    // The dynamics, flam and sub panels share one place, right of the lane selector. Each control
    // takes a third of 199.5, the same 66.5 as a grid cell.
    auto& dynamics = bottom.panel ("Dynamics Panel", attrX, attrY, attrW, 48.0f);
    control (dynamics, "Pattern Dynamics Normal", 0.0f, 0.0f, attrW / 3.0f, "Normal");
    control (dynamics, "Pattern Dynamics Accented", attrW / 3.0f, 0.0f, attrW / 3.0f, "Accent");
    control (dynamics, "Pattern Dynamics Global Boost", 2.0f * attrW / 3.0f, 0.0f, attrW / 3.0f, "Boost");
    auto& flam = bottom.panel ("Flam Panel", attrX, attrY, attrW, 48.0f);
    control (flam, "Pattern Flam Delay", 0.0f, 0.0f, attrW / 3.0f, "Delay");
    control (flam, "Pattern Flam Volume", attrW / 3.0f, 0.0f, attrW / 3.0f, "Volume");
    auto& sub = bottom.panel ("Sub Panel", attrX, attrY, attrW, 48.0f);
    control (sub, "Pattern Sub Step Start Volume", 0.0f, 0.0f, attrW / 3.0f, "Start");
    control (sub, "Pattern Sub Step End Volume", attrW / 3.0f, 0.0f, attrW / 3.0f, "End");

    const float optY = attrY + 52.0f;
    control (bottom, "Pattern Follow", gridX, optY, cell, "Follow");
    // Host Link's extra 8 is taken from the track-order cell, so the row still totals the grid
    // width.
    control (bottom, "Host Link", gridX + cell, optY, cell + 8.0f, "Host Link");
    control (bottom, "Seq Tracks Order", gridX + 2.0f * cell + 8.0f, optY, 2.0f * cell - 8.0f, "Track order");

    // Tool bar of the pattern editor.
    bottom.decorate ([] (juce::Graphics& g, const SkinArt::Context& c) { drawPlate (g, c, { centreX, 6.0f, centreW, 60.0f }, Colours::surface, 4.0f, true); });
    // Two tool rows of 24 inside the plate, which runs from 6 to 66.
    const float t1 = 11.0f, t2 = 38.0f;
    bottom.command ("Pattern Draw Mode", {}, centreX + 8.0f, t1, 62.0f, 24.0f, "Draw");
    bottom.command ("Pattern Tap Mode", {}, centreX + 72.0f, t1, 62.0f, 24.0f, "Tap");
    bottom.command ("Pattern Randomize Mode", {}, centreX + 136.0f, t1, 76.0f, 24.0f, "Randomize");
    bottom.command ("Prev Pattern", "Prev Pattern", centreX + 250.0f, t1, 48.0f, 24.0f, "Prev");
    bottom.command ("Next Pattern", "Next Pattern", centreX + 300.0f, t1, 48.0f, 24.0f, "Next");
    bottom.command ("Save Pattern", "Save Pattern", centreX + 356.0f, t1, 52.0f, 24.0f, "Save");
    bottom.command ("Export Pattern", "Export Pattern", centreX + 410.0f, t1, 118.0f, 24.0f, "Export / Drag");

    bottom.caption ({ centreX + 8.0f, t2, 44.0f, 24.0f }, "Tracks", 9.5f, Colours::dim, true, juce::Justification::centredLeft);
    bottom.command ("Copy Track", "Copy Track", centreX + 52.0f, t2, 48.0f, 24.0f, "Copy");
    bottom.command ("Paste Track", "Paste Track", centreX + 102.0f, t2, 48.0f, 24.0f, "Paste");
    bottom.command ("Clear Track", "Clear Track", centreX + 152.0f, t2, 48.0f, 24.0f, "Clear");
    bottom.command ("Shift Track Left", "Shift Track Left", centreX + 202.0f, t2, 28.0f, 24.0f, juce::String::fromUTF8 ("\xe2\x97\x80"));
    bottom.command ("Shift Track Right", "Shift Track Right", centreX + 232.0f, t2, 28.0f, 24.0f, juce::String::fromUTF8 ("\xe2\x96\xb6"));
    bottom.caption ({ centreX + 272.0f, t2, 48.0f, 24.0f }, "Pattern", 9.5f, Colours::dim, true, juce::Justification::centredLeft);
    bottom.command ("Shift Pattern Left", "Shift Pattern Left", centreX + 320.0f, t2, 28.0f, 24.0f, juce::String::fromUTF8 ("\xe2\x97\x80"));
    bottom.command ("Shift Pattern Right", "Shift Pattern Right", centreX + 350.0f, t2, 28.0f, 24.0f, juce::String::fromUTF8 ("\xe2\x96\xb6"));
    bottom.command ("Pattern Clear", "Pattern Clear", centreX + 380.0f, t2, 48.0f, 24.0f, "Clear");
    bottom.command ("Pattern Copy", "Pattern Copy", centreX + 430.0f, t2, 48.0f, 24.0f, "Copy");
    bottom.command ("Pattern Paste", "Pattern Paste", centreX + 480.0f, t2, 48.0f, 24.0f, "Paste");

    // The pattern editor's place: the code draws the grid over this well in the theme colours.
    const float editY = 72.0f, editH = internalBottomHeight - editY - 8.0f;
    auto& edit = bottom.panel ("Pattern Edit Panel", centreX, editY, centreW, editH);
    edit.decorate ([editH] (juce::Graphics& g, const SkinArt::Context& c) { drawPlate (g, c, { 0.0f, 0.0f, centreW, editH }, Colours::paper, 4.0f, false); });
    // The tracks placeholder leaves 24 free at the bottom of the well.
    edit.panel ("Pattern Editor Tracks Placeholder", 0.0f, 0.0f, centreW, editH - 24.0f);
    edit.panel ("Pattern Editor Placeholder", 0.0f, 0.0f, centreW, editH);

    // The export layer's panel, over the pattern editor while exporting.
    auto& drag = bottom.panel ("Seq Drag Panel", centreX, editY, centreW, editH);
    drag.fill = Colours::base.withAlpha (0.92f);
    drag.caption ({ 0.0f, 40.0f, centreW, 18.0f }, "Drag the pattern out to your host or a folder", 12.0f, Colours::cream, true);
    const auto dragImg = [&drag] (const juce::String& title, const juce::String& line) {
        return drag.skin.strip ("drag source " + title, 2, 180.0f, 120.0f, [title, line] (juce::Graphics& g, const SkinArt::Context& c, int frame, juce::Rectangle<float> r) {
            drawPlate (g, c, r.reduced (2.0f), frame == 1 ? Colours::surfaceLight.brighter (0.15f) : Colours::surfaceLight, 6.0f, true);
            drawCaption (g, c, r.withHeight (60.0f).translated (0.0f, 20.0f), title, Colours::orange, 16.0f, true);
            drawCaption (g, c, r.withTrimmedTop (70.0f).withHeight (20.0f), line, Colours::label, 10.0f);
        });
    };
    for (const auto& [label, line] : { std::pair<const char*, const char*> { "MIDI", "a standard MIDI file" },
                                       std::pair<const char*, const char*> { "PATTERN", "a Tamborel pattern file" } })
    {
        // 176 is the 180-pixel plate less the 2 trimmed from each side, checked in the same fonts
        // the strip draws with.
        drag.skin.checkText ("Seq Drag Panel", label, 16.0f, 176.0f, true);
        drag.skin.checkText ("Seq Drag Panel", line, 10.0f, 176.0f, false);
    }
    // Two 180-wide images centred on the panel with 20 between them: 78 to 258 and 278 to 458.
    auto& midi = drag.widget ("ImgAnim", "Seq Drag Midi", centreW * 0.5f - 190.0f, 100.0f);
    midi.setAttribute ("img", dragImg ("MIDI", "a standard MIDI file"));
    auto& pattern = drag.widget ("ImgAnim", "Seq Drag Pattern", centreW * 0.5f + 10.0f, 100.0f);
    pattern.setAttribute ("img", dragImg ("PATTERN", "a Tamborel pattern file"));

    // Edit modes: one panel each in the right column.
    const float modeY = 6.0f, modeH = internalBottomHeight - 12.0f;
    auto& draw = bottom.panel ("Pattern Draw Mode Panel", rightX, modeY, rightW, modeH);
    modeSection (draw, "DRAW");
    draw.caption ({ 14.0f, 28.0f, 200.0f, 14.0f }, "Velocity of drawn steps", 10.0f, Colours::label, true, juce::Justification::centredLeft);
    draw.command ("Pattern Draw Step Normal", {}, 14.0f, 46.0f, 100.0f, 26.0f, "Normal");
    draw.command ("Pattern Draw Step Accent", {}, 118.0f, 46.0f, 100.0f, 26.0f, "Accent");
    draw.caption ({ 14.0f, 86.0f, 200.0f, 14.0f }, "Articulation", 10.0f, Colours::label, true, juce::Justification::centredLeft);
    const char* articulations[][2] = { { "Pattern Draw Step No Articulation", "None" }, { "Pattern Draw Step Flam", "Flam" },
                                       { "Pattern Draw Step Sub Step 2", "Sub 2" },    { "Pattern Draw Step Sub Step 3", "Sub 3" },
                                       { "Pattern Draw Step Sub Step 4", "Sub 4" } };
    // Five buttons at 82-pixel steps; the last ends at 14 + 4 x 82 + 78 = 420, inside the 438
    // column.
    for (int i = 0; i < 5; ++i)
        draw.command (articulations[i][0], {}, 14.0f + (float) i * 82.0f, 104.0f, 78.0f, 26.0f, articulations[i][1]);
    draw.caption ({ 14.0f, 150.0f, rightW - 28.0f, 90.0f },
                  "Click a step to set it with the brush above; click it again to clear it.\n"
                  "Drag along a row to paint several steps.\n"
                  "Ctrl + click: accent on or off.   Right click: next articulation.\n"
                  "Shift + click: take a step's velocity and articulation as the brush.",
                  10.0f, Colours::dim, false, juce::Justification::topLeft);

    auto& tap = bottom.panel ("Pattern Tap Mode Panel", rightX, modeY, rightW, modeH);
    modeSection (tap, "TAP");
    tap.caption ({ 10.0f, 24.0f, 88.0f, 60.0f }, "Tap the pads\nin time while\nthe pattern\nplays.", 10.0f, Colours::dim, false,
                 juce::Justification::topLeft);
    tap.decorate ([] (juce::Graphics& g, const SkinArt::Context& c) { drawPlate (g, c, { 104.0f, 21.0f, 234.0f, 383.0f }, Colours::paper, 4.0f, false); });
    tap.panel ("Tap Buttons Placeholder", 110.0f, 24.0f, 222.0f, 376.0f);

    auto& random = bottom.panel ("Pattern Randomize Mode Panel", rightX, modeY, rightW, modeH);
    random.fill = Colours::base;
    // A 114-wide section on the left holds the buttons; the paper well fills the rest of the
    // column.
    random.section ({ 0.0f, 0.0f, 114.0f, modeH }, "RANDOM", Colours::sequencer);
    random.decorate ([modeH] (juce::Graphics& g, const SkinArt::Context& c) { drawPlate (g, c, { 114.0f, 0.0f, rightW - 114.0f, modeH }, Colours::paper, 4.0f, false); });
    const char* options[][2] = { { "Randomize Step Normal", "Normal" },     { "Randomize Step Accent", "Accent" },
                                 { "Randomize Step No Articulation", "None" }, { "Randomize Step Flam", "Flam" },
                                 { "Randomize Step Sub Step 2", "Sub 2" },  { "Randomize Step Sub Step 3", "Sub 3" },
                                 { "Randomize Step Sub Step 4", "Sub 4" } };
    random.caption ({ 8.0f, 24.0f, 104.0f, 14.0f }, "Velocities", 9.5f, Colours::label, true, juce::Justification::centredLeft);
    random.caption ({ 8.0f, 96.0f, 104.0f, 14.0f }, "Articulations", 9.5f, Colours::label, true, juce::Justification::centredLeft);
    for (int i = 0; i < 7; ++i)
    {
        // The two velocity buttons sit at 40 and 66. The articulation buttons start under their
        // caption at 112, so the last is at 216, above the Sequence caption at 252.
        const float y = i < 2 ? 40.0f + (float) i * 26.0f : 112.0f + (float) (i - 2) * 26.0f;
        random.command (options[i][0], {}, 8.0f, y, 100.0f, 24.0f, options[i][1]);
    }
    random.caption ({ 8.0f, 252.0f, 104.0f, 14.0f }, "Sequence", 9.5f, Colours::label, true, juce::Justification::centredLeft);
    random.command ("Randomize Prev", "Pattern Randomize Draw Prev", 8.0f, 268.0f, 100.0f, 26.0f, "Previous");
    random.command ("Randomize Next", "Pattern Randomize Draw Next", 8.0f, 298.0f, 100.0f, 26.0f, "Next");
    random.panel ("Randomize Amounts Placeholder", 118.0f, 8.0f, 310.0f, 390.0f);
}
} // namespace ProductSkin
