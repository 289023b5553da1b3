/*
 * Turns the product layout's calls into GUI description XML and film strips for one whole scale
 * factor. SkinWriter converts reference pixels to package pixels, draws each image once per base
 * name and passes text that is too small or too wide to the tool's writer as an error. PanelWriter
 * objects form a tree. Each one adds widget elements under its "controls" child and collects
 * decorations for its background. In finish it renders its children first and then its own
 * background picture, so finish must come after every widget and decoration: once it has run,
 * later calls are ignored.
 */
#include "ProductSkinWriter.h"

namespace ProductSkin
{
using namespace ProductArt;

// Lower-cases the text, keeps letters and digits and turns every other character into "_", so "Rim
// Shot" becomes "rim_shot". A result longer than 48 characters, or any text with a character code
// of 128 or above, is cut to 32 characters plus "_", up to 12 hex digits of the original text's
// 64-bit hash and "x". Long texts that start the same then still differ by their digest.
juce::String entryName (const juce::String& text)
{
    juce::String out;
    bool plain = true;
    for (auto c : text)
        plain = plain && c < 128;
    for (auto c : text.toLowerCase())
        out << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : juce::String ("_"));
    // Long names (lists of items) keep a readable start and a digest of the whole.
    if (out.length() > 48 || ! plain)
        out = out.substring (0, 32) + "_" + juce::String::toHexString (text.hashCode64()).substring (0, 12) + "x";
    return out;
}

//==================================================================================================
SkinWriter::SkinWriter (::SkinWriter& o, int f) : output (o), factor (f), context (o.getContext())
{
    // The context is a copy of the tool's context with the product palette swapped in, so every
    // drawing made through art() uses the product colours.
    context.palette = productPalette();
}

juce::String SkinWriter::image (const juce::String& baseName, int frames, const std::function<juce::Image()>& make)
{
    // One-frame pictures keep "_1" so that a base ending in a digit is never read as a frame count.
    const auto base = entryName (baseName) + (frames == 1 ? "_1" : "");
    // The cache is keyed by the adjusted base, so a second request with the same base returns the
    // first name and never calls make, even if its drawing would differ. Callers therefore put
    // every value that changes the drawing (size, colour, text) into the base name.
    if (const auto found = made.find (base); found != made.end())
        return found->second;
    // What gets cached and referenced is the name returned by the tool's writer, not the base
    // itself.
    const auto name = output.addImage (base, make(), frames);
    made[base] = name;
    return name;
}

juce::String SkinWriter::strip (const juce::String& baseName, int frames, float w, float h, const FrameDrawer& draw)
{
    // The lambdas capture c, w, h and draw by reference; this holds because image calls make
    // before it returns and does not keep it.
    const auto& c = context;
    return image (baseName, frames, [&] {
        return SkinArt::makeStrip (c, w, h, frames, [&] (juce::Graphics& g, int frame) { draw (g, c, frame, { 0.0f, 0.0f, w, h }); });
    });
}

juce::String SkinWriter::picture (const juce::String& baseName, float w, float h, const Decoration& draw)
{
    const auto& c = context;
    // Works like strip with a single frame and no frame index; the decoration receives the full
    // context.
    return image (baseName, 1, [&] { return SkinArt::makeImage (c, w, h, [&] (juce::Graphics& g) { draw (g, c); }); });
}

void SkinWriter::checkText (const juce::String& where, const juce::String& text, float height, float width, bool bold)
{
    // Height and width are checked separately, so one text can record two errors.
    if (height < 9.0f)
        addError (where + ": \"" + text + "\" is " + juce::String (height) + " px high, below 9 px");
    const auto f = font (bold, height);
    // Each line of a multi-line text must fit the width on its own; the message gives the measured
    // width to one decimal.
    for (const auto& line : juce::StringArray::fromLines (text))
        if (! SkinArt::fits (line, f, width))
            addError (where + ": \"" + line + "\" is " + juce::String (f.getStringWidthFloat (line), 1) + " px wide in a box of "
                      + juce::String (width, 1) + " px");
}

