#pragma once

#include "skin/ChangeGesture.h"
#include "skin/ContainedComponent.h"
#include "skin/ImageStrip.h"
#include "skin/ParameterController.h"
#include "skin/WidgetIcon.h"
#include "skin/WidgetRules.h"

/** The rotary control of the editor surface: one frame of a film strip, turned by vertical drags,
    editing one continuous parameter (its normalised value is the slider's value 0 ... 1). */
class ImgKnob : public juce::Slider,
                public ImageStripComponent,
                public ParameterController,
                public ContainedComponent,
                public WidgetIcon
{
public:
    ImgKnob (const juce::ValueTree& element, Skin& skin);
    ~ImgKnob() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override { drawFrame (g); }

    void startedDragging() override { gesture.begin (getFirstParameter()); }
    void stoppedDragging() override { gesture.end(); }
    void valueChanged() override;

    /** Moves the value to the frame (asynchronously notified, so the parameter follows on a later
        message-loop turn); a strip of one frame gives the value 0. */
    bool setFrame (int frame) override;
    int getStepDownFrame() const override;
    int getStepUpFrame() const override;
    void imageStripChanged() override;
    void frameChanged() override { repaint(); }

    bool acceptsParameter (Parameter*) override;
    void updateFromParameter (Parameter*) override;

protected:
    /** For product knobs that build themselves: the slider settings only. */
    explicit ImgKnob (const juce::String& name);

private:
    void updateFrameFromValue();

    /** Whether the last press was the knob's; only then do its drag and release reach the slider. */
    bool pressAccepted = false;
    ChangeGesture gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgKnob)
};
