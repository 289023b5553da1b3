#pragma once

#include "gui/DefaultLookAndFeel.h"
#include "gui/MultiLineText.h"
#include "gui/WindowComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Orvo
{
/** The message box of the editor: a modal in-editor window with a title, a wrapped message and
    a row of buttons of fixed kinds. The caller (a component inside the editor) owns it and
    learns through Caller::alertClosed which button closed it. Message thread. */
class AlertWindow : public WindowComponent,
                    public juce::AsyncUpdater,
                    private juce::FocusChangeListener
{
public:
    enum ButtonKind
    {
        cancel = 0, no, yes, ok, overwrite, saveAs, discard, replace, skip, noToAll, yesToAll, replaceAll, skipAll, rename,
    };

    class Caller
    {
    public:
        virtual ~Caller() = default;
        /** The result is the kind of the closing button (0 for the close button of an alert
            without escape button). The alert is hidden and off the editor by now. */
        virtual void alertClosed (AlertWindow* alert, int result) = 0;
    };

    /** Tab and shift-Tab cycle through the alert's buttons only. */
    class FocusTraverser : public juce::KeyboardFocusTraverser
    {
    public:
        explicit FocusTraverser (AlertWindow& owner) : alert (owner) {}
        juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
        juce::Component* getNextComponent (juce::Component* current) override;
        juce::Component* getPreviousComponent (juce::Component* current) override;

    private:
        AlertWindow& alert;
    };

    AlertWindow (Caller* caller, const juce::String& title, const juce::String& message);
    ~AlertWindow() override;

    /** Adds a button captioned with the text, or with the kind's caption when it is empty. */
    juce::TextButton* addButton (int kind, bool isEscapeButton, bool isDefaultButton, const juce::String& text = {});

    /** Scales, sizes and shows the alert modally, centred in the editor enclosing the caller's
        component; the default button (or the alert) then takes the keyboard focus when the
        editor is still on the screen, and takes it back whenever it goes to what the alert
        covers while the alert is open. */
    void show (juce::Component& callerComponent);

    static std::unique_ptr<AlertWindow> showOk (Caller& caller, const juce::String& title, const juce::String& message);
    static std::unique_ptr<AlertWindow> showOkCancel (Caller& caller, const juce::String& title,
                                                      const juce::String& message);

    /** The caption of a kind; empty outside 0-13. */
    static juce::String getButtonKindText (int kind);

    /** After the alert has left the screen, just before the caller is told. */
    virtual void alertClosing (int) {}

    void getContentSize (int& width, int& height) override;
    void resized() override;
    void childBoundsChanged (juce::Component*) override;
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    bool keyPressed (const juce::KeyPress&) override;
    void buttonClicked (juce::Button*) override;
    void handleAsyncUpdate() override;

    int getNumButtons() const noexcept { return buttons.size(); }
    juce::TextButton* getButton (int index) const noexcept { return buttons[index]; }
    juce::TextButton* getDefaultButton() const noexcept { return defaultButton; }
    juce::TextButton* getEscapeButton() const noexcept { return escapeButton; }
    MultiLineText& getMessage() noexcept { return message; }
    Caller* getCaller() const noexcept { return caller; }

protected:
    /** Takes the alert off its stack and tells the hook and the caller; the alert may be
        deleted when this returns. */
    void closeWithResult (int result);
    /** Lays out the message and the button row inside the content area. */
    void layOutMessageAndButtons();
    void sizeButtons();

private:
    void pressButton (juce::Button* button);
    void globalFocusChanged (juce::Component*) override;
    /** Whether the component lies behind the alert in the editor that shows it, or is that
        editor or one of the windows around it. */
    bool covers (const juce::Component& component) const;

    DialogButtonLF buttonLookAndFeel;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::Array<int> kinds;
    MultiLineText message;
    Caller* caller = nullptr;
    juce::TextButton* defaultButton = nullptr;
    juce::TextButton* escapeButton = nullptr;
    bool layingOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertWindow)
};

/** An OK/Cancel alert that answers Cancel (0) by itself when the user does not decide within
    15 seconds, counting down in its message. */
class TimeLimitedAlert : public AlertWindow,
                         private juce::Timer
{
public:
    TimeLimitedAlert (Caller& caller, const juce::String& title, const juce::String& message);
    ~TimeLimitedAlert() override;

    void alertClosing (int) override { stopTimer(); }
    int getSecondsLeft() const noexcept { return secondsLeft; }
    /** One second of the countdown (the timer's tick). */
    void tick() { timerCallback(); }

private:
    void timerCallback() override;
    void writeMessage();

    juce::String messageText;
    int secondsLeft = 15;
};
} // namespace Orvo