//==================================================================================================
PanelWriter::PanelWriter (SkinWriter& writer, juce::XmlElement& e, const juce::String& n, float x, float y, float w, float h)
    : skin (writer), element (e), name (n), width (w), height (h)
{
    // Positions and sizes are stored in package pixels, so at factor 2 a panel at x 15.5 gets x
    // 31.
    element.setAttribute ("name", name);
    element.setAttribute ("x", skin.px (x));
    element.setAttribute ("y", skin.px (y));
    element.setAttribute ("w", skin.px (w));
    element.setAttribute ("h", skin.px (h));
    // controls is set only here, so every widget and child panel created later lands under this
    // element's "controls" child.
    controls = element.createNewChildElement ("controls");
}

PanelWriter& PanelWriter::panel (const juce::String& childName, float x, float y, float w, float h)
{
    auto* e = controls->createNewChildElement ("Panel");
    children.push_back (std::make_unique<PanelWriter> (skin, *e, childName, x, y, w, h));
    // The child takes the parent's accent at creation; changing the parent's accent later does not
    // reach it.
    children.back()->accent = accent;
    return *children.back();
}

void PanelWriter::section (juce::Rectangle<float> r, const juce::String& title, juce::Colour colour, float header)
{
    // Section titles are checked bold at 11 px against the section width less 16 px.
    skin.checkText (name, title, 11.0f, r.getWidth() - 16.0f, true);
    // The rectangle, title and colour are captured by value because the decoration runs only when
    // finish draws the background.
    decorate ([=] (juce::Graphics& g, const SkinArt::Context& c) { drawSection (g, c, r, title, colour, header); });
}

void PanelWriter::caption (juce::Rectangle<float> r, const juce::String& text, float h, juce::Colour colour, bool bold,
                           juce::Justification j)
{
    skin.checkText (name, text, h, r.getWidth(), bold);
    decorate ([=] (juce::Graphics& g, const SkinArt::Context& c) { drawCaption (g, c, r, text, colour, h, bold, j); });
}

juce::XmlElement& PanelWriter::widget (const juce::String& tag, const juce::String& widgetName, float x, float y)
{
    auto* e = controls->createNewChildElement (tag);
    e->setAttribute ("name", widgetName);
    e->setAttribute ("x", skin.px (x));
    e->setAttribute ("y", skin.px (y));
    return *e;
}

juce::XmlElement& PanelWriter::knob (const juce::String& widgetName, const juce::String& param, float x, float y,
                                     float size, const juce::String& label)
{
    const auto arc = accent;
    auto& art = skin.art();
    // Knobs share one strip per size and accent colour; the size is truncated to an int in the
    // name, so sizes 40.0 and 40.6 both get the strip drawn first.
    const auto img = skin.image ("knob " + juce::String ((int) size) + " " + juce::String::toHexString ((int) arc.getARGB()), 101,
                                 [&] { return SkinArt::knob (art, size, 101, { arc, Colours::cream, false }); });
    auto& e = widget ("ImgKnob", widgetName, x, y);
    e.setAttribute ("img", img);
    if (param.isNotEmpty())
        e.setAttribute ("param", param);
    // The caption sits under the knob and reaches 12 px past it on each side: a 40 px knob at
    // (100, 50) gets the box {88, 90, 64, 12}.
    if (label.isNotEmpty())
        caption ({ x - 12.0f, y + size, size + 24.0f, 12.0f }, label, 9.5f);
    return e;
}

juce::XmlElement& PanelWriter::led (const juce::String& widgetName, const juce::String& param, float x, float y,
                                    float size, juce::Colour colour)
{
    auto& art = skin.art();
    // The two-frame lamp is keyed by its truncated size and its colour.
    const auto img = skin.image ("led " + juce::String ((int) size) + " " + juce::String::toHexString ((int) colour.getARGB()), 2,
                                 [&] { return SkinArt::lamp (art, size, colour); });
    auto& e = widget ("ImgAnim", widgetName, x, y);
    e.setAttribute ("img", img);
    if (param.isNotEmpty())
        e.setAttribute ("param", param);
    return e;
}

