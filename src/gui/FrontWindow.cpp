/*
 * Keeps a stack of windows shown as children of an owner component, for callers that find the
 * nearest FrontWindow among their parents. showWindow places a window against the owner or a
 * target, then pushWindow adds its entry: a weak window reference, a mode and an optional
 * callback. Modal modes also raise a translucent Cover. The Hider listens to the owner and to each
 * window. It closes the top transient windows on a click outside them, after an asynchronous
 * arming. It also closes or removes windows that are hidden or deleted, and re-centres centred
 * windows when the owner resizes. Closing takes entries off the list before any callback runs, and
 * a weak reference to the stack stops work if a callback deletes it.
 */
#include "gui/FrontWindow.h"

#include <cmath>

FrontWindow::FrontWindow (juce::Component& ownerComponent) : owner (ownerComponent)
{
    // The owner's visibility, resizing, deletion and reparenting all reach the Hider from here.
    owner.addComponentListener (&hider);
}

FrontWindow::~FrontWindow()
{
    owner.removeComponentListener (&hider);
    hider.disarm();
    // The windows outlive the stack: they must not keep a listener that is going away.
    for (const auto& entry : entries)
        if (auto* window = entry.window.get())
            window->removeComponentListener (&hider);
    entries.clear();
}

// The search starts at the component itself and walks up its parents. It returns null when there
// is no stack, and then both show helpers do nothing.
FrontWindow* FrontWindow::findFor (juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* stack = dynamic_cast<FrontWindow*> (c))
            return stack;
    return nullptr;
}

void FrontWindow::showInEnclosing (juce::Component& anchor, juce::Component* window, int mode)
{
    if (auto* stack = findFor (&anchor))
        stack->showWindow (anchor, window, nullptr, juce::Justification::centred, juce::Justification::centred, {}, mode);
}

void FrontWindow::showTransientInEnclosing (juce::Component& anchor, juce::Component* window, juce::Component* target,
                                            juce::Justification windowJustification,
                                            juce::Justification targetJustification, juce::Point<int> offset)
{
    if (auto* stack = findFor (&anchor))
        stack->showWindow (anchor, window, target, windowJustification, targetJustification, offset, transient);
}

namespace
{
/** Where along one axis: the start, the middle (centred wins) or the end. */
int alignedOffset (int length, bool centred, bool end) { return centred ? length / 2 : (end ? length : 0); }
} // namespace

juce::Point<int> FrontWindow::placementOf (const juce::Component& window, juce::Component* target,
                                           const juce::Justification& windowJustification,
                                           const juce::Justification& targetJustification,
                                           const juce::Point<int>& offset) const
{
    // The window is placed against the target's bounds in owner coordinates, or against the whole
    // owner when there is no target or the target is the owner.
    const auto area = target != nullptr && target != &owner ? owner.getLocalArea (target, target->getLocalBounds())
                                                            : owner.getLocalBounds();
    const auto transform = window.getTransform();
    const auto determinant = transform.mat00 * transform.mat11 - transform.mat01 * transform.mat10;
    // The scale is the square root of the transform's determinant.
    const auto s = window.isTransformed() ? std::sqrt (std::abs (determinant)) : 1.0f;
    const auto scaledWidth = juce::roundToInt ((float) window.getWidth() * s);
    const auto scaledHeight = juce::roundToInt ((float) window.getHeight() * s);

    const auto flagsOf = [] (const juce::Justification& j, int flag) { return j.testFlags (flag); };
    // Each axis takes the target point picked by the target justification, minus the matching
    // point of the scaled window. Example: an 800 × 600 owner and a 400 × 300 window at scale 0.5
    // (200 × 150 on screen), both centred, give 300,225.
    auto x = area.getX()
             + alignedOffset (area.getWidth(), flagsOf (targetJustification, juce::Justification::horizontallyCentred),
                              flagsOf (targetJustification, juce::Justification::right))
             - alignedOffset (scaledWidth, flagsOf (windowJustification, juce::Justification::horizontallyCentred),
                              flagsOf (windowJustification, juce::Justification::right));
    auto y = area.getY()
             + alignedOffset (area.getHeight(), flagsOf (targetJustification, juce::Justification::verticallyCentred),
                              flagsOf (targetJustification, juce::Justification::bottom))
             - alignedOffset (scaledHeight, flagsOf (windowJustification, juce::Justification::verticallyCentred),
                              flagsOf (windowJustification, juce::Justification::bottom));
    x += offset.x;
    y += offset.y;
    // Clamping keeps the scaled window inside the owner; a window larger than the owner is pinned
    // to 0.
    x = juce::jlimit (0, juce::jmax (0, owner.getWidth() - scaledWidth), x);
    y = juce::jlimit (0, juce::jmax (0, owner.getHeight() - scaledHeight), y);

    const auto inverse = s > 0.0f ? 1.0f / s : 1.0f;
    // The result is divided by the scale because the transform also scales the position. In the
    // example, 300,225 becomes 600,450, which the 0.5 transform maps back to 300,225. A zero scale
    // is left undivided.
    return { (int) ((float) x * inverse), (int) ((float) y * inverse) };
}

