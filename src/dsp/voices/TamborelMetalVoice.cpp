#include "dsp/voices/TamborelMetalVoice.h"

#include "dsp/voices/MetalOscillatorBank.h"

TamborelMetalVoice::TamborelMetalVoice (const SampleRateConstants& constantsToUse, const MetalOscillatorBank& bankToUse)
    : TamborelInstrument (constantsToUse),
      bank (bankToUse),
      doubled (makeDoubledConstants (constantsToUse)),
      bandPass (constantsToUse)
{
}

void TamborelMetalVoice::setBlockSize (const int blockSize)
{
    DrumMachineInstrument::setBlockSize (blockSize);
    bandPass.setBlockSize (blockSize);
}

int TamborelMetalVoice::filterBank (int n) noexcept
{
    n = samplesToRender (n, juce::jmin (bank.getCapacity(), bandPass.getCapacity()));
    bandPass.process (n, bank.getOutput());
    return n;
}
