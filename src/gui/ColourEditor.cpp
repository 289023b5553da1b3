/*
 * An editable AARRGGBB hex field with a button that opens a colour selector in a call-out. The
 * text is applied on Return or focus loss and restored on Escape. Typed text and picker changes
 * both funnel into setCurrentColour, which stores the value, tells listeners only on a real
 * change, and always rewrites the field. A colour of 0 shows as empty text, so the placeholder
 * appears. The picker is tracked by a SafePointer because the call-out owns and deletes it.
 */
#include "gui/ColourEditor.h"

namespace
{
/** JUCE's default picker options (the alpha channel shown). */
constexpr int pickerFlags = juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop
                            | juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace;
} // namespace

ColourEditor::ValueFilter::ValueFilter() : juce::TextEditor::LengthAndCharacterRestriction (8, "0123456789abcdefABCDEF") {}

juce::String ColourEditor::ValueFilter::filterNewText (juce::TextEditor& editor, const juce::String& newInput)
{
    // Length and character limits run first, then the result is upper-cased, so "ff" is stored as
    // "FF".
    return LengthAndCharacterRestriction::filterNewText (editor, newInput).toUpperCase();
}

ColourEditor::ColourEditor (const juce::String& name) : juce::Component (name)
{
    input.addListener (this);
    button.addListener (this);
    input.setSelectAllWhenFocused (true);
    // The editor takes ownership of the filter because of the true argument.
    input.setInputFilter (new ValueFilter(), true);
    input.setTextToShowWhenEmpty ("AARRBBGG", juce::Colour (0xff808080));
    addAndMakeVisible (input);
    addAndMakeVisible (button);
    setSize (100, 20);
}

ColourEditor::~ColourEditor()
{
    // The picker may outlive this editor inside its call-out; if it still exists, this editor must
    // stop listening to it.
    if (picker != nullptr)
        picker->removeChangeListener (this);
    input.removeListener (this);
    button.removeListener (this);
}

void ColourEditor::resized()
{
    // The button is at most 20 px wide on the right, and the field keeps a 1 px gap; at width 100
    // the button spans 80 to 100 and the field 0 to 79.
    const auto b = juce::jmin (getWidth(), 20);
    button.setBounds (getWidth() - b, 0, b, getHeight());
    input.setBounds (0, 0, juce::jmax (getWidth() - b - 1, 0), getHeight());
}

juce::String ColourEditor::getColourText() const
{
    if (colour == 0)
        return {};
    // Pads to eight digits so a transparent colour keeps its leading zeros; 0x00FF0000 becomes
    // "00FF0000".
    return juce::String::toHexString ((juce::int64) colour).paddedLeft ('0', 8).toUpperCase();
}

void ColourEditor::setCurrentColour (juce::uint32 argb)
{
    if (argb != colour)
    {
        colour = argb;
        // Listeners are told from the last added to the first.
        for (int i = listeners.size(); --i >= 0;)
            if (auto* listener = listeners[i])
                listener->colourEditorChanged (this);
    }
    // Runs even when the value is unchanged, so edited text is reset to the canonical form.
    updateText();
}

void ColourEditor::updateText() { input.setText (getColourText(), juce::dontSendNotification); }

void ColourEditor::applyText()
{
    auto text = input.getText();
    // Short input is padded on the right, so "FF" reads as 0xFF000000 and empty text as 0.
    if (text.length() < 8)
        text = text + juce::String::repeatedString ("0", 8 - text.length());
    setCurrentColour ((juce::uint32) text.getHexValue64());
}

void ColourEditor::buttonClicked (juce::Button* clicked)
{
    if (clicked == &button)
        openPicker();
}

juce::ColourSelector* ColourEditor::openPicker()
{
    auto selector = std::make_unique<juce::ColourSelector> (pickerFlags);
    selector->setName ("background");
    const juce::Colour start (colour);
    // A fully transparent colour opens the picker on opaque grey instead.
    selector->setCurrentColour (start.getAlpha() == 0 ? juce::Colour (0xff808080) : start);
    selector->addChangeListener (this);
    selector->setColour (juce::ColourSelector::backgroundColourId, juce::Colour (0x00000000));
    selector->setSize (300, 400);
    picker = selector.get();
    juce::CallOutBox::launchAsynchronously (std::move (selector), getScreenBounds(), nullptr);
    // Returns null if the picker is already gone.
    return picker.getComponent();
}

void ColourEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* selector = dynamic_cast<juce::ColourSelector*> (source))
    {
        auto chosen = selector->getCurrentColour();
        if ((pickerFlags & juce::ColourSelector::showAlphaChannel) == 0)
            chosen = chosen.withAlpha ((juce::uint8) 255);
        setCurrentColour (chosen.getARGB());
    }
}
