/*
 * Builds one skin "Panel" element. Widgets are added under its "controls" child and positioned by
 * the SkinWriter. Background drawing is queued as painters. finish paints the queued painters into
 * one image, registers that image with the writer and hands the element to the caller. Every call
 * to add and paint must come before finish, since finish moves the element out of the builder.
 * makeDescriptionRoot makes the document root that such panels go under.
 */
#include "PanelBuilder.h"

PanelBuilder::PanelBuilder (SkinWriter& w, const juce::String& name, float panelWidth, float panelHeight)
    : writer (w), width (panelWidth), height (panelHeight), panel (std::make_unique<juce::XmlElement> ("Panel"))
{
    panel->setAttribute ("name", name);
    // controls points into the element that panel owns, so it is only usable while the builder
    // still holds panel.
    controls = panel->createNewChildElement ("controls");
}

juce::XmlElement& PanelBuilder::add (const juce::String& tag, const juce::String& name, float x, float y)
{
    auto* element = controls->createNewChildElement (tag);
    if (name.isNotEmpty())
        element->setAttribute ("name", name);
    // Placement is left to the writer, so every widget gets the writer's conversion from skin
    // units.
    writer.place (*element, x, y);
    return *element;
}

juce::XmlElement& PanelBuilder::container (juce::XmlElement& widget, const juce::String& type)
{
    auto* element = widget.createNewChildElement ("Container");
    element->setAttribute ("type", type);
    return *element;
}

std::unique_ptr<juce::XmlElement> PanelBuilder::finish (const juce::String& imageName, bool transparent)
{
    const auto& c = art();
    const auto image = SkinArt::makeImage (c, width, height, [&] (juce::Graphics& g) {
        // A transparent panel skips the surface, so only the queued painters draw and the rest of
        // the image stays empty.
        if (! transparent)
            SkinArt::panelSurface (g, c, { 0.0f, 0.0f, width, height });
        for (const auto& painter : painters)
            painter (g, c);
    });
    // The background attribute holds whatever name addImage returns for the painted image.
    panel->setAttribute ("background", writer.addImage (imageName, image));
    // The panel's size is its background's; "w" and "h" say the same for a missing image.
    panel->setAttribute ("w", image.getWidth());
    panel->setAttribute ("h", image.getHeight());
    return std::move (panel);
}

std::unique_ptr<juce::XmlElement> makeDescriptionRoot (const juce::String& id)
{
    auto root = std::make_unique<juce::XmlElement> ("PluginEditor");
    root->setAttribute ("id", id);
    root->setAttribute ("gui_ver", "01.01.01");
    root->setAttribute ("application", "Tamborel 2");
    return root;
}
