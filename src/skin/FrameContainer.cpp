#include "skin/FrameContainer.h"

FrameContainer::FrameContainer (const juce::ValueTree& containerElement, juce::Component& controlToFrame)
    : Container (controlToFrame), frame (containerElement)
{
    // The first child, so the control taken in later is drawn over the frame.
    addAndMakeVisible (frame, 0);
}
