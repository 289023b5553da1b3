// The Strip view: the instrument row, the selected instrument's channel strip, and the buses.

#include "ProductLayout.h"

#include "engine/InstrumentType.h"

namespace ProductSkin
{
using namespace ProductArt;
using namespace TAMBOREL;

void buildBuses (PanelWriter& view);

namespace
{
constexpr int instrumentCount = 17;
// Every panel in this view is laid out in one column, and right-hand edges are computed as columnX
// + columnW (668).
constexpr float columnX = 8.0f, columnW = 660.0f;

// Draws a plate slightly darker than the light surface, with its title inset 8 px from the left
// and 4 px from the top. The caption's 13 px height leaves room below for the controls the caller
// places.
void subBox (PanelWriter& view, juce::Rectangle<float> r, const juce::String& title)
{
    view.decorate ([r] (juce::Graphics& g, const SkinArt::Context& c) { drawPlate (g, c, r, Colours::surfaceLight.darker (0.15f), 4.0f, false); });
    view.caption ({ r.getX() + 8.0f, r.getY() + 4.0f, r.getWidth() - 16.0f, 13.0f }, title, 10.0f, Colours::strips, true,
                  juce::Justification::centredLeft);
}

/** A vertical ladder of six segments; LED 1 is the lowest and fills first. */
void ladder (PanelWriter& view, const juce::String& prefix, float x, float bottom)
{
    // Segment i's top sits at bottom - 8*i: LED 1 spans bottom-8 to bottom-1 and LED 6 starts at
    // bottom-48, leaving a 1 px gap between the 7 px segments. LEDs 1 to 4 are green, LED 5 yellow
    // and LED 6 red.
    for (int i = 1; i <= 6; ++i)
    {
        const auto colour = i <= 4 ? Colours::ledGreen : (i == 5 ? Colours::ledYellow : Colours::ledRed);
        view.segment (prefix + juce::String (i), x, bottom - (float) i * 8.0f, 12.0f, 7.0f, colour);
    }
}
} // namespace

void buildStripView (PanelWriter& view)
{
    view.accent = Colours::strips;

    // Instrument row: choose the strip, see each instrument's activity, solo and mute.
    const juce::Rectangle<float> row (columnX, 8.0f, columnW, 78.0f);
    view.section (row, "INSTRUMENTS", Colours::strips);
    // Centres the row of 36 px buttons on a 38 px pitch without counting the last button's 2 px
    // gap: (660 - 646 + 2) / 2 = 8, so x0 = 16 and the buttons span 16 to 660, leaving 8 px on
    // each side of the column (8 to 668).
    const float pitch = 38.0f, x0 = columnX + (columnW - pitch * instrumentCount + 2.0f) * 0.5f;
    for (int t = 0; t < instrumentCount; ++t)
    {
        const auto a = instrumentTypeAbbreviation (t);
        const auto n = instrumentTypeName (t);
        const float x = x0 + (float) t * pitch;
        // The select button's name keeps the spaces of the instrument name, while its second
        // string has them removed.
        view.stateButton (n + " Strip Select", "Select " + n.removeCharacters (" ") + " Strip", x, 30.0f, 36.0f, 22.0f, a, 11.0f,
                          familyColour (t));
        // The three 11 px LEDs sit at offsets 1, 12.5 and 24 and together cover the 36 px button
        // above them. The activity LED gets an empty second argument, while the solo and mute LEDs
        // get the same " Solo" and " Mute" strings the strip panels below use.
        view.led ("Strip " + a + " Activity Alt", {}, x + 1.0f, 58.0f, 11.0f, Colours::ledGreen);
        view.led ("Strip " + a + " Solo Alt", a + " Solo", x + 12.5f, 58.0f, 11.0f, Colours::ledYellow);
        view.led ("Strip " + a + " Mute Alt", a + " Mute", x + 24.0f, 58.0f, 11.0f, Colours::ledRed);
    }
    view.caption ({ row.getRight() - 190.0f, row.getY() + 3.0f, 180.0f, 12.0f }, "activity  /  solo  /  mute", 9.0f, Colours::label,
                  false, juce::Justification::centredRight);

    // The selected instrument's strip.
    const juce::Rectangle<float> strip (columnX, 94.0f, columnW, viewHeight - 94.0f - 8.0f);
    view.section (strip, {}, Colours::strips, 26.0f);
    // Each frame index is passed straight to instrumentTypeName and familyColour, so frame t shows
    // instrument t in its family colour.
    const auto nameImg = view.skin.strip ("strip instrument name", 17, 150.0f, 20.0f, [] (juce::Graphics& g, const SkinArt::Context& c, int frame, juce::Rectangle<float> r) {
        drawCaption (g, c, r, instrumentTypeName (frame).toUpperCase(), familyColour (frame), 12.0f, true, juce::Justification::centredLeft);
    });
    // Each upper-case name is checked at the 12 pt size and 150 px width the frames are drawn
    // with, so these values must match the strip above.
    for (int t = 0; t < instrumentCount; ++t)
        view.skin.checkText ("Strip Instrument Name", instrumentTypeName (t).toUpperCase(), 12.0f, 150.0f, true);
    // The animated image widget takes its frames from nameImg.
    auto& name = view.widget ("ImgAnim", "Strip Instrument Name", columnX + 12.0f, 97.0f);
    name.setAttribute ("img", nameImg);
    view.led ("Strip Instrument Activity", {}, columnX + 164.0f, 101.0f, 12.0f, Colours::ledGreen);
    view.caption ({ columnX + 190.0f, 99.0f, 50.0f, 16.0f }, "Preset", 9.5f, Colours::dim, true, juce::Justification::centredRight);
    auto& preset = view.text ("PresetNameDisplay", "Instrument Preset Name", {}, columnX + 246.0f, 97.0f, 250.0f, 20.0f, 11.0f);
    preset.setAttribute ("showPrevNext", 1);
    // One small panel per instrument with its strip solo and mute; the editor shows the selected one.
    for (int t = 0; t < instrumentCount; ++t)
    {
        const auto a = instrumentTypeAbbreviation (t);
        // All 17 panels are placed at the same spot, x = 518 to 660, the right end of the strip's
        // header.
        auto& own = view.panel (instrumentTypeName (t) + " Strip Panel", columnX + columnW - 150.0f, 97.0f, 142.0f, 20.0f);
        own.led ("Strip " + a + " Solo", a + " Solo", 8.0f, 3.0f, 14.0f, Colours::ledYellow);
        own.caption ({ 24.0f, 3.0f, 40.0f, 14.0f }, "Solo", 9.5f, Colours::label, false, juce::Justification::centredLeft);
        own.led ("Strip " + a + " Mute", a + " Mute", 74.0f, 3.0f, 14.0f, Colours::ledRed);
        own.caption ({ 90.0f, 3.0f, 40.0f, 14.0f }, "Mute", 9.5f, Colours::label, false, juce::Justification::centredLeft);
    }

    // With the strip at y 94, the body starts at 126, below the 26 px header passed to the section
    // above, and ends 8 px above the strip's bottom.
    const float bodyY = strip.getY() + 32.0f, bodyH = strip.getBottom() - bodyY - 8.0f;
    const float cell = 56.0f;

    // Filter and EQ: four columns (low cut, high cut, two peaks).
    const juce::Rectangle<float> eq (columnX + 8.0f, bodyY, 4.0f * cell + 12.0f, bodyH);
    subBox (view, eq, "FILTER / EQ");
    control (view, "Filter/EQ Active", eq.getRight() - 66.0f, eq.getY() - 11.0f, 62.0f, "On");
    // Rows sit at ry-10, ry+26, ry+76 and ry+126; all four sub-boxes use this grid, so their
    // controls line up.
    const float cx = eq.getX() + 6.0f, ry = eq.getY() + 22.0f;
    control (view, "Lo Cut Active", cx, ry - 10.0f, cell, "Lo Cut");
    control (view, "Lo Cut Freq", cx, ry + 26.0f, cell, "Freq");
    control (view, "Lo/Hi Cut Resonance", cx, ry + 76.0f, cell, "Reso");
    control (view, "Hi Cut Active", cx + cell, ry - 10.0f, cell, "Hi Cut");
    control (view, "Hi Cut Freq", cx + cell, ry + 26.0f, cell, "Freq");
    for (int peak = 1; peak <= 2; ++peak)
    {
        const auto prefix = "Peak EQ " + juce::String (peak) + " ";
        // Peak 1 lands in column 2 and peak 2 in column 3, after the low cut and high cut columns.
        const float px = cx + (float) (peak + 1) * cell;
        control (view, prefix + "Active", px, ry - 10.0f, cell, "Peak " + juce::String (peak));
        control (view, prefix + "Freq", px, ry + 26.0f, cell, "Freq");
        control (view, prefix + "Width", px, ry + 76.0f, cell, "Width");
        control (view, prefix + "Gain", px, ry + 126.0f, cell, "Gain");
    }
    view.command ("Strip FilterEQ Copy", {}, eq.getX() + 8.0f, eq.getBottom() - 26.0f, 56.0f, 20.0f, "Copy");
    view.command ("Strip FilterEQ Paste", {}, eq.getX() + 68.0f, eq.getBottom() - 26.0f, 56.0f, 20.0f, "Paste");

    // Compressor.
    const juce::Rectangle<float> comp (eq.getRight() + 4.0f, bodyY, 2.0f * cell + 12.0f, bodyH);
    subBox (view, comp, "COMPRESSOR");
    const float kx = comp.getX() + 6.0f;
    control (view, "Compressor Active", kx, ry - 10.0f, cell, "On");
    control (view, "Compressor Pre EQ", kx + cell, ry - 10.0f, cell, "Pre EQ");
    control (view, "Compressor Threshold", kx, ry + 26.0f, cell, "Thresh");
    control (view, "Compressor Ratio", kx + cell, ry + 26.0f, cell, "Ratio");
    control (view, "Compressor Attack", kx, ry + 76.0f, cell, "Attack");
    control (view, "Compressor Release", kx + cell, ry + 76.0f, cell, "Release");
    // Look-ahead takes both columns of the bottom row.
    control (view, "Compressor Look Ahead", kx, ry + 126.0f, 2.0f * cell, "Look-ahead");
    view.command ("Strip Compressor Copy", {}, comp.getX() + 6.0f, comp.getBottom() - 26.0f, 54.0f, 20.0f, "Copy");
    view.command ("Strip Compressor Paste", {}, comp.getX() + 64.0f, comp.getBottom() - 26.0f, 54.0f, 20.0f, "Paste");

    // Output and send, each with its meter.
    const juce::Rectangle<float> out (comp.getRight() + 4.0f, bodyY, 2.0f * cell + 12.0f, bodyH);
    subBox (view, out, "OUTPUT");
    const float ox = out.getX() + 6.0f;
    control (view, "Route", ox, ry - 10.0f, cell, "Route");
    // The slot read-out sits in a well of its own, so the editor hiding it (the strip goes to the
    // master) leaves an empty display under its caption, not a caption over nothing.
    const juce::Rectangle<float> slotWell (ox + cell + 12.0f, ry - 3.0f, 34.0f, 20.0f);
    view.decorate ([slotWell] (juce::Graphics& g, const SkinArt::Context& c) { drawPlate (g, c, slotWell, Colours::well, 3.0f, false); });
    auto& slot = view.text ("NumericDisplay", "Strip Bus Slot", "Bus Slot", ox + cell + 14.0f, ry - 2.0f, 30.0f, 18.0f, 12.0f);
    slot.setAttribute ("shdCol", "30dcce9e");
    view.caption ({ ox + cell, ry + 17.0f, cell, 12.0f }, "Slot", 9.5f);
    control (view, "Panning", ox, ry + 26.0f, cell, "Pan");
    control (view, "Stereo Spread", ox + cell, ry + 26.0f, cell, "Spread");
    control (view, "Level", ox, ry + 76.0f, cell, "Level");
    // With bottom at ry+128, the six segments run from ry+120 (LED 1) up to ry+80 (LED 6), beside
    // the Level control.
    ladder (view, "Strip VU Led ", ox + cell + 22.0f, ry + 128.0f);

    // Send takes the remaining width up to 8 px inside the column: the output box ends at 508, so
    // send spans 512 to 660, 148 px.
    const juce::Rectangle<float> send (out.getRight() + 4.0f, bodyY, columnX + columnW - 8.0f - out.getRight() - 4.0f, bodyH);
    subBox (view, send, "SEND");
    const float sx = send.getX() + 6.0f;
    control (view, "Send Route", sx, ry - 10.0f, cell, "Route");
    control (view, "Send Slot", sx + cell, ry - 10.0f, cell, "Slot");
    control (view, "Send Panning", sx, ry + 26.0f, cell, "Pan");
    control (view, "Send Stereo Spread", sx + cell, ry + 26.0f, cell, "Spread");
    control (view, "Send Amount", sx, ry + 76.0f, cell, "Amount");
    ladder (view, "Strip Bus VU Led ", sx + cell + 22.0f, ry + 128.0f);
    control (view, "Send Pre Level", sx, ry + 126.0f, 2.0f * cell, "Pre Level");

    // Buses are added after the strip, into the same view.
    buildBuses (view);
}
} // namespace ProductSkin
