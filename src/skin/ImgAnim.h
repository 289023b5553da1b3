#pragma once

#include "skin/ContainedComponent.h"
#include "skin/ImageStrip.h"
#include "skin/ParameterController.h"
#include "skin/WidgetIcon.h"

/** The passive picture of the editor surface: a film strip whose frame follows a bound parameter
    (any kind, by its normalised value) or is set by code (lamps, meters, flashes, blinks). It
    never writes to its parameter and takes no input of its own. */
class ImgAnim : public juce::Component,
                public ImageStripComponent,
                public ParameterController,
                public ContainedComponent,
                public WidgetIcon
{
public:
    ImgAnim (const juce::ValueTree& element, Skin& skin);
    /** No element, parameter or image: for code that gives it a strip later (mixer bars). */
    explicit ImgAnim (const juce::String& name);
    ~ImgAnim() override;

    void paint (juce::Graphics& g) override { drawFrame (g); }
    void blinkToggled() override { repaint(); }
    void frameChanged() override { repaint(); }
    void imageStripChanged() override;
    void updateFromParameter (Parameter*) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgAnim)
};
