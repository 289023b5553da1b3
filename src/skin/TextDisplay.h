#pragma once

#include "skin/ContainedComponent.h"
#include "skin/ParameterController.h"

class Skin;

/** The skin's read-only single-line text field: a bound parameter's display text, or a text set
    by code, in a font from the skin over an optional rounded background, with an optional shadow
    text drawn underneath. Texts wider than the area are cut at its edge. */
class TextDisplay : public juce::Component,
                    public ParameterController,
                    public juce::SettableTooltipClient,
                    public ContainedComponent
{
public:
    enum ColourIds
    {
        backgroundColourId = (int) 0xf0009000,
        textColourId = (int) 0xf0009001,
        shadowColourId = (int) 0xf0009002,
    };

    TextDisplay (const juce::String& name, const juce::String& initialText);
    TextDisplay (const juce::ValueTree& element, Skin& skin);
    ~TextDisplay() override;

    /** The area the texts are drawn in: the whole display here. */
    virtual juce::Rectangle<float> getTextArea() const { return getLocalBounds().toFloat(); }

    /** Shows the text (repaints and updates the tooltip only when it differs). */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    /** With showsTooltipWhenTruncated: the whole text as tooltip while it is wider than the text
        area, else none. */
    void updateTooltip();

    /** A colour of the display, else of its look-and-feel, else the display's default. */
    juce::Colour getDisplayColour (int colourId) const;

    void paint (juce::Graphics&) override;
    void colourChanged() override { repaint(); }
    void updateFromParameter (Parameter*) override;

    /** How many times the whole display was asked to repaint by a text change (for tests). */
    int getTextRepaints() const noexcept { return textRepaints; }

    juce::String placeholder;
    juce::String shadow;
    bool showsTooltipWhenTruncated = false;
    juce::Font font { "Tahoma", 13.0f, juce::Font::plain };
    juce::Justification justification { 33 };

private:
    juce::String text;
    int textRepaints = 0;

protected:
    /** The element's settings; with bindNow false the derived class calls finishBuilding at the
        end of its own constructor, so the binding reaches its acceptsParameter. */
    TextDisplay (const juce::ValueTree& element, Skin& skin, bool bindNow);
    /** Binds "param" and builds the decoration. */
    void finishBuilding (const juce::ValueTree& element, Skin& skin);

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextDisplay)
};
