#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A label drawn on one line without ellipsis, background or outline, when its look-and-feel
    knows how; otherwise like any label. */
class HardLabel : public juce::Label
{
public:
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual void drawHardLabel (juce::Graphics&, juce::Label&) = 0;
    };

    using juce::Label::Label;

    void paint (juce::Graphics& g) override
    {
        if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
            methods->drawHardLabel (g, *this);
        else
            juce::Label::paint (g);
    }
};
