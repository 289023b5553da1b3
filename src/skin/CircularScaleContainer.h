#pragma once

#include "skin/LabelContainer.h"
#include "skin/LinearScaleContainer.h"

#include <array>

/** The "CircularScale" decoration: tick spokes around a knob over a symmetric arc, texts at the
    arc's ends and above it, and a caption below; the container grows by exactly their room. */
class CircularScaleContainer : public ContainedComponent::Container
{
public:
    CircularScaleContainer (const juce::ValueTree& containerElement, juce::Component& control);
    ~CircularScaleContainer() override;

    juce::BorderSize<int> getInsets() const override { return insets; }
    void updateLayout() override;
    void paintDecoration (juce::Graphics&) override;
    void updateLabelVisibility() override { label.setVisible (label.getText().isNotEmpty()); }

    /** The angle of each spoke in degrees, clockwise from twelve o'clock. */
    juce::Array<float> getSpokeAngles() const;
    float getAngle() const noexcept { return angle; }
    int getPositionCount() const noexcept { return positionCount; }
    bool isMajor (int i) const noexcept { return juce::isPositiveAndBelow (i, positionCount) && major[(size_t) i]; }
    juce::Point<float> getCentre() const noexcept { return centre; }
    juce::Rectangle<float> getMinArea() const noexcept { return minArea; }
    juce::Rectangle<float> getMidArea() const noexcept { return midArea; }
    juce::Rectangle<float> getMaxArea() const noexcept { return maxArea; }
    juce::Label& getLabel() noexcept { return label; }

private:
    LabelContainer::LF labelLF;
    juce::BorderSize<int> insets;
    float diameter = 0.0f;
    juce::Point<float> centre;
    juce::String minText, midText, maxText;
    juce::Rectangle<float> midArea, minArea, maxArea;
    std::array<bool, LinearScaleContainer::maximumPositions> major {};
    int positionCount = 0;
    float angle = -150.0f;
    juce::Label label;
    int labelLines = 0;
    float labelMaxLineWidth = 0.0f;
    juce::Rectangle<float> labelArea;
    juce::Font textFont;
    juce::Colour textColour { 0xff000000 };
};
