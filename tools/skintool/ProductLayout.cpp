/*
 * Lays out the product skin. A table of parameter definitions read from embedded XML decides which
 * widget each control gets, and the layout functions write the top bar, the views and the bottom
 * panels through PanelWriter. buildProductDescription is the entry point. It creates the root
 * panel and fills the top bar, then adds the four view panels at one shared position below it.
 * Next it adds the internal and external sequencer panels, which both start at the same bottom
 * position, and it finishes the root last.
 */
#include "ProductLayout.h"

#include "TamborelData.h"
#include "engine/InstrumentType.h"

namespace ProductSkin
{
using namespace ProductArt;
using namespace TAMBOREL;

//==================================================================================================
ParameterTable::ParameterTable()
{
    // The definitions are parsed once from embedded data. If the data cannot be parsed, the table
    // stays empty, so every find returns nullptr and each control reports an unknown parameter.
    const auto xml = juce::parseXML (juce::String::createStringFromData (TamborelData::ParameterDefinitions_xml,
                                                                         TamborelData::ParameterDefinitions_xmlSize));
    if (xml == nullptr)
        return;
    // A parameter whose subtype is InstrTypeAbbr takes the abbreviations of type indices 0 to 16
    // as its items, instead of its own enum list.
    juce::StringArray abbreviations;
    for (int t = 0; t < 17; ++t)
        abbreviations.add (instrumentTypeAbbreviation (t));

    // Each child of the root counts as a group, and its name is copied into every param inside it.
    // Children of a group with other tags are skipped.
    for (auto* group : xml->getChildIterator())
        for (auto* p : group->getChildWithTagNameIterator ("param"))
        {
            ParameterInfo info;
            info.index = p->getIntAttribute ("index");
            info.name = p->getStringAttribute ("name");
            info.type = p->getStringAttribute ("type");
            info.group = group->getStringAttribute ("name");
            if (p->getStringAttribute ("subtype") == "InstrTypeAbbr")
                info.items = abbreviations;
            else
                info.items = juce::StringArray::fromTokens (p->getStringAttribute ("enum"), ";", "");
            info.minimum = p->getIntAttribute ("min", 0);
            // Without a max attribute, an enum's maximum is its last item index (0 with no items),
            // and any other type's maximum is 1. Five items give 4. The minimum defaults to 0.
            info.maximum = p->getIntAttribute ("max", info.type == "enum" ? juce::jmax (0, info.items.size() - 1) : 1);
            parameters.push_back (info);
        }
}

const ParameterTable& ParameterTable::get()
{
    // A function-local static: the table is built on first use and shared by every later call.
    static const ParameterTable table;
    return table;
}

const ParameterInfo* ParameterTable::find (const juce::String& name) const
{
    // Linear search by exact name, so with duplicate names the first definition wins.
    for (const auto& p : parameters)
        if (p.name == name)
            return &p;
    return nullptr;
}

std::vector<const ParameterInfo*> ParameterTable::group (const juce::String& groupName) const
{
    std::vector<const ParameterInfo*> out;
    // The pointers point into parameters, which is filled only in the constructor, so they stay
    // valid as long as the shared table exists.
    for (const auto& p : parameters)
        if (p.group == groupName)
            out.push_back (&p);
    return out;
}

//==================================================================================================
juce::String shortLabel (const juce::String& parameterName, const juce::StringArray& prefixes)
{
    auto text = parameterName;
    // Only the first prefix that matches is removed, so a longer prefix must come before any
    // shorter prefix it begins with.
    for (const auto& prefix : prefixes)
        if (text.startsWith (prefix))
        {
            text = text.substring (prefix.length());
            break;
        }
    static const std::pair<const char*, const char*> words[] = {
        { "Frequency", "Freq" },     { "Resonance", "Reso" },    { "Threshold", "Thresh" },  { "Modulation", "Mod" },
        { "Diffusion", "Diffuse" },  { "Dithering", "Dither" },  { "Deviation", "Dev" },     { "Feedback", "Fdbk" },
        { "Early/Late Mix", "E/L Mix" }, { "Stereo Spread", "Spread" }, { "Stereo Spatial", "Spatial" },
        { "Width/Reso", "Width" },   { "Look Ahead", "Look Ah." }, { "S.Chain Act.", "S.Chain" }, { "S.Chain Input", "SC In" },
        { "Dynamics Order", "Order" }, { "Dynamics Amount", "Dyn Amt" }, { "Split Active", "Split" },
        { "Split Frequency", "Split Fq" }, { "Pre Delay", "Pre Dly" }, { "Make Up", "Make Up" },
        { "Rate Duration", "Rate" }, { "Rate Freq", "Rate" }, { "Rate Sync", "Sync" }, { "Waveform", "Wave" },
        { "FB Filter Cutoff", "FB Cut" }, { "FB Filter Reso", "FB Reso" }, { "FB Filter Type", "FB Type" },
        { "Lo Cut Freq", "Lo Cut" }, { "Hi Cut Freq", "Hi Cut" }, { "Trigger ", "Trig " }, { "Env Trigger ", "Trig " },
        { "LFO Stereo Spread", "Spread" }, { "Mod Amount", "Amount" }, { "Mod Type", "Mod" },
    };
    // Replacements run in table order over the whole text, and each one sees the result of the
    // earlier ones. For example, "Rate Frequency" becomes "Rate Freq" by the first entry and then
    // "Rate" by the "Rate Freq" entry.
    for (const auto& [from, to] : words)
        text = text.replace (from, to);
    // Trimming drops the space that a prefix cut may leave at the start.
    return text.trim();
}

float control (PanelWriter& panel, const juce::String& parameterName, float x, float y, float cellWidth,
               const juce::String& label, const juce::String& widgetName)
{
    const auto* p = ParameterTable::get().find (parameterName);
    // An unknown name goes to the skin's text check and no widget is written. The returned row
    // height is the same 48 either way.
    if (p == nullptr)
    {
        panel.skin.checkText (panel.name, "unknown parameter " + parameterName, 0.0f, 0.0f, false);
        return 48.0f;
    }
    const auto name = widgetName.isNotEmpty() ? widgetName : parameterName;
    // Every widget except the knob is inset 3 units on each side of the cell.
    const auto w = cellWidth - 6.0f;
    if (p->type == "float")
    {
        // A float parameter is a 32-unit knob centred in the cell, with its label in a 12-unit
        // caption below. Every other type passes the label to its widget.
        const float size = 32.0f;
        panel.knob (name, parameterName, x + (cellWidth - size) * 0.5f, y + 1.0f, size, {});
        panel.caption ({ x, y + size + 2.0f, cellWidth, 12.0f }, label, 9.5f);
    }
    else if (p->type == "state" || p->type == "bool")
        panel.toggle (name, parameterName, x + 3.0f, y + 12.0f, w, 20.0f, label);
    else if (p->type == "enum")
        panel.selector (name, parameterName, x + 3.0f, y + 8.0f, w, 18.0f, p->items, label);
    else if (p->type == "int")
    {
        // The percent unit is chosen by substring of the parameter name, so any name containing
        // Shuffle, Flam or Volume gets it.
        const auto unit = parameterName.contains ("Shuffle") || parameterName.contains ("Flam")
                                  || parameterName.contains ("Volume")
                              ? juce::String ("%")
                              : juce::String();
        // Ranges wider than 200 are cut to minimum plus 200: min 0, max 1000 shows 0 to 200.
        if (p->maximum - p->minimum > 200)
            panel.number (name, parameterName, x + 3.0f, y + 8.0f, w, 18.0f, p->minimum, p->minimum + 200, unit, label);
        else
            panel.number (name, parameterName, x + 3.0f, y + 8.0f, w, 18.0f, p->minimum, p->maximum, unit, label);
    }
    return 48.0f;
}

//==================================================================================================
void buildTopBar (PanelWriter& root)
{
    // The bar and the product title are painted into the root background instead of being written
    // as widgets. A dark line marks the bar's bottom and a faint light line its top.
    root.decorate ([] (juce::Graphics& g, const SkinArt::Context& c) {
        const juce::Rectangle<float> bar (0.0f, 0.0f, editorWidth, topBarHeight);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff323535), 0.0f, 0.0f, juce::Colour (0xff1f2121), 0.0f,
                                                 topBarHeight, false));
        g.fillRect (bar);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRect (0.0f, topBarHeight - 1.0f, editorWidth, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.fillRect (0.0f, 0.0f, editorWidth, 1.0f);
        g.setFont (boldFont (c, 21.0f).withExtraKerningFactor (0.06f));
        g.setColour (Colours::cream);
        g.drawText ("TAMBOREL", juce::Rectangle<float> (16.0f, 8.0f, 124.0f, 32.0f), juce::Justification::centredLeft);
        g.setColour (Colours::orange);
        g.drawText ("2", juce::Rectangle<float> (138.0f, 8.0f, 16.0f, 32.0f), juce::Justification::centredLeft);
    });
    // The painted title is handed to the skin's text check with its font height, box width and
    // bold flag, since no widget carries it.
    root.skin.checkText ("top bar", "TAMBOREL", 21.0f, 124.0f, true);

    // Dim group captions sit 11 high at y 2, above controls that start at y 15.
    auto small = [&root] (float x, float w, const juce::String& text) {
        root.caption ({ x, 2.0f, w, 11.0f }, text, 9.0f, Colours::dim, true, juce::Justification::centredLeft);
    };
    // Scene: the base editor's preset display and save button, laid out as the drum kit's.
    small (172.0f, 240.0f, "SCENE");
    auto& scene = root.text ("PresetNameDisplay", "PresetName", "Scene Preset", 172.0f, 15.0f, 188.0f, 24.0f, 12.0f);
    scene.setAttribute ("showPrevNext", 1);
    scene.setAttribute ("placeholder", "No scene");
    root.command ("PresetSave", {}, 364.0f, 15.0f, 44.0f, 24.0f, "Save");

    small (424.0f, 200.0f, "DRUM KIT");
    auto& kit = root.text ("PresetNameDisplay", "Drum Kit Preset", "Drum Kit Preset", 424.0f, 15.0f, 190.0f, 24.0f, 12.0f);
    kit.setAttribute ("showPrevNext", 1);
    root.command ("Drum Kit Save", {}, 618.0f, 15.0f, 44.0f, 24.0f, "Save");

    small (680.0f, 300.0f, "VIEW");
    // Button names and parameter names differ only for the triggers view, so they need separate
    // arrays. The buttons are 70 wide on a 72-unit pitch from x 680.
    const char* views[] = { "Synth", "Strip", "MIDI/Trig", "Master" };
    const char* viewButtons[] = { "Select Synth View", "Select Strip View", "Select Triggers View", "Select Master Bus View" };
    const char* viewParams[] = { "Select Synth View", "Select Strip View", "Select Midi/Triggers View", "Select Master Bus View" };
    for (int i = 0; i < 4; ++i)
        root.stateButton (viewButtons[i], viewParams[i], 680.0f + (float) i * 72.0f, 15.0f, 70.0f, 24.0f, views[i], 10.0f,
                          Colours::cream);

    small (980.0f, 90.0f, "SEQUENCER");
    root.toggle ("Int Seq", "Int Seq", 980.0f, 15.0f, 74.0f, 24.0f, "Int Seq");
    root.toggle ("Int Seq Padlock", "Int Seq Padlock", 1056.0f, 15.0f, 52.0f, 24.0f, "Lock");

    // Master meters: seven segments a side, green to red.
    small (1122.0f, 110.0f, "OUTPUT");
    for (int side = 0; side < 2; ++side)
    {
        const auto suffix = side == 0 ? juce::String ("L") : juce::String ("R");
        // The L row is at y 17 and the R row at y 28. Segments are named "Master VU Led <i><side>"
        // with i from 1. Segments 1–4 are green, 5–6 yellow and 7 red, on a 15-unit pitch from x
        // 1134.
        const float y = 17.0f + (float) side * 11.0f;
        root.caption ({ 1122.0f, y - 1.0f, 10.0f, 11.0f }, suffix, 9.0f, Colours::dim, true);
        for (int i = 1; i <= 7; ++i)
        {
            const auto colour = i <= 4 ? Colours::ledGreen : (i <= 6 ? Colours::ledYellow : Colours::ledRed);
            root.segment ("Master VU Led " + juce::String (i) + suffix, 1134.0f + (float) (i - 1) * 15.0f, y, 14.0f, 9.0f, colour);
        }
    }

    // The settings menu: a command button drawn with the three-line menu sign.
    const auto img = root.skin.strip ("settings button", 4, 30.0f, 24.0f, [] (juce::Graphics& g, const SkinArt::Context& c, int frame, juce::Rectangle<float> r) {
        // The strip is made with 4 frames, so frame indexes 0 to 3 of this array: normal, lit,
        // disabled and lit-pressed.
        const ButtonLook looks[] = { ButtonLook::normal, ButtonLook::lit, ButtonLook::disabled, ButtonLook::litPressed };
        drawButton (g, c, r, {}, looks[frame], Colours::cream, 10.0f);
        // The menu bars follow the button's text colours: dark on the lit frames 1 and 3, cream
        // otherwise. There are three bars 14 by 2, 4.5 apart, centred on the face.
        g.setColour (frame == 1 || frame == 3 ? juce::Colour (0xff1c1e1e) : Colours::cream);
        for (int i = 0; i < 3; ++i)
            g.fillRoundedRectangle (r.getCentreX() - 7.0f, r.getCentreY() - 5.5f + (float) i * 4.5f, 14.0f, 2.0f, 1.0f);
    });
    auto& settings = root.widget ("ImgButton", "Settings", 1248.0f, 15.0f);
    // The widget refers to the strip by the name that strip returned.
    settings.setAttribute ("img", img);
}

