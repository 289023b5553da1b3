#pragma once

#include "gui/DefaultSliderLAF.h"
#include "skin/ChangeGesture.h"
#include "skin/ContainedComponent.h"
#include "skin/ImageStrip.h"
#include "skin/ParameterController.h"
#include "skin/WidgetIcon.h"
#include "skin/WidgetRules.h"

/** The linear fader of the editor surface: only a thumb image is drawn, moving along a track that
    belongs to the panel's picture. Edits a continuous (normalised), integer or on/off parameter
    (its integer value, in its own range). */
class ImgSlider : public juce::Slider,
                  public ParameterController,
                  public ContainedComponent,
                  public WidgetIcon,
                  public AnimatedComponent
{
public:
    /** Draws nothing but the thumb image. */
    class LF : public DefaultSliderLAF
    {
    public:
        explicit LF (ImgSlider& owner) : slider (owner) {}

        void drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float,
                                         const juce::Slider::SliderStyle, juce::Slider&) override {}
        void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minPos,
                                    float maxPos, const juce::Slider::SliderStyle, juce::Slider&) override;
        int getSliderThumbRadius (juce::Slider&) override;

    private:
        ImgSlider& slider;
    };

    ImgSlider (const juce::ValueTree& element, Skin& skin);
    ~ImgSlider() override;

    /** 0 vertical, 1 horizontal; other numbers leave the slider style. */
    void setStyle (int newStyle);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    void startedDragging() override { gesture.begin (getFirstParameter()); }
    void stoppedDragging() override { gesture.end(); }
    void valueChanged() override;

    bool acceptsParameter (Parameter*) override;
    void updateFromParameter (Parameter*) override;
    void parameterAdded (Parameter*) override;

    /** Integer mode: the values of the range; otherwise the length in pixels (at least 1). */
    int getNumFrames() const override;
    int getFrame() const override;
    /** Moves the value to the frame; the parameter follows on a later message-loop turn. */
    bool setFrame (int frame) override;

    juce::Image thumbImage;
    int style = 0;
    bool integerMode = false;

private:
    LF lookAndFeel { *this };
    /** Whether the last press was the slider's; only then do its drag and release reach it. */
    bool pressAccepted = false;
    ChangeGesture gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgSlider)
};
