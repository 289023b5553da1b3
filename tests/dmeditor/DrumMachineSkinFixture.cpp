/*
 * Builds the text of a skin description in which each element the drum-machine editor looks up has
 * a name, a position and an image, then installs that skin in an editor. Writer turns a name, a
 * type and unscaled coordinates into element text, multiplying coordinates and sizes by the scale;
 * buildBody calls it in a fixed order to fill the root panel, first a grid of small widgets, then
 * panels at fixed places, nested inside one another. Options can drop names or force them to
 * ImgAnim. elementTypes parses the default description back into a name-to-type table, and apply
 * pairs the description with film strips named like its img attributes before handing skin and
 * main panel to the editor.
 */
#include "DrumMachineSkinFixture.h"

#include "engine/Bus.h"
#include "engine/DrumMachine.h"
#include "engine/InstrumentType.h"
#include "parameters/NoteNames.h"
#include "skin/Panel.h"

#include <functional>

namespace DrumMachineSkin
{
namespace
{
// The index is the instrument type number, 0 to 16; buildBody reads a[t] for type t, so the order
// here must match instrumentTypeAbbreviation.
juce::StringArray abbreviations()
{
    juce::StringArray names;
    for (int t = 0; t < 17; ++t)
        names.add (TAMBOREL::instrumentTypeAbbreviation (t));
    return names;
}

/** Builds the description: element text in a fixed layout, scaled. */
class Writer
{
public:
    // Only a reference to the options is kept, so a Writer must not outlive the Options it was
    // given; k is read once, so every coordinate uses the same scale.
    explicit Writer (const Options& o) : options (o), k (o.scale) {}

    // Coordinates are written already scaled: x = 10 at scale 2 becomes x="20".
    juce::String attributes (const juce::String& name, int x, int y) const
    {
        return " name=\"" + name + "\" x=\"" + juce::String (x * k) + "\" y=\"" + juce::String (y * k) + "\"";
    }

    juce::String sized (int w, int h) const
    {
        return " w=\"" + juce::String (w * k) + "\" h=\"" + juce::String (h * k) + "\"";
    }

    /** A widget of the type, unless left out; a retyped one becomes an ImgAnim. */
    juce::String widget (const juce::String& type, const juce::String& name, int x, int y, const juce::String& extra = {}) const
    {
        // A left-out name yields empty text, so the element is simply absent from the description.
        if (options.omitted.contains (name))
            return {};
        // A retyped name gets the ImgAnim tag whatever type was asked for, so the binding meets an
        // element of the wrong kind.
        const auto tag = options.retyped.contains (name) ? juce::String ("ImgAnim") : type;
        juce::String image;
        // An img= already in the extra attributes suppresses the default image, so no element
        // carries two img attributes. The Insert Type pair gets ten-frame strips only while not
        // retyped; a retyped one falls through to the LED strip. The display types get a 100 x 16
        // size instead of an image, and any other type, such as NumericDisplay, gets neither.
        if (extra.contains ("img="))
            image = {};
        else if (tag == "ImgAnim" && name == "Insert Type Light" && ! options.retyped.contains (name))
            image = " img=\"light_10.png\"";
        else if (tag == "ImgAnim" && name == "Insert Type Dark" && ! options.retyped.contains (name))
            image = " img=\"dark_10.png\"";
        else if (tag == "ImgAnim")
            image = " img=\"led_3.png\"";
        else if (tag == "ImgButton")
            image = " img=\"button_5.png\"";
        else if (tag == "ImgSwitch")
            image = " img=\"switch_5.png\"";
        else if (tag == "ImgKnob")
            image = " img=\"knob_8.png\"";
        else if (tag == "PresetNameDisplay" || tag == "TextDisplay")
            image = sized (100, 16);
        // Attribute order is name, x, y, then the image or size, then the caller's extra
        // attributes, which are not scaled.
        return "<" + tag + attributes (name, x, y) + image + extra + "/>";
    }

