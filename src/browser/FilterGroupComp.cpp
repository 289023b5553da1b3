/*
 * Builds and lays out one group row of a FilterComp. The constructor sets up the origin icon, the
 * name label and the operator button, then makes one FilterTagComp per tag of the group. The owner
 * then pushes states through updateTagStates, which applies them to each button and re-flows the
 * row. layoutRow sizes every tag button and wraps the buttons into lines within width, and the
 * row's height follows from the last line. An async update rebuilds the tag buttons from the
 * group.
 */
#include "browser/FilterGroupComp.h"

#include "browser/FilterComp.h"
#include "gui/GuiDrawing.h"

namespace
{
constexpr int edge = 4;          // the icon's edge indent
constexpr int lineStep = 21;     // tag height 16 and a gap of 5
} // namespace

FilterGroupComp::FilterGroupComp (FilterComp& ownerComp, TagGroup& tagGroup)
    : nameLabel (tagGroup.name.isEmpty() ? juce::String ("Unassigned") : tagGroup.name),
      operatorButton (ownerComp, tagGroup),
      owner (ownerComp),
      group (tagGroup)
{
    icon.setEdgeIndent (edge);
    icon.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    icon.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    icon.setColour (GuiColourIds::buttonOutlineOff, juce::Colours::transparentBlack);
    icon.setColour (GuiColourIds::buttonOutlineOn, juce::Colours::transparentBlack);
    icon.setWantsKeyboardFocus (false);
    icon.setClickingTogglesState (false);
    // Only named groups show the icon; the factory icon goes to groups whose name is found in
    // readOnlyDesign.
    if (group.name.isNotEmpty())
    {
        const bool factory = owner.readOnlyDesign.findGroup (group.name) != nullptr;
        icon.setImages (owner.getGroupIcon (factory));
        addAndMakeVisible (icon);
    }
    else
    {
        // Added hidden so that layoutRow starts the label at 0 instead of 16; the unnamed group's
        // label is also disabled.
        addChildComponent (icon);
        nameLabel.setEnabled (false);
    }

    // By name, not by pointer: the menu outlives the rows it was opened from.
    nameLabel.onClick = [this] { owner.showGroupMenu (*this); };
    addAndMakeVisible (nameLabel);

    operatorButton.setLookAndFeel (&tagButtonLAF);
    addChildComponent (operatorButton);

    setEditable (false);
    // New buttons start in state Unset, so they ignore clicks until the owner applies states.
    rebuildTagButtons();

    // The icon drawings are black; the black is swapped for the theme colour, and iconColour
    // remembers it because lookAndFeelChanged must find the colour now in the drawing to replace
    // it.
    if (auto* image = icon.getNormalImage())
        image->replaceColour (juce::Colours::black, theme->colours[0]);
    iconColour = theme->colours[0];
}

FilterGroupComp::~FilterGroupComp()
{
    // Drops a pending rebuild of the tag buttons so it cannot run for a row being destroyed; the
    // buttons then let go of tagButtonLAF, which they point to.
    cancelPendingUpdate();
    operatorButton.setLookAndFeel (nullptr);
    for (auto* button : tagButtons)
        button->setLookAndFeel (nullptr);
}

void FilterGroupComp::setEditable (bool shouldBeEditable)
{
    editable = shouldBeEditable;
    nameLabel.clickable = editable;
    nameLabel.repaint();
    layoutRow();
}

void FilterGroupComp::updateTagStates (bool enabled, bool showMarks, const juce::StringArray& on,
                                       const juce::StringArray& mixed, const juce::StringArray& locked,
                                       const juce::StringArray& initialOn, const juce::StringArray& initialMixed)
{
    const auto stateIn = [] (const juce::String& tag, const juce::StringArray& mixedList, const juce::StringArray& onList)
    {
        return mixedList.contains (tag) ? TagState::Mixed : onList.contains (tag) ? TagState::On : TagState::Off;
    };

    for (auto* button : tagButtons)
    {
        const auto tag = button->getTag();
        if (button->showMarks != showMarks)
        {
            button->showMarks = showMarks;
            button->updateSize();
            button->updateMarks();
        }
        button->setEnabled (enabled);

        const auto state = stateIn (tag, mixed, on);
        const auto initial = stateIn (tag, initialMixed, initialOn);
        // initialState and wrapState are only set when the state changes; wrapState is where a
        // click on an Off button goes, and it is Mixed only when the tag started Mixed.
        if (state != button->state)
        {
            button->state = state;
            button->initialState = initial;
            button->wrapState = initial == TagState::Mixed ? TagState::Mixed : TagState::On;
            button->updateMarks();
            button->repaint();
        }

        // The lock is refreshed on every call, whether or not the state moved, and the marks are
        // redrawn for it.
        button->locked = locked.contains (tag);
        button->updateMarks();
        button->repaint();
    }
    layoutRow();
}

void FilterGroupComp::rebuildTagButtons()
{
    tagButtons.clear();
    for (const auto& tag : group.tags)
    {
        auto* button = tagButtons.add (new FilterTagComp (owner, tag));
        button->setLookAndFeel (&tagButtonLAF);
        addAndMakeVisible (button);
    }
    layoutRow();
}

void FilterGroupComp::handleAsyncUpdate()
{
    rebuildTagButtons();
}

void FilterGroupComp::layoutRow()
{
    const int w = width;
    // Example with width 200 and an operator button 30 wide: the label starts at 16 and is 200 -
    // 30 - 16 - 7 = 147 wide; with the icon hidden it starts at 0 and is 163 wide.
    icon.setBounds (7 - edge, edge, 17, 17);
    operatorButton.setTopLeftPosition (w - operatorButton.getWidth() - edge, edge);
    const int labelX = icon.isVisible() ? 16 : 0;
    nameLabel.setBounds (labelX, edge, juce::jmax (0, w - operatorButton.getWidth() - labelX - 7), 17);

    // Tags start 5 below the label (y 26) and flow left to right with gaps of 5. A button wraps
    // only when it is not first on its line, so one too wide still takes a line alone. With width
    // 100 and three tags 40 wide: x 5, then 50, then 95 + 40 exceeds 95, so the third wraps to x
    // 5, y 47, and the row is 47 + 21 = 68 high.
    int x = 5, y = nameLabel.getBottom() + 5;
    for (auto* button : tagButtons)
    {
        button->updateSize();
        if (x > 5 && x + button->getWidth() > w - 5)
        {
            x = 5;
            y += lineStep;
        }
        button->setTopLeftPosition (x, y);
        x += button->getWidth() + 5;
    }
    // An empty group keeps a height of 26, the label line alone.
    setSize (w, tagButtons.isEmpty() ? 26 : y + lineStep);
}

void FilterGroupComp::paint (juce::Graphics& g)
{
    g.setColour (theme->colours[3]);
    strokeRoundedRectangle (g, getLocalBounds(), 4.0f, 1.0f);
}

void FilterGroupComp::lookAndFeelChanged()
{
    // Replaces the previous theme colour rather than black, since the drawing already holds it.
    if (auto* image = icon.getNormalImage())
        image->replaceColour (iconColour, theme->colours[0]);
    iconColour = theme->colours[0];
    icon.repaint();
}
