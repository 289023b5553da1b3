/*
 * Free drawing helpers for widgets: parsing SVG into drawables, stroking and filling rounded
 * rectangles, button shapes by kind, colours dimmed for disabled components, button labels and
 * outlines, and dialog button colours taken from the theme. Each helper sets the graphics colour
 * itself, except strokeRoundedRectangle, which draws with the current colour; drawButtonOutline
 * sets that colour just before calling it.
 */
#include "gui/GuiDrawing.h"

#include "gui/GlobalGuiTheme.h"

#include "core/XmlDocumentReader.h"

std::unique_ptr<juce::Drawable> createDrawableFromSvg (const char* svgText, int lengthInBytes)
{
    // A null pointer or a length of zero or less gives null before any text is built.
    if (svgText == nullptr || lengthInBytes <= 0)
        return nullptr;
    const auto text = juce::String::fromUTF8 (svgText, lengthInBytes);
    // A parse failure or a root other than svg also yields null, so callers must check the result.
    const auto svg = XmlDocumentReader::parse (text);
    if (svg == nullptr || ! svg->hasTagName ("svg"))
        return nullptr;
    return juce::Drawable::createFromSVG (*svg);
}

void strokeRoundedRectangle (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize, float thickness)
{
    const auto half = thickness / 2.0f;
    // The corner radius shrinks by half the thickness as well, so the line's centre follows the
    // outer curve. For example, thickness 1 and corner 4 on a 20 x 10 area give a 19 x 9 rectangle
    // at 0.5, 0.5 with radius 3.5.
    g.drawRoundedRectangle (area.toFloat().reduced (half), cornerSize - half, thickness);
}

void fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (area.toFloat(), cornerSize);
}

void fillButtonShape (juce::Graphics& g, juce::Rectangle<float> area, int shapeKind, juce::Colour colour)
{
    g.setColour (colour);
    juce::Path shape;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    switch (shapeKind)
    {
        // JUCE's corner flags run top-left, top-right, bottom-left, bottom-right, so kind 1 rounds
        // both left corners.
        case 1: shape.addRoundedRectangle (x, y, w, h, 4.0f, 4.0f, true, false, true, false); break;
        case 2: shape.addRoundedRectangle (x, y, w, h, 4.0f, 4.0f, false, true, false, true); break;
        case 16: shape.addRoundedRectangle (x, y, w, h, 4.0f, 4.0f, false, false, true, true); break;
        default:
        {
            // Each radius is capped at half the side, so a 6 px tall area gets 3 px vertical
            // corners. The control points sit at 0.45 of the radius from the corner.
            const auto rx = juce::jmin (w / 2.0f, 4.0f);
            const auto ry = juce::jmin (h / 2.0f, 4.0f);
            const auto cx = rx * 0.45f, cy = ry * 0.45f;
            const auto right = x + w, bottom = y + h;
            // The path runs from the bottom left up, across the top and down the right side, then
            // closes along the bottom, so the bottom corners stay square.
            shape.startNewSubPath (x, bottom);
            shape.lineTo (x, y + ry);
            shape.cubicTo (x, y + cy, x + cx, y, x + rx, y);
            shape.lineTo (right - rx, y);
            shape.cubicTo (right - cx, y, right, y + cy, right, y + ry);
            shape.lineTo (right, bottom);
            shape.closeSubPath();
            break;
        }
    }
    g.fillPath (shape);
}

juce::Colour stateAlpha (const juce::Component& component, juce::Colour colour)
{
    // The colour's own alpha is replaced, not scaled. A component inside a disabled parent also
    // draws at 128.
    return colour.withAlpha (component.isEnabled() ? (juce::uint8) 255 : (juce::uint8) 128);
}

juce::Colour getButtonTextColour (const juce::Button& button)
{
    const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                   : juce::TextButton::textColourOffId);
    // A disabled button's text gets alpha 0.5 whatever alpha the colour had.
    return button.isEnabled() ? colour : colour.withAlpha (0.5f);
}

// The hover and pressed flags are ignored, so the label looks the same in every mouse state.
void drawButtonLabel (juce::Graphics& g, const juce::Button& button, bool, bool, juce::Rectangle<int> area,
                      const juce::Font& font, juce::Justification justification)
{
    g.setColour (getButtonTextColour (button));
    g.setFont (font);
    g.drawText (button.getButtonText(), area, justification, false);
}

void drawSeparatorLine (juce::Graphics& g, juce::Rectangle<int> area, const juce::BorderSize<int>& insets, juce::Colour colour)
{
    g.setColour (colour);
    // The line is placed at the insets from the graphics origin, not offset by the area's
    // position; only the area's width is used. For example, width 100 and insets of 5 give a line
    // at x 5, y 5, 90 px long.
    g.fillRect (insets.getLeft(), insets.getTop(), area.getWidth() - insets.getLeft() - insets.getRight(), 1);
}

void drawButtonOutline (juce::Graphics& g, const juce::Button& button)
{
    const auto colour = button.findColour (button.getToggleState() ? GuiColourIds::buttonOutlineOn
                                                                   : GuiColourIds::buttonOutlineOff);
    // This check is the only way an outline stays hidden, since stateAlpha would raise a
    // transparent colour to 255 or 128.
    if (colour.getAlpha() == 0)
        return;
    g.setColour (stateAlpha (button, colour));
    strokeRoundedRectangle (g, button.getLocalBounds(), 4.0f, 1.0f);
}

void setDialogButtonColours (juce::Button& button, const GlobalGuiTheme& theme)
{
    // The text is white whether or not the button is toggled.
    button.setColour (juce::TextButton::buttonColourId, theme.colours[6]);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
}