juce::XmlElement& PanelWriter::segment (const juce::String& widgetName, float x, float y, float w, float h, juce::Colour colour)
{
    const auto img = skin.strip ("segment " + juce::String ((int) w) + "x" + juce::String ((int) h) + " "
                                     + juce::String::toHexString ((int) colour.getARGB()),
                                 2, w, h, [colour] (juce::Graphics& g, const SkinArt::Context&, int frame, juce::Rectangle<float> r) {
                                     // Frame 1 draws the segment lit and frame 0 unlit.
                                     drawSegment (g, r, colour, frame == 1);
                                 });
    auto& e = widget ("ImgAnim", widgetName, x, y);
    e.setAttribute ("img", img);
    return e;
}

juce::XmlElement& PanelWriter::toggle (const juce::String& widgetName, const juce::String& param, float x, float y,
                                       float w, float h, const juce::String& text)
{
    const float fontHeight = 9.5f;
    // The text budget leaves room for the LED and padding, min(8, h - 8) plus 10 px: a toggle 60
    // wide and 20 high leaves 42 px, and one 14 high leaves w - 16.
    skin.checkText (widgetName, text, fontHeight, w - juce::jmin (8.0f, h - 8.0f) - 10.0f, true);
    // The accent is not part of the name, so toggles with the same text and size share one strip.
    const auto img = skin.strip ("toggle " + text + " " + juce::String ((int) w) + "x" + juce::String ((int) h), 2, w, h,
                                 [text, fontHeight] (juce::Graphics& g, const SkinArt::Context& c, int frame, juce::Rectangle<float> r) {
                                     drawToggle (g, c, r, text, frame == 1, fontHeight);
                                 });
    auto& e = widget ("ImgButton", widgetName, x, y);
    e.setAttribute ("img", img);
    e.setAttribute ("toggle", 1);
    if (param.isNotEmpty())
        e.setAttribute ("param", param);
    return e;
}

juce::XmlElement& PanelWriter::command (const juce::String& widgetName, const juce::String& param, float x, float y,
                                        float w, float h, const juce::String& text, float fontHeight)
{
    skin.checkText (widgetName, text, fontHeight, w - 6.0f, true);
    // The accent is copied before the lambda, so the strip uses the colour current at this call,
    // and that colour is also part of the name.
    const auto colour = accent;
    const auto img = skin.strip ("command " + text + " " + juce::String ((int) w) + "x" + juce::String ((int) h) + " "
                                     + juce::String::toHexString ((int) colour.getARGB()),
                                 4, w, h, [=] (juce::Graphics& g, const SkinArt::Context& c, int frame, juce::Rectangle<float> r) {
                                     const ButtonLook looks[] = { ButtonLook::normal, ButtonLook::lit, ButtonLook::disabled,
                                                                  ButtonLook::litPressed };
                                     drawButton (g, c, r, text, looks[frame], colour, fontHeight);
                                 });
    auto& e = widget ("ImgButton", widgetName, x, y);
    e.setAttribute ("img", img);
    if (param.isNotEmpty())
        e.setAttribute ("param", param);
    return e;
}

juce::XmlElement& PanelWriter::stateButton (const juce::String& widgetName, const juce::String& param, float x, float y,
                                            float w, float h, const juce::String& text, float fontHeight,
                                            juce::Colour buttonAccent)
{
    skin.checkText (widgetName, text, fontHeight, w - 6.0f, true);
    const auto img = skin.strip ("state " + text + " " + juce::String ((int) w) + "x" + juce::String ((int) h) + " "
                                     + juce::String::toHexString ((int) buttonAccent.getARGB()),
                                 6, w, h, [=] (juce::Graphics& g, const SkinArt::Context& c, int frame, juce::Rectangle<float> r) {
                                     // Frames 3 and 5 use the same lit-and-pressed look.
                                     const ButtonLook looks[] = { ButtonLook::normal,  ButtonLook::pressed,
                                                                  ButtonLook::lit,     ButtonLook::litPressed,
                                                                  ButtonLook::pending, ButtonLook::litPressed };
                                     drawButton (g, c, r, text, looks[frame], buttonAccent, fontHeight);
                                 });
    auto& e = widget ("ImgButton", widgetName, x, y);
    e.setAttribute ("img", img);
    if (param.isNotEmpty())
        e.setAttribute ("param", param);
    return e;
}

