// The effect buses of the Strip view: slots, selectors, meters, the ten effect panels in their
// normal and expanded layouts, and bus 1's send setup.

#include "ProductLayout.h"

#include "engine/Bus.h"

namespace ProductSkin
{
using namespace ProductArt;

namespace
{
// Prefixes that the effect captions lose through shortLabel; the longer forms such as "Dyn 1 Comp
// " are listed ahead of their shorter stems such as "Dyn 1 ".
const juce::StringArray fxPrefixes { "Dist. ", "EQ 1 ", "EQ 2 ", "Delay ", "Reverb ", "Chorus ", "B.Crusher ",
                                     "Dyn 1 Comp ", "Dyn 1 VCA ", "Dyn 1 ", "Dyn 2 Comp ", "Dyn 2 VCA ", "Dyn 2 ",
                                     "Filter Env ", "Filter LFO ", "Filter " };

// Declared ahead because cellWidthFor, defined before it, measures the same captions that Flow
// later draws.
juce::String labelFor (const juce::String& parameterName);

// Gets a cell width from the parameter's kind and its caption. The base is 50, or 62 in the
// expanded layout, and an unknown name gets just the base. An enum cell fits its widest item plus
// 10 or its caption, whichever is wider, rounded up, plus 6: items of 40 and a caption of 30 give
// ceil(50) + 6 = 56. A state cell is the caption plus 26, and any other kind is the caption in the
// plain font plus 6. The result never drops below the base.
float cellWidthFor (const SkinWriter& skin, const juce::String& parameterName, bool alt)
{
    const auto* p = ParameterTable::get().find (parameterName);
    const float base = alt ? 62.0f : 50.0f;
    if (p == nullptr)
        return base;
    // Bold width of the caption, used by the enum and state cases; the last case measures again
    // with the plain font.
    const auto label = skin.font (true, 9.5f).getStringWidthFloat (labelFor (parameterName));
    if (p->type == "enum")
    {
        float widest = 0.0f;
        for (const auto& item : p->items)
            widest = juce::jmax (widest, skin.font (true, 9.5f).getStringWidthFloat (item));
        return juce::jmax (base, std::ceil (juce::jmax (widest + 10.0f, label)) + 6.0f);
    }
    if (p->type == "state")
        return juce::jmax (base, std::ceil (label) + 26.0f);
    return juce::jmax (base, std::ceil (skin.font (false, 9.5f).getStringWidthFloat (labelFor (parameterName))) + 6.0f);
}

// A name ending in " Active" is captioned "On", unless it contains "Split", "AF " or "IF ". Those,
// like every other name, lose their effect prefix through shortLabel.
juce::String labelFor (const juce::String& parameterName)
{
    if (parameterName.endsWith (" Active") && ! parameterName.contains ("Split") && ! parameterName.contains ("AF ")
        && ! parameterName.contains ("IF "))
        return "On";
    return shortLabel (parameterName, fxPrefixes);
}

/** Lays controls out left to right in rows of cells. */
struct Flow
{
    // Held by reference, so the panel must outlive the Flow.
    PanelWriter& panel;
    float left, top, width;
    bool alt;
    // The cursor is the next cell's top left; the constructor starts it at (left, top).
    float x = 0.0f, y = 0.0f;
    // Every row is this tall, so a wrap moves down exactly one row.
    static constexpr float rowHeight = 48.0f;

    Flow (PanelWriter& p, float l, float t, float w, bool a) : panel (p), left (l), top (t), width (w), alt (a), x (l), y (t) {}

    // Starts a new row when a cell of width w would pass the right edge. The 0.01 tolerance keeps
    // a cell that ends exactly on the edge, allowing for float rounding. With left 6, width 588
    // and x 560, a 50 cell reaches 610 > 594.01, so x returns to 6 and y grows by 48.
    void fit (float w)
    {
        if (x + w > left + width + 0.01f)
        {
            x = left;
            y += rowHeight;
        }
    }

    // The row is checked against the panel height after wrapping. On overflow an error is
    // recorded, but the control is still placed. In the expanded layout the widget name gets "
    // Alt", so both layouts can hold the same parameter under different widget names.
    void add (const juce::String& parameterName)
    {
        const float w = cellWidthFor (panel.skin, parameterName, alt);
        fit (w);
        if (y + rowHeight > panel.height + 0.01f)
            panel.skin.addError (panel.name + ": no room for " + parameterName);
        control (panel, parameterName, x, y, w, labelFor (parameterName), alt ? parameterName + " Alt" : parameterName);
        x += w;
    }

