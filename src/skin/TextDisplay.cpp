/*
 * A read-only text field whose look comes from a skin element and whose text comes from a bound
 * parameter or from setText. The element constructor sets the bounds, placeholder, shadow,
 * justification, font and colours. finishBuilding then binds "param" and builds the decoration.
 * paint draws the rounded background, then the shadow, then the text or placeholder; the first two
 * are drawn only when their colour is not fully transparent.
 */
#include "skin/TextDisplay.h"

#include "parameters/Parameter.h"
#include "skin/Skin.h"
#include "skin/SkinValues.h"

#include <cmath>

TextDisplay::TextDisplay (const juce::String& name, const juce::String& initialText)
    : juce::Component (name), text (initialText)
{
}

TextDisplay::TextDisplay (const juce::ValueTree& element, Skin& skin) : TextDisplay (element, skin, true) {}

TextDisplay::TextDisplay (const juce::ValueTree& element, Skin& skin, bool bindNow)
    : TextDisplay (SkinValues::getText (element, "name"), {})
{
    using namespace SkinValues;
    setBounds (getPixels (element, "x"), getPixels (element, "y"), getPixels (element, "w"), getPixels (element, "h"));
    // A side below 1 resets both sides, so w 0 and h 40 give 150 x 30.
    if (getWidth() < 1 || getHeight() < 1)
        setSize (150, 30);

    const auto newPlaceholder = SkinValues::getText (element, "placeholder");
    // A placeholder that has not changed causes no repaint, and a changed one repaints only while
    // the text is empty and the placeholder is what shows.
    if (newPlaceholder != placeholder)
    {
        placeholder = newPlaceholder;
        if (text.isEmpty())
            repaint();
    }

    // Without the attribute, the shadow is 200 copies of one fixed character.
    shadow = element.hasProperty ("shadow") ? SkinValues::getText (element, "shadow")
                                            : juce::String::repeatedString (juce::String::charToString (0xa5), 200);

    if (element.hasProperty ("justification"))
    {
        const auto parsed = parseJustification (SkinValues::getText (element, "justification"));
        if (parsed != justification)
        {
            justification = parsed;
            repaint();
        }
    }

    const auto fontElement = element.getChildWithName ("font");
    if (fontElement.isValid())
    {
        // Without a name the skin is asked for "Tahoma". Height defaults to 13, and kerning is
        // applied only when given and is held to -1 ... 10, so 12 becomes 10.
        auto newFont = skin.getFont (fontElement.hasProperty ("name") ? SkinValues::getText (fontElement, "name") : juce::String ("Tahoma"));
        newFont.setHeight ((float) getNumber (fontElement, "height", 13.0));
        if (fontElement.hasProperty ("kerning"))
            newFont.setExtraKerningFactor ((float) juce::jlimit (-1.0, 10.0, getNumber (fontElement, "kerning")));
        if (newFont != font)
        {
            font = newFont;
            repaint();
        }
    }

    setColourFromAttribute (*this, textColourId, element, "txtCol");
    setColourFromAttribute (*this, backgroundColourId, element, "bkgCol");
    setColourFromAttribute (*this, shadowColourId, element, "shdCol");

    // While this constructor runs, virtual calls reach only TextDisplay's own overrides, hence the
    // bindNow switch.
    if (bindNow)
        finishBuilding (element, skin);
}

void TextDisplay::finishBuilding (const juce::ValueTree& element, Skin& skin)
{
    if (auto* manager = skin.getParameterManager())
        bindParamAttribute (element, *manager);
    createContainer (element, *this);
}

TextDisplay::~TextDisplay()
{
    // The container is destroyed here, while the whole display still exists, instead of later with
    // the bases.
    container.reset();
}

juce::Colour TextDisplay::getDisplayColour (int colourId) const
{
    if (isColourSpecified (colourId) || getLookAndFeel().isColourSpecified (colourId))
        return findColour (colourId);
    // With no colour set anywhere, text is opaque black while background and shadow are fully
    // transparent, so paint skips them.
    return colourId == textColourId ? juce::Colour (0xff000000) : juce::Colour (0x00000000);
}

void TextDisplay::setText (const juce::String& newText)
{
    if (newText == text)
        return;
    text = newText;
    ++textRepaints;
    repaint();
    updateTooltip();
}

void TextDisplay::updateTooltip()
{
    if (! showsTooltipWhenTruncated)
        return;
    // The width is rounded up before the comparison, so a 120.3-pixel text in a 120-pixel area
    // gets the whole text as its tooltip.
    const auto textWidth = std::ceil (font.getStringWidthFloat (text));
    setTooltip (getTextArea().getWidth() < textWidth ? text : juce::String());
}

void TextDisplay::updateFromParameter (Parameter* parameter)
{
    setText (parameter->getDisplayText());
}

void TextDisplay::paint (juce::Graphics& g)
{
    const auto background = getDisplayColour (backgroundColourId);
    if (! background.isTransparent())
    {
        g.setColour (background);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.5f);
    }

    const auto area = getTextArea();
    g.setFont (font);
    const auto shadowColour = getDisplayColour (shadowColourId);
    if (! shadowColour.isTransparent())
    {
        g.setColour (shadowColour);
        // The shadow is drawn first so the text lands over it.
        g.drawText (shadow, area, justification, false);
    }
    g.setColour (getDisplayColour (textColourId));
    g.drawText (text.isEmpty() ? placeholder : text, area, justification, false);
}
