#include "parameters/Parameter.h"

#include "parameters/ParameterDisplayText.h"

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

void Parameter::addSyncListener (Listener* listener)
{
    // A null entry would be called on the next change, on whatever thread made it.
    if (listener != nullptr)
        syncListeners.addIfNotAlreadyThere (listener);
}

void Parameter::addAsyncListener (Listener* listener)
{
    if (listener != nullptr)
        asyncListeners.addIfNotAlreadyThere (listener);
}

void Parameter::removeSyncListener (Listener* listener)
{
    syncListeners.removeFirstMatchingValue (listener);
}

void Parameter::removeAsyncListener (Listener* listener)
{
    asyncListeners.removeFirstMatchingValue (listener);
}

void Parameter::notifyValueChanged()
{
    walk (syncListeners, [this] (Listener* l) { l->parameterChanged (this); });

    // With nobody to tell later, nothing is posted to the message thread.
    if (! asyncListeners.isEmpty())
    {
        pendingChange.store (1);
        requestDelivery();
    }
}

void Parameter::beginChangeGesture()
{
    if (inGesture.exchange (1) != 0)
        return;

    walk (syncListeners, [this] (Listener* l) { l->parameterGestureBegan (this); });
    pendingGestureBegan.store (1);
    requestDelivery();
}

void Parameter::endChangeGesture()
{
    if (inGesture.exchange (0) != 1)
        return;

    walk (syncListeners, [this] (Listener* l) { l->parameterGestureEnded (this); });
    pendingGestureEnded.store (1);
    requestDelivery();
}

void Parameter::handleAsyncUpdate()
{
    if (pendingChange.exchange (0) == 1)
        walk (asyncListeners, [this] (Listener* l) { l->parameterChanged (this); });

    if (pendingGestureBegan.exchange (0) == 1)
        walk (asyncListeners, [this] (Listener* l) { l->parameterGestureBegan (this); });

    if (pendingGestureEnded.exchange (0) == 1)
        walk (asyncListeners, [this] (Listener* l) { l->parameterGestureEnded (this); });
}
