#pragma once

#include "skin/AnimatedComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Skin;

/** A fixed area showing one of a list of skin pictures, chosen by its frame index (so the frame
    operations and the flash of animated widgets pick the picture). Bound to no parameter. */
class ImgPictureDisplay : public juce::Component,
                          public AnimatedComponent
{
public:
    ImgPictureDisplay (const juce::ValueTree& element, Skin& skin);

    void paint (juce::Graphics&) override;

    /** With no pictures false; otherwise shows the index clamped to the pictures and repaints. */
    bool setFrame (int index) override;
    int getFrame() const override { return current; }
    int getNumFrames() const override { return pictures.size(); }

    const juce::Array<juce::Image>& getPictures() const noexcept { return pictures; }

private:
    juce::Array<juce::Image> pictures;
    int current = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgPictureDisplay)
};
