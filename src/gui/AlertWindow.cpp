/*
 * Implements a modal in-editor alert: a message label above a right-aligned row of text buttons,
 * each tagged with a result kind, shown through the front-window stack of the component that asked
 * for it. show scales and sizes the alert and inserts it; an async update then moves the keyboard
 * focus to the default button. Desktop focus changes are watched so the alert takes the keys back
 * when something behind it gets them. Buttons and Escape end in closeWithResult, which removes the
 * alert from the stack and then tells the Caller, guarding against the stack having deleted it.
 * The close button hides the alert and then answers as the escape button would, or with 0.
 * TimeLimitedAlert adds a countdown to the message, updated once a second, which answers Cancel
 * when it reaches zero.
 */
#include "gui/AlertWindow.h"

#include "gui/FrontWindow.h"
#include "gui/GuiDrawing.h"
#include "gui/GuiFonts.h"
#include "gui/ScaledGUI.h"
#include "gui/TextUtilities.h"

namespace Orvo
{
namespace
{
constexpr int buttonHeight = 25;
constexpr int buttonGap = 10;
constexpr int messageWidth = 300;
} // namespace

juce::String AlertWindow::getButtonKindText (int kind)
{
    static const juce::StringArray captions { "Cancel", "No", "Yes", "OK", "Overwrite", "SaveAs", "Discard", "Replace",
                                              "Skip", "No To All", "Yes To All", "Replace All", "Skip All", "Rename" };
    // A kind is an index into these captions. A kind outside them gets an empty caption unless
    // addButton is given text.
    return juce::isPositiveAndBelow (kind, captions.size()) ? captions[kind] : juce::String();
}

AlertWindow::AlertWindow (Caller* alertCaller, const juce::String& title, const juce::String& messageText)
    : caller (alertCaller)
{
    setTitle (title);
    message.setText (messageText, juce::dontSendNotification);
    message.setFont (GuiFonts::get().regularFont.withHeight (16.0f));
    message.setJustificationType (juce::Justification::topLeft);
    message.setBorderSize (juce::BorderSize<int> (0));
    message.setColour (juce::Label::textColourId, theme->colours[0]);
    message.setLineSetting (10);
    addAndMakeVisible (message);
    setWantsKeyboardFocus (true);
    // This desktop listener is what drives globalFocusChanged; the destructor removes it.
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

AlertWindow::~AlertWindow()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    // A focus request still queued by show must not run on a destroyed alert.
    cancelPendingUpdate();
    // Buttons are detached from buttonLookAndFeel so that none still refers to it while the
    // members are destroyed.
    for (auto* button : buttons)
        button->setLookAndFeel (nullptr);
}

juce::TextButton* AlertWindow::addButton (int kind, bool isEscapeButton, bool isDefaultButton, const juce::String& text)
{
    const auto caption = text.isNotEmpty() ? text : getButtonKindText (kind);
    auto* button = buttons.add (new juce::TextButton (caption));
    button->setLookAndFeel (&buttonLookAndFeel);
    button->addListener (this);
    addAndMakeVisible (button);
    // kinds runs parallel to buttons, so a button's index gives its result kind.
    kinds.add (kind);
    if (isEscapeButton)
        escapeButton = button;
    if (isDefaultButton)
    {
        defaultButton = button;
        setDialogButtonColours (*button, *theme);
    }
    return button;
}

void AlertWindow::show (juce::Component& callerComponent)
{
    ScaledGUI::applyScale (*this);
    fitToContent();
    FrontWindow::showInEnclosing (callerComponent, this, FrontWindow::modalAlert);
    // The focus is moved only after the alert is in place, on a later message.
    triggerAsyncUpdate();
}

std::unique_ptr<AlertWindow> AlertWindow::showOk (Caller& caller, const juce::String& title, const juce::String& text)
{
    auto alert = std::make_unique<AlertWindow> (&caller, title, text);
    alert->addButton (ok, true, true);
    // A caller that is not a component gets the alert back unshown.
    if (auto* component = dynamic_cast<juce::Component*> (&caller))
        alert->show (*component);
    return alert;
}

std::unique_ptr<AlertWindow> AlertWindow::showOkCancel (Caller& caller, const juce::String& title, const juce::String& text)
{
    auto alert = std::make_unique<AlertWindow> (&caller, title, text);
    alert->addButton (cancel, true, false);
    alert->addButton (ok, false, true);
    if (auto* component = dynamic_cast<juce::Component*> (&caller))
        alert->show (*component);
    return alert;
}

void AlertWindow::handleAsyncUpdate()
{
    // The host may close the editor between the showing and this update: a component off the
    // screen cannot take the keys.
    auto& target = defaultButton != nullptr ? static_cast<juce::Component&> (*defaultButton) : *this;
    if (target.isShowing())
        target.grabKeyboardFocus();
}

void AlertWindow::globalFocusChanged (juce::Component*)
{
    // A window that regains the display's focus hands the keys back to the component that had
    // them when it lost it, or takes them itself when none had: a popup menu takes the focus
    // while it is clicked, so after a menu opened the alert this hands them to the list or window
    // behind it, after the alert took them. The focus is read now, not as reported: another
    // alert may have moved it since.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && isShowing() && covers (*focused))
        handleAsyncUpdate();
}

bool AlertWindow::covers (const juce::Component& component) const
{
    auto* owner = getParentComponent();
    if (owner == nullptr || &component == this || isParentOf (&component))
        return false;
    // The editor itself and the windows around it (a Standalone's window takes the keys itself
    // when it regains the focus and nothing in it had them) count as behind.
    if (&component == owner || component.isParentOf (owner))
        return true;
    if (! owner->isParentOf (&component))
        return false;
    // Walks up to the owner's direct child that contains the component, because the order of the
    // owner's children decides what lies behind.
    auto* child = &component;
    while (child->getParentComponent() != owner)
        child = child->getParentComponent();
    // If the owner's children are list, alert and menu in that order, focus in list counts as
    // covered (index 0 is below 1) and focus in menu does not.
    return owner->getIndexOfChildComponent (child) < owner->getIndexOfChildComponent (this);
}

void AlertWindow::sizeButtons()
{
    // Each button gets the width its text needs at the fixed 25-pixel height.
    for (auto* button : buttons)
        button->setSize (button->getLookAndFeel().getTextButtonWidthToFitText (*button, buttonHeight), buttonHeight);
}

void AlertWindow::getContentSize (int& width, int& height)
{
    sizeButtons();
    getLabelTextHeight (message, messageWidth);
    auto buttonsWidth = 0;
    for (auto* button : buttons)
        buttonsWidth += button->getWidth() + buttonGap;
    if (! buttons.isEmpty())
        buttonsWidth -= buttonGap;
    // The width is the wider of the message, as sized for 300 pixels, and the button row. The
    // height adds the bottom margin and one row of buttons.
    width = juce::jmax (message.getWidth(), buttonsWidth);
    height = message.getHeight() + bottomMargin + buttonHeight;
}

void AlertWindow::resized()
{
    WindowComponent::resized();
    if (getWidth() < 1 || getHeight() < 1)
        return;
    layOutMessageAndButtons();
}

void AlertWindow::layOutMessageAndButtons()
{
    // Placing the message and the buttons calls childBoundsChanged, which would re-enter this
    // layout; the flag stops that.
    if (layingOut)
        return;
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    const auto content = getContentArea();
    getLabelTextHeight (message, content.getWidth());
    message.setTopLeftPosition (content.getTopLeft());

    // The button strip is the bottom 25 pixels of the content area, or all of the area when it is
    // lower than that.
    const auto stripHeight = juce::jmin (buttonHeight, content.getHeight());
    const juce::Rectangle<int> strip (content.getX(), content.getBottom() - stripHeight, content.getWidth(), stripHeight);
    using Track = juce::Grid::TrackInfo;
    juce::Grid grid;
    grid.templateRows = { Track (juce::Grid::Fr (1)) };
    grid.templateColumns.add (Track (juce::Grid::Fr (1)));
    // An empty first item in a flexible column takes all the spare width, which pushes the buttons
    // to the right edge.
    grid.items.add (juce::GridItem());
    for (auto* button : buttons)
    {
        grid.templateColumns.add (Track (juce::Grid::Px (button->getWidth())));
        grid.items.add (juce::GridItem (*button));
    }
    grid.columnGap = juce::Grid::Px (buttonGap);
    grid.justifyItems = juce::Grid::JustifyItems::stretch;
    grid.alignItems = juce::Grid::AlignItems::stretch;
    grid.justifyContent = juce::Grid::JustifyContent::stretch;
    grid.alignContent = juce::Grid::AlignContent::stretch;
    grid.autoFlow = juce::Grid::AutoFlow::column;
    grid.performLayout (strip);
}

void AlertWindow::childBoundsChanged (juce::Component*)
{
    if (getWidth() >= 1 && getHeight() >= 1)
        layOutMessageAndButtons();
}

void AlertWindow::parentHierarchyChanged() { sendLookAndFeelChange(); }

void AlertWindow::lookAndFeelChanged() { fitToContent(); }

std::unique_ptr<juce::ComponentTraverser> AlertWindow::createKeyboardFocusTraverser()
{
    return std::make_unique<FocusTraverser> (*this);
}

bool AlertWindow::keyPressed (const juce::KeyPress& key)
{
    // Other keys return false, so they pass on to other handlers.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && escapeButton != nullptr)
    {
        pressButton (escapeButton);
        return true;
    }
    return false;
}

void AlertWindow::buttonClicked (juce::Button* button)
{
    if (button == &getCloseButton())
    {
        // Hiding may make the stack delete the alert, so the pointer is checked before anything
        // else is touched.
        const juce::Component::SafePointer<AlertWindow> self (this);
        setVisible (false); // the stack removes the alert and tells its callback
        if (self == nullptr)
            return;
        // Closing then answers as the escape button would, or with result 0 when there is no
        // escape button.
        if (escapeButton != nullptr)
            pressButton (escapeButton);
        else if (caller != nullptr)
            caller->alertClosed (this, 0);
        return;
    }
    pressButton (button);
}

void AlertWindow::pressButton (juce::Button* button)
{
    const auto index = buttons.indexOf (static_cast<juce::TextButton*> (button));
    if (index < 0)
        return;
    closeWithResult (kinds[index]);
}

void AlertWindow::closeWithResult (int result)
{
    const juce::Component::SafePointer<AlertWindow> self (this);
    if (auto* stack = FrontWindow::findFor (getParentComponent()))
        stack->removeWindow (this);
    if (self == nullptr)
        return; // deleted by the stack's callback: nobody is left to tell
    alertClosing (result);
    if (caller != nullptr)
        caller->alertClosed (this, result);
}

juce::Component* AlertWindow::FocusTraverser::getNextComponent (juce::Component* current)
{
    const auto& list = alert.buttons;
    if (list.isEmpty())
        return nullptr;
    const auto index = list.indexOf (dynamic_cast<juce::TextButton*> (current));
    // Forward traversal wraps from the last button to the first. Focus that is not on one of the
    // buttons goes to the first.
    return index < 0 || index == list.size() - 1 ? list.getFirst() : list[index + 1];
}

juce::Component* AlertWindow::FocusTraverser::getPreviousComponent (juce::Component* current)
{
    const auto& list = alert.buttons;
    if (list.isEmpty())
        return nullptr;
    const auto index = list.indexOf (dynamic_cast<juce::TextButton*> (current));
    // Backward traversal wraps to the last button, which is also where focus outside the buttons
    // goes.
    return index <= 0 ? list.getLast() : list[index - 1];
}

//==============================================================================
TimeLimitedAlert::TimeLimitedAlert (Caller& alertCaller, const juce::String& title, const juce::String& text)
    : AlertWindow (&alertCaller, title, {}), messageText (text)
{
    startTimer (1000);
    // The base gets an empty message; writeMessage fills it with the text and the seconds left.
    writeMessage();
    addButton (cancel, true, false);
    addButton (ok, false, true);
    if (auto* component = dynamic_cast<juce::Component*> (&alertCaller))
        show (*component);
}

TimeLimitedAlert::~TimeLimitedAlert() { stopTimer(); }

void TimeLimitedAlert::writeMessage()
{
    // With 2 seconds left the text ends in "2 seconds.", and with 1 left it ends in "1 second.".
    const auto ending = secondsLeft > 1 ? " seconds." : " second.";
    getMessage().setText (messageText + " " + juce::String (secondsLeft) + ending, juce::dontSendNotification);
}

void TimeLimitedAlert::timerCallback()
{
    --secondsLeft;
    writeMessage();
    // At zero the alert closes as if Cancel were pressed.
    if (secondsLeft <= 0)
    {
        stopTimer();
        closeWithResult (cancel);
    }
}
} // namespace Orvo
