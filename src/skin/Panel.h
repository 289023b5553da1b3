#pragma once

#include "skin/FrameComponent.h"
#include "skin/ParameterController.h"

class Skin;

/** The container element of a GUI description: a framed box, optionally painted with a background
    image, holding the widgets of its "controls" child (nested panels included). The main panel
    of a description is the root of the editor's GUI. */
class Panel : public FrameComponent
{
public:
    Panel (const juce::ValueTree& element, Skin& skin);
    ~Panel() override;

    /** Adds the listener to every parameter-bound widget of the panel's tree: nested panels and
        decorated widgets included, included descriptions not. */
    void addListenerToControllers (ParameterController::Listener* listener);

    void paint (juce::Graphics&) override;

    const juce::Image& getBackground() const noexcept { return background; }
    const juce::OwnedArray<juce::Component>& getControls() const noexcept { return controls; }

private:
    juce::Image background;
    juce::OwnedArray<juce::Component> controls;

    JUCE_DECLARE_NON_COPYABLE (Panel)
};
