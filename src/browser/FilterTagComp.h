#pragma once

#include "content/FilterDesign.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class FilterComp;

/** The state of a tag button. */
enum class TagState : int
{
    Unset = -1,    // no state given yet; clicks are ignored
    Mixed = 0,     // some of the items the view stands for carry the tag
    On = 1,        // selected, or every item carries it
    Off = 2        // not selected
};

/** One tag of a group row. A left click cycles its state (On, Off, On..., or from Mixed:
    On, Off, Mixed...) and updates its owner's On and Mixed lists; a right click opens the
    owner's tag menu. With marks shown, an asterisk marks a changed tag and a prohibition sign a
    locked one. */
class FilterTagComp : public juce::TextButton
{
public:
    FilterTagComp (FilterComp& owner, const juce::String& tag);
    ~FilterTagComp() override;

    juce::String getTag() const { return getButtonText(); }

    TagState state = TagState::Unset;
    TagState initialState = TagState::Unset;
    TagState wrapState = TagState::Unset;
    bool showMarks = false;
    bool locked = false;
    juce::Rectangle<float> markArea;

    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    void resized() override;

    /** Shows the changed and locked marks as the state and flags ask. */
    void updateMarks();
    /** The width the look-and-feel gives the text at height 16, plus room for the marks when they
        are shown, at most the row's width less 10. */
    void updateSize();

    bool isChangedMarkVisible() const { return changedMark != nullptr && changedMark->isVisible(); }
    bool isLockedMarkVisible() const { return lockedMark != nullptr && lockedMark->isVisible(); }

    /** The fill a state is drawn with, under the mouse or not. */
    juce::Colour getFillColour (bool on, bool isMouseOver) const;

private:
    void showMark (std::unique_ptr<juce::Drawable>& mark, bool shouldBeVisible,
                   std::unique_ptr<juce::Drawable> (*makeIcon)());

    FilterComp& owner;
    std::unique_ptr<juce::Drawable> changedMark, lockedMark;
};

/** The Any/All button of a group row: switches the operator of its group. */
class FilterTagsOperatorComp : public juce::TextButton
{
public:
    FilterTagsOperatorComp (FilterComp& owner, TagGroup& group);

    using juce::TextButton::clicked;
    void clicked() override;
    void lookAndFeelChanged() override;

private:
    void updateTextAndSize();
    void applyColours();

    FilterComp& owner;
    TagGroup& group;
};
