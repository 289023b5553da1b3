/*
 * Draws a frame of border strips and an optional title bar holding a label and a close button, and
 * derives the content area from the margins, border and bar. fitToContent adds the same
 * decorations to the size from getContentSize, with a floor of 150 x 80; this base reports no
 * content.
 */
#include "gui/WindowComponent.h"

#include "gui/GuiDrawing.h"
#include "gui/GuiIcons.h"

WindowComponent::WindowComponent()
{
    titleLabel.setBorderSize (juce::BorderSize<int> (0));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    titleLabel.setVisible (titleBarShown);

    // The indent leaves a 14 px square for the cross inside a button as tall as the title bar.
    closeButton.setEdgeIndent ((titleBarHeight - 14) / 2);
    closeButton.setSize (titleBarHeight, titleBarHeight);
    closeButton.setWantsKeyboardFocus (false);
    // Without the icon, the button has no images.
    if (auto cross = GuiIcons::cross())
    {
        auto normal = cross->createCopy();
        normal->replaceColour (juce::Colours::black, juce::Colour (0xffe6e6e6));
        auto over = cross->createCopy();
        over->replaceColour (juce::Colours::black, juce::Colour (0xffff6c00));
        closeButton.setImages (normal.get(), over.get());
    }
    closeButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
    closeButton.setColour (GuiColourIds::buttonOutlineOff, juce::Colour (0x00000000));
    closeButton.addListener (this);

    addChildComponent (closeButton);
    closeButton.setVisible (titleBarShown && closeButtonShown);
    addChildComponent (titleLabel);
    setOpaque (true);
    // Lays out the label and button once, so they have bounds before the first real resize.
    resized();
}

WindowComponent::~WindowComponent() { closeButton.removeListener (this); }

void WindowComponent::getContentSize (int& width, int& height)
{
    width = 0;
    height = 0;
}

void WindowComponent::hideCloseButton()
{
    closeButtonShown = false;
    closeButton.setVisible (false);
    repaint();
}

void WindowComponent::setTitleBarShown (bool shouldBeShown)
{
    if (titleBarShown == shouldBeShown)
        return;
    titleBarShown = shouldBeShown;
    titleLabel.setVisible (titleBarShown);
    closeButton.setVisible (titleBarShown && closeButtonShown);
    resized();
    repaint();
}

void WindowComponent::setCloseButtonShown (bool shouldBeShown)
{
    if (closeButtonShown == shouldBeShown)
        return;
    closeButtonShown = shouldBeShown;
    closeButton.setVisible (titleBarShown && closeButtonShown);
    repaint();
}

void WindowComponent::fitToContent()
{
    int width = 0, height = 0;
    getContentSize (width, height);
    // Example with border 10, title bar 20, zero margins and content 200 x 20: the width is 220
    // and the height is 50, raised to the 80 minimum.
    const auto border = juce::jmax (borderThickness, 0);
    width += 2 * border + leftMargin + rightMargin;
    height += (titleBarShown ? titleBarHeight : borderThickness) + border + topMargin + bottomMargin;
    setSize (juce::jmax (width, 150), juce::jmax (height, 80));
}

void WindowComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    // Layout waits for a real size, since an empty one gives no content area.
    if (w < 1 || h < 1)
        return;
    const auto left = leftMargin + borderThickness;
    const auto right = rightMargin + borderThickness;
    const auto bottom = bottomMargin + borderThickness;
    const auto top = topMargin + (titleBarShown ? titleBarHeight : borderThickness);
    contentArea = { left, top, w - left - right, h - top - bottom };
    closeButton.setTopLeftPosition (w - closeButton.getWidth(), 0);
    // The label starts at the close button's indent and stops short of the right edge by twice the
    // title bar's height.
    titleLabel.setBounds ((titleBarHeight - 14) / 2, (titleBarHeight - 20) / 2, w - 2 * titleBarHeight, 20);
}

void WindowComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.fillAll (findColour (backgroundColourId));
    const auto frame = findColour (frameColourId);
    g.setColour (frame);
    if (titleBarShown)
        g.fillRect (0, 0, w, juce::jmax (titleBarHeight, 0));
    const auto b = borderThickness;
    if (b > 0)
    {
        // With a title bar, the filled bar already forms the top edge.
        if (! titleBarShown)
            g.fillRect (0, 0, w, b);
        g.fillRect (0, h - b, w, b);
        g.fillRect (0, 0, b, h);
        g.fillRect (w - b, 0, b, h);
    }
}

void WindowComponent::buttonClicked (juce::Button* button)
{
    // The close button only hides the window; nothing is deleted.
    if (button == &closeButton)
        setVisible (false);
}
