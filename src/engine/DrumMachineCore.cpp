#include "engine/DrumMachineCore.h"

#include "core/BasePlugin.h"
#include "parameters/ParameterManager.h"

#include <array>

namespace
{
/** Kinds of the drum machine's presets. */
constexpr int sceneKind = 0, drumKitKind = 1, masterBusKind = 2, firstInstrumentKind = 4;

bool loadsWholeKit (int kind) noexcept { return kind == sceneKind || kind == drumKitKind; }

/** Audio thread: a compensation line over a buffer's first n samples, in place. A buffer marked
    clear that no delay moves stays marked (what is routed from it is then skipped, and a sleeping
    strip need not clear it again); the line only counts its zeros. */
void delayInPlace (StereoDelayLine& line, juce::AudioBuffer<double>& buffer, int n) noexcept
{
    if (buffer.hasBeenCleared() && line.passSilence (n))
        return;
    line.process (buffer.getWritePointer (0), buffer.getWritePointer (1), n);
}

/** Audio thread: delayInPlace of two lines over two buffers that hold the same samples, the
    second line reading the first one's ring. Each buffer is marked as delayInPlace would leave it. */
void delayPairInPlace (StereoDelayLine& line, juce::AudioBuffer<double>& buffer, StereoDelayLine& twin,
                       juce::AudioBuffer<double>& twinBuffer, int n) noexcept
{
    const bool silent = buffer.hasBeenCleared() && twinBuffer.hasBeenCleared();
    if (silent && line.getDelay() == 0 && twin.getDelay() == 0)
    {
        line.passSilence (n);
        twin.passSilence (n);
        return;
    }
    const auto outputOf = [silent] (const StereoDelayLine& l, juce::AudioBuffer<double>& b) {
        // A silent buffer that no delay moves stays marked clear, as passSilence leaves it.
        return silent && l.getDelay() == 0 ? std::array<double*, 2> {} : std::array<double*, 2> { b.getWritePointer (0), b.getWritePointer (1) };
    };
    const double* const input[2] { buffer.getReadPointer (0), buffer.getReadPointer (1) };
    const auto out = outputOf (line, buffer);
    const auto twinOut = outputOf (twin, twinBuffer);
    line.processWithTwin (twin, { input[0], input[1] }, { out[0], out[1] }, { twinOut[0], twinOut[1] }, n);
}
} // namespace

DrumMachineCore::DrumMachineCore (BasePlugin& pluginToUse, ParameterManager& managerToUse)
    : BasePluginCore (&managerToUse),
      ownerPlugin (pluginToUse),
      engineManager (managerToUse),
      rateConstants (pluginToUse.getSampleRateConstants()),
      triggers { { DrumMachineTrigger (rateConstants), DrumMachineTrigger (rateConstants), DrumMachineTrigger (rateConstants) } },
      buses { { Bus (rateConstants, 0, 1234), Bus (rateConstants, 1, 56789) } },
      effects (rateConstants, meterScale),
      masterBus (rateConstants),
      masterInput (2, 2048),
      effectDispatch (buses, effects, masterBus)
{
    masterInput.clear();
}

DrumMachineCore::~DrumMachineCore() = default;

DrumMachineInstrument* DrumMachineCore::getInstrumentSlot (int instrument) const noexcept
{
    return instrument >= 0 && instrument < numInstruments ? instruments[(size_t) instrument] : nullptr;
}

bool DrumMachineCore::isSideChainSource (int instrument) const noexcept
{
    return instrument >= 0 && instrument < numInstruments && sideChainSource[(size_t) instrument];
}

void DrumMachineCore::setInstrument (int instrument, DrumMachineInstrument* voice) noexcept
{
    if (instrument >= 0 && instrument < numInstruments)
        instruments[(size_t) instrument] = voice;
}

template <typename Function>
void DrumMachineCore::forEachSource (Function&& f)
{
    for (auto* instrument : instruments)
        if (instrument != nullptr)
            f (*instrument, true);
    for (auto& trigger : triggers)
        f (static_cast<DrumMachineInstrument&> (trigger), false);
}

// ---------------------------------------------------------------------------------------------
// Prepare

void DrumMachineCore::prepare (bool sampleRateChanged, bool blockSizeChanged)
{
    const int blockSize = std::max (1, ownerPlugin.getBlockSize());

    if (sampleRateChanged)
    {
        forEachSource ([] (DrumMachineInstrument& source, bool) { source.prepare(); });
        sizeCompensationLines();
    }
    effects.prepare (sampleRateChanged);

    if (blockSizeChanged || preparedBlockSize == 0)
    {
        forEachSource ([blockSize] (DrumMachineInstrument& source, bool) { source.setBlockSize (blockSize); });
        if (masterInput.getNumSamples() != blockSize || masterInput.getNumChannels() != 2)
        {
            masterInput.setSize (2, blockSize);
            masterInput.clear();
        }
        preparedBlockSize = blockSize;
    }
    for (auto& bus : buses)
        bus.prepare (preparedBlockSize, LatencyCompensation::capacityForRate (Bus::compensationCapacity, rateConstants.sampleRate));

    masterBus.prepare (blockSize);
    if (! presetLoading)
        recomputeAllLatencies();
    // A prepare is a silence too: a host that prepares while a note rings and then sets a value
    // before the next block expects that block to start on it.
    busesStoodStill = true;
}

