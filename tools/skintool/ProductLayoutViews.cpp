// The Synth, MIDI/Triggers and Master Bus views of the product skin.

#include "ProductLayout.h"

#include "engine/InstrumentType.h"
#include "parameters/NoteNames.h"

namespace ProductSkin
{
using namespace ProductArt;
using namespace TAMBOREL;

namespace
{
// Must equal the count in the strip view. The choke table below uses instrument indices up to 12
// inside this range.
constexpr int instrumentCount = 17;

// A column header in the family colour, with the abbreviation in 14 pt cream on top and the full
// name in 9 pt below it.
void familyHeader (PanelWriter& view, juce::Rectangle<float> r, int t)
{
    const auto colour = familyColour (t);
    view.decorate ([r, colour] (juce::Graphics& g, const SkinArt::Context& c) { drawSection (g, c, r, {}, colour, 36.0f); });
    view.caption ({ r.getX(), r.getY() + 2.0f, r.getWidth(), 18.0f }, instrumentTypeAbbreviation (t), 14.0f, Colours::cream, true);
    view.caption ({ r.getX() + 2.0f, r.getY() + 19.0f, r.getWidth() - 4.0f, 13.0f }, instrumentTypeName (t), 9.0f, Colours::label);
}
} // namespace

//==================================================================================================
void buildSynthView (PanelWriter& view)
{
    const float pitch = 74.0f, width = 72.0f;
    // Seventeen 72 px columns on a 74 px pitch span 17*74 - 2 = 1256 px, because the last column
    // has no gap. That span is centred in the editor.
    const float x0 = (editorWidth - (pitch * instrumentCount - 2.0f)) * 0.5f;
    const float top = 8.0f, height = viewHeight - 16.0f;
    const auto& table = ParameterTable::get();

    for (int t = 0; t < instrumentCount; ++t)
    {
        const auto a = instrumentTypeAbbreviation (t);
        const float x = x0 + (float) t * pitch;
        familyHeader (view, { x, top, width, height }, t);
        view.led (a + " Activity", {}, x + width - 15.0f, top + 5.0f, 11.0f, Colours::ledGreen);

        // Voice knobs: the instrument's own group, without its solo and mute switches.
        view.accent = familyColour (t);
        float y = top + 46.0f;
        // Each remaining parameter in the instrument's group gets one control, stepping 56 px down
        // from top+46: 46, 102, 158, then 214. The level divider is drawn at top+221.
        for (const auto* p : table.group (instrumentTypeName (t)))
        {
            // Solo and mute are left out here because they appear as LEDs at the foot of the
            // column.
            if (p->name.endsWith (" Solo") || p->name.endsWith (" Mute"))
                continue;
            control (view, p->name, x, y, width, shortLabel (p->name, { a + " " }));
            y += 56.0f;
        }

        const float levelY = top + 228.0f;
        // A dark 1 px line above a faint light one draws an engraved divider 7 px above the level
        // knob.
        view.decorate ([x, width, levelY] (juce::Graphics& g, const SkinArt::Context&) {
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            g.fillRect (x + 8.0f, levelY - 7.0f, width - 16.0f, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.06f));
            g.fillRect (x + 8.0f, levelY - 6.0f, width - 16.0f, 1.0f);
        });
        // The 44 px knob is centred in the 72 px column at offset 14.
        view.knob (a + " Level", a + " Level", x + (width - 44.0f) * 0.5f, levelY, 44.0f, {});
        view.caption ({ x, levelY + 45.0f, width, 12.0f }, "Level", 9.5f);

        const float ledY = levelY + 74.0f;
        // Solo sits at x+13 and mute at x+45 (72 - 27). Each is 14 px wide, so both keep a 13 px
        // margin from the column edges.
        view.led (a + " Solo", a + " Solo", x + 13.0f, ledY, 14.0f, Colours::ledYellow);
        view.led (a + " Mute", a + " Mute", x + width - 27.0f, ledY, 14.0f, Colours::ledRed);
        view.caption ({ x + 2.0f, ledY + 15.0f, 34.0f, 12.0f }, "Solo", 9.0f);
        view.caption ({ x + width - 36.0f, ledY + 15.0f, 34.0f, 12.0f }, "Mute", 9.0f);
    }

