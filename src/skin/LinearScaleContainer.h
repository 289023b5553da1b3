#pragma once

#include "skin/LabelContainer.h"

#include <array>

/** The "LinearScale" decoration: tick marks and value texts along one side of a slider, switch or
    display, an optional plate behind the control and a caption; the container grows by exactly
    the room they take. */
class LinearScaleContainer : public ContainedComponent::Container
{
public:
    static constexpr int maximumPositions = 32;
    /** Value texts beyond this many are ignored: each is drawn at every paint. */
    static constexpr int maximumValues = 256;

    /** One flag per scale position ("-" major, anything else minor), the first 32 characters;
        returns the number of positions. */
    static int parseScale (const juce::String& text, std::array<bool, maximumPositions>& major);
    /** Limits a layout inset from description numbers to 0 ... the largest skin size. */
    static int limitInset (float inset);

    LinearScaleContainer (const juce::ValueTree& containerElement, juce::Component& control);
    ~LinearScaleContainer() override;

    juce::BorderSize<int> getInsets() const override { return insets; }
    void updateLayout() override;
    void paintDecoration (juce::Graphics&) override;
    void updateLabelVisibility() override { label.setVisible (label.getText().isNotEmpty()); }

    juce::Label& getLabel() noexcept { return label; }
    juce::Rectangle<float> getTicksArea() const noexcept { return ticksArea; }
    juce::Rectangle<float> getValuesArea() const noexcept { return valuesArea; }
    int getPositionCount() const noexcept { return positionCount; }
    /** The colour of the plate behind the control. */
    juce::Colour getPlateColour() const;

private:
    bool isSide() const noexcept;

    LabelContainer::LF labelLF;
    juce::BorderSize<int> insets;
    juce::Colour textColour { 0xff000000 };
    int position = juce::Justification::bottom;
    juce::BorderSize<int> padding;
    juce::StringArray values;
    float maxValueWidth = 0.0f;
    juce::Rectangle<float> valuesArea;
    std::array<bool, maximumPositions> major {};
    int positionCount = 0;
    bool anyMajor = false;
    juce::Rectangle<float> ticksArea;
    juce::BorderSize<int> bkgInset;
    bool bkgState = false;
    juce::Colour bkgColour { 0x00000000 };
    juce::Label label;
    int labelLines = 0;
    float labelMaxLineWidth = 0.0f;
    juce::Rectangle<float> labelArea;
    juce::Font valueFont;
};
