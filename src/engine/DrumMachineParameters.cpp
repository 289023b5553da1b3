// The plug-in's synchronous parameter listener: every value goes to the core under the core lock
// (with the mute and solo gates); the drum machine keeps its own copies of what the block
// processing reads (output routing, routing switches, the requested sequencer settings); then the
// framework's part.
//
// Runs on whatever thread changed the value, the audio thread included (host automation just
// before a block, MIDI-controlled parameters inside it): it allocates nothing and takes no lock but
// the core lock, and on the audio thread not even that (see sendToCore).
#include "engine/DrumMachine.h"

#include "engine/DrumMachineCore.h"
#include "engine/DrumMachineParameterManager.h"

void DrumMachine::parameterChanged (Parameter* parameter)
{
    if (parameter == nullptr)
        return;

    if (engineCore != nullptr)
        sendToCore (*parameter);

    const int index = parameter->getIndex();
    if (index >= DrumMachineParameterManager::firstOutputRouting
             && index < DrumMachineParameterManager::firstOutputRouting + OutputMixer::numSources)
    {
        outputRouting[(size_t) (index - DrumMachineParameterManager::firstOutputRouting)].store (parameter->getIntValue());
    }
    else if (index >= DrumMachineParameterManager::firstBusRoutingEnabled
             && index < DrumMachineParameterManager::firstInstrumentRoutingEnabled + numInstruments)
    {
        applyRoutingSwitch (index, parameter->getBoolValue());
    }
    else if (index == intSeqIndex)
    {
        intSeqRequested.store (parameter->getBoolValue());
    }
    else if (index == hostLinkIndex)
    {
        hostLinkRequested.store (parameter->getBoolValue());
    }
    else if (index == sequencerModeIndex)
    {
        sequencerModeRequested.store (parameter->getIntValue() == Sequencer::hostMode ? Sequencer::hostMode : Sequencer::liveMode);
    }
    else if (index == startStopIndex)
    {
        if (parameter->getBoolValue())
            sequencer.requestStartStop();
    }

    BasePlugin::parameterChanged (parameter);
}

void DrumMachine::sendToCore (Parameter& parameter)
{
    auto& lock = getCoreLock();
    // The host sets its automated values on the audio thread just before a block: a hold of the
    // lock for each would be many a block there. They wait for the block instead, which applies
    // them under its one hold before any of its samples. Inside the block the lock is held
    // already; a full queue falls back on the lock.
    if (! lock.isHeldByCurrentThread() && isAudioThread() && coreChanges.push (&parameter))
        return;

    const CoreLock::Scoped hold (lock, CoreLock::messageSide);
    applyToCore (parameter);
}

void DrumMachine::applyToCore (Parameter& parameter) noexcept
{
    engineCore->parameterChanged (&parameter);
    if (isMuteOrSolo (&parameter))
        updateAudibleInstruments();
}

bool DrumMachine::applyWaitingCoreChanges() noexcept
{
    bool latencyMoved = false;
    for (Parameter* parameter = nullptr; coreChanges.pop (parameter);)
    {
        applyToCore (*parameter);
        latencyMoved = latencyMoved || parameter->affectsLatency() || parameter == getProcessingQuality();
    }
    return latencyMoved;
}

void DrumMachine::applyValuesWaitingForBlock()
{
    if (engineCore == nullptr)
        return;

    bool latencyMoved = false;
    {
        const CoreLock::Scoped hold (getCoreLock(), CoreLock::messageSide);
        latencyMoved = applyWaitingCoreChanges();
    }
    // Outside the hold: the report reads the figure under the lock itself and may call the host.
    if (latencyMoved)
        reportLatency();
}

bool DrumMachine::isMuteOrSolo (const Parameter* parameter) const noexcept
{
    for (const auto& [mute, solo] : getDrumMachineManager().instrumentMuteSolo)
        if (parameter == mute || parameter == solo)
            return true;
    return false;
}

void DrumMachine::updateAudibleInstruments() noexcept
{
    if (engineCore == nullptr)
        return;

    // "Any Solo on" is read under the lock with the rest: read before it, a Solo turned on by
    // another thread meanwhile would be missed by the verdict written last.
    const CoreLock::Scoped lock (getCoreLock(), CoreLock::messageSide);
    const auto& pairs = getDrumMachineManager().instrumentMuteSolo;
    bool anySolo = false;
    for (const auto& pair : pairs)
        anySolo = anySolo || (pair.second != nullptr && pair.second->getBoolValue());

    for (int t = 0; t < numInstruments; ++t)
    {
        const auto& [mute, solo] = pairs[(size_t) t];
        const bool soloed = solo != nullptr && solo->getBoolValue();
        const bool muted = mute != nullptr && mute->getBoolValue();
        if (auto* instrument = engineCore->getInstrumentSlot (t))
            instrument->setAudible (anySolo ? soloed : ! muted);
    }
}

void DrumMachine::applyRoutingSwitch (int index, bool enabled) noexcept
{
    if (engineCore == nullptr)
        return;

    if (index >= DrumMachineParameterManager::firstInstrumentRoutingEnabled)
    {
        if (auto* instrument = engineCore->getInstrumentSlot (index - DrumMachineParameterManager::firstInstrumentRoutingEnabled))
            instrument->strip.routeEnabled.store (enabled);
    }
    else if (index >= DrumMachineParameterManager::firstTriggerRoutingEnabled)
    {
        const int trigger = index - DrumMachineParameterManager::firstTriggerRoutingEnabled;
        if (trigger < DrumMachineCore::numTriggers)
            engineCore->getTrigger (trigger).strip.routeEnabled.store (enabled);
    }
    else if (index < DrumMachineParameterManager::firstBusRoutingEnabled + 2)
    {
        engineCore->getBus (index - DrumMachineParameterManager::firstBusRoutingEnabled).setRoutingEnabled (enabled);
    }
}
