#include "dsp/voices/DrumMachineInstrument.h"

#include "dsp/blocks/BlockBuffer.h"
#include "dsp/blocks/FiniteGuard.h"

DrumMachineInstrument::DrumMachineInstrument (const SampleRateConstants& rateConstants)
    : constants (rateConstants),
      strip (*this, rateConstants)
{
    initBlockBuffer (voiceBuffer, 1);
    initBlockBuffer (sideChainBuffer, 1);
    gateDecay = (double) (1.0f - 0.0004f * constants.onePoleScaleF);
}

DrumMachineInstrument::~DrumMachineInstrument() = default;

void DrumMachineInstrument::computeFadeTimes() noexcept
{
    const double samplesPerMs = constants.samplesPerMs;
    const double fadeSamples = fadeTimeMs * samplesPerMs;
    fadeStep = fadeSamples > 0.0 ? 1.0 / fadeSamples : 1.0;
    holdCount = (int) (holdTimeMs * samplesPerMs) + 1;
}

void DrumMachineInstrument::prepare()
{
    computeFadeTimes();
    gateDecay = (double) (1.0f - 0.0004f * constants.onePoleScaleF);
    strip.prepare();
    sounding = false;
}

void DrumMachineInstrument::setBlockSize (const int blockSize)
{
    const int size = std::max (blockSize, 1);
    strip.setBlockSize (size);
    for (auto* buffer : { &voiceBuffer, &sideChainBuffer })
        if (buffer->getNumSamples() != size || buffer->getNumChannels() != 1)
            buffer->setSize (1, size, false, true, true);
}

void DrumMachineInstrument::markTriggered() noexcept
{
    activityFlag.exchange (1);
    soundMayStart = true;
    sounding = true;
    gateLevel = 1.0;
    gateOpen = true;
}

void DrumMachineInstrument::trigger (double)
{
    markTriggered();
}

void DrumMachineInstrument::render (const int numSamples)
{
    if (numSamples <= 0 || numSamples > voiceBuffer.getNumSamples() || numSamples > sideChainBuffer.getNumSamples())
        return;

    if (sideChainSource)
    {
        // The side chain hears the source before the fade gate, so a muted source still keys it.
        if (voiceBuffer.hasBeenCleared())
        {
            if (! sideChainBuffer.hasBeenCleared())
                sideChainBuffer.clear();
        }
        else
        {
            const double* in = voiceBuffer.getReadPointer (0);
            double* out = sideChainBuffer.getWritePointer (0);
            for (int i = 0; i < numSamples; ++i)
                out[i] = finiteOrZero (in[i]);
        }
    }

    // Only a working gate writes: a voice buffer left cleared tells the strip the block is silent.
    if (gateActive || gateGain != 1.0)
        applyFadeGate (voiceBuffer.getWritePointer (0), numSamples);
    strip.process (numSamples);
    soundMayStart = false;
}

void DrumMachineInstrument::applyFadeGate (double* samples, const int numSamples) noexcept
{
    // The common case: the gate rests at unity and the block passes untouched.
    if (! gateActive && gateGain == 1.0)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        if (gateActive)
        {
            switch (gateState)
            {
                case fadingOut:
                    gateGain -= fadeStep;
                    if (! (gateGain > 0.0))
                    {
                        gateGain = 0.0;
                        gateState = silent;
                        gateActive = false;
                    }
                    break;
                case silent:
                    if (--holdCount < 1)
                        gateState = fadingIn;
                    break;
                case fadingIn:
                    gateGain += fadeStep;
                    if (gateGain >= 1.0)
                    {
                        gateGain = 1.0;
                        gateActive = false;
                    }
                    break;
                default:
                    gateActive = false;
                    break;
            }
        }
        samples[i] *= gateGain;
    }
}

void DrumMachineInstrument::setAudible (const bool shouldBeAudible) noexcept
{
    audible = shouldBeAudible;

    if (shouldBeAudible)
    {
        soundMayStart = true;
        if (gateState == silent)
        {
            // The hold runs out first, then the gain fades back in.
            gateActive = true;
        }
        else if (gateState == fadingOut)
        {
            // Unmuted during the fade-out: turn back from where the gain is, instead of letting
            // the fade finish and leave an audible source silent.
            gateState = fadingIn;
            gateActive = true;
        }
        return;
    }

    // A source that feeds no side chain simply stops being triggered; its sound rings on.
    if (! sideChainSource || gateState == silent)
        return;

    // From the current gain, so that muting during a fade-in makes no step.
    computeFadeTimes();
    gateState = fadingOut;
    gateActive = true;
}
