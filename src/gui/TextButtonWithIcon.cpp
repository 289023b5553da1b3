/*
 * Keeps six icon copies, one per combination of hover, enablement and toggle state, and shows as a
 * child only the one matching the button's state, fitted into bounds computed in resized. Each
 * copy records the colour it shows in place of the original black, so colour or look changes can
 * recolour it. A user's click writes the toggle state to the first bound parameter, and parameter
 * updates set the toggle silently.
 */
#include "gui/TextButtonWithIcon.h"

#include "gui/GuiDrawing.h"

#include <cmath>

TextButtonWithIcon::TextButtonWithIcon (const juce::String& name) : juce::TextButton (name)
{
    setWantsKeyboardFocus (false);
    // Fresh copies are black, so black is what the first recolouring replaces.
    iconColours.fill (juce::Colour (0xff000000));
}

TextButtonWithIcon::~TextButtonWithIcon()
{
    // The icons belong to the array, which is destroyed before the Component base, so the shown
    // one must leave the child list first.
    if (currentIcon != nullptr)
        removeChildComponent (currentIcon);
}

void TextButtonWithIcon::setIcon (const juce::Drawable& drawable)
{
    if (currentIcon != nullptr)
        removeChildComponent (currentIcon);
    // The old copies are replaced below, so the pointer must not keep naming one of them.
    currentIcon = nullptr;
    for (auto& icon : icons)
    {
        icon = drawable.createCopy();
        icon->setInterceptsMouseClicks (false, false);
        icon->setMouseClickGrabsKeyboardFocus (false);
    }
    buttonStateChanged();
    // The new copies are black again, so the recorded colours are reset before recolouring.
    iconColours.fill (juce::Colour (0xff000000));
    updateIconColours();
}

void TextButtonWithIcon::updateIconColours()
{
    const auto off = findColour (juce::TextButton::textColourOffId);
    const auto on = findColour (juce::TextButton::textColourOnId);
    // The order follows IconIndex: off and on for normal, over and disabled, with the disabled
    // pair at half alpha.
    const std::array<juce::Colour, numIcons> wanted { off, on, off, on, off.withAlpha (0.5f), on.withAlpha (0.5f) };
    for (size_t i = 0; i < icons.size(); ++i)
    {
        // Slots stay null until setIcon is called.
        if (icons[i] == nullptr)
            continue;
        icons[i]->replaceColour (iconColours[i], wanted[i]);
        iconColours[i] = wanted[i];
    }
}

void TextButtonWithIcon::updateIcon()
{
    const auto on = getToggleState();
    IconIndex index = on ? normalOn : normalOff;
    // Disabled takes precedence over hover; hover ignores child components.
    if (! isEnabled())
        index = on ? disabledOn : disabledOff;
    else if (isMouseOver (false))
        index = on ? overOn : overOff;

    auto* wanted = icons[(size_t) index].get();
    if (wanted != currentIcon)
    {
        if (currentIcon != nullptr)
            removeChildComponent (currentIcon);
        currentIcon = wanted;
        if (currentIcon != nullptr)
            addAndMakeVisible (currentIcon);
    }
    placeIcon();
}

void TextButtonWithIcon::placeIcon()
{
    if (currentIcon != nullptr)
        currentIcon->setTransformToFit (iconBounds.toFloat(), juce::RectanglePlacement::centred);
}

void TextButtonWithIcon::resized()
{
    // Example at height 20 with scale 0.75: s = 15 and v = 2, so the icon sits at x 8 on the left,
    // or 6 px from the right edge.
    const auto s = (int) ((float) getHeight() * iconScale);
    const auto v = (getHeight() - s) / 2;
    iconBounds = iconSide == 1 ? juce::Rectangle<int> (getWidth() - s - 6, v, s, s) : juce::Rectangle<int> (v + 6, v, s, s);
    placeIcon();
}

void TextButtonWithIcon::paintButton (juce::Graphics& g, bool isOver, bool isDown)
{
    auto& laf = getLookAndFeel();
    laf.drawButtonBackground (g, *this,
                                      findColour (getToggleState() ? buttonOnColourId : buttonColourId), isOver, isDown);
    const auto h = getHeight();
    // At height 20 with the default ratio, gap = ceil(9.75) = 10 and the icon is 15 wide, so the
    // text starts 31 px in on the left, or ends 31 px short of the right edge.
    const auto gap = (int) std::ceil ((float) h * iconGapRatio * 0.75f);
    const auto iconWidth = (int) ((float) h * iconScale);
    const auto textWidth = juce::jmax (getWidth() - (iconWidth + gap + 6), 0);
    const auto font = laf.getTextButtonFont (*this, h);
    if (iconSide == 1)
        drawButtonLabel (g, *this, isOver, isDown, { 0, 0, textWidth, h }, font, juce::Justification::centredRight);
    else
        drawButtonLabel (g, *this, isOver, isDown, { iconWidth + gap + 6, 0, textWidth, h }, font,
                         juce::Justification::centredLeft);
}

void TextButtonWithIcon::changeWidthToFitText()
{
    const auto font = getLookAndFeel().getTextButtonFont (*this, 20);
    const auto width = (int) std::ceil (20.0f * iconGapRatio * 0.75f) + (int) std::ceil (20.0f * iconGapRatio)
                       + (int) (20.0f * iconScale) + (int) std::ceil (font.getStringWidthFloat (getButtonText())) + 6;
    setSize (width, 20);
}

void TextButtonWithIcon::buttonStateChanged()
{
    // Hover and updates from the parameter pass through here too, so the parameter is written
    // only from a user's click (clicked), never from a state change.
    updateIcon();
}

void TextButtonWithIcon::clicked()
{
    // A click flips the toggle state only when clicking toggles it; otherwise it changed nothing.
    if (getClickingTogglesState() && getRadioGroupId() == 0)
        if (auto* parameter = getFirstParameter())
            parameter->setBoolValue (getToggleState(), true);
}

void TextButtonWithIcon::enablementChanged()
{
    juce::TextButton::enablementChanged();
    updateIcon();
}

void TextButtonWithIcon::lookAndFeelChanged()
{
    juce::TextButton::lookAndFeelChanged();
    updateIconColours();
}

void TextButtonWithIcon::colourChanged()
{
    juce::TextButton::colourChanged();
    updateIconColours();
}

void TextButtonWithIcon::updateFromParameter (Parameter* parameter)
{
    // No notification is sent, so listeners hear nothing of a change that came from the parameter.
    setToggleState (parameter->getBoolValue(), juce::dontSendNotification);
}