    // The width the names would take side by side on one row.
    float widthOf (const juce::StringArray& names) const
    {
        float w = 0.0f;
        for (const auto& n : names)
            w += cellWidthFor (panel.skin, n, alt);
        return w;
    }

    /** Alternative groups of controls sharing one place: one sub-panel per group, all at the same spot. */
    void alternatives (const std::vector<std::pair<juce::String, juce::StringArray>>& groups,
                       const std::function<void (PanelWriter&, const juce::StringArray&, bool)>& fill = {})
    {
        // Every sub-panel is as wide as the widest group and all sit at one spot, so only one
        // shared fit is needed and x then moves past that spot once.
        float w = 0.0f;
        for (const auto& group : groups)
            w = juce::jmax (w, widthOf (group.second));
        fit (w);
        for (const auto& group : groups)
        {
            // Sub-panel names get " Alt" in the expanded layout, matching the widget names.
            auto& sub = panel.panel (alt ? group.first + " Alt" : group.first, x, y, w, rowHeight);
            if (fill)
                fill (sub, group.second, alt);
            else
            {
                // Each group runs its own flow from the sub-panel's origin. Since w covers the
                // group's summed widths, its cells stay on one row.
                Flow inner (sub, 0.0f, 0.0f, w, alt);
                for (const auto& n : group.second)
                    inner.add (n);
            }
        }
        x += w;
    }
};

// Keeps list order. An empty containing keeps every name, and a name is dropped if it contains any
// of the excluding strings.
juce::StringArray namesOf (const std::vector<const ParameterInfo*>& list, const juce::String& containing,
                           const juce::StringArray& excluding = {})
{
    juce::StringArray out;
    for (const auto* p : list)
    {
        if (containing.isNotEmpty() && ! p->name.contains (containing))
            continue;
        bool excluded = false;
        for (const auto& e : excluding)
            excluded = excluded || p->name.contains (e);
        if (! excluded)
            out.add (p->name);
    }
    return out;
}
} // namespace

// The flow keeps 6 pixels of margin on each side and starts at the panel's top. Delay, Dynamics
// and Filter effects get alternative sub-panels; any other effect shows its group's parameters in
// index order.
void buildFxPanel (PanelWriter& panel, int fxId, bool alt)
{
    const auto fx = Bus::fxName (fxId);
    const auto params = ParameterTable::get().group (fx);
    Flow flow (panel, 6.0f, 0.0f, panel.width - 12.0f, alt);

    if (fx == "Delay")
    {
        // The time and the duration are kept out here because the free and sync panels below take
        // one place between them.
        for (const auto& n : namesOf (params, {}, { "Delay Time", "Rate Duration" }))
            flow.add (n);
        flow.alternatives ({ { "Delay Free Panel", { "Delay Time" } }, { "Delay Sync Panel", { "Delay Rate Duration" } } });
        return;
    }
    if (fx.startsWith ("Dynamics"))
    {
        // The effect name's last character picks the parameter prefix: a name ending in 1 reads
        // the parameters that start with "Dyn 1 ".
        const auto n = fx.getLastCharacters (1);
        const auto prefix = "Dyn " + n + " ";
        flow.add (prefix + "Active");
        flow.add (prefix + "Mode");
        flow.alternatives ({ { "Compressor " + n + " Panel", namesOf (params, prefix + "Comp ") },
                             { "VCA " + n + " Panel", namesOf (params, prefix + "VCA ") } });
        return;
    }
    if (fx == "Filter")
    {
        // Parameters of the envelope and the LFO are held back for the two alternative panels.
        for (const auto& n : namesOf (params, {}, { "Filter Env ", "Filter LFO " }))
            flow.add (n);
        const auto lfo = namesOf (params, "Filter LFO ");
        flow.alternatives ({ { "Filter ENV Panel", namesOf (params, "Filter Env ") }, { "Filter LFO Panel", lfo } },
                           [] (PanelWriter& sub, const juce::StringArray& names, bool isAlt) {
                               Flow inner (sub, 0.0f, 0.0f, sub.width, isAlt);
                               if (! names.contains ("Filter LFO Rate Sync"))
                               {
                                   for (const auto& n : names)
                                       inner.add (n);
                                   return;
                               }
                               inner.add ("Filter LFO Rate Sync");
                               inner.alternatives ({ { "Filter LFO Time Panel", { "Filter LFO Rate Freq" } },
                                                     { "Filter LFO Sync Panel", { "Filter LFO Rate Duration" } } });
                               inner.add ("Filter LFO Waveform");
                               inner.add ("Filter LFO Stereo Spread");
                           });
        return;
    }
    for (const auto* p : params)
        flow.add (p->name);
}

//==================================================================================================
namespace
{
// Each bus panel is 606 x 184 at x 676. The five slots take 5 x 92 = 460 pixels normally and 5 x
// 150 = 750 when expanded.
constexpr float busX = 676.0f, busW = 606.0f, busH = 184.0f;
constexpr float slotW = 92.0f, altSlotW = 150.0f;

// Bus 1 sits at 8 and any other bus at 200, which is 8 + 184 plus an 8-pixel gap.
float busTop (int b) { return b == 1 ? 8.0f : 200.0f; }

// A ten-frame strip with one frame per effect name, in effect-index order. auto copies the art, so
// the changed ink stays local to this strip. The light and dark variants are stored under
// different names.
juce::String insertTypeStrip (SkinWriter& skin, bool light)
{
    auto art = skin.art();
    art.palette.screenInk = light ? Colours::orange : Colours::dim;
    juce::StringArray names;
    for (int f = 0; f < 10; ++f)
        names.add (Bus::fxName (f));
    return skin.image (light ? "insert type light" : "insert type dark", 10,
                       [&] { return SkinArt::textStrip (art, 84.0f, 16.0f, names, SkinFonts::sansBold, 9.5f); });
}

// Sixteen frames: frame k fills k/15 of the width, so frame 0 is the empty well and frame 15 is
// full. At width 62, frame 6 fills 24.8 pixels. The gradient spans the whole width, so a given x
// keeps its colour at every level. The name carries the width, which keeps the 62 and 136 strips
// apart.
juce::String slotMeterStrip (SkinWriter& skin, float w)
{
    return skin.strip ("slot meter " + juce::String ((int) w), 16, w, 5.0f, [] (juce::Graphics& g, const SkinArt::Context&, int frame, juce::Rectangle<float> r) {
        g.setColour (Colours::well);
        g.fillRoundedRectangle (r, 1.5f);
        const float fill = r.getWidth() * (float) frame / 15.0f;
        if (fill > 0.0f)
        {
            g.setGradientFill (juce::ColourGradient (Colours::ledGreen, r.getX(), 0.0f, Colours::ledRed, r.getRight(), 0.0f, false));
            g.fillRoundedRectangle (r.withWidth (fill).reduced (0.0f, 1.0f), 1.0f);
        }
    });
}

juce::String activeStrip (SkinWriter& skin)
{
    // Two frames; only frame 1 lights the LED.
    return skin.strip ("slot active", 2, 18.0f, 18.0f, [] (juce::Graphics& g, const SkinArt::Context& c, int frame, juce::Rectangle<float> r) {
        drawPlate (g, c, r.reduced (1.0f), Colours::surfaceLight, 3.0f, frame == 0);
        drawLed (g, c, r.reduced (5.0f), Colours::ledGreen, frame == 1);
    });
}

/** A horizontal lever across the five slots; frame k marks slot k. */
juce::String selectorStrip (SkinWriter& skin, float slotWidth, float h)
{
    // Each frame draws all five boxes and gives frame k's box another colour and an orange
    // outline. The 2-pixel inset leaves gaps between boxes. The width in the name keeps the normal
    // and expanded strips apart.
    return skin.strip ("bus selector " + juce::String ((int) slotWidth), 5, slotWidth * 5.0f, h,
                       [slotWidth] (juce::Graphics& g, const SkinArt::Context& c, int frame, juce::Rectangle<float> r) {
                           for (int k = 0; k < 5; ++k)
                           {
                               const auto box = juce::Rectangle<float> ((float) k * slotWidth + 2.0f, r.getY() + 1.0f,
                                                                        slotWidth - 4.0f, r.getHeight() - 2.0f);
                               drawPlate (g, c, box, k == frame ? juce::Colour (0xff45433a) : Colours::surfaceLight, 4.0f, k != frame);
                               if (k == frame)
                               {
                                   g.setColour (Colours::orange);
                                   g.drawRoundedRectangle (box.reduced (0.5f), 4.0f, 1.5f);
                               }
                           }
                       });
}

// Places the selector and the five slots of bus b. Slot k starts at (k - 1) times the slot width,
// so in the normal layout slot 3 starts at 184. Expanded widgets get " Alt" names.
void busSlots (PanelWriter& panel, int b, bool alt)
{
    const auto bus = "Bus " + juce::String (b) + " ";
    const auto suffix = alt ? juce::String (" Alt") : juce::String();
    const float w = alt ? altSlotW : slotW;
    const float top = alt ? 20.0f : 22.0f, h = alt ? 58.0f : 52.0f;
    // The thumb is one slot wide, so each of the strip's five frames lines up with one slot.
    auto& selector = panel.widget ("ImgSwitch", bus + "Selector" + suffix, 0.0f, top);
    selector.setAttribute ("img", selectorStrip (panel.skin, w, h));
    selector.setAttribute ("style", "Horizontal");
    selector.setAttribute ("thumb", panel.skin.px (w));

    const auto typeImg = insertTypeStrip (panel.skin, false);
    // Normal meters start at x + 25, and 62 of the 92 pixels ends them 5 short of the next slot.
    const auto meterImg = slotMeterStrip (panel.skin, alt ? 136.0f : 62.0f);
    for (int k = 1; k <= 5; ++k)
    {
        const auto slot = bus + "Slot " + juce::String (k) + " ";
        const float x = (float) (k - 1) * w;
        // The FX-swap button sits at the selected slot's top left; the slot's own widgets leave it room.
        const float typeX = alt ? x + 50.0f : x + 4.0f, typeY = alt ? top + 4.0f : top + 6.0f;
        auto& type = panel.widget ("ImgAnim", slot + "Type" + suffix, typeX, typeY);
        type.setAttribute ("img", typeImg);
        auto& active = panel.widget ("ImgButton", slot + "Active" + suffix, alt ? x + 4.0f : x + 4.0f, alt ? top + 3.0f : top + 27.0f);
        active.setAttribute ("img", activeStrip (panel.skin));
        active.setAttribute ("toggle", 1);
        const float meterX = alt ? x + 7.0f : x + 25.0f, meterY = alt ? top + 30.0f : top + 30.0f;
        auto& left = panel.widget ("ImgAnim", slot + "VU L" + suffix, meterX, meterY);
        left.setAttribute ("img", meterImg);
        auto& right = panel.widget ("ImgAnim", slot + "VU R" + suffix, meterX, meterY + 7.0f);
        right.setAttribute ("img", meterImg);
        // The normal caption sits above the selector, which starts at 22. The expanded one sits
        // under the meters.
        panel.caption ({ x + (alt ? 4.0f : 24.0f), alt ? top + 42.0f : 2.0f, 60.0f, 12.0f }, "Slot " + juce::String (k), 9.0f,
                       Colours::dim, true, juce::Justification::centredLeft);
    }
}
} // namespace

// Not declared in the shared header, so it is declared here.
void buildBuses (PanelWriter& view);
void buildBuses (PanelWriter& view)
{
    // Hidden templates of the slot type labels.
    auto& light = view.widget ("ImgAnim", "Insert Type Light", 0.0f, 0.0f);
    // Both label templates are placed at the view's origin.
    light.setAttribute ("img", insertTypeStrip (view.skin, true));
    auto& dark = view.widget ("ImgAnim", "Insert Type Dark", 0.0f, 0.0f);
    dark.setAttribute ("img", insertTypeStrip (view.skin, false));

    for (int b = 1; b <= 2; ++b)
    {
        const auto bus = "Bus " + juce::String (b) + " ";
        const float y = busTop (b);
        auto& panel = view.panel (bus + "Panel", busX, y, busW, busH);
        panel.accent = Colours::buses;
        panel.decorate ([] (juce::Graphics& g, const SkinArt::Context& c) { drawSection (g, c, { 0.0f, 0.0f, busW, busH }, {}, Colours::buses, 20.0f); });
        busSlots (panel, b, false);
        // The column right of the slots: 460 + 8 = 468.
        const float rx = slotW * 5.0f + 8.0f;
        panel.caption ({ rx, 24.0f, 60.0f, 14.0f }, "BUS " + juce::String (b), 12.0f, Colours::cream, true,
                       juce::Justification::centredLeft);
        panel.knob (bus + "Level", bus + "Level", rx + 4.0f, 40.0f, 32.0f, {});
        panel.caption ({ rx - 6.0f, 72.0f, 52.0f, 12.0f }, "Level", 9.5f);
        // Five segments per channel, rising 9 pixels apiece, from 65 for i = 1 to 29 for i = 5.
        // Segments 1 to 3 are green, 4 yellow and 5 red.
        for (int i = 1; i <= 5; ++i)
        {
            const auto colour = i <= 3 ? Colours::ledGreen : (i == 4 ? Colours::ledYellow : Colours::ledRed);
            const float ly = 74.0f - (float) i * 9.0f;
            panel.segment (bus + "VU Led " + juce::String (i) + "L", rx + 60.0f, ly, 12.0f, 8.0f, colour);
            panel.segment (bus + "VU Led " + juce::String (i) + "R", rx + 74.0f, ly, 12.0f, 8.0f, colour);
        }
        panel.caption ({ rx + 58.0f, 72.0f, 30.0f, 12.0f }, "L  R", 9.0f, Colours::dim);

        // The expanded panel spans the editor less 8 pixels each side, at the same height as the
        // normal bus panel.
        auto& alt = view.panel (bus + "Panel Alt", 8.0f, y, editorWidth - 16.0f, busH);
        alt.accent = Colours::buses;
        alt.fill = Colours::base;
        alt.decorate ([w = alt.width] (juce::Graphics& g, const SkinArt::Context& c) { drawSection (g, c, { 0.0f, 0.0f, w, busH }, {}, Colours::buses, 20.0f); });
        busSlots (alt, b, true);
        alt.caption ({ altSlotW * 5.0f + 12.0f, 24.0f, 200.0f, 14.0f }, "BUS " + juce::String (b) + "  (expanded)", 12.0f,
                     Colours::cream, true, juce::Justification::centredLeft);
        alt.knob (bus + "Level Alt", bus + "Level", altSlotW * 5.0f + 240.0f, 24.0f, 40.0f, {});
        alt.caption ({ altSlotW * 5.0f + 230.0f, 64.0f, 60.0f, 12.0f }, "Level", 9.5f);
        // Bus b owns effect indices (b - 1) x 5 to b x 5 - 1: bus 1 has 0 to 4 and bus 2 has 5 to
        // 9.
        for (int f = (b - 1) * 5; f < b * 5; ++f)
        {
            auto& fx = alt.panel (Bus::fxName (f) + " Panel Alt", 8.0f, 84.0f, alt.width - 16.0f, 96.0f);
            fx.accent = Colours::buses;
            buildFxPanel (fx, f, true);
        }
    }

    // The ten normal effect panels share the view as parent; the editor moves each to its bus.
    for (int f = 0; f < 10; ++f)
    {
        // Each panel starts under its bus's slot row, at the bus top plus 84; the normal slots end
        // at 22 + 52 = 74.
        auto& fx = view.panel (Bus::fxName (f) + " Panel", busX + 4.0f, busTop (f < 5 ? 1 : 2) + 84.0f, busW - 8.0f, 96.0f);
        fx.accent = Colours::buses;
        buildFxPanel (fx, f, false);
    }

    // Bus 1's send into bus 2, shown instead of an effect while its setup is on.
    auto& setup = view.panel ("Bus 1 Setup Panel", busX + 4.0f, busTop (1) + 84.0f, busW - 8.0f, 96.0f);
    setup.fill = Colours::surface;
    setup.accent = Colours::buses;
    setup.caption ({ 10.0f, 4.0f, 300.0f, 14.0f }, "BUS 1 SEND INTO BUS 2", 11.0f, Colours::cream, true, juce::Justification::centredLeft);
    control (setup, "Bus 1 Send Pre Level", 10.0f, 24.0f, 76.0f, "Pre Level");
    control (setup, "Bus 1 Send Amount", 90.0f, 24.0f, 64.0f, "Amount");
    control (setup, "Bus 1 Send Slot", 160.0f, 24.0f, 64.0f, "Into Slot");

    // Buttons over both layouts of each bus, in front of them.
    view.accent = Colours::buses;
    // Made after every panel, so these are drawn in front. Setup sits just right of the slots, at
    // 676 + 460 + 2 = 1138, and Expand sits 70 pixels in from each bus's right edge.
    auto& config = view.toggle ("Bus 1 Config", "Bus 1 Setup Active", busX + slotW * 5.0f + 2.0f, busTop (1) + 1.0f, 68.0f, 19.0f, "Setup");
    juce::ignoreUnused (config);
    for (int b = 1; b <= 2; ++b)
        view.toggle ("Bus " + juce::String (b) + " More", {}, busX + busW - 70.0f, busTop (b) + 1.0f, 66.0f, 19.0f, "Expand");
}
} // namespace ProductSkin