void DrumMachineCore::sizeCompensationLines()
{
    const int capacity = LatencyCompensation::capacityForRate (Bus::compensationCapacity, rateConstants.sampleRate);
    const int stripCapacity = LatencyCompensation::capacityForRate (ChannelStrip::compensationCapacity, rateConstants.sampleRate);
    forEachSource ([capacity, stripCapacity] (DrumMachineInstrument& source, bool) {
        for (auto* line : { &source.sendDelay, &source.busDelay, &source.masterDelay, &source.directDelay })
            line->setCapacity (capacity);
        source.strip.setCompensationCapacity (stripCapacity);
    });
}

// ---------------------------------------------------------------------------------------------
// Notes

void DrumMachineCore::noteOn (int instrument, double velocity)
{
    if (instrument < 0 || instrument >= numInstruments)
        return;

    // The envelopes restart whether or not their effect is Active.
    if (effects.dynamics1.isTriggeredBy (instrument))
        effects.dynamics1.trigger();
    if (effects.dynamics2.isTriggeredBy (instrument))
        effects.dynamics2.trigger();
    effects.filter.noteOn (instrument);

    auto* voice = instruments[(size_t) instrument];
    if (voice != nullptr && (voice->audible || sideChainSource[(size_t) instrument]))
        voice->trigger (velocity * (double) velocityScale);

    const bool instrumentAudible = voice != nullptr && voice->audible;
    for (auto& trigger : triggers)
        if (trigger.source == instrument && trigger.audible && instrumentAudible)
            trigger.trigger (0.0);
}

// ---------------------------------------------------------------------------------------------
// Rendering

void DrumMachineCore::renderBlock (int n, bool)
{
    if (n <= 0 || n > preparedBlockSize)
        return;

    bool instrumentSounded = false, triggerSounded = false;
    const auto renderSource = [n] (DrumMachineInstrument& source) {
        // A source that sounded at the chunk's start has its sound in the chunk even when it fell
        // silent before the chunk's end, as a short note in a long host block does.
        const bool soundedAtStart = source.sounding;
        source.render (n);
        if (! soundedAtStart && ! source.sounding)
            return false;
        auto& strip = source.strip;
        // The strip writes the same samples to its master-path and individual outputs.
        delayPairInPlace (source.masterDelay, strip.masterOut, source.directDelay, strip.directOut, n);
        return true;
    };
    for (auto* instrument : instruments)
        if (instrument != nullptr)
            instrumentSounded = renderSource (*instrument) || instrumentSounded;
    for (auto& trigger : triggers)
        triggerSounded = renderSource (trigger) || triggerSounded;

    masterInput.clear();

    const auto addToMaster = [this, n] (DrumMachineInstrument& source) {
        if (source.strip.route == 2 && source.strip.routeEnabled.load())
            Bus::addInto (masterInput, source.strip.masterOut, n);
    };
    if (instrumentSounded)
        for (auto* instrument : instruments)
            if (instrument != nullptr)
                addToMaster (*instrument);
    if (triggerSounded)
        for (auto& trigger : triggers)
            addToMaster (trigger);

    if (instrumentSounded)
    {
        for (auto* instrument : instruments)
        {
            if (instrument == nullptr)
                continue;
            auto& strip = instrument->strip;
            delayInPlace (instrument->busDelay, strip.mainOut, n);
            delayInPlace (instrument->sendDelay, strip.sendOut, n);
        }
    }
    if (triggerSounded)
        for (auto& trigger : triggers)
            delayInPlace (trigger.busDelay, trigger.strip.mainOut, n);

    if (instrumentSounded || triggerSounded || hasRingingBusTail())
    {
        if (busesStoodStill)
        {
            // Every glide of the buses, their effects and the master bus stood still with them, on
            // the old values, although nobody could have heard them glide through the silence: a
            // setting changed meanwhile (a restored project, automation between hits) holds from
            // this chunk's first sample, however short the silence was, as if it had been there
            // all along.
            for (auto& bus : buses)
                bus.settleSmoothedValues();
            effects.settleSmoothedValues();
            masterBus.settleSmoothedValues();
            busesStoodStill = false;
        }
        auto& bus1 = buses[0];
        auto& bus2 = buses[1];
        bus1.render (n, effects, *this, nullptr);
        delayInPlace (bus1.sendAlignmentDelay, bus1.sendBuffer, n);
        bus2.render (n, effects, *this, &bus1);
        effects.endChunk();
        effects.publishMeters();

        delayInPlace (bus1.sendPathDelay, bus1.buffer, n);
        for (auto& bus : buses)
            if (bus.isRoutingEnabled())
                Bus::addInto (masterInput, bus.buffer, n);
        for (auto& bus : buses)
            delayInPlace (bus.individualOutputDelay, bus.buffer, n);

        masterBus.process (masterInput.getWritePointer (0), masterInput.getWritePointer (1), n);
    }
    else
    {
        // The buses keep their last chunk otherwise, and the outputs they are routed to would
        // replay it for as long as nothing sounds.
        for (auto& bus : buses)
            bus.clearOutput();
        busesStoodStill = true;
    }
}

