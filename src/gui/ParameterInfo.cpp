/*
 * Builds the parameter details popup: a name with an icon, an optional value line, the MIDI
 * controller with Learn, Clear, OK and Cancel, and an optional host-automation switch. Each of
 * these is placed by updateLayout in a two-column grid whose rows are fixed pixel tracks. The
 * popup then sizes itself to the last row. Buttons talk to the plug-in's MIDI control map and host
 * slots, and a 50 ms timer refreshes the controller label while learning. Listeners hear of size
 * changes and of OK, and they are called through a SafePointer because a listener may delete the
 * popup.
 */
#include "gui/ParameterInfo.h"

#include "core/BasePlugin.h"
#include "gui/GuiDrawing.h"
#include "gui/GuiFonts.h"
#include "gui/GuiIcons.h"
#include "gui/TextUtilities.h"
#include "parameters/ParameterManager.h"

namespace
{
constexpr int popupWidth = 214;
constexpr int margin = 8;
// Width left for the name text next to the icon column: 214 - 8 - 34 = 172 px.
constexpr int nameWidth = popupWidth - 8 - 34;

std::unique_ptr<juce::Drawable> recoloured (std::unique_ptr<juce::Drawable> drawable, juce::Colour colour)
{
    // Icons are drawn in black, so replacing black with the wanted colour tints the whole shape; a
    // null drawable is passed through unchanged.
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::black, colour);
    return drawable;
}
} // namespace

/** Tab and Shift+Tab take the keys from the popup to the host-automation switch, the one
    control of the popup that takes them; nothing outside the popup is reached while it holds
    them. */
class ParameterInfo::FocusTraverser : public juce::ComponentTraverser
{
public:
    explicit FocusTraverser (ParameterInfo& owner) : popup (owner) {}

    // A click on a text, an icon, a button or a gap of the popup gives the keys to the popup
    // itself, never to the switch: Return then presses nothing.
    juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
    juce::Component* getNextComponent (juce::Component*) override { return target(); }
    juce::Component* getPreviousComponent (juce::Component*) override { return target(); }

    std::vector<juce::Component*> getAllComponents (juce::Component*) override
    {
        if (auto* control = popup.getKeyboardControl())
            return { control };
        return {};
    }

private:
    // Without a switch the keys stay on the popup rather than go on to the window behind it.
    juce::Component* target()
    {
        if (auto* control = popup.getKeyboardControl())
            return control;
        return &popup;
    }

    ParameterInfo& popup;
};