void FrontWindow::showWindow (juce::Component& anchor, juce::Component* window, juce::Component* target,
                              const juce::Justification& windowJustification,
                              const juce::Justification& targetJustification, const juce::Point<int>& offset, int mode)
{
    if (window == nullptr)
        return;

    window->setTopLeftPosition (placementOf (*window, target, windowJustification, targetJustification, offset));
    // The anchor becomes the close callback only if it implements Callback.
    pushWindow (window, mode, dynamic_cast<Callback*> (&anchor));

    // Only windows centred on the whole owner with no offset are re-centred later. placedAt
    // records where they were put, so ownerResized can tell whether anything else has moved them
    // since.
    const auto centredOnOwner = (target == nullptr || target == &owner) && offset.isOrigin()
                                && windowJustification == juce::Justification::centred
                                && targetJustification == juce::Justification::centred;
    for (auto& entry : entries)
        if (entry.window.get() == window)
        {
            entry.centredOnOwner = centredOnOwner;
            entry.placedAt = window->getPosition();
        }
}

void FrontWindow::ownerResized()
{
    // An editor can change its size right after a window was put in its middle (the product's
    // editor fits its height to the sequencer's panel after a skin is installed, and a skin that
    // failed tells so at that moment): the window would be left against an edge, or outside.
    for (auto& entry : entries)
    {
        auto* window = entry.window.get();
        // Windows moved elsewhere since their placement keep their position.
        if (window == nullptr || ! entry.centredOnOwner || window->getPosition() != entry.placedAt)
            continue;
        window->setTopLeftPosition (
            placementOf (*window, nullptr, juce::Justification::centred, juce::Justification::centred, {}));
        entry.placedAt = window->getPosition();
    }
}

void FrontWindow::pushWindow (juce::Component* window, int mode, Callback* callback)
{
    // Pushing a window that is already on the stack in the same mode does nothing.
    for (const auto& entry : entries)
        if (window != nullptr && entry.window.get() == window && entry.mode == mode)
            return;

    if (mode == transient)
    {
        const juce::WeakReference<FrontWindow> self (this);
        // A new transient first closes the transient windows on top of the stack. Their callbacks
        // may delete this stack, so the weak reference is checked afterwards. A null transient
        // window just closes those windows.
        closeTransientWindows (nullptr);
        if (self == nullptr)
            return;
    }
    if (window == nullptr)
        return;

    entries.add ({ window, mode, callback });

    if (isModal (mode))
    {
        // The cover is brought to the front first and the window after it, so the cover lies
        // between the new window and everything below.
        cover.setVisible (true);
        owner.addChildComponent (cover);
        cover.toFront (false);
        cover.setBounds (owner.getLocalBounds());
    }

    window->setVisible (true);
    owner.addChildComponent (window);
    window->toFront (false);
    // The window and its children are told to refresh against the look-and-feel they now inherit
    // through the owner.
    window->sendLookAndFeelChange();
    window->addComponentListener (&hider);

    if (mode == transient)
        hider.arm();
}

bool FrontWindow::contains (juce::Component* window) const
{
    if (window == nullptr)
        return false;
    for (const auto& entry : entries)
        if (entry.window.get() == window)
            return true;
    return false;
}

void FrontWindow::closeEntry (const Entry& entry, juce::Component* cause)
{
    // The cover is removed only while it is still a child of the owner.
    if (isModal (entry.mode) && cover.getParentComponent() == &owner)
        owner.removeChildComponent (&cover);

    auto* window = entry.window.get();
    if (window == nullptr)
        return;
    window->removeComponentListener (&hider);
    window->setVisible (false);
    owner.removeChildComponent (window);
    // The cause is the clicked component when a click outside closed the window, and null
    // otherwise.
    if (entry.callback != nullptr)
        entry.callback->frontWindowClosed (window, cause);
}

