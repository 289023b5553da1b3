#pragma once

#include "skin/ContainedComponent.h"
#include "skin/FrameComponent.h"

/** The "Frame" decoration: a frame filling the container, with the control inside its border
    (and beside or below its header). */
class FrameContainer : public ContainedComponent::Container
{
public:
    FrameContainer (const juce::ValueTree& containerElement, juce::Component& controlToFrame);

    void resized() override { frame.setBounds (getLocalBounds()); }
    juce::BorderSize<int> getInsets() const override { return frame.insets; }

    FrameComponent frame;
};
