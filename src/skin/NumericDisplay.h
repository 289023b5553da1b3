#pragma once

#include "skin/AnimatedComponent.h"
#include "skin/ChangeGesture.h"
#include "skin/ContainedComponent.h"
#include "skin/ParameterController.h"

class Skin;

/** A number in a fixed digit layout, drawn in a skin font over a ghost text of eights, changed by
    dragging one of its digits up or down or by the wheel. Bound to a float or integer parameter it
    shows and sets the parameter's plain value; unbound it is a free number field whose range and
    decimals come from its element. It sizes itself from its font and digit layout. */
class NumericDisplay : public juce::Component,
                       public AnimatedComponent,
                       public ParameterController,
                       public ContainedComponent
{
public:
    enum ColourIds
    {
        backgroundColourId = (int) 0xf0009000,
        textColourId = (int) 0xf0009001,
        ghostColourId = (int) 0xf0009002,
        fillColourId = juce::TextEditor::backgroundColourId,
        outlineColourId = juce::TextEditor::outlineColourId,
    };

    /** Decimal places beyond this are not shown: the digits of a value are counted in 64 bits,
        which hold 18 decimal digits, and a description cannot ask for a layout wider than that. */
    static constexpr int maximumDecimals = 9;

    explicit NumericDisplay (const juce::String& name);
    NumericDisplay (const juce::ValueTree& element, Skin& skin);
    ~NumericDisplay() override;

    /** The range from the two bounds in either order, with that many decimals (limited to
        0 ... maximumDecimals); lays the digits out again. The value is not touched. */
    void setRange (double a, double b, int decimals);
    void setFont (const juce::Font& newFont);
    /** Clamps (NaN gives the minimum) and shows the value; with notify a change goes to the first
        bound parameter and the listeners. */
    void setValue (double v, bool notify);
    /** Measures the digit groups and sizes the display, keeping its position. */
    void layoutDigits();

    double getValue() const noexcept { return value; }
    double getMinimum() const noexcept { return minimum; }
    double getMaximum() const noexcept { return maximum; }
    int getIntegerDigits() const noexcept { return integerDigits; }
    int getDecimals() const noexcept { return decimals; }
    const juce::String& getValueText() const noexcept { return valueText; }
    const juce::String& getTemplateText() const noexcept { return templateText; }
    const juce::Font& getFont() const noexcept { return font; }
    /** Where the integer digits begin and end and the decimals begin, in pixels. */
    int getDigitsLeft() const noexcept { return digitsLeft; }
    int getIntegerRight() const noexcept { return integerRight; }
    int getDecimalsLeft() const noexcept { return decimalsLeft; }

    /** The value text for a value with the current layout (what setValue shows). */
    juce::String formatValue (double v) const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void enablementChanged() override { repaint(); }
    void paint (juce::Graphics&) override;
    void colourChanged() override { repaint(); }

    void blinkToggled() override { repaint(); }

    bool acceptsParameter (Parameter*) override;
    void updateFromParameter (Parameter*) override;
    void parameterAdded (Parameter*) override;

    /** With continuous set, a drag always changes the units digit. */
    bool continuous = false;

private:
    /** The digit position a press at x drags (0 = the leftmost digit). */
    int positionAt (float x) const;

    juce::Font font;
    int integerDigits = 1;
    int decimals = 0;
    int totalDigits = 1;
    int unitsIndex = 0;
    double minimum = 0.0;
    double maximum = 100.0;
    double value = 0.0;
    double dragStartValue = 0.0;
    double dragStep = 1.0;
    bool dragging = false;
    /** The drag's gesture: ended by the release, disabled meanwhile or not, or with the display. */
    ChangeGesture gesture;
    int digitsLeft = 0;
    int integerRight = 0;
    int decimalsLeft = 0;
    juce::String valueText;
    juce::String templateText;
    const juce::Justification justification { 33 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumericDisplay)
};
