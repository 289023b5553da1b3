#include "parameters/Parameter.h"

#include "parameters/ParameterDisplayText.h"

#include <thread>

namespace
{
/** How many synchronous walks the calling thread is inside, on any parameter. */
int& syncWalkDepth() noexcept
{
    thread_local int depth = 0;
    return depth;
}
} // namespace

Parameter::Parameter() = default;

Parameter::Parameter (int indexToUse, const juce::String& nameToUse)
    : name (nameToUse), index (indexToUse)
{
}

Parameter::Parameter (const Parameter& prototype, int indexToUse, const juce::String& nameToUse)
    : Parameter (indexToUse, nameToUse)
{
    unit = prototype.unit;
    formatter = prototype.formatter;
    automatable = prototype.automatable;
    meta = prototype.meta;
    latencyAffecting = prototype.latencyAffecting;
    displayFormat = prototype.displayFormat;
}

Parameter::~Parameter()
{
    if (auto* s = sweeper.load())
        s->remove (sweepNumber);
    cancelPendingUpdate();
}

void Parameter::attachToSweeper (FlagSweeper& sweeperToUse)
{
    if (sweeper.load() != nullptr)
        return;
    sweepNumber = sweeperToUse.add (*this);
    if (sweepNumber >= 0)
        sweeper.store (&sweeperToUse);
}

void Parameter::requestDelivery()
{
    auto* s = sweeper.load (std::memory_order_acquire);
    if (s != nullptr && ! FlagSweeper::isMessageThread())
        s->raise (sweepNumber);
    else
        triggerAsyncUpdate();
}

bool Parameter::isSweptFromThisThread() const noexcept
{
    return sweeper.load (std::memory_order_acquire) != nullptr && ! FlagSweeper::isMessageThread();
}

void Parameter::requestSweep() noexcept
{
    if (auto* s = sweeper.load (std::memory_order_acquire))
        s->raise (sweepNumber);
}

juce::String Parameter::getDisplayText() const
{
    return ParameterDisplayText::format (*this);
}

void Parameter::copySettingsFrom (const Parameter& other)
{
    name = other.name;
    unit = other.unit;
    formatter = other.formatter;
    index = other.index;
    automatable = other.automatable;
    meta = other.meta;
    latencyAffecting = other.latencyAffecting;
    displayFormat = other.displayFormat;
}

int Parameter::displayFormatForKeyword (const juce::String& keyword)
{
    return ParameterDisplayText::formatForKeyword (keyword);
}

juce::String Parameter::keywordForDisplayFormat (int format)
{
    return ParameterDisplayText::keywordForFormat (format);
}

int Parameter::getNumSyncListeners() const noexcept
{
    const auto* list = syncListeners.load();
    return list != nullptr ? list->size() : 0;
}

template <typename Callback>
void Parameter::walkSync (Callback&& callback)
{
    // Counting in after reading the epoch leaves a gap in which a change could move on and stop
    // waiting for this counter: the second read of the epoch closes it.
    unsigned int epoch = 0;
    for (;;)
    {
        epoch = syncEpoch.load() & 1u;
        syncWalkers[epoch].fetch_add (1);
        if ((syncEpoch.load() & 1u) == epoch)
            break;
        syncWalkers[epoch].fetch_sub (1);
    }
    ++syncWalkDepth();

    if (const auto* list = syncListeners.load())
    {
        for (int p = list->size(); --p >= 0;)
        {
            auto* listener = list->getUnchecked (p);
            const auto* now = syncListeners.load();
            if (now == list || (now != nullptr && now->contains (listener)))
                callback (listener);
        }
    }

    --syncWalkDepth();
    syncWalkers[epoch].fetch_sub (1);
}

template <typename Change>
void Parameter::changeSyncListeners (Change&& change)
{
    const auto* current = syncListeners.load();
    auto next = current != nullptr ? std::make_unique<ListenerList> (*current) : std::make_unique<ListenerList>();
    change (*next);
    syncListeners.store (next.get());
    syncVersions.push_back (std::move (next));

    // Inside a walk of its own this thread would wait for itself: the older versions stay until
    // a later change, and a listener removed here may still be called by walks already running
    // on other threads.
    if (syncWalkDepth() > 0)
        return;

    const auto previous = syncEpoch.fetch_add (1) & 1u;
    while (syncWalkers[previous].load() != 0)
        std::this_thread::yield();
    syncVersions.erase (syncVersions.begin(), syncVersions.end() - 1);
}

void Parameter::addSyncListener (Listener* listener)
{
    // A null entry would be called on the next change, on whatever thread made it.
    if (listener != nullptr)
        changeSyncListeners ([listener] (ListenerList& list) { list.addIfNotAlreadyThere (listener); });
}

void Parameter::addAsyncListener (Listener* listener)
{
    if (listener != nullptr)
    {
        asyncListeners.addIfNotAlreadyThere (listener);
        numAsyncListeners.store (asyncListeners.size());
    }
}

void Parameter::removeSyncListener (Listener* listener)
{
    const auto* current = syncListeners.load();
    if (current != nullptr && current->contains (listener))
        changeSyncListeners ([listener] (ListenerList& list) { list.removeFirstMatchingValue (listener); });
}

void Parameter::removeAsyncListener (Listener* listener)
{
    asyncListeners.removeFirstMatchingValue (listener);
    numAsyncListeners.store (asyncListeners.size());
}

void Parameter::notifyValueChanged()
{
    walkSync ([this] (Listener* l) { l->parameterChanged (this); });

    // With nobody to tell later, nothing is posted to the message thread.
    if (numAsyncListeners.load() > 0)
    {
        pendingChange.store (1);
        requestDelivery();
    }
}

void Parameter::notifySwitchedOn()
{
    // With nobody to tell later there is nothing to remember: a listener added afterwards must
    // not be told of a switch-on from before its time.
    if (numAsyncListeners.load() > 0)
        pendingSwitchOn.store (1);
    notifyValueChanged();
}

bool Parameter::wasSwitchedOn() const
{
    return getBoolValue() || deliveringSwitchOn;
}

void Parameter::beginChangeGesture()
{
    if (inGesture.exchange (1) != 0)
        return;

    walkSync ([this] (Listener* l) { l->parameterGestureBegan (this); });
    pendingGestureBegan.store (1);
    requestDelivery();
}

void Parameter::endChangeGesture()
{
    if (inGesture.exchange (0) != 1)
        return;

    walkSync ([this] (Listener* l) { l->parameterGestureEnded (this); });
    pendingGestureEnded.store (1);
    requestDelivery();
}

void Parameter::deliverPendingNotifications()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // What the later delivery would do; it then finds nothing left to tell.
    cancelPendingUpdate();
    applyDeferredValue();
    handleAsyncUpdate();
}

void Parameter::handleAsyncUpdate()
{
    if (pendingChange.exchange (0) == 1)
    {
        // A listener may have this delivery run again inside its call (deliverPendingNotifications).
        const bool outer = deliveringSwitchOn;
        deliveringSwitchOn = pendingSwitchOn.exchange (0) == 1;
        walk (asyncListeners, [this] (Listener* l) { l->parameterChanged (this); });
        deliveringSwitchOn = outer;
    }

    if (pendingGestureBegan.exchange (0) == 1)
        walk (asyncListeners, [this] (Listener* l) { l->parameterGestureBegan (this); });

    if (pendingGestureEnded.exchange (0) == 1)
        walk (asyncListeners, [this] (Listener* l) { l->parameterGestureEnded (this); });
}