    // Chokes span the instruments they join: congas, toms, and the two hi hats.
    view.accent = Colours::orange;
    // first and last are inclusive instrument indices. The button spans those columns.
    const struct
    {
        const char* param;
        const char* text;
        int first, last;
    } chokes[] = { { "Conga Choke", "Conga Choke", 5, 7 }, { "Toms Choke", "Tom Choke", 8, 10 }, { "Hi Hat Choke", "Hat Choke", 11, 12 } };
    for (const auto& choke : chokes)
    {
        // For congas (5 to 7), x = x0 + 370 + 6 and w = 3*74 - 14 = 208. The button is inset 6 px
        // on the left and 8 px on the right of the three columns.
        const float x = x0 + (float) choke.first * pitch + 6.0f;
        const float w = (float) (choke.last - choke.first + 1) * pitch - 14.0f;
        view.toggle (choke.param, choke.param, x, top + height - 32.0f, w, 22.0f, choke.text);
    }
}

//==================================================================================================
void buildTriggersView (PanelWriter& view)
{
    // Drum map: instrument choice, the 49 keys, and the map's commands.
    const juce::Rectangle<float> mapArea (8.0f, 8.0f, editorWidth - 16.0f, 254.0f);
    view.section (mapArea, "DRUM MAP", Colours::sequencer);
    view.accent = Colours::sequencer;

    const float selectPitch = 70.0f;
    // Seventeen 66 px buttons on a 70 px pitch, centred without the last button's 4 px gap.
    const float selectX0 = (editorWidth - selectPitch * instrumentCount + 4.0f) * 0.5f;
    for (int t = 0; t < instrumentCount; ++t)
    {
        const auto a = instrumentTypeAbbreviation (t);
        view.stateButton ("Drum Map " + a + " Select", "Select " + instrumentTypeName (t).removeCharacters (" ") + " Drum Map",
                          selectX0 + (float) t * selectPitch, 32.0f, selectPitch - 4.0f, 22.0f, a, 11.0f, familyColour (t));
    }

    // 29 natural keys of 30 px; sharps centred on the lines between naturals.
    const float whiteW = 30.0f, keyH = 120.0f, blackW = 18.0f, blackH = 74.0f;
    // 49 keys from index 0 cover four octaves plus one key. That is 4*7 + 1 = 29 naturals, which
    // sets the keyboard width to 870 px.
    const float notesW = whiteW * 29.0f;
    const float notesX = (editorWidth - notesW) * 0.5f;
    auto& notes = view.panel ("Notes", notesX, 72.0f, notesW, keyH);
    notes.decorate ([notesW, keyH] (juce::Graphics& g, const SkinArt::Context&) {
        g.setColour (Colours::well);
        g.fillRect (0.0f, 0.0f, notesW, keyH);
    });
    const auto whiteImg = view.skin.strip ("key natural", 3, whiteW, keyH, [] (juce::Graphics& g, const SkinArt::Context&, int frame, juce::Rectangle<float> r) {
        drawKey (g, r, false, frame);
    });
    const auto blackImg = view.skin.strip ("key sharp", 3, blackW, blackH, [] (juce::Graphics& g, const SkinArt::Context&, int frame, juce::Rectangle<float> r) {
        drawKey (g, r, true, frame);
    });
    // white counts the naturals placed so far, so a sharp's x = white*30 - 9 centres it on the
    // line before the next natural. Index 1, for example, gives 21.
    int white = 0;
    std::vector<std::pair<juce::String, float>> sharps;
    for (int i = 0; i < 49; ++i)
    {
        const auto name = "Note_" + noteNumberToName (i).removeCharacters ("-");
        const int inOctave = i % 12;
        // The five sharp positions within each 12-step octave, counted from index 0.
        const bool black = inOctave == 1 || inOctave == 3 || inOctave == 6 || inOctave == 8 || inOctave == 10;
        if (black)
            sharps.push_back ({ name, (float) white * whiteW - blackW * 0.5f });
        else
        {
            // Key positions are relative to the Notes panel, not to the view.
            auto& key = notes.widget ("ImgButton", name, (float) white * whiteW, 0.0f);
            key.setAttribute ("img", whiteImg);
            ++white;
        }
    }
    // Sharps after the naturals, so they lie on top.
    for (const auto& [name, x] : sharps)
    {
        auto& key = notes.widget ("ImgButton", name, x, 0.0f);
        key.setAttribute ("img", blackImg);
    }

    const float buttonsY = 204.0f;
    // Four 92 px buttons on a 96 px pitch, centred using the full 384 px including the last gap.
    const float bx = (editorWidth - 4.0f * 96.0f) * 0.5f;
    view.command ("Drum Map Restore", {}, bx, buttonsY, 92.0f, 24.0f, "Restore");
    view.command ("Drum Map Load", {}, bx + 96.0f, buttonsY, 92.0f, 24.0f, "Load");
    view.command ("Drum Map Save", {}, bx + 192.0f, buttonsY, 92.0f, 24.0f, "Save");
    // Learn switches learning on and off; the editor makes it blink while learning.
    view.stateButton ("Drum Map Learn", "Drum Map Midi Learn", bx + 288.0f, buttonsY, 92.0f, 24.0f, "Learn", 10.0f)
        .setAttribute ("toggle", 1);
    view.caption ({ 16.0f, buttonsY + 28.0f, editorWidth - 32.0f, 12.0f },
                  "Choose an instrument above, then click a key (or switch Learn on and play a note) to map that note to it.",
                  9.5f, Colours::dim);

    // The three triggers.
    const float triggerY = 270.0f, triggerW = (editorWidth - 16.0f - 16.0f) / 3.0f;
    for (int k = 1; k <= 3; ++k)
    {
        const auto prefix = "Trigger " + juce::String (k) + " ";
        // k = 1 starts at 8, and each later column starts triggerW + 8 further right.
        const float x = 8.0f + (float) (k - 1) * (triggerW + 8.0f);
        view.section ({ x, triggerY, triggerW, viewHeight - triggerY - 8.0f }, "TRIGGER " + juce::String (k), Colours::buses);
        view.accent = Colours::buses;
        const float cell = 66.0f, y = triggerY + 28.0f;
        control (view, prefix + "Active", x + 8.0f, y, cell, "Active");
        control (view, prefix + "Source", x + 8.0f + cell, y, cell, "Source");
        control (view, prefix + "Route", x + 8.0f + 2.0f * cell, y, cell, "Route");
        // The bus slot: a numeric read-out the editor hides while the trigger goes to the master,
        // in a well of its own, so that leaves an empty display under the caption.
        const juce::Rectangle<float> slotWell (x + 12.0f + 3.0f * cell, y + 7.0f, 34.0f, 20.0f);
        view.decorate ([slotWell] (juce::Graphics& g, const SkinArt::Context& c) { drawPlate (g, c, slotWell, Colours::well, 3.0f, false); });
        auto& slot = view.text ("NumericDisplay", prefix + "Bus Slot", prefix + "Bus Slot", x + 14.0f + 3.0f * cell, y + 8.0f,
                                30.0f, 18.0f, 12.0f);
        slot.setAttribute ("shdCol", "30dcce9e");
        view.caption ({ x + 8.0f + 3.0f * cell, y + 27.0f, 48.0f, 12.0f }, "Slot", 9.5f);
        control (view, prefix + "Panning", x + 8.0f + 3.0f * cell + 48.0f, y, cell, "Pan");
        control (view, prefix + "Level", x + 8.0f + 4.0f * cell + 48.0f, y, cell, "Level");
    }
}

