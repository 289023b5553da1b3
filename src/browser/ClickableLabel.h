#pragma once

#include "gui/GlobalGuiTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A label that acts on a mouse press when its owner makes it clickable: the text turns to the
    accent colour under the mouse and onClick runs on a press. A label that is not clickable, or
    is disabled (itself or through a parent), is a plain label. */
class ClickableLabel : public juce::Label
{
public:
    explicit ClickableLabel (const juce::String& text = {});

    /** Set by the owner, before it makes the label clickable. */
    std::function<void()> onClick;
    bool clickable = false;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;

private:
    bool reacts() const { return clickable && isEnabled(); }

    juce::SharedResourcePointer<GlobalGuiTheme> theme;
};