ParameterInfo::ParameterInfo (BasePlugin& owner, Parameter& shown, bool expanded)
    : plugin (owner),
      parameter (shown),
      parameterIcon (GuiIcons::dial(), theme->colours[0]),
      midiIcon (GuiIcons::midi(), theme->colours[0])
{
    nameText.setText (parameter.getName(), juce::dontSendNotification);
    nameText.setFont (GuiFonts::get().regularFont.withHeight (16.0f));
    nameText.setJustificationType (juce::Justification::topLeft);
    nameText.setBorderSize (juce::BorderSize<int> (0));
    nameText.setLineSetting (2);
    addAndMakeVisible (nameText);

    for (auto* label : { &valueLabel, &controllerLabel })
    {
        label->setLookAndFeel (&labelLookAndFeel);
        label->setJustificationType (juce::Justification::left);
        label->setColour (juce::Label::backgroundColourId, theme->colours[12]);
        label->setColour (juce::Label::outlineColourId, theme->colours[1]);
    }
    addChildComponent (valueLabel);
    // Only value parameters show the value line; updateLayout adds its row only while it is
    // visible.
    valueLabel.setVisible (plugin.getParameterManager().isValueParameter (&parameter));

    for (auto& separator : separators)
        addAndMakeVisible (separator);
    addAndMakeVisible (parameterIcon);
    addAndMakeVisible (midiIcon);

    midiCaption.setText ("MIDI CC", juce::dontSendNotification);
    midiCaption.setJustificationType (juce::Justification::centredLeft);
    midiCaption.setBorderSize (juce::BorderSize<int> (0));
    addChildComponent (midiCaption);

    controllerLabel.setText ("unassigned", juce::dontSendNotification);
    addAndMakeVisible (controllerLabel);

    for (auto* button : { &learnButton, &clearButton, &okButton, &cancelButton })
    {
        button->setLookAndFeel (&buttonLookAndFeel);
        button->setSize (buttonWidth, buttonHeight);
        // No button takes keyboard focus, so Tab reaches nothing but the host switch through
        // FocusTraverser.
        button->setWantsKeyboardFocus (false);
        button->addListener (this);
        buttonContainer.addChildComponent (button);
    }
    setDialogButtonColours (okButton, *theme);
    // Learn and Clear show first; OK and Cancel stay hidden until learn mode swaps them in.
    learnButton.setVisible (true);
    clearButton.setVisible (true);
    addChildComponent (buttonContainer);

    expandButton.setClickingTogglesState (true);
    expandButton.setEdgeIndent (0);
    expandButton.setWantsKeyboardFocus (false);
    for (const auto id : { (int) juce::DrawableButton::backgroundColourId, (int) juce::DrawableButton::backgroundOnColourId,
                           (int) GuiColourIds::buttonOutlineOff, (int) GuiColourIds::buttonOutlineOn })
        expandButton.setColour (id, juce::Colour (0x00000000));
    const auto normal = theme->colours[5];
    const auto over = normal.contrasting (0.95f);
    const auto down = recoloured (GuiIcons::caretDown(), normal), downOver = recoloured (GuiIcons::caretDown(), over);
    const auto up = recoloured (GuiIcons::caretUp(), normal), upOver = recoloured (GuiIcons::caretUp(), over);
    // Off-state images show a downward caret and on-state images an upward one, each with a
    // contrasting hover and down image.
    expandButton.setImages (down.get(), downOver.get(), downOver.get(), nullptr, up.get(), upOver.get(), upOver.get());
    expandButton.setToggleState (expanded, juce::dontSendNotification);
    expandButton.addListener (this);
    addAndMakeVisible (expandButton);

    refreshControllerLabel();
    // Registers with the parameter so its changes reach updateFromParameter and refresh the value
    // line.
    addParameter (&parameter);

    hostAutomationAvailable = plugin.usesHostAutomationMap() && parameter.isAutomatable();
    if (hostAutomationAvailable)
    {
        hostSwitch = std::make_unique<juce::ToggleButton>();
        hostSwitch->setColour (juce::TextButton::textColourOnId, theme->colours[0]);
        hostSwitch->setColour (juce::TextButton::textColourOffId, theme->colours[0]);
        // The switch starts on when the parameter already holds a host slot.
        hostSwitch->setToggleState (plugin.findHostSlot (&parameter) >= 0, juce::dontSendNotification);
        hostSwitch->onClick = [this] { hostSwitchClicked(); };
        // Tab reaches the switch and Return presses it; a click presses it without moving the
        // keys to it, so a Return after a click never presses it a second time.
        hostSwitch->setWantsKeyboardFocus (true);
        hostSwitch->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (*hostSwitch);

        hostSwitchLabel = std::make_unique<juce::Label> (juce::String(), "Enable Host Automation");
        hostSwitchLabel->setJustificationType (juce::Justification::centredLeft);
        hostSwitchLabel->setBorderSize (juce::BorderSize<int> (0));
        addAndMakeVisible (*hostSwitchLabel);

        slotLabel.setFont (slotLabel.getFont().italicised());
        slotLabel.setJustificationType (juce::Justification::centredLeft);
        slotLabel.setBorderSize (juce::BorderSize<int> (0));
        addAndMakeVisible (slotLabel);
    }
    // Keys that fall into the popup (its opening, its window regaining the focus, a click on its
    // text) stop at the popup itself rather than at its first control: Return would switch host
    // automation unasked. Tab moves them on from here to the switch.
    setWantsKeyboardFocus (true);
    updateLayout();
}

ParameterInfo::~ParameterInfo()
{
    // The timer is stopped first so no refresh runs during teardown. The look-and-feel pointers
    // the constructor set on the labels and buttons are cleared afterwards.
    stopTimer();
    removeAllParameters();
    for (auto* label : { &valueLabel, &controllerLabel })
        label->setLookAndFeel (nullptr);
    for (auto* button : { &learnButton, &clearButton, &okButton, &cancelButton })
        button->setLookAndFeel (nullptr);
}

std::unique_ptr<juce::ComponentTraverser> ParameterInfo::createKeyboardFocusTraverser()
{
    return std::make_unique<FocusTraverser> (*this);
}

juce::Component* ParameterInfo::getKeyboardControl() const
{
    return hostSwitch != nullptr && hostSwitch->isShowing() && hostSwitch->isEnabled() ? hostSwitch.get() : nullptr;
}

