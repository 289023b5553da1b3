/*
 * Renders one effect bus per chunk. render walks the five slots in order. At each slot it first
 * adds Bus 1's send (when the slot matches) and the engine's sources entering there, then runs
 * that slot's effect, so a source entering at slot k passes only slots k to 5. A per-sample
 * smoothed level stage follows; on Bus 1 it also fills the send buffer, and the meters are then
 * published. prepare must run before render: it sizes the buffers and delay lines and snaps the
 * smoother to its targets.
 */
#include "engine/Bus.h"

#include "engine/BusEffects.h"
#include "engine/DrumMachineParameterManager.h"

#include <cmath>

Bus::Bus (const SampleRateConstants& sampleRateConstants, int busIndex, int order)
    : buffer (2, 2048),
      sendBuffer (2, 2048),
      sendPathDelay (compensationCapacity),
      individualOutputDelay (compensationCapacity),
      sendAlignmentDelay (compensationCapacity),
      constants (sampleRateConstants),
      index (busIndex),
      smoother (sampleRateConstants, 2),
      meterLeft (sampleRateConstants, meterScale),
      meterRight (sampleRateConstants, meterScale)
{
    buffer.clear();
    sendBuffer.clear();
    setFxOrder (order);
}

juce::String Bus::fxName (int fxId)
{
    // Ids 0 to 9 index this table, -1 names an empty slot, and any other id gives an empty string.
    static const char* const names[] { "Distortion", "EQ 1", "EQ 2", "Delay", "Reverb", "Chorus", "Bit Crusher", "Dynamics 1", "Dynamics 2", "Filter" };
    if (fxId == -1)
        return "InsertNone";
    if (fxId >= 0 && fxId < (int) std::size (names))
        return names[fxId];
    return {};
}

void Bus::addInto (juce::AudioBuffer<double>& destination, const juce::AudioBuffer<double>& source, int n) noexcept
{
    // JUCE's addFrom already copies into a buffer marked clear and unmarks it, as the bus wants.
    for (int channel = 0; channel < 2; ++channel)
        destination.addFrom (channel, 0, source, channel, 0, n);
}

void Bus::prepare (int blockSize, int capacity)
{
    for (auto* b : { &buffer, &sendBuffer })
    {
        if (b->getNumSamples() != blockSize || b->getNumChannels() != 2)
        {
            b->setSize (2, blockSize);
            b->clear();
        }
    }
    for (auto* line : { &sendPathDelay, &individualOutputDelay, &sendAlignmentDelay })
        line->setCapacity (capacity);
    // Like the effects, the level and send start at their settings after a prepare.
    smoother.prepare();
    smoother.takeAllTargets();
    // The 10 ms hold comes to 480 samples at 48 kHz.
    levelWatch.setHoldSamples ((int) std::ceil (0.01 * constants.sampleRate));
    levelWatch.standStill();
}

void Bus::setFxOrder (int order) noexcept
{
    fxOrder = order;
    int digits[numSlots] {};
    splitFxOrder (order, digits);
    // Digits of a negative order (never set by the parameters) name no effect: the slot passes.
    for (int slot = 0; slot < numSlots; ++slot)
        fxSlots[(size_t) slot] = digits[slot];
}

void Bus::render (int n, BusEffects& effects, BusSourceProvider& sources, const Bus* sender) noexcept
{
    // A chunk longer than the prepared buffer is skipped, and the buffer keeps what it held.
    if (n <= 0 || n > buffer.getNumSamples())
        return;

    // The clear flag matters: addInto copies rather than adds while the buffer is still marked
    // clear.
    if (! buffer.hasBeenCleared())
        buffer.clear();

    for (int k = 0; k < numSlots; ++k)
    {
        // sendSlot counts from 1, so the send enters ahead of slot k's effect exactly when it
        // equals k + 1.
        if (sender != nullptr && sender->sendSlot == k + 1)
            addInto (buffer, sender->sendBuffer, n);
        sources.addSourcesAt (index, k + 1, buffer, n);

        const int fx = fxSlots[(size_t) k];
        if (effects.isActive (fx))
        {
            auto* left = buffer.getWritePointer (0);
            auto* right = buffer.getWritePointer (1);
            const double* sideChain = nullptr;
            // A side-chain signal is fetched only for a Dynamics with its side chain on. Otherwise
            // the pointer stays null, and process then feeds zeros.
            if (const auto* dynamics = effects.getDynamics (fx))
                if (dynamics->isSideChainActive())
                    sideChain = sources.getSideChain (dynamics->getSideChainInput());
            effects.process (fx, left, right, n, sideChain);
            effects.updateMeters (fx, left, right, n);
        }
        else
        {
            // An inactive slot still updates its effect's meters, with no samples.
            effects.updateMeters (fx, nullptr, nullptr, n);
        }
    }

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const bool sounds = SilenceWatch::anySound (left, right, n);
    // This runs before follow, so the check sees the silence that came before this chunk.
    if (sounds && levelWatch.hasStoodStill())
        settleSmoothedValues();
    levelWatch.follow (sounds, n);
    const bool sends = index == 0;
    double* sendLeft = sends ? sendBuffer.getWritePointer (0) : nullptr;
    double* sendRight = sends ? sendBuffer.getWritePointer (1) : nullptr;
    for (int i = 0; i < n; ++i)
    {
        // Both smoothed values advance once per sample, on Bus 2 too, where the send is not
        // written.
        const double sendAmount = smoother.advance (sendAmountValue);
        const double level = smoother.advance (levelValue);
        const double inLeft = left[i], inRight = right[i];
        left[i] = inLeft * level;
        right[i] = inRight * level;
        if (sends)
        {
            // Pre-level taps the sample as it left the slots; post-level taps it after the level
            // gain.
            sendLeft[i] = (sendPreLevel ? inLeft : left[i]) * sendAmount;
            sendRight[i] = (sendPreLevel ? inRight : right[i]) * sendAmount;
        }
    }
    LevelMeter::updatePair (meterLeft, left, meterRight, right, n);
    meterLeft.publish();
    meterRight.publish();
}

void Bus::clearOutput() noexcept
{
    if (! buffer.hasBeenCleared())
        buffer.clear();
    if (! sendBuffer.hasBeenCleared())
        sendBuffer.clear();
}

double Bus::getMeterValue (int channel) const noexcept
{
    // Any channel other than 0 or 1 reads 0.
    return channel == 0 ? meterLeft.getPublished() : (channel == 1 ? meterRight.getPublished() : 0.0);
}