    /** A panel holding the children, unless left out (then its children are left out too). */
    juce::String panel (const juce::String& name, int x, int y, int w, int h, const juce::String& children = {},
                        const juce::String& extra = {}) const
    {
        // Because the children are only written inside this element, leaving the panel out drops
        // every element nested in it too.
        if (options.omitted.contains (name))
            return {};
        // A retyped panel becomes a bare ImgAnim with no size and no children, so its children
        // disappear as well.
        if (options.retyped.contains (name))
            return widget ("ImgAnim", name, x, y);
        return "<Panel" + attributes (name, x, y) + sized (w, h) + extra + "><controls>" + children + "</controls></Panel>";
    }

    /** The next free cell of the root's grid of small widgets. */
    juce::Point<int> nextCell()
    {
        // The grid has 56 columns 22 pixels apart, starting at 4. The 58th cell (used = 57) is
        // column 1, row 1, giving (26, 26) before scaling.
        const auto cell = juce::Point<int> (4 + (used % 56) * 22, 4 + (used / 56) * 22);
        ++used;
        return cell;
    }

    // The cell is taken before the omit check in widget, so a left-out name still uses up its cell
    // and the others keep their places.
    juce::String gridWidget (const juce::String& type, const juce::String& name, const juce::String& extra = {})
    {
        const auto cell = nextCell();
        return widget (type, name, cell.x, cell.y, extra);
    }

