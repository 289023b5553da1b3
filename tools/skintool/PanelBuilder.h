#pragma once

#include "SkinWriter.h"

#include <functional>
#include <vector>

/** Helps a layout write one panel: widget elements in skin units, and the background painted
    from the same geometry (each widget's well, slot or caption is queued as a painter and drawn
    once the panel is complete). */
class PanelBuilder
{
public:
    using Painter = std::function<void (juce::Graphics&, const SkinArt::Context&)>;

    PanelBuilder (SkinWriter& writer, const juce::String& name, float width, float height);

    SkinWriter& writer;
    const SkinArt::Context& art() const { return writer.getContext(); }
    const SkinArt::Palette& colours() const { return writer.getContext().palette; }

    /** A new element in the panel's controls, placed at (x, y) skin units. */
    juce::XmlElement& add (const juce::String& tag, const juce::String& name, float x, float y);

    /** Queues background painting (drawn in skin units, in order). */
    void paint (Painter painter) { painters.push_back (std::move (painter)); }

    /** A "Container" child of a widget element, of the given type. */
    static juce::XmlElement& container (juce::XmlElement& widget, const juce::String& type);

    /** A colour as the description writes it. */
    static juce::String colour (juce::Colour c) { return c.toDisplayString (true); }

    /** Draws the background (the panel surface unless `transparent`, then the queued painters),
        adds it as "<imageName>.png" and returns the finished "Panel" element (owned by the
        caller). A transparent panel lets what is behind it show (an included panel on a section). */
    std::unique_ptr<juce::XmlElement> finish (const juce::String& imageName, bool transparent = false);

    const float width, height;

private:
    std::unique_ptr<juce::XmlElement> panel;
    juce::XmlElement* controls = nullptr;
    std::vector<Painter> painters;
};

/** The root of a GUI description: "PluginEditor" with this code's "gui_ver". */
std::unique_ptr<juce::XmlElement> makeDescriptionRoot (const juce::String& id);