juce::XmlElement& PanelWriter::selector (const juce::String& widgetName, const juce::String& param, float x, float y,
                                         float w, float h, const juce::StringArray& items, const juce::String& label)
{
    const float fontHeight = 9.5f;
    for (const auto& item : items)
        skin.checkText (widgetName, item, fontHeight, w - 6.0f, true);
    // art is a copy, so setting screenInk to the accent tints only this selector's text strip.
    auto art = skin.art();
    art.palette.screenInk = accent;
    // The items joined with "|" are part of the name, so a list past 48 characters gets
    // entryName's digest.
    const auto img = skin.image ("lcd " + items.joinIntoString ("|") + " " + juce::String ((int) w) + "x" + juce::String ((int) h) + " "
                                     + juce::String::toHexString ((int) accent.getARGB()),
                                 juce::jmax (1, items.size()),
                                 [&] { return SkinArt::textStrip (art, w, h, items, SkinFonts::sansBold, fontHeight); });
    auto& e = widget ("ImgSwitch", widgetName, x, y);
    e.setAttribute ("img", img);
    if (param.isNotEmpty())
        e.setAttribute ("param", param);
    if (label.isNotEmpty())
        caption ({ x - 8.0f, y + h + 1.0f, w + 16.0f, 12.0f }, label, 9.5f);
    return e;
}

juce::XmlElement& PanelWriter::number (const juce::String& widgetName, const juce::String& param, float x, float y,
                                       float w, float h, int minimum, int maximum, const juce::String& suffix,
                                       const juce::String& label)
{
    // Makes one item per value, bounds included: 1 to 16 with suffix "x" gives 16 frames, "1x" to
    // "16x". A minimum above the maximum gives no items and so a one-frame selector.
    juce::StringArray items;
    for (int v = minimum; v <= maximum; ++v)
        items.add (juce::String (v) + suffix);
    return selector (widgetName, param, x, y, w, h, items, label);
}

juce::XmlElement& PanelWriter::text (const juce::String& tag, const juce::String& widgetName, const juce::String& param,
                                     float x, float y, float w, float h, float fontHeight)
{
    // The check runs only for heights below 9, so it always records the height error; the word
    // "Text" is measured against w as well.
    if (fontHeight < 9.0f)
        skin.checkText (widgetName, "Text", fontHeight, w, true);
    auto& e = widget (tag, widgetName, x, y);
    e.setAttribute ("w", skin.px (w));
    e.setAttribute ("h", skin.px (h));
    if (param.isNotEmpty())
        e.setAttribute ("param", param);
    // Fixed ARGB colours for the text and background, and a fully transparent shadow; the font
    // element is the bold face at the given height.
    e.setAttribute ("txtCol", "ffdcce9e");
    e.setAttribute ("bkgCol", "ff1a1c1c");
    e.setAttribute ("shdCol", "00000000");
    e.addChildElement (skin.fontElement (fontHeight).release());
    return e;
}

void PanelWriter::finish()
{
    // Repeated calls do nothing, so a child that was finished earlier is not drawn twice.
    if (finished)
        return;
    finished = true;
    // Children go first, so their background pictures are added before the parent's.
    for (auto& child : children)
        child->finish();

    // A panel with nothing to draw gets a transparent background colour and no picture.
    if (decorations.empty() && fill.isTransparent())
    {
        element.setAttribute ("bkgCol", "00000000");
        return;
    }
    // The fill and decorations are copied into the drawing. picture names it "bg " plus the
    // panel's name, so two panels with the same name share the picture drawn for the first one.
    const auto background = fill;
    const auto draws = decorations;
    const auto img = skin.picture ("bg " + name, width, height, [background, draws] (juce::Graphics& g, const SkinArt::Context& c) {
        if (! background.isTransparent())
            g.fillAll (background);
        for (const auto& d : draws)
            d (g, c);
    });
    element.setAttribute ("background", img);
}
} // namespace ProductSkin
