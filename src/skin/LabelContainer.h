#pragma once

#include "gui/DefaultLookAndFeel.h"
#include "skin/ContainedComponent.h"

/** The "Label" decoration: a caption of one or more lines above, below, left or right of a
    control, the control centred against the caption when the caption is the larger. */
class LabelContainer : public ContainedComponent::Container
{
public:
    /** The look of skin captions (also those of the value scales): the framework's regular face,
        bold, 16 px, slightly narrowed and tightened. */
    class LF : public DefaultLookAndFeel
    {
    public:
        LF();
        juce::Font getLabelFont (juce::Label&) override { return labelFont; }

        juce::Font labelFont;
    };

    /** Caption lines beyond this many take no room: the count comes from a description. */
    static constexpr int maximumLayoutLines = 64;

    LabelContainer (const juce::ValueTree& containerElement, juce::Component& control);
    ~LabelContainer() override;

    juce::BorderSize<int> getInsets() const override { return insets; }
    void updateLayout() override;
    void updateLabelVisibility() override { label.setVisible (label.getText().isNotEmpty()); }

    /** The distance between control and caption. */
    virtual int getLabelGap() const { return 4; }

    juce::Label& getLabel() noexcept { return label; }
    int getPosition() const noexcept { return position; }

private:
    LF labelLF;
    juce::Label label;
    int position = juce::Justification::centredBottom;
    int offset = 0;
    juce::BorderSize<int> insets;
    int lines = 1;
};
