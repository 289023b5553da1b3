#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's single-style text field: the embedded regular font and colours that follow
    the colour scheme (own ids 0x0f00a002 text, 0x0f00a004 background, 0x0f00a005 background
    when read-only or disabled). */
class TextEditorEx : public juce::TextEditor
{
public:
    TextEditorEx();

    /** Applies the current font at height 13.6 to all text. */
    void applyDefaultFont();
    /** The background for the current read-only and enabled state. */
    void findFrameColour();

    void lookAndFeelChanged() override;
    void enablementChanged() override;
};