void ParameterInfo::updateFromParameter (Parameter*)
{
    // CRLF pairs become one comma before any lone CR or LF is replaced, so "a\r\nb\nc" gives
    // "a,b,c" rather than "a,,b,c".
    const auto text = parameter.getDisplayText().replace ("\r\n", ",").replaceCharacters ("\r\n", ",,");
    valueLabel.setText (text, juce::dontSendNotification);
}

void ParameterInfo::paint (juce::Graphics& g)
{
    g.fillAll (theme->colours[9]);
    g.setColour (juce::Colour (0xff000000));
    g.drawRect (getLocalBounds(), 1);
}

void ParameterInfo::refreshControllerLabel()
{
    const auto controller = plugin.getMidiControlMap().findController (&parameter);
    // Controller 7 shows "#7"; -1, meaning no controller, shows "# ---".
    controllerLabel.setText (controller >= 0 ? "#" + juce::String (controller) : juce::String ("# ---"),
                             juce::dontSendNotification);
}

void ParameterInfo::setLearnMode (bool on)
{
    // The pairs share positions (Learn and Cancel at the left, Clear and OK at the right), so the
    // row swaps in place. The caret is disabled so the section cannot collapse while learning.
    learnButton.setVisible (! on);
    clearButton.setVisible (! on);
    okButton.setVisible (on);
    cancelButton.setVisible (on);
    expandButton.setEnabled (! on);
}

void ParameterInfo::stopLearning()
{
    plugin.getMidiControlMap().endLearn();
    // The icon is reset and repainted only if learning had tinted it.
    if (midiIcon.getColour() != juce::Colour (0xff000000))
    {
        midiIcon.setColour (juce::Colour (0xff000000));
        repaint();
    }
    stopTimer();
}

void ParameterInfo::buttonClicked (juce::Button* button)
{
    auto& map = plugin.getMidiControlMap();
    if (button == &learnButton)
    {
        map.startLearn (&parameter);
        midiIcon.setColour (theme->colours[4]);
        setLearnMode (true);
        // While learning, the label is refreshed every 50 ms so a controller picked up by the map
        // appears.
        startTimer (50);
    }
    else if (button == &clearButton)
    {
        // assign returns the controller that was removed; it is kept so Cancel can put it back.
        savedController = map.assign (&parameter, -1);
        refreshControllerLabel();
        setLearnMode (true);
    }
    else if (button == &okButton)
    {
        if (map.isLearning())
            stopLearning();
        setLearnMode (false);
        const juce::Component::SafePointer<ParameterInfo> self (this);
        // Listeners are called from the last one down, so one that removes itself skips no other.
        // Calling stops once the popup has been deleted by a listener.
        for (int i = listeners.size(); --i >= 0 && self != nullptr;)
            if (auto* listener = listeners[i])
                listener->parameterInfoClosed (this);
    }
    else if (button == &cancelButton)
    {
        if (map.isLearning())
            stopLearning();
        else
            map.assign (&parameter, savedController);
        refreshControllerLabel();
        setLearnMode (false);
    }
    else if (button == &expandButton)
    {
        // The layout follows the caret's new toggle state, and listeners then re-place the resized
        // popup.
        updateLayout();
        const juce::Component::SafePointer<ParameterInfo> self (this);
        for (int i = listeners.size(); --i >= 0 && self != nullptr;)
            if (auto* listener = listeners[i])
                listener->parameterInfoResized (this);
    }
}

void ParameterInfo::hostSwitchClicked()
{
    if (hostSwitch->getToggleState())
    {
        int freeSlot = -1;
        // Takes the lowest free slot: with slots 0 and 1 taken it picks 2, and the slot line then
        // reads "Host Parameter Slot: 3".
        for (int slot = 0; slot < BasePlugin::numHostSlots && freeSlot < 0; ++slot)
            if (plugin.getHostSlotParameter (slot) == nullptr)
                freeSlot = slot;
        if (freeSlot >= 0)
            plugin.assignHostSlot (freeSlot, &parameter, true);
        else
            hostSwitch->setToggleState (false, juce::dontSendNotification); // no slot free: the switch must not claim one
    }
    else
    {
        plugin.removeFromHostSlot (&parameter);
    }
    // Relayout adds or drops the slot line to match the new assignment.
    updateLayout();
}

