#pragma once

#include "gui/DefaultLookAndFeel.h"
#include "gui/HorizontalLine.h"
#include "gui/Icon.h"
#include "gui/MultiLineText.h"
#include "skin/ParameterController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class BasePlugin;

/** The popup with a parameter's details: name and value, its MIDI controller with learn and
    clear, and (where the plug-in publishes host slots and the parameter is automatable) a switch
    that puts it into a host-automation slot. A caret at the bottom expands the MIDI section.
    A transient front window: the editor places, re-places and deletes it. Message thread. */
class ParameterInfo : public juce::Component,
                      public ParameterController,
                      public juce::Button::Listener,
                      private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The popup changed its size (the editor places it again). */
        virtual void parameterInfoResized (ParameterInfo*) {}
        /** The popup is done (OK). */
        virtual void parameterInfoClosed (ParameterInfo*) {}
    };

    static constexpr int buttonWidth = 95;
    static constexpr int buttonHeight = 25;

    ParameterInfo (BasePlugin& plugin, Parameter& parameter, bool expanded);
    ~ParameterInfo() override;

    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }
    bool isExpanded() const { return expandButton.getToggleState(); }
    bool isHostAutomationAvailable() const noexcept { return hostAutomationAvailable; }

    void updateFromParameter (Parameter*) override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;
    /** Tab and Shift+Tab reach the host-automation switch only (see getKeyboardControl). */
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    /** The control Tab reaches: the host-automation switch while it shows and is enabled, else
        null. The text buttons and the caret take no keys. */
    juce::Component* getKeyboardControl() const;

    /** Lays the popup out and sizes it (width 214, height to its last row + 8). */
    void updateLayout();
    /** "#" + the controller, or "# ---". */
    void refreshControllerLabel();

    // Parts, for those who need to reach them (the editor, tests).
    juce::Label& getValueLabel() noexcept { return valueLabel; }
    juce::Label& getControllerLabel() noexcept { return controllerLabel; }
    juce::Label& getSlotLabel() noexcept { return slotLabel; }
    juce::TextButton& getLearnButton() noexcept { return learnButton; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }
    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::DrawableButton& getExpandButton() noexcept { return expandButton; }
    juce::ToggleButton* getHostAutomationSwitch() noexcept { return hostSwitch.get(); }
    Icon& getMidiIcon() noexcept { return midiIcon; }
    MultiLineText& getNameText() noexcept { return nameText; }
    /** One tick of the learn timer. */
    void tick() { timerCallback(); }

private:
    class FocusTraverser;

    void timerCallback() override { refreshControllerLabel(); }
    void setLearnMode (bool on);
    void stopLearning();
    void hostSwitchClicked();

    BasePlugin& plugin;
    Parameter& parameter;
    DialogButtonLF buttonLookAndFeel;
    DialogLabelLF labelLookAndFeel;
    juce::SharedResourcePointer<GlobalGuiTheme> theme;

    MultiLineText nameText;
    juce::Label valueLabel;
    HorizontalLine separators[3];
    Icon parameterIcon;
    Icon midiIcon;
    juce::Label midiCaption;
    juce::Label controllerLabel;
    juce::TextButton learnButton { "Learn" }, clearButton { "Clear" }, okButton { "OK" }, cancelButton { "Cancel" };
    juce::Component buttonContainer;
    juce::DrawableButton expandButton { "ExpandButton", juce::DrawableButton::ImageFitted };

    bool hostAutomationAvailable = false;
    std::unique_ptr<juce::ToggleButton> hostSwitch;
    std::unique_ptr<juce::Label> hostSwitchLabel;
    juce::Label slotLabel;

    int savedController = -1;
    juce::Array<Listener*> listeners;
};
