#pragma once

#include "gui/MultiLineText.h"
#include "skin/ParameterController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class BasePluginEditor;

/** The read-out that follows a control while the user drags it: from the first value change on
    it shows the parameter's text next to the widget (a transient front window), and when the
    gesture ends, or its widget is deleted, it goes and tells the editor. Message thread. */
class ParameterTooltip : public juce::Component,
                         public ParameterController,
                         private juce::ComponentListener
{
public:
    ParameterTooltip (BasePluginEditor& editor, Parameter& parameter, juce::Component& widget);
    ~ParameterTooltip() override;

    void updateFromParameter (Parameter*) override;
    void parameterGestureEnded (Parameter*) override;

    /** The widget it belongs to; null once it has closed (or the widget was deleted). */
    juce::Component* getWidget() const noexcept { return widget; }

    /** The widest line + 31 wide, as high as the wrapped text; 0 x 0 for no text. */
    void sizeToFit();

    /** The justification mirrored: left and right, top and bottom exchanged. */
    static juce::Justification mirrored (juce::Justification justification);

    /** Called when the user's gesture has ended; set by the editor. */
    std::function<void()> onClose;

    MultiLineText& getText() noexcept { return text; }

private:
    /** Leaves the front-window stack, its parameter and its widget, so nothing shows it again, and
        tells the editor (once: nothing can call it again). */
    void close();
    void componentBeingDeleted (juce::Component&) override;

    BasePluginEditor& editor;
    juce::Component* widget;
    MultiLineText text;
    bool firstUpdate = true;
    juce::Justification targetJustification;
    juce::Justification windowJustification;
};