void buildExternalSequencer (PanelWriter& bottom)
{
    // The external panel shows only a section with an explanatory caption and has no controls.
    bottom.fill = Colours::base;
    bottom.section ({ 8.0f, 6.0f, editorWidth - 16.0f, externalBottomHeight - 12.0f }, "SEQUENCER", Colours::sequencer);
    bottom.caption ({ 24.0f, 26.0f, 760.0f, 24.0f },
                    "The internal sequencer is off: MIDI notes from the host play the instruments. Switch \"Int Seq\" on to edit patterns.",
                    10.0f, Colours::label, false, juce::Justification::centredLeft);
}

//==================================================================================================
std::unique_ptr<juce::XmlElement> buildProductDescription (SkinWriter& writer)
{
    auto doc = std::make_unique<juce::XmlElement> ("PluginEditor");
    // The second-to-last group of the id depends on the writer's factor, so factor 1 and any other
    // factor give two distinct ids.
    doc->setAttribute ("id", "6a1f3c52-8e0d-4b7a-9c3e-" + juce::String (writer.getFactor() == 1 ? "1290" : "2580") + "00000000");
    doc->setAttribute ("gui_ver", "01.01.01");
    doc->setAttribute ("application", "Tamborel 2");

    auto* rootElement = doc->createNewChildElement ("Panel");
    // PanelWriter writes into the element created inside the document. The root's height covers
    // the view area plus the internal bottom panel, not the external one.
    PanelWriter root (writer, *rootElement, "Editor", 0.0f, 0.0f, editorWidth, bottomTop + internalBottomHeight);
    root.fill = Colours::base;
    buildTopBar (root);

    struct View
    {
        const char* name;
        void (*build) (PanelWriter&);
    };
    // Each view pairs a panel name with the function that fills it. All four panels get the same
    // rectangle below the top bar.
    const View views[] = { { "Synthesis Panel", buildSynthView },
                           { "StripPanel", buildStripView },
                           { "Triggers Panel", buildTriggersView },
                           { "Master Bus Panel", buildMasterView } };
    for (const auto& view : views)
    {
        auto& panel = root.panel (view.name, 0.0f, viewTop, editorWidth, viewHeight);
        panel.fill = Colours::base;
        view.build (panel);
    }

    auto& internal = root.panel ("Internal Bottom Panel", 0.0f, bottomTop, editorWidth, internalBottomHeight);
    buildInternalSequencer (internal);
    // The external panel starts at the same bottomTop as the internal one but is
    // externalBottomHeight tall.
    auto& external = root.panel ("External Bottom Panel", 0.0f, bottomTop, editorWidth, externalBottomHeight);
    buildExternalSequencer (external);

    // The root is finished only after all of its child panels have been built.
    root.finish();
    return doc;
}
} // namespace ProductSkin
