#pragma once

#include "gui/DefaultSliderLAF.h"
#include "skin/AnimatedComponent.h"
#include "skin/ChangeGesture.h"
#include "skin/ContainedComponent.h"
#include "skin/ImageStrip.h"
#include "skin/ParameterController.h"
#include "skin/WidgetIcon.h"

class ImgAnim;
class Skin;

/** A row of film-strip bars, one per bound parameter, each showing its parameter's normalised
    value, with optional indicators below and a background. Pressing and dragging across the row
    draws the mouse height into every bar passed over (Alt copies the pressed bar's value, Ctrl
    keeps to the pressed bar). An invisible slider over the bars reads the mouse height. */
class ImgMixer : public juce::Component,
                 public ImageStrippable,
                 public ParameterController,
                 public AnimatedComponent,
                 public ContainedComponent,
                 public WidgetIcon
{
public:
    class MasterSlider : public juce::Slider
    {
    };

    /** The framework's slider drawing with the mixer's thumb size. */
    class MasterSliderLF : public DefaultSliderLAF
    {
    public:
        explicit MasterSliderLF (ImgMixer& owner) : mixer (owner) {}
        int getSliderThumbRadius (juce::Slider&) override { return mixer.thumb / 2; }

    private:
        ImgMixer& mixer;
    };

    ImgMixer (const juce::ValueTree& element, Skin& skin);
    ~ImgMixer() override;

    /** Takes the image when it differs; a non-empty one grows the mixer. Whether one is set. */
    bool setBackground (const juce::Image& image);
    /** Read-only hides the slider and lets every click through. */
    void setReadOnly (bool shouldBeReadOnly);
    void addDisplay();
    /** Bar (and indicator) i shows the frame of the proportion. */
    void setBarValue (int index, float proportion);
    /** The bound parameter at index takes the value, inside a gesture of its own (the gesture of
        the bar before ends). */
    void setParameterValue (int index, float value);

    void setImageStrip (const juce::String& attributeName, const ImageStrip& strip) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void updateFromParameter (Parameter*) override;

    bool setFrame (int frame) override;
    int getFrame() const override;
    int getNumFrames() const override;

    int getNumBars() const noexcept { return bars.size(); }
    ImgAnim* getBar (int index) const noexcept { return bars[index]; }
    ImgAnim* getDisplay (int index) const noexcept { return displays[index]; }
    int getNumDisplays() const noexcept { return displays.size(); }
    MasterSlider& getSlider() noexcept { return slider; }
    bool isReadOnly() const noexcept { return ! slider.isVisible(); }

    int thumb = 0;

private:
    /** Grows the mixer to hold its background and its bars side by side. */
    void growToContent();
    void layoutBars();
    /** The bar under the mouse: the width in equal parts, one per parameter. */
    int barAt (const juce::MouseEvent&);

    MasterSliderLF sliderLF { *this };
    MasterSlider slider;
    int lastBar = -1;
    bool sweeping = false;
    float dragValue = 0.0f;
    juce::Image background;
    bool hasDisplays = false;
    bool borderGaps = false;
    ImageStrip sliderStrip;
    ImageStrip displayStrip;
    juce::OwnedArray<ImgAnim> bars;
    juce::OwnedArray<ImgAnim> displays;
    /** The gesture of the bar a stroke is on: ended at the release, or with the mixer. */
    ChangeGesture gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgMixer)
};