//==================================================================================================
void buildMasterView (PanelWriter& view)
{
    view.accent = Colours::master;
    const float top = 8.0f, h = viewHeight - 16.0f;

    // Multiband compressor: three bands with their ladders and solos, the crossovers between them.
    const float mbW = 820.0f;
    view.section ({ 8.0f, top, mbW, h }, "MULTIBAND COMPRESSOR", Colours::master);
    control (view, "Master MB Comp Active", 16.0f, top + 14.0f, 80.0f, "Active");
    control (view, "Master MB Comp L.Ahead", 100.0f, top + 10.0f, 70.0f, {});
    view.caption ({ 174.0f, top + 26.0f, 80.0f, 16.0f }, "Look-ahead", 9.5f, Colours::label, false, juce::Justification::centredLeft);
    const float bandTop = top + 22.0f;

    const float bandW = 250.0f;
    for (int b = 1; b <= 3; ++b)
    {
        // Bands start at 20, 290 and 560 and are 250 px wide. The last ends at 810, inside the 820
        // px section that begins at 8.
        const float x = 20.0f + (float) (b - 1) * (bandW + 20.0f);
        const auto prefix = "Master MB Comp B" + juce::String (b) + " ";
        // The plate spans from top+52 to 66 px above the section's bottom, leaving room for the
        // crossover controls.
        view.decorate ([x, bandW, top, h] (juce::Graphics& g, const SkinArt::Context& c) { drawPlate (g, c, { x, top + 52.0f, bandW, h - 118.0f }, Colours::surfaceLight, 4.0f, false); });
        view.caption ({ x + 8.0f, bandTop + 34.0f, 90.0f, 14.0f }, b == 1 ? "LOW" : (b == 2 ? "MID" : "HIGH"), 11.0f, Colours::cream, true,
                      juce::Justification::centredLeft);
        control (view, prefix + "Enable", x + 96.0f, bandTop + 22.0f, 80.0f, "On");
        view.led ("Band " + juce::String (b) + " Solo", prefix + "Solo", x + bandW - 58.0f, bandTop + 36.0f, 14.0f, Colours::ledYellow);
        view.caption ({ x + bandW - 42.0f, bandTop + 37.0f, 34.0f, 12.0f }, "Solo", 9.5f, Colours::label, false,
                      juce::Justification::centredLeft);

        const float ky = bandTop + 72.0f, cell = 60.0f;
        control (view, prefix + "Thresh", x + 4.0f, ky, cell, "Thresh");
        control (view, prefix + "Ratio", x + 4.0f + cell, ky, cell, "Ratio");
        control (view, prefix + "Attack", x + 4.0f, ky + 60.0f, cell, "Attack");
        control (view, prefix + "Rel", x + 4.0f + cell, ky + 60.0f, cell, "Release");
        control (view, prefix + "MakeUp", x + 4.0f, ky + 120.0f, cell, "Make Up");

        // Gain reduction ladder: LED 7 at the top fills first.
        view.caption ({ x + 150.0f, ky - 6.0f, 90.0f, 12.0f }, "Reduction", 9.5f);
        for (int j = 1; j <= 7; ++j)
        {
            // LED 7 is placed at ky+10 and LED 1 at ky+142, 22 px apart with 16 px segments. LEDs
            // 6 and 7 are yellow and the rest orange.
            const float y = ky + 10.0f + (float) (7 - j) * 22.0f;
            view.segment ("Band " + juce::String (b) + " Reduction Led " + juce::String (j), x + 176.0f, y, 38.0f, 16.0f,
                          j >= 6 ? Colours::ledYellow : Colours::orange);
        }
    }
    // The crossovers span 60 to 230 and 330 to 500, each under the band whose upper edge it sets.
    control (view, "Master MB Comp B1/B2 Frq", 20.0f + 40.0f, top + h - 58.0f, 170.0f, "Low / Mid crossover");
    control (view, "Master MB Comp B2/B3 Frq", 20.0f + bandW + 20.0f + 40.0f, top + h - 58.0f, 170.0f, "Mid / High crossover");

    // Limiter, clip and output.
    const float lx = 8.0f + mbW + 8.0f, lw = editorWidth - lx - 8.0f;
    view.section ({ lx, top, lw, h }, "LIMITER & OUTPUT", Colours::master);
    view.caption ({ lx + 12.0f, top + 26.0f, 100.0f, 12.0f }, "Preset", 9.5f, Colours::dim, true, juce::Justification::centredLeft);
    auto& preset = view.text ("PresetNameDisplay", "Master Bus Preset Name", "Master Bus Preset", lx + 12.0f, top + 40.0f, lw - 24.0f, 24.0f, 12.0f);
    preset.setAttribute ("showPrevNext", 1);

    // The top row uses columns 0 and 2 of a 72 px grid, and the second row fills all three.
    const float cell = 72.0f, ky = top + 84.0f;
    control (view, "Master Limiter Active", lx + 12.0f, ky, cell, "Limiter");
    control (view, "Master Limiter Soft Clip", lx + 12.0f + 2.0f * cell, ky, cell, "Soft Clip");
    control (view, "Master Limiter Threshold", lx + 12.0f, ky + 60.0f, cell, "Thresh");
    control (view, "Master Limiter Attack", lx + 12.0f + cell, ky + 60.0f, cell, "Attack");
    control (view, "Master Limiter Release", lx + 12.0f + 2.0f * cell, ky + 60.0f, cell, "Release");
    // A 1 px dark divider at ky+128 separates the limiter controls from the output knob below it.
    view.decorate ([lx, lw, ky] (juce::Graphics& g, const SkinArt::Context&) {
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRect (lx + 12.0f, ky + 128.0f, lw - 24.0f, 1.0f);
    });
    // The 56 px output knob is centred in the section, 16 px below the divider.
    view.knob ("Master Output Volume", "Master Output Volume", lx + (lw - 56.0f) * 0.5f, ky + 144.0f, 56.0f, {});
    view.caption ({ lx + 12.0f, ky + 202.0f, lw - 24.0f, 12.0f }, "Output", 10.0f, Colours::cream, true);
}
} // namespace ProductSkin
