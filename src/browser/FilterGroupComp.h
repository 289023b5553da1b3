#pragma once

#include "browser/ClickableLabel.h"
#include "browser/FilterTagComp.h"
#include "browser/TagButtonLAF.h"
#include "gui/GlobalGuiTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FilterComp;

/** One row of a FilterComp: the group's origin icon (factory or user), its name, its operator
    button and one tag button per tag, flowing in lines. The row points into its owner's design
    and is rebuilt with it. */
class FilterGroupComp : public juce::Component,
                        public juce::AsyncUpdater
{
public:
    FilterGroupComp (FilterComp& owner, TagGroup& group);
    ~FilterGroupComp() override;

    void setEditable (bool shouldBeEditable);
    bool isEditable() const noexcept { return editable; }

    /** Each tag button's marks, enablement, state (Mixed, else On, else Off by the lists; exact
        tags) and lock; then the layout. */
    void updateTagStates (bool enabled, bool showMarks, const juce::StringArray& on, const juce::StringArray& mixed,
                          const juce::StringArray& locked, const juce::StringArray& initialOn,
                          const juce::StringArray& initialMixed);
    void rebuildTagButtons();
    void layoutRow();

    void paint (juce::Graphics&) override;
    void lookAndFeelChanged() override;
    void handleAsyncUpdate() override;

    TagGroup& getGroup() const noexcept { return group; }
    FilterComp& getOwner() const noexcept { return owner; }

    TagButtonLAF tagButtonLAF;
    juce::DrawableButton icon { {}, juce::DrawableButton::ImageFitted };
    ClickableLabel nameLabel;
    juce::OwnedArray<FilterTagComp> tagButtons;
    FilterTagsOperatorComp operatorButton;
    int width = 0;
    juce::Colour iconColour { 0xff000000 };

private:
    FilterComp& owner;
    TagGroup& group;
    bool editable = false;
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
};
