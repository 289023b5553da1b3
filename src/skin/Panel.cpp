/*
 * Builds a panel from its description element: its position, then its size from the background
 * image or from "w" and "h", then one component per "controls" child. Each of those components is
 * created by the skin, owned by the panel and shown. Listener wiring walks the direct children and
 * recurses into nested panels.
 */
#include "skin/Panel.h"

#include "skin/ContainedComponent.h"
#include "skin/Skin.h"
#include "skin/SkinValues.h"

Panel::Panel (const juce::ValueTree& element, Skin& skin) : FrameComponent (element)
{
    // An invalid element leaves the panel at its default state, with no controls.
    if (! element.isValid())
        return;

    using namespace SkinValues;
    setTopLeftPosition (getPixels (element, "x"), getPixels (element, "y"));

    const auto image = skin.getImage (getText (element, "background"));
    if (image != background)
    {
        background = image;
        if (background.isValid())
            setSize (background.getWidth(), background.getHeight());
        const auto fills = ! background.isValid();
        if (fills != fillsBackground)
        {
            fillsBackground = fills;
            repaint();
        }
    }
    if (! background.isValid())
        setSize (getPixels (element, "w"), getPixels (element, "h"));
    // A side under one pixel, such as a missing "w" read as 0, gives 200 x 200.
    if (getWidth() < 1 || getHeight() < 1)
        setSize (200, 200);

    const auto list = element.getChildWithName ("controls");
    for (const auto& child : list)
    {
        // A child for which the skin makes no component is skipped.
        auto* component = skin.createComponent (child);
        if (component == nullptr)
            continue;
        if (! controls.contains (component))
            controls.add (component);
        addAndMakeVisible (component);
    }
}

Panel::~Panel()
{
    // Widgets release their decorations (children of this panel) as they go.
    controls.clear();
}

void Panel::addListenerToControllers (ParameterController::Listener* listener)
{
    if (listener == nullptr)
        return;
    for (auto* child : getChildren())
    {
        // Panels are tested first so that they recurse; a container passes the listener on only to
        // the control it wraps.
        if (auto* panel = dynamic_cast<Panel*> (child))
            panel->addListenerToControllers (listener);
        else if (auto* controller = dynamic_cast<ParameterController*> (child))
            controller->addListener (listener);
        else if (auto* container = dynamic_cast<ContainedComponent::Container*> (child))
            if (auto* wrapped = dynamic_cast<ParameterController*> (&container->getControl()))
                wrapped->addListener (listener);
    }
}

void Panel::paint (juce::Graphics& g)
{
    // Matching source and destination rectangles draw the image unscaled from the top left,
    // clipped to the panel.
    if (background.isValid())
        g.drawImage (background, 0, 0, getWidth(), getHeight(), 0, 0, getWidth(), getHeight());
    FrameComponent::paint (g);
}
