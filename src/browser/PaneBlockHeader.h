#pragma once

#include "browser/ClickableLabel.h"
#include "gui/GlobalGuiTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The collapsible header of a block of the browser's panes: an arrow that expands and collapses
    the block, the block's title just right of it, and items a derived header adds at the right
    edge (extraItems with their extraColumns, laid out by resized()). */
class PaneBlockHeader : public juce::Component
{
public:
    explicit PaneBlockHeader (const juce::String& titleText);
    ~PaneBlockHeader() override;

    /** After a click on the arrow, with its new state (true = expanded). */
    std::function<void (bool expanded)> onExpandedChanged;
    /** After a click on the title, while the owner keeps it clickable. */
    std::function<void()> onTitleClicked;

    juce::Array<juce::GridItem> extraItems;
    juce::Array<juce::Grid::TrackInfo> extraColumns;

    juce::DrawableButton arrow { {}, juce::DrawableButton::ImageFitted };
    ClickableLabel title;

    void resized() override;
    void lookAndFeelChanged() override;

protected:
    juce::SharedResourcePointer<GlobalGuiTheme> theme;

private:
    void updateArrowImages();

    std::unique_ptr<juce::Drawable> downIcon, rightIcon;
};

/** The switch of an ActivityHeader: knob right when on, knob left when off, in the accent colour. */
class ActivityButton : public juce::DrawableButton
{
public:
    ActivityButton();
    ~ActivityButton() override;

    void lookAndFeelChanged() override;

private:
    void updateImages();

    std::unique_ptr<juce::Drawable> onIcon, offIcon;
};

/** A block header with an on/off switch at its right edge; the title is clickable only while
    the switch is on. */
class ActivityHeader : public PaneBlockHeader
{
public:
    explicit ActivityHeader (const juce::String& titleText);

    std::function<void (ActivityHeader&)> onActivityChanged;
    ActivityButton activityButton;

    void resized() override;

private:
    void activityClicked();
};
