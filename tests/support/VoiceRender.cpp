#include "support/VoiceRender.h"

#include "engine/DrumMachineInstrument.h"

#include <algorithm>

namespace TestSupport
{
namespace
{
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
    std::stable_sort (sorted.begin(), sorted.end(), [] (const VoiceNote& a, const VoiceNote& b) { return a.sample < b.sample; });
    std::vector<double> out;
    out.reserve ((size_t) std::max (0L, numSamples));
    size_t next = 0;
    long position = 0;
    while (position < numSamples)
    {
        while (next < sorted.size() && sorted[next].sample <= position)
            voice.trigger (sorted[next++].velocity);
        long end = std::min (numSamples, position + blockSize);
        if (next < sorted.size())
            end = std::min (end, sorted[next].sample);
        const int n = (int) (end - position);
        if (beforeChunk)
            beforeChunk (position);
        noise.render (n);
        bank.render (n);
        if (recordSources)
        {
            brightRecord.insert (brightRecord.end(), noise.getBright(), noise.getBright() + n);
            bodyRecord.insert (bodyRecord.end(), noise.getBody(), noise.getBody() + n);
            bankRecord.insert (bankRecord.end(), bank.getOutput(), bank.getOutput() + n);
        }
        voice.render (n);
        const double* written = voice.voiceBuffer.getReadPointer (0);
        out.insert (out.end(), written, written + n);
        position = end;
    }
    return out;
}
} // namespace TestSupport