void FrontWindow::closeEntries (const juce::Array<Entry>& taken, juce::Component* cause)
{
    // A callback may delete windows (so their entries are taken off first) and even the stack.
    const juce::WeakReference<FrontWindow> self (this);
    for (const auto& entry : taken)
    {
        // The entries were already removed, so a callback that deletes the stack ends the loop
        // before any freed entry is used.
        if (self == nullptr)
            return;
        closeEntry (entry, cause);
    }
}

void FrontWindow::closeTransientWindows (juce::Component* cause)
{
    juce::Array<Entry> taken;
    // Only the unbroken run of transient entries at the top is taken, last first, so windows under
    // a non-transient entry stay open.
    while (! entries.isEmpty() && entries.getLast().mode == transient)
        taken.add (entries.removeAndReturn (entries.size() - 1));
    if (taken.isEmpty())
        return;
    hider.disarm();
    closeEntries (taken, cause);
}

bool FrontWindow::removeWindow (juce::Component* window)
{
    if (! contains (window))
        return false;
    const juce::WeakReference<FrontWindow> self (this);
    // Transients above are closed first. The result is true whenever the window was on the stack,
    // even if closing them deleted the stack.
    closeTransientWindows (nullptr);
    if (self == nullptr)
        return true;
    // The search runs from the top and closes only the topmost entry for the window; a transient
    // window has already been closed by the call above.
    for (int i = entries.size(); --i >= 0;)
    {
        if (entries.getReference (i).window.get() == window)
        {
            const auto entry = entries.removeAndReturn (i);
            closeEntry (entry, nullptr);
            break;
        }
    }
    return true;
}

void FrontWindow::closeAll()
{
    juce::Array<Entry> taken;
    while (! entries.isEmpty())
        taken.add (entries.removeAndReturn (entries.size() - 1));
    hider.disarm();
    closeEntries (taken, nullptr);
}

void FrontWindow::handleClick (juce::Component* clicked)
{
    // A click on any transient window in the top run, or on one of its children, keeps them all
    // open. Any other click closes the whole run, with the clicked component as cause.
    for (int i = entries.size(); --i >= 0;)
    {
        const auto& entry = entries.getReference (i);
        if (entry.mode != transient)
            break;
        if (auto* window = entry.window.get())
            if (window == clicked || window->isParentOf (clicked))
                return;
    }
    closeTransientWindows (clicked);
}

//==============================================================================
void FrontWindow::Hider::disarm()
{
    cancelPendingUpdate();
    if (armed)
        stack.owner.removeMouseListener (this);
    armed = false;
}

void FrontWindow::Hider::handleAsyncUpdate()
{
    // Armed after the event that opened the window has been handled, so that click does not
    // close it again.
    if (! armed)
        stack.owner.addMouseListener (this, true);
    armed = true;
}

// The listener was added for nested children too, so originalComponent is the deepest component
// clicked, including the cover.
void FrontWindow::Hider::mouseDown (const juce::MouseEvent& event) { stack.handleClick (event.originalComponent); }

void FrontWindow::Hider::componentVisibilityChanged (juce::Component& component)
{
    if (component.isVisible())
        return;
    // A hidden owner closes only the transient windows; a hidden window is taken off the stack
    // like a removal.
    if (&component == &stack.owner)
        stack.closeTransientWindows (nullptr);
    else if (stack.contains (&component))
        stack.removeWindow (&component);
}

void FrontWindow::Hider::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Only resizes of the owner re-centre windows; moves are ignored.
    if (&component == &stack.owner && wasResized)
        stack.ownerResized();
}

void FrontWindow::Hider::componentBeingDeleted (juce::Component& component)
{
    if (&component == &stack.owner)
        stack.closeAll();
    else if (stack.contains (&component))
        stack.removeWindow (&component);
}

void FrontWindow::Hider::componentParentHierarchyChanged (juce::Component& component)
{
    // Reparenting the owner closes the transient windows, which may no longer sit where they were
    // placed.
    if (&component == &stack.owner)
        stack.closeTransientWindows (nullptr);
}

//==============================================================================
FrontWindow::Cover::Cover()
{
    // The cover takes clicks itself, so they do not reach the owner's children below it; the Hider
    // still sees them.
    setInterceptsMouseClicks (true, true);
}

// The cover is a white wash at 64 of 255 alpha over the content below.
void FrontWindow::Cover::paint (juce::Graphics& g) { g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 64)); }

void FrontWindow::Cover::parentSizeChanged()
{
    // The cover follows its parent's size, so a resized owner stays fully covered.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}
