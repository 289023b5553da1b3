/*
 * Drives a voice alone, or the whole core headlessly, and collects what the voices wrote. VoiceRig
 * keeps one set of rate constants and the shared noise source and metallic bank built on them. Its
 * render splits the timeline at block boundaries and at each note's sample; per chunk it triggers
 * the due notes, renders the sources, then the voice, and appends the voice buffer.
 * RecordingTamborelCore appends each instrument's buffer after the base core's block, and
 * CoreVoiceRender clears those records around one player render, so each call returns only its own
 * samples.
 */
#include "support/VoiceRender.h"

#include "dsp/voices/DrumMachineInstrument.h"
#include "support/AllocationCounter.h"

#include <algorithm>

namespace TestSupport
{
namespace
{
// A helper so constants is ready inside the initialiser list; the header declares it before noise
// and bank, which take it, so it is initialised first.
SampleRateConstants constantsFor (const double rate)
{
    SampleRateConstants constants;
    constants.setSampleRate (rate);
    return constants;
}
} // namespace

VoiceRig::VoiceRig (const double rate, const int blockSizeToUse)
    : constants (constantsFor (rate)),
      noise (constants),
      bank (constants),
      blockSize (blockSizeToUse)
{
    noise.setBlockSize (blockSize);
    bank.setBlockSize (blockSize);
}

void VoiceRig::prepare (DrumMachineInstrument& voice)
{
    voice.setBlockSize (blockSize);
    voice.prepare();
}

void VoiceRig::changeRate (DrumMachineInstrument& voice, const double rate)
{
    // The sources are prepared again only when setSampleRate returns true; the voice is prepared
    // again in either case.
    if (constants.setSampleRate (rate))
    {
        noise.prepare();
        bank.prepare();
    }
    voice.prepare();
}

std::vector<double> VoiceRig::render (DrumMachineInstrument& voice, const long numSamples, const std::vector<VoiceNote>& notes,
                                      const std::function<void (long)>& beforeChunk)
{
    auto sorted = notes;
    // A stable sort keeps notes on the same sample in their given order, so each is triggered in
    // turn.
    std::stable_sort (sorted.begin(), sorted.end(), [] (const VoiceNote& a, const VoiceNote& b) { return a.sample < b.sample; });
    std::vector<double> out;
    // A negative numSamples reserves nothing, and the loop below never runs.
    out.reserve ((size_t) std::max (0L, numSamples));
    size_t next = 0;
    long position = 0;
    while (position < numSamples)
    {
        if (countAllocations)
            AllocationCounter::start();
        // Every note at or before the current position fires before this chunk renders, so a note
        // on sample 0 fires before the first render.
        while (next < sorted.size() && sorted[next].sample <= position)
            voice.trigger (sorted[next++].velocity);
        long end = std::min (numSamples, position + blockSize);
        // This cuts the chunk at the next note. With blockSize 512 and one note at 700, the chunks
        // are 0–512, 512–700 and then 700–1212, with the trigger at 700.
        if (next < sorted.size())
            end = std::min (end, sorted[next].sample);
        const int n = (int) (end - position);
        if (beforeChunk)
            beforeChunk (position);
        noise.render (n);
        if (bankRunning)
            bank.render (n);
        else
            bank.skip (n);
        if (recordSources)
        {
            brightRecord.insert (brightRecord.end(), noise.getBright(), noise.getBright() + n);
            bodyRecord.insert (bodyRecord.end(), noise.getBody(), noise.getBody() + n);
            bankRecord.insert (bankRecord.end(), bank.getOutput(), bank.getOutput() + n);
        }
        voice.render (n);
        if (countAllocations)
            allocationsWhileRendering += AllocationCounter::stop();
        // Only channel 0 of the voice buffer is collected.
        const double* written = voice.voiceBuffer.getReadPointer (0);
        out.insert (out.end(), written, written + n);
        position = end;
    }
    return out;
}

void RecordingTamborelCore::renderBlock (const int numSamples, const bool bypassed)
{
    TamborelCore::renderBlock (numSamples, bypassed);
    for (int t = 0; t < numInstruments; ++t)
        if (auto* voice = getInstrument (t))
        {
            const int n = std::min (numSamples, voice->voiceBuffer.getNumSamples());
            const double* written = voice->voiceBuffer.getReadPointer (0);
            if (n > 0)
                voiceOutputs[(size_t) t].insert (voiceOutputs[(size_t) t].end(), written, written + n);
        }
}

CoreVoiceRender::CoreVoiceRender (const double rate, const int blockSize)
    : player (rate, blockSize, [] (BasePlugin& plugin, ParameterManager& manager) -> std::unique_ptr<DrumMachineCore> {
          return std::make_unique<RecordingTamborelCore> (plugin, manager);
      })
{
}

std::array<std::vector<double>, DrumMachineCore::numInstruments> CoreVoiceRender::render (const int numSamples)
{
    for (auto& output : core().voiceOutputs)
        output.clear();
    player.render (numSamples);
    auto outputs = core().voiceOutputs;
    for (auto& output : core().voiceOutputs)
        output.clear();
    return outputs;
}
} // namespace TestSupport
