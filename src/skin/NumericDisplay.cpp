/*
 * Shows a number as a fixed row of digit positions and lets the user drag a digit to change it.
 * setRange derives the digit counts and the ghost template from the range, and layoutDigits sizes
 * the component from those counts and the font. setValue clamps the value, passes it to the first
 * parameter and listeners, and caches the formatted text that paint draws. A press picks the digit
 * under the pointer, and each 10 px of vertical drag steps that digit; the wheel steps whole
 * units.
 */
#include "skin/NumericDisplay.h"

#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "skin/Skin.h"
#include "skin/SkinValues.h"
#include "skin/WidgetRules.h"

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace
{
/** Six significant digits without trailing zeros, as a default C++ stream writes a number. */
std::string streamText (double number, int fixedDecimals = -1)
{
    std::ostringstream stream;
    // The classic locale always writes "." as the point, which decimalsOf and the read-back in
    // mouseDrag look for.
    stream.imbue (std::locale::classic());
    if (fixedDecimals >= 0)
        stream << std::fixed << std::setprecision (fixedDecimals);
    stream << number;
    return stream.str();
}

int widthOf (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

std::int64_t powerOfTen (int exponent)
{
    // An exponent of 0 or less gives 1.
    std::int64_t result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

/** Characters after the "." of a number text; 0 without one. */
int decimalsOf (const juce::String& text)
{
    const auto point = text.indexOfChar ('.');
    // For example, "0.25" gives 2, and "3" gives 0.
    return point < 0 ? 0 : text.length() - point - 1;
}
} // namespace

NumericDisplay::NumericDisplay (const juce::String& name)
    : juce::Component (name), font (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain)
{
    // All colours except the text start transparent, so only the digits draw until the skin sets
    // others.
    setColour (backgroundColourId, juce::Colour (0x00000000));
    setColour (textColourId, juce::Colour (0xff000000));
    setColour (ghostColourId, juce::Colour (0x00000000));
    setColour (fillColourId, juce::Colour (0x00000000));
    setColour (outlineColourId, juce::Colour (0x00000000));
}

NumericDisplay::NumericDisplay (const juce::ValueTree& element, Skin& skin)
    : NumericDisplay (SkinValues::getText (element, "name"))
{
    // Other element types only get the container, with the default font and range.
    if (element.hasType ("NumericDisplay"))
    {
        WidgetRules::placeAtElementPosition (*this, element);
        const auto fontElement = element.getChildWithName ("font");
        setFont (fontElement.isValid() ? WidgetRules::fontFromElement (skin, fontElement)
                                       : juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain));
        // The layout is made at least once, even when the font is the one set already.
        layoutDigits();
        SkinValues::setColourFromAttribute (*this, textColourId, element, "txtCol");
        SkinValues::setColourFromAttribute (*this, backgroundColourId, element, "bkgCol");
        SkinValues::setColourFromAttribute (*this, ghostColourId, element, "shdCol");
        continuous = SkinValues::getBool (element, "continous");

        auto* manager = skin.getParameterManager();
        // Without a manager or a bound parameter, the range comes from the element's texts, with
        // as many decimals as the longer fraction. For example, "0" and "9.5" give 1.
        if (manager == nullptr || ! bindParamAttribute (element, *manager))
        {
            const auto minText = SkinValues::getText (element, "min");
            const auto maxText = SkinValues::getText (element, "max");
            setRange (SkinValues::parseNumber (minText), SkinValues::parseNumber (maxText),
                      juce::jmax (decimalsOf (minText), decimalsOf (maxText)));
            // The text is refreshed even when the value already equals the minimum, because
            // setValue formats outside its change check.
            setValue (minimum, false);
        }
    }
    createContainer (element, *this);
}

NumericDisplay::~NumericDisplay()
{
    container.reset();
}

void NumericDisplay::setRange (double a, double b, int newDecimals)
{
    // The bounds may come in either order.
    minimum = juce::jmin (a, b);
    maximum = juce::jmax (a, b);
    decimals = juce::jlimit (0, maximumDecimals, newDecimals);

    // For example, -12.5 to 100 gives "100", so 3 integer digits; with 1 decimal that is 4 digits
    // in total.
    const auto magnitude = (float) juce::jmax (std::abs (minimum), std::abs (maximum));
    const auto text = streamText ((double) magnitude);
    const auto point = text.find ('.');
    // Six significant digits never write more than six before the point ("1e+06" above that).
    integerDigits = juce::jlimit (1, 9, (int) (point == std::string::npos ? text.size() : point));
    unitsIndex = integerDigits - 1;
    totalDigits = integerDigits + decimals;

    // The template is one "8" wider for the sign column when the range goes negative, and the
    // ghost colour draws it behind the value.
    templateText = juce::String::repeatedString ("8", minimum < 0.0 ? integerDigits + 1 : integerDigits);
    if (decimals > 0)
        templateText << "." << juce::String::repeatedString ("8", decimals);
    layoutDigits();
}

void NumericDisplay::setFont (const juce::Font& newFont)
{
    if (newFont == font)
        return;
    font = newFont;
    layoutDigits();
}

void NumericDisplay::layoutDigits()
{
    // The sign column, integer digits and point are measured as text widths, and positionAt reads
    // these edges.
    digitsLeft = minimum < 0.0 ? widthOf (font, "-") : 0;
    integerRight = digitsLeft + widthOf (font, juce::String::repeatedString ("9", integerDigits));
    decimalsLeft = integerRight + widthOf (font, ".");
    const auto width = decimals >= 1 ? decimalsLeft + widthOf (font, juce::String::repeatedString ("9", decimals))
                                     : integerRight;
    // The size follows the range and font, and the height is the font height rounded up.
    setSize (width, (int) std::ceil (font.getHeight()));
    repaint();
}

juce::String NumericDisplay::formatValue (double v) const
{
    juce::String text;
    if (minimum < 0.0)
        text << (v < 0.0 ? "-" : " ");

    // Counted in 64 bits and saturated there: the first position carries whatever the layout
    // has no room for, so a huge magnitude shows as a long first digit group, never wraps.
    const auto scaled = std::abs (v) * (double) powerOfTen (decimals);
    constexpr auto largest = (double) (std::numeric_limits<std::int64_t>::max() / 2);
    // For example, 3 integer digits, 1 decimal and v = -3.25 scale to 32.5 and round to 33, which
    // gives "-  3.3".
    const auto n = std::isfinite (scaled) && scaled < largest ? (std::int64_t) std::round (scaled) : (std::int64_t) largest;

    bool started = false;
    for (int i = 0; i < totalDigits; ++i)
    {
        if (decimals > 0 && i == integerDigits)
            text << ".";
        const auto weight = powerOfTen (totalDigits - 1 - i);
        const auto digit = i == 0 ? n / weight : (n / weight) % 10;
        // Zeros are blanked only before the units position, so 0 still shows as "0".
        if (! started && digit == 0 && i < unitsIndex)
        {
            text << " ";
            continue;
        }
        started = true;
        text << juce::String ((juce::int64) digit);
    }
    return text;
}

void NumericDisplay::setValue (double v, bool notify)
{
    // NaN falls back to the minimum.
    const auto clamped = std::isnan (v) ? minimum : juce::jlimit (minimum, maximum, v);
    if (clamped != value)
    {
        value = clamped;
        // Parameter and listeners hear only of real changes made with notify set.
        if (notify)
        {
            if (auto* parameter = getFirstParameter())
                parameter->setValue ((float) value, true);
            notifyListeners();
        }
        repaint();
    }
    valueText = formatValue (value);
}

bool NumericDisplay::acceptsParameter (Parameter* parameter)
{
    return dynamic_cast<FloatParameter*> (parameter) != nullptr || dynamic_cast<IntParameter*> (parameter) != nullptr;
}

void NumericDisplay::parameterAdded (Parameter* parameter)
{
    if (auto* floatParameter = dynamic_cast<FloatParameter*> (parameter))
    {
        // The decimal display formats give 1 to 3 places; every other format shows whole numbers.
        int places = 0;
        switch (parameter->getDisplayFormat())
        {
            case Parameter::formatDecimalNoSign1:
            case Parameter::formatDecimal1: places = 1; break;
            case Parameter::formatDecimalNoSign2:
            case Parameter::formatDecimal2: places = 2; break;
            case Parameter::formatDecimal3: places = 3; break;
            default: break;
        }
        setRange (floatParameter->getMinimum(), floatParameter->getMaximum(), places);
    }
    else if (auto* intParameter = dynamic_cast<IntParameter*> (parameter))
    {
        setRange (intParameter->getMinimum(), intParameter->getMaximum(), 0);
    }
}

void NumericDisplay::updateFromParameter (Parameter* parameter)
{
    // No notification, so a value that came from the parameter is not sent back to it.
    setValue (parameter->getValue(), false);
}

int NumericDisplay::positionAt (float x) const
{
    // x in the sign column gives the first digit, x in the integer digits maps proportionally, and
    // x on the point gives the first decimal. For example, with 3 digits spanning 0 to 24 px, x =
    // 10 gives 1.25, so digit 1.
    int position = 0;
    if (x < (float) digitsLeft)
        position = 0;
    else if (x < (float) integerRight)
        position = (int) ((x - (float) digitsLeft) / (float) (integerRight - digitsLeft) * (float) integerDigits);
    else if (x < (float) decimalsLeft)
        position = integerDigits;
    else if (getWidth() > decimalsLeft)
        position = integerDigits + (int) ((x - (float) decimalsLeft) / (float) (getWidth() - decimalsLeft) * (float) decimals);
    else
        position = integerDigits;
    // Without decimals, the point region's index is clamped back to the units digit.
    return juce::jlimit (0, juce::jmax (0, totalDigits - 1), position);
}

void NumericDisplay::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    dragging = true;
    gesture.begin (getFirstParameter());
    notifyListeners();
    dragStartValue = value;
    const auto position = continuous ? unitsIndex : positionAt (e.position.x);
    // For example, with the units at index 2, digit 1 steps by 10 and the first decimal (index 3)
    // by 0.1.
    dragStep = std::pow (10.0, (double) (unitsIndex - position));
}

void NumericDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || ! isEnabled())
        return;
    const auto distance = (int) std::nearbyint (e.position.y - e.mouseDownPosition.y);
    // Upward movement counts as positive. Integer division needs a full 10 px per step, so -25 px
    // gives 2 steps.
    const auto steps = distance / -10;
    // Measured from the press value, so repeated drag events do not add up rounding.
    const auto wanted = dragStartValue + (double) steps * dragStep;
    // Written with the display's decimals and read back, so the steps of a decimal digit land on
    // the number the display shows instead of a binary neighbour of it.
    const auto text = decimals > 0 ? streamText (wanted, decimals) : streamText (wanted);
    setValue (juce::String (text).getDoubleValue(), true);
}

void NumericDisplay::mouseUp (const juce::MouseEvent&)
{
    // Only a press the display took ends anything here (one made while disabled opened nothing);
    // the drag's release ends it even when the display was disabled meanwhile.
    if (! dragging)
        return;
    gesture.end();
    notifyListeners();
    dragging = false;
}

void NumericDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The wheel is ignored while a button is down, so it cannot mix with a drag.
    if (! isEnabled() || e.mods.isAnyMouseButtonDown() || wheel.deltaY == 0.0f)
        return;
    WidgetRules::beginGesture (*this);
    // Each wheel event moves one whole unit, whatever its delta and the decimals.
    setValue (value + (wheel.deltaY > 0.0f ? 1.0 : -1.0), true);
    WidgetRules::endGesture (*this);
    notifyListeners();
}

void NumericDisplay::paint (juce::Graphics& g)
{
    g.setFont (font);
    const auto bounds = getLocalBounds().toFloat();
    // Disabled halves the fill and outline only; the digits keep their colour.
    const auto alpha = (juce::uint8) (isEnabled() ? 255 : 128);

    const auto fill = findColour (fillColourId);
    if (! fill.isTransparent())
    {
        g.setColour (fill.withAlpha (alpha));
        g.fillRoundedRectangle (bounds, 4.0f);
    }
    const auto outline = findColour (outlineColourId);
    if (! outline.isTransparent())
    {
        g.setColour (outline.withAlpha (alpha));
        g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);
    }
    const auto ghost = findColour (ghostColourId);
    if (! ghost.isTransparent())
    {
        g.setColour (ghost);
        // The template and the value share bounds and justification, so with a monospaced font the
        // unlit digits line up with the shown ones.
        g.drawText (templateText, bounds, justification, false);
    }
    g.setColour (findColour (textColourId));
    g.drawText (valueText, bounds, justification, false);
}
