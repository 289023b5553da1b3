#pragma once

#include "gui/GlobalGuiTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The frame of every in-editor window: background, a title bar with its title and close
    button, and a border, sized around the content a subclass asks for. The close button only
    hides the window; the front-window stack then removes it and tells the opener. */
class WindowComponent : public juce::Component,
                        public juce::Button::Listener
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x0f001000,
        frameColourId = 0x0f001001,
    };

    /** The frame's look-and-feel interface; the default look-and-feel implements it. */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual juce::Font getWindowTitleFont() = 0;
        virtual void drawWindowExtras (juce::Graphics&, WindowComponent&) = 0;
    };

    WindowComponent();
    ~WindowComponent() override;

    /** The size the content needs; 0 x 0 in the base. */
    virtual void getContentSize (int& width, int& height);

    /** Sizes the window around its content (keeping its position), at least 150 x 80. */
    void fitToContent();

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::Rectangle<int> getContentArea() const noexcept { return contentArea; }
    bool isTitleBarShown() const noexcept { return titleBarShown; }
    bool isCloseButtonShown() const noexcept { return closeButtonShown; }
    /** Hides the close button for good (the progress window cannot be closed by the user). */
    void hideCloseButton();
    /** Shows or hides the title bar (with its title and close button) and lays the window out. */
    void setTitleBarShown (bool shouldBeShown);
    /** Shows or hides the close button (inside a shown title bar). */
    void setCloseButtonShown (bool shouldBeShown);

    void setTitle (const juce::String& text) { titleLabel.setText (text, juce::dontSendNotification); }
    juce::String getTitle() const { return titleLabel.getText(); }

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::DrawableButton& getCloseButton() noexcept { return closeButton; }

    int topMargin = 10, leftMargin = 10, bottomMargin = 10, rightMargin = 10;
    int borderThickness = 3;
    int titleBarHeight = 34;

protected:
    juce::SharedResourcePointer<GlobalGuiTheme> theme;

private:
    bool titleBarShown = true;
    bool closeButtonShown = true;
    juce::Rectangle<int> contentArea;
    juce::Label titleLabel;
    juce::DrawableButton closeButton { "CloseButton", juce::DrawableButton::ImageFitted };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowComponent)
};
