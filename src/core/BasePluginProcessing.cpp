// The processing entry of the plug-in base: preparation, the per-block road from the host to the
// product, the processing quality that follows the host's real-time state, and the latency report.
#include "core/BasePlugin.h"

#include "parameters/EnumParameter.h"

namespace
{
/** Set by the processing entry on every thread that runs a host block, and kept for the thread's
    life: the values a host sets before a block come on the block's thread ahead of the entry, and
    a thread that ran one block is a thread the host runs blocks on (its audio thread, or a worker
    of the pool it hands blocks to). Known without asking JUCE, which takes a mutex to answer. */
thread_local bool runsHostBlocks = false;
} // namespace

void BasePlugin::copyQualityForMode()
{
    const auto* source = nonRealtime.load() == 1 ? offlineQuality : realtimeQuality;
    processingQuality->copyValueFrom (*source, true);
}

void BasePlugin::updateProcessingQuality()
{
    if (processingQuality == nullptr)
        return;
    copyQualityForMode();
}

void BasePlugin::prepareFromHost (double sampleRate, int newBlockSize)
{
    {
        // The constants and the core's buffers are what the audio thread renders with: they change
        // only while it cannot be rendering.
        const CoreLock::Scoped lock (coreLock, CoreLock::messageSide);
        const bool blockSizeChanged = blockSize != newBlockSize;
        blockSize = newBlockSize;
        const bool rateChanged = sampleRateConstants.setSampleRate (sampleRate);
        const bool first = rateChanged || ! preparedOnce;
        preparedOnce = true;

        nonRealtime.store (processor != nullptr && processor->isNonRealtime() ? 1 : 0);
        updateProcessingQuality();
        prepare (first, blockSizeChanged);
    }
    prepared.store (true, std::memory_order_relaxed);
    reportLatency();
}

void BasePlugin::releaseFromHost()
{
    prepared.store (false, std::memory_order_relaxed);
    release();
}

bool BasePlugin::isAudioThread() const noexcept
{
    return runsHostBlocks && prepared.load (std::memory_order_relaxed) && ! FlagSweeper::isMessageThread();
}

void BasePlugin::processFromHost (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    runsHostBlocks = true;

    if (! bypassed)
    {
        const int mode = processor != nullptr && processor->isNonRealtime() ? 1 : 0;
        if (nonRealtime.exchange (mode) != mode && processingQuality != nullptr)
            copyQualityForMode();
    }

    processContext.audio = &buffer;
    processContext.midi = &midi;
    processContext.numInputChannels = processor != nullptr ? processor->getTotalNumInputChannels() : 0;
    processContext.numOutputChannels = processor != nullptr ? processor->getTotalNumOutputChannels() : buffer.getNumChannels();
    processContext.playHead = processor != nullptr ? processor->getPlayHead() : nullptr;
    processContext.bypassed = bypassed;

    // Flush-to-zero for the block; the exact control state found is put back afterwards, whatever
    // the product did to it meanwhile.
    const juce::ScopedNoDenormals noDenormals;
    processBlock (processContext);
}

void BasePlugin::reportLatency()
{
    if (processor == nullptr)
        return;
    if (wrapperCalls != nullptr)
    {
        wrapperCalls->latencyChanged();
        return;
    }

    // JUCE's setter takes its listener lock and the VST3 wrapper posts: the message thread's work.
    if (! FlagSweeper::isMessageThread())
    {
        latencyFlag.raise();
        return;
    }

    // JUCE's setter itself tells the host, with only the latency-changed detail, and only when
    // the value differs: one report per change.
    const int latency = readLatencySamples();
    if (latency != processor->getLatencySamples())
        processor->setLatencySamples (latency);
}

int BasePlugin::readLatencySamples()
{
    // The core's latency figures are written under the core lock by whichever thread moves a
    // latency-affecting parameter; reading them is a few loads.
    const CoreLock::Scoped lock (coreLock, CoreLock::messageSide);
    return getLatencySamples();
}
