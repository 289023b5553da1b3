#include "gui/CreditsText.h"

#include "gui/GuiFonts.h"

// Shows the credits in a white-on-black label that ignores the mouse, so clicks reach this
// component. The label's height comes from the line count and font. Each timer tick moves the
// label up one pixel. Once it has fully left the top, restart puts it 5 px below the bottom edge
// again.
CreditsText::CreditsText (const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0xff000000));
    label.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    label.setFont (GuiFonts::get().regularFont.withHeight (13.0f));
    label.setJustificationType (juce::Justification::centredTop);
    label.setBorderSize ({});
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    // Lines end at CR, LF or CR LF.
    lineCount = text.isEmpty() ? 0 : juce::StringArray::fromLines (text).size();
}

void CreditsText::restart()
{
    // Moves the label only; its size set in resized is kept.
    label.setTopLeftPosition (0, getHeight() + 5);
}

void CreditsText::resized()
{
    // Height is lines times font height, so 10 lines at 13 px give 130 px; empty text gives 0.
    const int height = juce::jmax (0, juce::roundToInt ((float) lineCount * label.getFont().getHeight()));
    // Resizing also sends the text back below the bottom, restarting the scroll.
    label.setBounds (0, getHeight() + 5, getWidth(), height);
}

void CreditsText::timerCallback()
{
    label.setTopLeftPosition (0, label.getY() - 1);
    // Restarts only when the label's bottom edge is above the top, so the last line fully scrolls
    // away first.
    if (label.getY() + label.getHeight() < 0)
        restart();
}

void CreditsText::mouseDown (const juce::MouseEvent&)
{
    // The last added first; a listener may remove itself.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i])
            listener->creditsClicked (this);
}
