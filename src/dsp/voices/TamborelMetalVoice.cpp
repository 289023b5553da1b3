/*
 * Band-passing shared by the metallic voices, kept in step with the bank's sample clock through
 * bandPassTime, so that the bank's pauses are made up from its lead-in.
 */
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

void TamborelMetalVoice::followBank() noexcept
{
    const uint64_t end = bank.getLeadInEnd();
    if (bandPassTime >= end)
        return;
    const uint64_t start = end - (uint64_t) bank.getLeadInLength();
    // From where the band-pass stopped; from the lead-in's start when it stopped earlier still,
    // long enough ago to have been forgotten.
    const uint64_t from = juce::jmax (bandPassTime, start);
    // E.g. a 512-sample lead-in ending at 10,000 starts at 9,488; with bandPassTime 9,900 it
    // advances 100 samples from offset 412.
    bandPass.advance ((int) (end - from), bank.getLeadIn() + (from - start));
    bandPassTime = end;
}

int TamborelMetalVoice::filterBank (int n) noexcept
{
    n = samplesToRender (n, juce::jmin (bank.getCapacity(), bandPass.getCapacity()));
    // bandPassTime stays behind, so followBank catches up once the bank runs again.
    if (bank.isStandingStill())
    {
        bandPass.clearBands();
        return n;
    }
    followBank();
    bandPass.process (n, bank.getOutput());
    bandPassTime = bank.getBlockStart() + (uint64_t) n;
    return n;
}
