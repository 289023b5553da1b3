#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GlobalGuiTheme;

/** Drawing operations of the framework's flat style, shared by the look-and-feels, windows and
    widgets: rounded rectangles with 4 px corners, 1 px outlines drawn inside the bounds, and a
    disabled component's colours at half alpha. */

/** Reads SVG text (UTF-8) whose outer element is "svg" (any case); null for anything else. */
std::unique_ptr<juce::Drawable> createDrawableFromSvg (const char* svgText, int lengthInBytes);

/** Strokes the rounded rectangle inset by half the thickness, so the line stays inside the
    rectangle; the current colour. */
void strokeRoundedRectangle (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize, float thickness);

void fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize, juce::Colour colour);

/** Fills a button shape: kind 1 rounds the left corners, 2 the right ones, 16 the bottom ones
    (corner 4); any other kind the top ones, with cubic corners. */
void fillButtonShape (juce::Graphics& g, juce::Rectangle<float> area, int shapeKind, juce::Colour colour);

/** The colour a component draws with: half alpha when it is disabled (also through a parent),
    fully opaque otherwise. */
juce::Colour stateAlpha (const juce::Component& component, juce::Colour colour);

/** The button's on or off text colour by its toggle state, at half alpha when disabled. */
juce::Colour getButtonTextColour (const juce::Button& button);

/** Draws the button's text in its text colour, with the justification, without ellipsis. */
void drawButtonLabel (juce::Graphics& g, const juce::Button& button, bool isOver, bool isDown,
                      juce::Rectangle<int> area, const juce::Font& font, juce::Justification justification);

/** A 1 px line at the top inset from the left inset to the width less the right inset. */
void drawSeparatorLine (juce::Graphics& g, juce::Rectangle<int> area, const juce::BorderSize<int>& insets, juce::Colour colour);

/** The button's outline (own ids 0x0f00a000 off, 0x0f00a001 on), if visible. */
void drawButtonOutline (juce::Graphics& g, const juce::Button& button);

/** The confirming button of a dialog: background colour 6 of the scheme, white text. */
void setDialogButtonColours (juce::Button& button, const GlobalGuiTheme& theme);

/** The framework's own colour ids (beside JUCE's). */
namespace GuiColourIds
{
enum : int
{
    buttonOutlineOff = 0x0f00a000,
    buttonOutlineOn = 0x0f00a001,
    textEditorText = 0x0f00a002,
    textEditorBackground = 0x0f00a004,
    textEditorBackgroundReadOnly = 0x0f00a005,
    windowBackground = 0x0f001000,
    windowFrame = 0x0f001001,
    windowReserved = 0x0f001002,
    checkBoxOutline = 0x0f010000,
    checkBoxFill = 0x0f010001,
    checkBoxReserved = 0x0f010002,
    activityButtonText = (int) 0xe0000000,
    textDisplayText = (int) 0xf0009001,
    frameBackground = 0x01001f00,
    frameBorder = 0x01001f01,
    frameText = 0x01001f02,
    pickerHighlight = 0x0f00f000,
};
} // namespace GuiColourIds
