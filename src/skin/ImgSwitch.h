#pragma once

#include "gui/DefaultSliderLAF.h"
#include "skin/ChangeGesture.h"
#include "skin/ContainedComponent.h"
#include "skin/ImageStrip.h"
#include "skin/ParameterController.h"
#include "skin/WidgetIcon.h"
#include "skin/WidgetRules.h"

/** The selector of the editor surface: a few discrete positions of an integer parameter drawn as
    one frame of a film strip, as a rotary selector or a vertical or horizontal lever whose track
    margins and lever size come from the skin, so a press lands on the position drawn there. */
class ImgSwitch : public juce::Slider,
                  public ImageStripComponent,
                  public ParameterController,
                  public ContainedComponent,
                  public WidgetIcon
{
public:
    /** A thumb radius of 0, so the slider's track spans the whole switch. */
    class LF : public DefaultSliderLAF
    {
    public:
        int getSliderThumbRadius (juce::Slider&) override { return 0; }
    };

    enum Style
    {
        rotary = 0,
        vertical = 1,
        horizontal = 2,
    };

    ImgSwitch (const juce::ValueTree& element, Skin& skin);
    ~ImgSwitch() override;

    void setStyle (int newStyle);
    void updateFrame();
    /** The usable track (from borderStart + half the lever to the far end less borderEnd and half
        the lever) as an offset and scale of the slider's proportion; the identity when that
        track is not longer than 0. */
    void updateTrackMapping();
    void updateFrameRange();
    int frameForValue (double value) const;
    int valueForFrame (int frame) const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint (juce::Graphics& g) override { drawFrame (g); }

    void startedDragging() override { gesture.begin (getFirstParameter()); }
    void stoppedDragging() override { gesture.end(); }
    void valueChanged() override;
    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;

    int getPreviousFrame() const override;
    int getNextFrame() const override;
    int getStepDownFrame() const override;
    int getStepUpFrame() const override;
    void imageStripChanged() override;
    void frameChanged() override { repaint(); }

    bool acceptsParameter (Parameter*) override;
    void updateFromParameter (Parameter*) override;
    void parameterAdded (Parameter*) override;

    int style = rotary;
    int borderStart = 0, borderEnd = 0;
    int thumbSize = 0;
    double trackScale = 1.0;
    double trackOffset = 0.0;
    bool noDrag = false;
    bool hasExtraFrame = false;
    juce::Range<int> imgFrames;
    int firstFrame = 0, lastFrame = 0;

private:
    bool isLever() const noexcept { return style == vertical || style == horizontal; }

    LF lookAndFeel;
    /** Whether the last press was the switch's; only then do its drag and release reach it. */
    bool pressAccepted = false;
    ChangeGesture gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgSwitch)
};
