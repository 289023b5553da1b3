/*
 * Builds a decoration around a control from a skin element and keeps the two in step.
 * createContainer picks one Container subclass from the element's "type". Each Container listens
 * to its control. When the control first gets a parent other than the container, the container
 * joins that parent and adopts the control. Later moves of the control are taken as positions in
 * that parent: the control is snapped back to the inset corner, and the container moves there
 * asynchronously. Resizes redo the layout and fit the container around the control, and the
 * container copies the control's visibility.
 */
#include "skin/ContainedComponent.h"

#include "skin/CircularScaleContainer.h"
#include "skin/FrameContainer.h"
#include "skin/LabelContainer.h"
#include "skin/LinearScaleContainer.h"

ContainedComponent::~ContainedComponent()
{
    // Deleting the container takes the control out of it and takes the container out of the
    // control's former parent.
    container.reset();
}

void ContainedComponent::createContainer (const juce::ValueTree& element, juce::Component& control)
{
    const auto containerElement = element.getChildWithName ("Container");
    // A missing "Container" child or a missing "type" leaves any earlier container as it is.
    if (! containerElement.isValid() || ! containerElement.hasProperty ("type"))
        return;

    const auto type = containerElement.getProperty ("type").toString();
    std::unique_ptr<Container> made;
    if (type == "LinearScale")
        made = std::make_unique<LinearScaleContainer> (containerElement, control);
    else if (type == "CircularScale")
        made = std::make_unique<CircularScaleContainer> (containerElement, control);
    else if (type == "Label")
        made = std::make_unique<LabelContainer> (containerElement, control);
    else if (type == "Frame")
        made = std::make_unique<FrameContainer> (containerElement, control);

    // An unknown type builds nothing, so any earlier container stays.
    if (made != nullptr)
        container = std::move (made);
}

//==================================================================================================
ContainedComponent::Container::Container (juce::Component& c) : control (c)
{
    // Clicks on the decoration itself fall through, while the control inside still receives its
    // own.
    setInterceptsMouseClicks (false, true);
    // Hidden until componentParentHierarchyChanged finds the control in a parent.
    setVisible (false);
    control.addComponentListener (this);
}

ContainedComponent::Container::~Container()
{
    // No handleAsyncUpdate may run once the container is being destroyed.
    cancelPendingUpdate();
    control.removeComponentListener (this);
    // The control leaves with the container: it is owned elsewhere and must not be left as the
    // child of a deleted component.
    if (control.getParentComponent() == this)
        removeChildComponent (&control);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void ContainedComponent::Container::moveToControlPosition (juce::Point<int> position)
{
    // Example: insets left 5 and top 20 with position (100, 50) put the container at (95, 30), so
    // the control at (5, 20) inside it lands on (100, 50) of the parent.
    pendingPosition = position;
    const auto insets = getInsets();
    setBounds (position.x - insets.getLeft(), position.y - insets.getTop(), getWidth(), getHeight());
}

void ContainedComponent::Container::componentParentHierarchyChanged (juce::Component& component)
{
    if (&component != &control)
        return;
    auto* parent = control.getParentComponent();
    // Adopting the control below makes the container its parent and fires this callback again;
    // that call stops here.
    if (parent == nullptr || parent == this)
        return;

    setVisible (true);
    // The container joins the parent before it takes the control, so the control is never left
    // without a parent between the two steps.
    parent->addAndMakeVisible (this);
    addAndMakeVisible (control);
    // The first adoption sizes the container and records the control's old position in the parent
    // as the place to move to.
    if (! inserted)
    {
        inserted = true;
        componentMovedOrResized (control, true, true);
    }
}

void ContainedComponent::Container::componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized)
{
    // Events from the control while it sits anywhere but inside the container are ignored.
    if (&component != &control || control.getParentComponent() != this)
        return;

    if (wasResized)
    {
        // updateLayout runs first because it may change the insets that the new size is built
        // from.
        updateLayout();
        const auto insets = getInsets();
        setBounds (getX(), getY(), control.getWidth() + insets.getLeftAndRight(),
                   control.getHeight() + insets.getTopAndBottom());
    }
    if (wasMoved)
    {
        const auto placed = getInsets();
        // While an update is pending, the recorded position stays, so the move caused by the
        // snap-back below cannot replace it with the inset corner.
        if (! isUpdatePending())
        {
            pendingPosition = control.getPosition();
            triggerAsyncUpdate();
        }
        // Putting the control back inside moves it again; that move finds it in place.
        if (control.getPosition() != juce::Point<int> (placed.getLeft(), placed.getTop()))
            control.setTopLeftPosition (placed.getLeft(), placed.getTop());
    }
}

void ContainedComponent::Container::componentVisibilityChanged (juce::Component& component)
{
    // The decoration shows and hides with the control it wraps.
    if (&component == &control && control.getParentComponent() == this)
        setVisible (control.isVisible());
}

void ContainedComponent::Container::handleAsyncUpdate()
{
    // Runs later on the message thread, after the snap-back has settled.
    moveToControlPosition (pendingPosition);
}
