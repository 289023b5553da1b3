#pragma once

#include "ProductArt.h"
#include "SkinWriter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

/** Writes one size of the product skin into the skin tool's writer: the GUI description, with
    every position given in reference pixels (100 %) and multiplied by the package's whole factor,
    and the film strips drawn at that factor with the common skin art. Text is checked as it is
    placed: a caption below 9 reference pixels or wider than its box is an error of the writer,
    and the tool refuses to write a package with errors. */
namespace ProductSkin
{
using FrameDrawer = std::function<void (juce::Graphics&, const SkinArt::Context&, int frame, juce::Rectangle<float> bounds)>;
using Decoration = std::function<void (juce::Graphics&, const SkinArt::Context&)>;

class SkinWriter
{
public:
    /** Writes into the tool's writer, whose scale must be a whole factor. */
    SkinWriter (::SkinWriter& output, int factor);

    int getFactor() const noexcept { return factor; }
    /** The common art's context in the product's palette, at this writer's scale. */
    const SkinArt::Context& art() const noexcept { return context; }
    juce::Font font (bool bold, float height) const { return bold ? ProductArt::boldFont (context, height) : ProductArt::plainFont (context, height); }

    /** Adds an image made by the common art (knob, lamp, text strip ...) once under its base name. */
    juce::String image (const juce::String& baseName, int frames, const std::function<juce::Image()>& make);
    int px (float referencePixels) const { return juce::roundToInt (referencePixels * (float) factor); }

    /** A film strip of frames of w x h reference pixels; the entry name ends in "_" + frames so the
        frame count travels with the name. Strips of the same base name are drawn once. */
    juce::String strip (const juce::String& baseName, int frames, float w, float h, const FrameDrawer& draw);

    /** A one-frame picture of w x h reference pixels. */
    juce::String picture (const juce::String& baseName, float w, float h, const Decoration& draw);

    /** Records an error unless the text is at least 9 reference pixels high and fits the width. */
    void checkText (const juce::String& where, const juce::String& text, float height, float width, bool bold);

    void addError (const juce::String& error) { output.error (error); }
    /** The element "font" for the bold face at a height in reference pixels (the face is packed). */
    std::unique_ptr<juce::XmlElement> fontElement (float height) { return output.fontElement (SkinFonts::sansBold, height); }

private:
    ::SkinWriter& output;
    int factor;
    SkinArt::Context context;
    std::map<juce::String, juce::String> made;
};

/** One "Panel" element being written, with the captions and plates drawn into its background. */
class PanelWriter
{
public:
    PanelWriter (SkinWriter& writer, juce::XmlElement& element, const juce::String& name, float x, float y, float w, float h);

    SkinWriter& skin;
    juce::XmlElement& element;
    juce::String name;
    float width, height;

    /** Section colour used by the helpers below for arcs and accents. */
    juce::Colour accent { ProductArt::Colours::orange };
    /** A fill under everything the panel draws; transparent leaves the parent visible. */
    juce::Colour fill { juce::Colours::transparentBlack };

    PanelWriter& panel (const juce::String& childName, float x, float y, float w, float h);

    /** Draws into the panel's background (reference pixels, panel coordinates). */
    void decorate (Decoration d) { decorations.push_back (std::move (d)); }
    void section (juce::Rectangle<float> r, const juce::String& title, juce::Colour colour, float header = 18.0f);
    void caption (juce::Rectangle<float> r, const juce::String& text, float height = 10.0f,
                  juce::Colour colour = ProductArt::Colours::label, bool bold = false,
                  juce::Justification j = juce::Justification::centred);

    juce::XmlElement& widget (const juce::String& tag, const juce::String& widgetName, float x, float y);

    /** A 101-frame knob of the one knob drawing, with its caption below. */
    juce::XmlElement& knob (const juce::String& widgetName, const juce::String& param, float x, float y, float size,
                            const juce::String& label);
    /** A two-frame LED (ImgAnim), optionally bound. */
    juce::XmlElement& led (const juce::String& widgetName, const juce::String& param, float x, float y, float size,
                           juce::Colour colour);
    /** A two-frame rectangular meter segment (ImgAnim). */
    juce::XmlElement& segment (const juce::String& widgetName, float x, float y, float w, float h, juce::Colour colour);
    /** A toggle bound to an on/off parameter: two frames, LED and caption. */
    juce::XmlElement& toggle (const juce::String& widgetName, const juce::String& param, float x, float y, float w,
                              float h, const juce::String& text);
    /** A four-frame command button (normal, over or on, disabled, pressed). */
    juce::XmlElement& command (const juce::String& widgetName, const juce::String& param, float x, float y, float w,
                               float h, const juce::String& text, float fontHeight = 10.0f);
    /** A six-frame display-state button (normal, pressed, selected, selected pressed, pending, pending pressed). */
    juce::XmlElement& stateButton (const juce::String& widgetName, const juce::String& param, float x, float y,
                                   float w, float h, const juce::String& text, float fontHeight = 10.0f,
                                   juce::Colour buttonAccent = ProductArt::Colours::orange);
    /** A selector over a list of texts: one LCD frame per item (ImgSwitch, rotary drag). */
    juce::XmlElement& selector (const juce::String& widgetName, const juce::String& param, float x, float y, float w,
                                float h, const juce::StringArray& items, const juce::String& label);
    /** A read-out of an integer range as a selector with one frame per value. */
    juce::XmlElement& number (const juce::String& widgetName, const juce::String& param, float x, float y, float w,
                              float h, int minimum, int maximum, const juce::String& suffix, const juce::String& label);
    /** A text display bound to a parameter, in the skin's font. */
    juce::XmlElement& text (const juce::String& tag, const juce::String& widgetName, const juce::String& param,
                            float x, float y, float w, float h, float fontHeight);

    /** Renders the backgrounds of this panel and its children; call once, at the end. */
    void finish();

private:
    std::vector<Decoration> decorations;
    std::vector<std::unique_ptr<PanelWriter>> children;
    juce::XmlElement* controls = nullptr;
    bool finished = false;
};

/** Entry names made from element names: letters and digits kept, the rest "_". */
juce::String entryName (const juce::String& text);
} // namespace ProductSkin