bool DrumMachineCore::hasRingingBusTail() const noexcept
{
    for (int fx = 0; fx < BusEffects::numFx; ++fx)
        if (effects.isTailRinging (fx) && effects.isActive (fx) && (buses[0].holdsFx (fx) || buses[1].holdsFx (fx)))
            return true;
    return false;
}

void DrumMachineCore::addSourcesAt (int busIndex, int slot, juce::AudioBuffer<double>& target, int n) noexcept
{
    // Route 0 is Bus 2 and 1 is Bus 1 (2, the master, enters no bus); the same for send routes.
    const int routeForBus = busIndex == 0 ? 1 : 0;
    for (auto* instrument : instruments)
    {
        if (instrument == nullptr)
            continue;
        auto& strip = instrument->strip;
        if (! strip.routeEnabled.load())
            continue;
        if (strip.route == routeForBus && strip.busSlot == slot)
            Bus::addInto (target, strip.mainOut, n);
        if (strip.sendRoute == routeForBus && strip.sendSlot == slot)
            Bus::addInto (target, strip.sendOut, n);
    }
    for (auto& trigger : triggers)
    {
        auto& strip = trigger.strip;
        if (strip.routeEnabled.load() && strip.route == routeForBus && strip.busSlot == slot)
            Bus::addInto (target, strip.mainOut, n);
    }
}

const double* DrumMachineCore::getSideChain (int instrument) const noexcept
{
    const auto* source = getInstrumentSlot (instrument);
    return source != nullptr ? source->sideChainBuffer.getReadPointer (0) : nullptr;
}

void DrumMachineCore::getSourceSignals (OutputMixer::Sources& sources) const noexcept
{
    const auto signalOf = [] (const juce::AudioBuffer<double>& buffer) {
        return OutputMixer::StereoSource { buffer.getReadPointer (0), buffer.getReadPointer (1) };
    };
    sources[OutputMixer::masterSource] = signalOf (masterInput);
    sources[OutputMixer::bus1Source] = signalOf (buses[0].buffer);
    sources[OutputMixer::bus2Source] = signalOf (buses[1].buffer);
    for (size_t k = 0; k < triggers.size(); ++k)
        sources[OutputMixer::firstTriggerSource + k] = signalOf (triggers[k].strip.directOut);
    for (size_t t = 0; t < instruments.size(); ++t)
        sources[OutputMixer::firstInstrumentSource + t] = instruments[t] != nullptr ? signalOf (instruments[t]->strip.directOut) : OutputMixer::StereoSource {};
}

// ---------------------------------------------------------------------------------------------
// Host tempo and position

void DrumMachineCore::setHostTempo (double beatsPerMinute)
{
    effects.setHostTempo (beatsPerMinute);
}

void DrumMachineCore::syncToHostPosition (double positionQuarterNotes)
{
    effects.filter.syncToHostPosition (positionQuarterNotes);
}

// ---------------------------------------------------------------------------------------------
// Preset loads

void DrumMachineCore::silence (DrumMachineInstrument& source) noexcept
{
    auto& strip = source.strip;
    strip.enabled = false;
    strip.reset();
    if (! source.voiceBuffer.hasBeenCleared())
        source.voiceBuffer.clear();
    if (! source.sideChainBuffer.hasBeenCleared())
        source.sideChainBuffer.clear();
    source.sounding = false;
    // What the compensation lines still hold belongs to the old sound; with a latency it would
    // play at the start of the next note. (The strip's reset empties its own ring.)
    for (auto* line : { &source.sendDelay, &source.busDelay, &source.masterDelay, &source.directDelay })
        line->clear();
}

void DrumMachineCore::wake (DrumMachineInstrument& source) noexcept
{
    source.strip.settleSmoothedValues();
    source.strip.enabled = true;
}

void DrumMachineCore::beginPresetLoad (int kind)
{
    presetLoading = true;
    if (loadsWholeKit (kind))
        forEachSource ([this] (DrumMachineInstrument& source, bool) { silence (source); });
    else if (kind >= firstInstrumentKind && kind < firstInstrumentKind + numInstruments)
        if (auto* instrument = instruments[(size_t) (kind - firstInstrumentKind)])
            silence (*instrument);
}

void DrumMachineCore::endPresetLoad (int kind)
{
    presetLoading = false;
    if (loadsWholeKit (kind))
    {
        forEachSource ([this] (DrumMachineInstrument& source, bool) { wake (source); });
        recomputeAllLatencies();
    }
    else if (kind == masterBusKind)
    {
        recomputeMasterLatency();
    }
    else if (kind >= firstInstrumentKind && kind < firstInstrumentKind + numInstruments)
    {
        const int t = kind - firstInstrumentKind;
        if (auto* instrument = instruments[(size_t) t])
            wake (*instrument);
        recomputeInstrumentDelays (t);
        recomputeStripAlignment();
    }
}