void ParameterInfo::updateLayout()
{
    const auto expanded = isExpanded();
    midiCaption.setVisible (expanded);
    buttonContainer.setVisible (expanded);
    // Learn and Clear stay hidden while OK shows, so collapsing and expanding does not leave learn
    // mode.
    learnButton.setVisible (expanded && ! okButton.isVisible());
    clearButton.setVisible (expanded && ! okButton.isVisible());

    // The name's height is fitted at 172 px before its row height is read from it.
    getLabelTextHeight (nameText, nameWidth);

    const auto slot = plugin.findHostSlot (&parameter);
    // Slots are stored 0-based and shown 1-based.
    slotLabel.setText (slot >= 0 ? "Host Parameter Slot: " + juce::String (slot + 1) : juce::String(),
                       juce::dontSendNotification);

    using Item = juce::GridItem;
    using Track = juce::Grid::TrackInfo;
    juce::Grid grid;
    grid.templateColumns = { Track (juce::Grid::Px (20)), Track (juce::Grid::Fr (1)) };
    grid.columnGap = juce::Grid::Px (5);
    grid.rowGap = juce::Grid::Px (6);
    grid.autoRows = Track (juce::Grid::Fr (1));
    grid.autoColumns = Track (juce::Grid::Fr (1));
    grid.justifyItems = juce::Grid::JustifyItems::stretch;
    grid.alignItems = juce::Grid::AlignItems::stretch;
    grid.justifyContent = juce::Grid::JustifyContent::stretch;
    grid.alignContent = juce::Grid::AlignContent::stretch;
    grid.autoFlow = juce::Grid::AutoFlow::row;

    int row = 0;
    // Each call appends a fixed-height row and returns its 1-based grid line; both spans the two
    // columns, left is the 20 px icon column and right the rest.
    const auto addRow = [&] (int height) { grid.templateRows.add (Track (juce::Grid::Px (height))); return ++row; };
    const auto both = [&] (juce::Component& c, int r) { grid.items.add (Item (c).withArea (r, 1, r + 1, 3)); };
    const auto left = [&] (juce::Component& c, int r) { grid.items.add (Item (c).withArea (r, 1, r + 1, 2)); };
    const auto right = [&] (juce::Component& c, int r) { grid.items.add (Item (c).withArea (r, 2, r + 1, 3)); };

    auto r = addRow (nameText.getHeight());
    left (parameterIcon, r);
    right (nameText, r);
    if (valueLabel.isVisible())
        both (valueLabel, addRow (25));
    both (separators[0], addRow (11));
    // Expanded gives a caption row, a controller row and a button row; collapsed puts the MIDI
    // icon and controller label on one row.
    if (expanded)
    {
        r = addRow (20);
        left (midiIcon, r);
        right (midiCaption, r);
        both (controllerLabel, addRow (25));
        r = addRow (30);
        grid.items.add (Item (buttonContainer).withArea (r, 1, r + 1, 3).withMargin (Item::Margin (5.0f, 0.0f, 0.0f, 0.0f)));
    }
    else
    {
        r = addRow (25);
        left (midiIcon, r);
        right (controllerLabel, r);
    }
    if (hostAutomationAvailable)
    {
        both (separators[1], addRow (11));
        r = addRow (18);
        grid.items.add (Item (*hostSwitch).withArea (r, 1, r + 1, 2).withMargin (Item::Margin (0.0f, 0.0f, 0.0f, -6.0f)));
        right (*hostSwitchLabel, r);
        if (slot >= 0)
            right (slotLabel, addRow (18));
    }
    separators[1].setVisible (hostAutomationAvailable);
    slotLabel.setVisible (hostAutomationAvailable && slot >= 0);
    both (separators[2], addRow (11));
    r = addRow (5);
    grid.items.add (Item (expandButton).withArea (r, 1, r + 1, 3).withMargin (Item::Margin (-5.0f, 0.0f, 0.0f, 0.0f)));

    // The grid starts at (8, 8) with width 214 - 16 = 198; rows are fixed, so the popup height is
    // taken from the caret's bottom afterwards.
    grid.performLayout ({ margin, margin, popupWidth - 2 * margin, 284 });

    // Buttons are placed inside the container only after the grid has given it its width: Clear
    // and OK at its right edge, Learn and Cancel at its left.
    clearButton.setTopLeftPosition (buttonContainer.getWidth() - buttonWidth, 0);
    okButton.setTopLeftPosition (buttonContainer.getWidth() - buttonWidth, 0);
    learnButton.setTopLeftPosition (0, 0);
    cancelButton.setTopLeftPosition (0, 0);

    setSize (popupWidth, expandButton.getBottom() + margin);
}