    const Options& options;
    const int k;
    // Counts the cells handed out so far; it only grows.
    int used = 0;
};

juce::String buildBody (const Options& options)
{
    Writer w (options);
    juce::String root;

    const auto a = abbreviations();
    root << w.gridWidget ("ImgButton", "Drum Kit Save");
    for (int v = 0; v < 4; ++v)
        root << w.gridWidget ("ImgButton", juce::StringArray { "Select Synth View", "Select Strip View", "Select Triggers View", "Select Master Bus View" }[v]);
    for (const char* name : { "Insert Type Light", "Insert Type Dark", "Strip Instrument Activity", "Strip Instrument Name" })
        root << w.gridWidget ("ImgAnim", name);
    for (const char* name : { "Strip FilterEQ Copy", "Strip FilterEQ Paste", "Strip Compressor Copy", "Strip Compressor Paste" })
        root << w.gridWidget ("ImgButton", name);

    // Each of the 17 types takes 11 cells: a level knob, eight ImgAnim indicators and two select
    // buttons.
    for (int t = 0; t < 17; ++t)
    {
        root << w.gridWidget ("ImgKnob", a[t] + " Level");
        for (const auto& name : { a[t] + " Solo", "Strip " + a[t] + " Solo", "Strip " + a[t] + " Solo Alt", a[t] + " Mute",
                                  "Strip " + a[t] + " Mute", "Strip " + a[t] + " Mute Alt", a[t] + " Activity",
                                  "Strip " + a[t] + " Activity Alt" })
            root << w.gridWidget ("ImgAnim", name);
        root << w.gridWidget ("ImgButton", TAMBOREL::instrumentTypeName (t) + " Strip Select");
        root << w.gridWidget ("ImgButton", "Drum Map " + a[t] + " Select");
    }

    for (int b = 1; b <= 2; ++b)
    {
        const auto prefix = "Bus " + juce::String (b) + " ";
        root << w.gridWidget ("ImgButton", prefix + "More", " toggle=\"1\"");
        // Only bus 1 has a Config button.
        if (b == 1)
            root << w.gridWidget ("ImgButton", "Bus 1 Config");
        // Five slots per bus, each with eight widgets: two type indicators, two toggles and four
        // meters.
        for (int s = 1; s <= 5; ++s)
        {
            const auto slot = prefix + "Slot " + juce::String (s) + " ";
            root << w.gridWidget ("ImgAnim", slot + "Type") << w.gridWidget ("ImgAnim", slot + "Type Alt");
            root << w.gridWidget ("ImgButton", slot + "Active", " toggle=\"1\"") << w.gridWidget ("ImgButton", slot + "Active Alt", " toggle=\"1\"");
            for (const char* meter : { "VU L", "VU R", "VU L Alt", "VU R Alt" })
                root << w.gridWidget ("ImgAnim", slot + meter);
        }
        for (int led = 1; led <= 5; ++led)
            root << w.gridWidget ("ImgAnim", prefix + "VU Led " + juce::String (led) + "L")
                 << w.gridWidget ("ImgAnim", prefix + "VU Led " + juce::String (led) + "R");
    }
    for (int led = 1; led <= 6; ++led)
        root << w.gridWidget ("ImgAnim", "Strip VU Led " + juce::String (led)) << w.gridWidget ("ImgAnim", "Strip Bus VU Led " + juce::String (led));
    for (int led = 1; led <= 7; ++led)
        root << w.gridWidget ("ImgAnim", "Master VU Led " + juce::String (led) + "L")
             << w.gridWidget ("ImgAnim", "Master VU Led " + juce::String (led) + "R");
    for (int band = 1; band <= 3; ++band)
    {
        for (int led = 1; led <= 7; ++led)
            root << w.gridWidget ("ImgAnim", "Band " + juce::String (band) + " Reduction Led " + juce::String (led));
        root << w.gridWidget ("ImgAnim", "Band " + juce::String (band) + " Solo");
    }
    for (const char* name : { "Drum Map Restore", "Drum Map Load", "Drum Map Save", "Drum Map Learn" })
        root << w.gridWidget ("ImgButton", name);

    // The selectors are wider than a cell: a row of their own below the grid. Their lever is one
    // slot wide, so the middle of each fifth of a selector is that slot.
    const auto selector = " style=\"Horizontal\" thumb=\"" + juce::String (20 * options.scale) + "\"";
    // The thumb width is scaled here by hand because extra attributes pass through Writer
    // unscaled: 20 at scale 2 writes thumb="40".
    root << w.widget ("ImgSwitch", "Bus 1 Selector", 10, 180, selector) << w.widget ("ImgSwitch", "Bus 1 Selector Alt", 120, 180, selector)
         << w.widget ("ImgSwitch", "Bus 2 Selector", 230, 180, selector) << w.widget ("ImgSwitch", "Bus 2 Selector Alt", 340, 180, selector);
    root << w.widget ("PresetNameDisplay", "Drum Kit Preset", 460, 180) << w.widget ("PresetNameDisplay", "Master Bus Preset Name", 570, 180)
         << w.widget ("PresetNameDisplay", "Pattern Name", 680, 180) << w.widget ("PresetNameDisplay", "Instrument Preset Name", 790, 180);
    // A NumericDisplay gets no default image or size; its param attribute names the parameter it
    // shows.
    root << w.widget ("NumericDisplay", "Strip Bus Slot", 900, 180, " param=\"Bus Slot\"");
    for (int t = 1; t <= 3; ++t)
        root << w.widget ("NumericDisplay", "Trigger " + juce::String (t) + " Bus Slot", 900, 180 + 20 * t,
                          " param=\"Trigger " + juce::String (t) + " Bus Slot\"");

    // Views, strip panels, effect panels and their sub-panels.
    juce::String panels;
    for (const char* name : { "Synthesis Panel", "StripPanel", "Triggers Panel", "Master Bus Panel", "Bus 1 Setup Panel" })
        panels << w.panel (name, 10, 260, 100, 20);
    for (int t = 0; t < 17; ++t)
        panels << w.panel (TAMBOREL::instrumentTypeName (t) + " Strip Panel", 120, 260, 40, 20);
    for (const char* name : { "Delay Free Panel", "Delay Sync Panel", "Delay Free Panel Alt", "Delay Sync Panel Alt", "Compressor 1 Panel",
                              "VCA 1 Panel", "Compressor 1 Panel Alt", "VCA 1 Panel Alt", "Compressor 2 Panel", "VCA 2 Panel",
                              "Compressor 2 Panel Alt", "VCA 2 Panel Alt", "Filter LFO Panel", "Filter ENV Panel", "Filter LFO Time Panel",
                              "Filter LFO Sync Panel", "Filter LFO Panel Alt", "Filter ENV Panel Alt", "Filter LFO Time Panel Alt",
                              "Filter LFO Sync Panel Alt" })
        panels << w.panel (name, 170, 260, 20, 20);
    // Effects 0 to 4 sit at x 200 and effects 5 to 9 at x 500, the same places as Bus 1 Panel and
    // Bus 2 Panel below.
    for (int f = 0; f < 10; ++f)
        panels << w.panel (Bus::fxName (f) + " Panel", f < 5 ? 200 : 500, 230, 280, 60);
    root << panels;
    for (int b = 1; b <= 2; ++b)
    {
        juce::String alts;
        // For b = 1 this covers effects 0 to 4, and for b = 2 effects 5 to 9. Their Alt panels are
        // nested only inside that bus's Alt panel.
        for (int f = (b - 1) * 5; f < b * 5; ++f)
            alts << w.panel (Bus::fxName (f) + " Panel Alt", 10, 10, 200, 40);
        root << w.panel ("Bus " + juce::String (b) + " Panel", b == 1 ? 200 : 500, 230, 280, 60)
             << w.panel ("Bus " + juce::String (b) + " Panel Alt", b == 1 ? 200 : 500, 230, 280, 60, alts);
    }

    // The drum-map keyboard: 49 keys of 20 x 60 in "Notes".
    juce::String keys;
    // The 49 key names come from noteNumberToName with every '-' removed, one key per note number
    // 0 to 48. Each key sits 20 pixels to the right of the one before. The explicit key image
    // replaces the default button image.
    for (int i = 0; i < 49; ++i)
        keys << w.widget ("ImgButton", "Note_" + noteNumberToName (i).removeCharacters ("-"), i * 20, 0, " img=\"key_5.png\"");
    root << w.panel ("Notes", 100, 330, 49 * 20, 60, keys);

    // The sequencer's bottom panels and the pattern area.
    juce::String pattern;
    pattern << w.panel ("Pattern Drag Placeholder", 10, 10, 320, 150);
    const char* const notes[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    for (int i = 0; i < 12; ++i)
    {
        // Four columns 80 apart and three rows 50 apart: i = 5 is column 1, row 1, giving (120,
        // 75). The numbered button and the note-named button for the same i share that spot.
        const int x = 10 + (i % 4) * 80 + 30, y = 10 + (i / 4) * 50 + 15;
        // Numbers are padded to two digits, "01" to "12".
        pattern << w.widget ("ImgButton", "Select Pattern " + juce::String (i + 1).paddedLeft ('0', 2), x, y)
                << w.widget ("ImgButton", juce::String ("Select Pattern ") + notes[i], x, y);
    }
    // Banks A to D and octaves 0 to 3 each form a row of buttons 30 pixels apart.
    for (int i = 0; i < 4; ++i)
        pattern << w.widget ("ImgButton", juce::String ("Select Bank ") + (char) ('A' + i), 10 + i * 30, 170)
                << w.widget ("ImgButton", "Select Octave " + juce::String (i), 10 + i * 30, 195);
    pattern << w.widget ("ImgSwitch", "Sequencer Mode", 140, 170) << w.widget ("ImgButton", "Start Stop", 250, 170)
            << w.widget ("ImgButton", "Seq Live Mode Settings", 280, 170);
    pattern << w.panel ("Pattern Live Panel", 10, 230, 100, 30) << w.panel ("Pattern Host Panel", 120, 230, 100, 30);
    pattern << w.panel ("Seq Drag Panel", 10, 270, 200, 100,
                        w.widget ("ImgAnim", "Seq Drag Midi", 10, 10) + w.widget ("ImgAnim", "Seq Drag Pattern", 40, 10));

    juce::String edit;
    edit << w.panel ("Pattern Editor Placeholder", 0, 0, 500, 300) << w.panel ("Pattern Editor Tracks Placeholder", 0, 20, 500, 250);
    edit << w.panel ("Randomize Amounts Placeholder", 510, 0, 310, 520, {}, " border=\"2\"") << w.panel ("Tap Buttons Placeholder", 510, 0, 310, 520);
    // The edit buttons form one row at y 310, each 16 pixels right of the one before.
    int x = 0;
    for (const char* name : { "Copy Track", "Paste Track", "Clear Track", "Shift Track Left", "Shift Track Right", "Shift Pattern Left",
                              "Shift Pattern Right", "Export Pattern", "Save Pattern", "Prev Pattern", "Next Pattern", "Pattern Draw Mode",
                              "Pattern Tap Mode", "Pattern Randomize Mode", "Pattern Draw Step Normal", "Pattern Draw Step Accent",
                              "Pattern Draw Step No Articulation", "Pattern Draw Step Flam", "Pattern Draw Step Sub Step 2",
                              "Pattern Draw Step Sub Step 3", "Pattern Draw Step Sub Step 4", "Randomize Step Normal", "Randomize Step Accent",
                              "Randomize Step No Articulation", "Randomize Step Flam", "Randomize Step Sub Step 2", "Randomize Step Sub Step 3",
                              "Randomize Step Sub Step 4", "Randomize Prev", "Randomize Next" })
    {
        edit << w.widget ("ImgButton", name, x, 310);
        x += 16;
    }
    for (const char* name : { "Pattern Draw Mode Panel", "Pattern Tap Mode Panel", "Pattern Randomize Mode Panel", "Dynamics Panel",
                              "Flam Panel", "Sub Panel" })
        edit << w.panel (name, 830, 0, 20, 20);
    pattern << w.panel ("Pattern Edit Panel", 340, 10, 900, 540, edit);

    // Internal Bottom Panel holds the pattern elements, and Pattern Edit Panel inside it holds the
    // edit elements, so leaving out this panel drops every one of them.
    root << w.panel ("Internal Bottom Panel", 0, 400, 1290, 560, pattern);
    root << w.panel ("External Bottom Panel", 0, 400, 1290, 100);

    // The root is wrapped in a panel named Main of 1290 x 960, scaled, as the skin's top panel.
    return "<Panel name=\"Main\"" + w.sized (1290, 960) + "><controls>" + root + "</controls></Panel>";
}
} // namespace

// The description is built with default options, so the table covers every name, none left out or
// retyped.
juce::StringPairArray elementTypes()
{
    // The names as the description writes them: read back from the description itself.
    juce::StringPairArray types;
    const auto tree = juce::ValueTree::fromXml (SkinFixtures::description (buildBody ({})));
    // Recursion also passes through nodes without a name, such as the controls wrappers, so the
    // names of nested panels and widgets are reached. Main is skipped, and a name that appears
    // twice keeps the type of its last occurrence.
    std::function<void (const juce::ValueTree&)> walk = [&] (const juce::ValueTree& node) {
        for (const auto& child : node)
        {
            const auto name = child.getProperty ("name").toString();
            if (name.isNotEmpty() && name != "Main")
                types.set (name, child.getType().toString());
            walk (child);
        }
    };
    walk (tree);
    return types;
}

juce::String describe (const Options& options)
{
    // The same text elementTypes reads, but built with the caller's options.
    return SkinFixtures::description (buildBody (options));
}

void apply (DrumMachineEditor& editor, const Options& options)
{
    const int k = options.scale;
    // Each image name matches an img attribute that Writer or buildBody writes, and its size is
    // scaled by k like the description's coordinates. The last number of each entry equals the
    // number in its file name.
    SkinFixtures::Entries entries {
        SkinFixtures::text ("main.orvogui", describe (options)),
        SkinFixtures::strip ("led_3.png", 8 * k, 8 * k, 3),
        SkinFixtures::strip ("button_5.png", 14 * k, 14 * k, 5),
        SkinFixtures::strip ("switch_5.png", 100 * k, 16 * k, 5),
        SkinFixtures::strip ("knob_8.png", 16 * k, 16 * k, 8),
        SkinFixtures::strip ("key_5.png", 20 * k, 60 * k, 5),
        SkinFixtures::strip ("light_10.png", 12 * k, 6 * k, 10),
        SkinFixtures::strip ("dark_10.png", 12 * k, 6 * k, 10),
    };
    // The skin reads the description from the in-memory entries and is given the drum machine's
    // parameter manager.
    auto skin = std::make_unique<SkinFixtures::MemorySkin> (&editor.getDrumMachine().getParameterManager(), entries);
    const auto description = skin->loadDescription ({});
    // The main panel is built from the description's panel element.
    std::unique_ptr<Panel> panel (dynamic_cast<Panel*> (skin->createComponent (Skin::findPanelElement (description))));
    // The width passed with the name Fixture is 1290 times the scale. The skin and the panel are
    // moved into the editor, which owns both from then on.
    editor.applySkin ({ "Fixture", juce::String (1290 * k) }, "fixture", std::move (skin), std::move (panel));
}
} // namespace DrumMachineSkin
