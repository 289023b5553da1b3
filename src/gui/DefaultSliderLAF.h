#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's slider drawing: a thin grey track and a small glossy block thumb for linear
    sliders, JUCE's version-3 drawing for everything else. Base of the default look-and-feel and
    of the skins' slider and switch look-and-feels. */
class DefaultSliderLAF : public juce::LookAndFeel_V3
{
public:
    DefaultSliderLAF();

    int getSliderThumbRadius (juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                     juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    /** One thumb block: a rounded body in the look-and-feel's button colour with a vertical
        gradient, a white highlight and a dark edge. */
    static void drawSliderThumb (juce::LookAndFeel& lookAndFeel, juce::Graphics& g, int x, int y, int width, int height);
};
