#pragma once

#include "gui/DefaultSliderLAF.h"
#include "gui/GlobalGuiTheme.h"
#include "gui/HardLabel.h"
#include "gui/WindowComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The framework's look-and-feel: maps the colour scheme onto JUCE's and the framework's colour
    ids (again whenever the scheme changes), supplies the embedded fonts, and draws JUCE's
    standard parts in the flat style. The editor installs one for its whole component tree; to
    keep every text on the embedded faces it is also JUCE's default look-and-feel while an
    editor is open. Message thread, or under the message-manager lock. */
class DefaultLookAndFeel : public GlobalGuiTheme::Listener,
                           public DefaultSliderLAF,
                           public WindowComponent::LookAndFeelMethods,
                           public HardLabel::LookAndFeelMethods
{
public:
    DefaultLookAndFeel();
    ~DefaultLookAndFeel() override;

    void themeChanged() override { applyThemeColours(); }

    /** Sets the scheme-derived colour ids from the current palette. */
    virtual void applyThemeColours();
    virtual juce::Font getRegularFont();
    virtual juce::Font getBoldFont();
    virtual juce::Font getAlternateFont();
    /** Font height as a fraction of a button or item height. */
    virtual float getFontHeightRatio() { return 0.8f; }
    /** Text margin of a button as a fraction of its height. */
    virtual float getTextMarginRatio() { return 0.5f; }

    /** Every face the framework draws comes from the library, whatever name a font asks for. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    // Scroll bars
    int getDefaultScrollbarWidth() override { return 10; }
    int getScrollbarButtonSize (juce::ScrollBar&) override { return 12; }
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                              bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;

    juce::Path getTickShape (float height) override;

    // Buttons
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    int getTextButtonWidthToFitText (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;
    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

    // Text editors
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    // File browser
    const juce::Drawable* getDefaultFolderImage() override { return folderImage.get(); }
    const juce::Drawable* getDefaultDocumentFileImage() override { return documentImage.get(); }
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;
    juce::Button* createFileBrowserGoUpButton() override;
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

    // Popup menus
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // Combo boxes and labels
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    // Windows
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                        int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                        juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;

    // Tooltips
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // Tabs
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    juce::Font getTabButtonFont (juce::TabBarButton&, float height) override;
    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void createTabButtonShape (juce::TabBarButton&, juce::Path&, bool isMouseOver, bool isMouseDown) override;
    void fillTabButtonShape (juce::TabBarButton&, juce::Graphics&, const juce::Path&, bool isMouseOver,
                             bool isMouseDown) override;

    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int, int, double, const juce::String&) override {}
    void drawLevelMeter (juce::Graphics&, int, int, float) override {}

    // The frame's and the hard label's own methods
    juce::Font getWindowTitleFont() override;
    void drawWindowExtras (juce::Graphics&, WindowComponent&) override {}
    void drawHardLabel (juce::Graphics&, juce::Label&) override;

    /** The arrows of scroll-bar buttons, in a 13 x 13 box. */
    const juce::Path& getArrow (int direction) const;

protected:
    juce::SharedResourcePointer<GlobalGuiTheme> theme;

private:
    std::unique_ptr<juce::Drawable> folderImage;
    std::unique_ptr<juce::Drawable> documentImage;
    juce::Path upArrow, downArrow, leftArrow, rightArrow;
    std::unique_ptr<juce::Drawable> comboArrow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultLookAndFeel)
};

/** The look-and-feel of the content browser windows. */
class ContentBrowserLAF : public DefaultLookAndFeel
{
};

/** Labels of the parameter popup: the text font at 14. */
class DialogLabelLF : public DefaultLookAndFeel
{
public:
    juce::Font getLabelFont (juce::Label&) override;
};

/** Buttons of dialogs: the button font at 14.5. */
class DialogButtonLF : public DefaultLookAndFeel
{
public:
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
};
