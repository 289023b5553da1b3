#include "dsp/voices/ChannelStrip.h"

#include "dsp/blocks/BlockBuffer.h"
#include "dsp/blocks/FiniteGuard.h"
#include "dsp/voices/DrumMachineInstrument.h"
#include "parameters/Parameter.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr double filterGainRangeDb = 48.0;
// Four times the widest spread (5 ms) and room for the read window at every rate. The lines are
// emptied at every preset load under the core lock, so they are kept no longer than that.
constexpr float spreadCapacitySeconds = 0.02f;

enum SpreadLine
{
    mainLeft,
    mainRight,
    sendLeft,
    sendRight
};

/** 16 n^4: the strip level curve as a linear gain (n 0.5 is unity). */
double levelCurve (double n) noexcept
{
    const double squared = n * n;
    return 16.0 * squared * squared;
}

/** A sample that wakes a sleeping strip; non-finite samples count as silence. */
bool wakes (double x) noexcept
{
    return std::abs (finiteOrZero (x)) > ChannelStrip::activityThreshold;
}

/** std::min (x, 1.0) as a value: std::min's reference kept GCC from taking the pan loop into
    vector lanes. */
inline double atMostOne (double x) noexcept
{
    return 1.0 < x ? 1.0 : x;
}

int firstWaking (const double* input, int from, int to) noexcept
{
    while (from < to && ! wakes (input[from]))
        ++from;
    return from;
}

/** n samples through a pair of spread lines. The strip feeds both sides of a pair the same
    samples, so the two lines store the same signal: while they read alike, one read serves both. */
void processSpreadPair (DelayLine& first, DelayLine& second, const float* input, float* outFirst, float* outSecond, int n) noexcept
{
    if (second.readsLike (first))
    {
        first.processBlock (input, outFirst, n);
        second.advanceLikeTwin (input, n);
        std::copy (outFirst, outFirst + n, outSecond);
        return;
    }
    first.processBlock (input, outFirst, n);
    second.processBlock (input, outSecond, n);
}

double lookAheadSeconds (int choice) noexcept
{
    switch (choice)
    {
        case 0: return 0.005;
        case 1: return 0.001;
        default: return 0.0;
    }
}

void prepareFilter (StateVariableFilter& filter, int mode)
{
    filter.setMode (mode);
    filter.setOversamplingFactor (2.0);
    filter.reset();
}
} // namespace

ChannelStrip::ChannelStrip (DrumMachineInstrument& owner, const SampleRateConstants& rateConstants)
    : instrument (owner),
      constants (rateConstants),
      loCut (rateConstants, filterGainRangeDb, -filterGainRangeDb),
      hiCut (rateConstants, filterGainRangeDb, -filterGainRangeDb),
      peak1 (rateConstants, filterGainRangeDb, -filterGainRangeDb),
      peak2 (rateConstants, filterGainRangeDb, -filterGainRangeDb),
      compressor (rateConstants),
      stripValues (rateConstants, numSmoothedValues),
      spreadDelays { DelayLine (rateConstants, spreadCapacitySeconds, false),
                     DelayLine (rateConstants, spreadCapacitySeconds, false),
                     DelayLine (rateConstants, spreadCapacitySeconds, false),
                     DelayLine (rateConstants, spreadCapacitySeconds, false) },
      mainMeter (rateConstants, meterScale),
      sendMeter (rateConstants, meterScale)
{
    initBlockBuffer (mainOut, 2);
    initBlockBuffer (sendOut, 2);
    initBlockBuffer (masterOut, 2);
    initBlockBuffer (directOut, 2);

    prepareFilter (loCut, StateVariableFilter::highPass);
    prepareFilter (hiCut, StateVariableFilter::lowPass);
    prepareFilter (peak1, StateVariableFilter::bell);
    prepareFilter (peak2, StateVariableFilter::bell);

    // The settings of a fresh strip are those of the parameters' definitions, so that a strip the
    // engine has not yet told anything already passes its input at unity.
    stripValues.setTarget (loCutFrequency, 2.0);
    stripValues.setTarget (hiCutFrequency, 22000.0);
    stripValues.setTarget (cutResonance, 0.0);
    stripValues.setTarget (peak1Frequency, 1000.0);
    stripValues.setTarget (peak1WidthValue, 5.0);
    stripValues.setTarget (peak1GainDb, 0.0);
    stripValues.setTarget (peak2Frequency, 1000.0);
    stripValues.setTarget (peak2WidthValue, 5.0);
    stripValues.setTarget (peak2GainDb, 0.0);
    stripValues.setTarget (pan, 1.0);
    stripValues.setTarget (levelGain, 1.0);
    stripValues.setTarget (sendPan, 1.0);
    stripValues.setTarget (sendGain, levelCurve (0.00005));
    compressor.setAttackTime (3.0);
    compressor.setReleaseTime (50.0);
    compressor.setThreshold (-24.0);
    compressor.setRatio (4.0);
    compressor.setLookAheadTime (0.0);

    for (auto& line : spreadDelays)
    {
        line.setDelaySamples (0.0f);
        line.prepare();
    }

    setBlockSize (initialBlockCapacity);
    stripValues.takeAllTargets();
}

const StateVariableFilter& ChannelStrip::getFilter (int index) const noexcept
{
    switch (index)
    {
        case 0: return loCut;
        case 1: return hiCut;
        case 2: return peak1;
        default: return peak2;
    }
}

void ChannelStrip::setBlockSize (int numSamples)
{
    numSamples = std::max (numSamples, 1);
    for (auto* buffer : { &mainOut, &sendOut, &masterOut, &directOut })
    {
        if (buffer->getNumSamples() != numSamples || buffer->getNumChannels() != 2)
        {
            buffer->setSize (2, numSamples, false, true, true);
            buffer->clear();
        }
    }
    if ((int) mainMeterInput.size() < numSamples)
    {
        const auto size = (size_t) numSamples;
        for (auto* values : { &mainMeterInput, &sendMeterInput, &mainPanValue, &sendPanValue, &chainOutput, &levelValue, &sendValue })
            values->assign (size, 0.0);
        for (auto* values : { &mainSpreadInput, &sendSpreadInput, &spreadOutputs[0], &spreadOutputs[1], &spreadOutputs[2], &spreadOutputs[3] })
            values->assign (size, 0.0f);
        spreadPlace.assign (size, 0);
    }
}

void ChannelStrip::prepare()
{
    activityDecay = 1.0 - 0.0004 * constants.k44;
    quietLevelKnown = false;
    keptLevel = 0.0;
    stripValues.prepare();
    stripValues.takeAllTargets();

    for (auto* filter : { &loCut, &hiCut, &peak1, &peak2 })
        filter->reset();
    tunings = {};
    upStage = {};
    downStage = {};

    // The longest look-ahead is reserved so that choosing it later never allocates.
    compressor.reserveLookAheadTime (lookAheadSeconds (0));
    compressor.setLookAheadTime (lookAheadSeconds (lookAheadChoice));
    compressor.reset();

    for (auto& line : spreadDelays)
        line.prepare();
    applySpreadDelays();
    for (auto& line : spreadDelays)
        line.settleSmoothedValues();
}

void ChannelStrip::reset()
{
    active = false;
    activityLevel = 0.0;
    keptLevel = 0.0;
    for (auto* filter : { &loCut, &hiCut, &peak1, &peak2 })
        filter->reset();
    tunings = {};
    upStage = {};
    downStage = {};
    compressor.reset();
    for (auto& line : spreadDelays)
    {
        line.clear();
        line.settleSmoothedValues();
    }
    for (auto* buffer : { &mainOut, &sendOut, &masterOut, &directOut })
        buffer->clear();

    // A preset load often begins mid-note: what the ring still holds would otherwise come out of
    // the next note's first milliseconds.
    compensationDelay.clear();
}

void ChannelStrip::settleSmoothedValues() noexcept
{
    stripValues.takeAllTargets();
    compressor.settleSmoothedValues();
    for (auto& line : spreadDelays)
        line.settleSmoothedValues();
}

int ChannelStrip::getMemorySamples() const noexcept
{
    // A filter's memory of a note past its last sound above the threshold, oversampling included.
    const int filterMemory = (int) std::ceil (0.01 * constants.sampleRate);
    float longestSpread = 0.0f;
    for (const auto& line : spreadDelays)
        longestSpread = std::max (longestSpread, line.getLongestReadDelay());
    return (compensationDelayOn ? compensationDelay.getDelay() : 0) + (compressorActive ? getLookAheadSamples() : 0)
           + (int) std::ceil (longestSpread) + filterMemory;
}

void ChannelStrip::setSpreadMs (const bool send, const double ms) noexcept
{
    (send ? sendSpreadMs : spreadMs) = std::isfinite (ms) ? ms : 0.0;
    applySpreadDelays();
}

void ChannelStrip::applySpreadDelays() noexcept
{
    const auto apply = [this] (double ms, int left, int right)
    {
        const float d = (float) (ms * constants.sampleRate * 0.001);
        spreadDelays[(size_t) left].setDelaySamples (d >= 0.0f ? d : 0.0f);
        spreadDelays[(size_t) right].setDelaySamples (d >= 0.0f ? 0.0f : -d);
    };
    apply (spreadMs, mainLeft, mainRight);
    apply (sendSpreadMs, sendLeft, sendRight);
}

void ChannelStrip::setParameter (const int row, const Parameter& parameter) noexcept
{
    const auto value = [&parameter] { return (double) parameter.getValue(); };
    const auto normalised = [&parameter] { return (double) parameter.getNormalisedValue(); };
    const bool on = parameter.getBoolValue();
    const int item = parameter.getIntValue();
    keepStandingStill();
    quietLevelKnown = false; // the memory may follow the row

    switch (row)
    {
        case filterEqActiveRow: filterEqActive = on; break;
        case loCutActiveRow: loCutActive = on; break;
        case loCutFreqRow: stripValues.setTarget (loCutFrequency, value()); break;
        case cutResonanceRow: stripValues.setTarget (cutResonance, 10.0 * normalised()); break;
        case hiCutActiveRow: hiCutActive = on; break;
        case hiCutFreqRow: stripValues.setTarget (hiCutFrequency, value()); break;
        case peak1ActiveRow: peak1Active = on; break;
        case peak1FreqRow: stripValues.setTarget (peak1Frequency, value()); break;
        case peak1WidthRow: stripValues.setTarget (peak1WidthValue, 9.0 - 2.0 * value()); break;
        case peak1GainRow: stripValues.setTarget (peak1GainDb, value()); break;
        case peak2ActiveRow: peak2Active = on; break;
        case peak2FreqRow: stripValues.setTarget (peak2Frequency, value()); break;
        case peak2WidthRow: stripValues.setTarget (peak2WidthValue, 9.0 - 2.0 * value()); break;
        case peak2GainRow: stripValues.setTarget (peak2GainDb, value()); break;
        case compressorActiveRow: compressorActive = on; break;
        case compressorLookAheadRow:
            lookAheadChoice = juce::jlimit (0, 2, item);
            compressor.setLookAheadTime (lookAheadSeconds (lookAheadChoice));
            break;
        case compressorPreEqRow: compressorPreEq = on; break;
        case compressorAttackRow: compressor.setAttackTime (value()); break;
        case compressorReleaseRow: compressor.setReleaseTime (value()); break;
        case compressorThresholdRow: compressor.setThreshold (value()); break;
        case compressorRatioRow: compressor.setRatio (value()); break;
        case routeRow: route = item; break;
        case busSlotRow: busSlot = item; break;
        case panningRow: stripValues.setTarget (pan, 2.0 * normalised()); break;
        case stereoSpreadRow: setSpreadMs (false, value()); break;
        case levelRow: stripValues.setTarget (levelGain, levelCurve (normalised())); break;
        case sendRouteRow: sendRoute = item; break;
        case sendSlotRow: sendSlot = item; break;
        case sendPanningRow: stripValues.setTarget (sendPan, 2.0 * normalised()); break;
        case sendStereoSpreadRow: setSpreadMs (true, value()); break;
        case sendPreLevelRow: sendPreLevel = on; break;
        case sendAmountRow: stripValues.setTarget (sendGain, levelCurve (normalised())); break;
        default: break;
    }
}

void ChannelStrip::updateFilterCoefficients() noexcept
{
    const auto cut = [this] (StateVariableFilter& filter, Tuning& tuning, int frequencyValue)
    {
        const double frequency = stripValues.getCurrent (frequencyValue);
        const double resonance = stripValues.getCurrent (cutResonance);
        if (frequency == tuning.frequency && resonance == tuning.shape)
            return;
        tuning.frequency = frequency;
        tuning.shape = resonance;
        filter.updateCoefficients (frequency, resonance);
    };
    const auto bell = [this] (StateVariableFilter& filter, Tuning& tuning, int frequencyValue)
    {
        const double frequency = stripValues.getCurrent (frequencyValue);
        const double width = stripValues.getCurrent (frequencyValue + 1);
        const double gainDb = stripValues.getCurrent (frequencyValue + 2);
        if (frequency == tuning.frequency && width == tuning.shape && gainDb == tuning.gainDb)
            return;
        tuning.frequency = frequency;
        tuning.shape = width;
        tuning.gainDb = gainDb;
        const double a = std::pow (10.0, gainDb * 0.025);
        filter.setGain (filter.hasTwoStages() ? std::sqrt (a) : a);
        filter.setBellFrequencyAndWidth (frequency, width);
    };

    if (loCutActive)
        cut (loCut, tunings[0], loCutFrequency);
    if (hiCutActive)
        cut (hiCut, tunings[1], hiCutFrequency);
    if (peak1Active)
        bell (peak1, tunings[2], peak1Frequency);
    if (peak2Active)
        bell (peak2, tunings[3], peak2Frequency);
}

double ChannelStrip::compress (double y) noexcept
{
    const double key = y;
    compressor.processSampleMono (&y, &key);
    return y;
}

void ChannelStrip::takeQuietLevel() noexcept
{
    // The activity level is 1 at the last sample above the threshold, in or out, and falls by the
    // decay every sample after it: it tells the quiet stretch without counting it. The memory is
    // taken when a setting changes; a spread glide still moving then only lengthens it.
    quietLevel = std::pow (activityDecay, (double) getMemorySamples());
    quietLevelKnown = true;
}

void ChannelStrip::keepStandingStill() noexcept
{
    // Asleep it wakes on its settings anyway.
    if (! active || ! enabled || isStillKept())
        return;
    if (! quietLevelKnown)
        takeQuietLevel();
    if (activityLevel <= quietLevel)
    {
        keptLevel = activityLevel;
        samplesSinceKept = 0;
    }
}

bool ChannelStrip::isStillKept() const noexcept
{
    // Without a sound since, the level is the kept one fallen by the decay at every sample run; a
    // sound raised it to 1, and the fall from there is shorter: it lies above that by the kept
    // level's distance from 1 at least (a filter's memory: under 0.9), far beyond the rounding of
    // the decays taken one by one.
    return keptLevel > 0.0 && activityLevel <= keptLevel * std::pow (activityDecay, (double) samplesSinceKept) * (1.0 + 1.0e-6);
}

bool ChannelStrip::staysAwake (const double level, const int count) noexcept
{
    if (count != awakeCount || activityDecay != awakeDecay)
    {
        // count decays rounded one by one lose at most count units in the last place: far less
        // than the margin for any block a strip is given.
        awakeCount = count;
        awakeDecay = activityDecay;
        awakeFloor = activityThreshold / std::pow (activityDecay, (double) count) * (1.0 + 1.0e-9);
    }
    return level >= awakeFloor;
}

// Forced inline: GCC kept it out of line in the per-sample loop, a call per sample there.
forcedinline double ChannelStrip::filterSample (double y, HalfBandStage& up, HalfBandStage& down) noexcept
{
    auto sub = up.upsample (y);
    for (auto& u : sub)
    {
        if (loCutActive)
            loCut.processMonoLinear (u);
        if (hiCutActive)
            hiCut.processMonoLinear (u);
        if (peak1Active)
            peak1.processMonoLinear (u);
        if (peak2Active)
            peak2.processMonoLinear (u);
    }
    return down.downsample (sub[0], sub[1]);
}

template <bool gliding>
void ChannelStrip::runChain (const double* input, const int start, const int end) noexcept
{
    // The half-band stages are kept in locals over the run, out of reach of the stores below.
    HalfBandStage up = upStage, down = downStage;
    const bool anyFilter = filterEqActive && (loCutActive || hiCutActive || peak1Active || peak2Active);
    const bool compressBefore = compressorActive && compressorPreEq;
    const bool compressAfter = compressorActive && ! compressorPreEq;
    // Settled settings tune the filters at the run's first sample and never again.
    if (! gliding && anyFilter)
        updateFilterCoefficients();
    double* out = chainOutput.data();
    if (! gliding && filterEqActive && ! anyFilter && ! compressorActive)
    {
        // The oversampling stages alone, the same steps as below: without the calls of the full
        // loop, the stages' states stay in registers instead of waiting on stores and loads.
        for (int i = start; i < end; ++i)
        {
            const auto sub = up.upsample (finiteOrZero (input[i]));
            out[i - start] = down.downsample (sub[0], sub[1]);
        }
        upStage = up;
        downStage = down;
        return;
    }
    for (int i = start; i < end; ++i)
    {
        const auto k = (size_t) (i - start);
        if constexpr (gliding)
        {
            stripValues.advanceAll();
            if (anyFilter)
                updateFilterCoefficients();
            levelValue[k] = stripValues.getCurrent (levelGain);
            sendValue[k] = stripValues.getCurrent (sendGain);
            mainPanValue[k] = stripValues.getCurrent (pan);
            sendPanValue[k] = stripValues.getCurrent (sendPan);
        }

        double y = finiteOrZero (input[i]);
        if (compressBefore)
            y = compress (y);
        if (filterEqActive)
            y = filterSample (y, up, down);
        if (compressAfter)
            y = compress (y);
        out[k] = y;
    }
    upStage = up;
    downStage = down;
}

int ChannelStrip::processAwakeRun (const double* input, const int start, const int end) noexcept
{
    const int count = end - start;
    const bool gliding = ! stripValues.isSettled();
    if (gliding)
        runChain<true> (input, start, end);
    else
        runChain<false> (input, start, end);

    double* y = chainOutput.data();
    if (compensationDelayOn)
        compensationDelay.processFirstChannel (y, count);

    // The activity level after the run: 1 at the last loud sample (input or output), then one
    // decay per sample from there on. The run was only taken if it cannot fall asleep.
    // Sought from the end: a sounding strip's last loud sample is mostly its last one.
    int lastLoud = count - 1;
    while (lastLoud >= 0 && ! (std::abs (finiteOrZero (input[start + lastLoud])) > activityThreshold
                               || std::abs (y[lastLoud]) > activityThreshold))
        --lastLoud;
    double level = lastLoud >= 0 ? 1.0 : activityLevel;
    for (int k = std::max (lastLoud, 0); k < count; ++k)
        level *= activityDecay;
    activityLevel = level;
    active = true;

    // Both sides of each pair take the same sample: the level and send stage is mono here.
    // Settled, one gain for the run: as a loop of its own, without the branch, it runs in vector lanes.
    const auto spreadInputs = [&] (const auto& levelAt, const auto& sendAt) {
        for (int k = 0; k < count; ++k)
        {
            const auto j = (size_t) k;
            const double left = y[k] * levelAt (j);
            spreadPlace[j] = start + k;
            mainSpreadInput[j] = (float) left;
            sendSpreadInput[j] = (float) ((sendPreLevel ? y[k] : left) * sendAt (j));
        }
    };
    if (gliding)
    {
        spreadInputs ([this] (size_t k) { return levelValue[k]; }, [this] (size_t k) { return sendValue[k]; });
    }
    else
    {
        const double settledLevel = stripValues.getCurrent (levelGain), settledSend = stripValues.getCurrent (sendGain);
        spreadInputs ([settledLevel] (size_t) { return settledLevel; }, [settledSend] (size_t) { return settledSend; });
        std::fill (mainPanValue.begin(), mainPanValue.begin() + count, stripValues.getCurrent (pan));
        std::fill (sendPanValue.begin(), sendPanValue.begin() + count, stripValues.getCurrent (sendPan));
    }
    return count;
}

void ChannelStrip::process (const int numSamples) noexcept
{
    const auto& voice = instrument.voiceBuffer;
    if (numSamples <= 0 || numSamples > mainOut.getNumSamples() || numSamples > voice.getNumSamples()
        || numSamples > (int) mainMeterInput.size() || voice.getNumChannels() < 1)
        return;

    const double* input = voice.getReadPointer (0);

    // Asleep, with nothing in the block to wake the strip: the outputs are silence (a cleared
    // buffer remembers it, so a sleeping strip writes nothing) and only the settings glide on.
    if (! active && enabled && (voice.hasBeenCleared() || firstWaking (input, 0, numSamples) == numSamples))
    {
        for (auto* buffer : { &mainOut, &sendOut, &masterOut, &directOut })
            buffer->clear();
        stripValues.advanceAll (numSamples);
        return;
    }

    // Awake, but nothing above the threshold went in or came out for as long as anything in the
    // strip could still come out: nobody heard its settings glide, as in its sleep, so the sound
    // that may start now (a note, a fade back in) takes their targets. The block's quiet samples
    // before it hear them too, as they would have after the glide nobody heard.
    if (instrument.soundMayStart && active && enabled && hasBeenQuietForItsMemory())
        settleSmoothedValues();
    // A kept strip counts the samples it runs, a block at a time; one that sounded since is let go.
    if (keptLevel > 0.0)
    {
        if (activityLevel > keptLevel)
            keptLevel = 0.0;
        samplesSinceKept = std::min (samplesSinceKept + numSamples, 1 << 30);
    }

    for (auto* buffer : { &mainOut, &sendOut, &masterOut, &directOut })
        buffer->setNotClear();
    double* mainL = mainOut.getWritePointer (0);
    double* mainR = mainOut.getWritePointer (1);
    double* sendL = sendOut.getWritePointer (0);
    double* sendR = sendOut.getWritePointer (1);
    double* masterL = masterOut.getWritePointer (0);
    double* masterR = masterOut.getWritePointer (1);
    double* directL = directOut.getWritePointer (0);
    double* directR = directOut.getWritePointer (1);

    // A sleeping strip's quiet stretch from `from` up to the sample that wakes it, at once;
    // returns that sample (numSamples when none does).
    // A strip that wakes takes its settings' targets first: nobody heard them glide while it slept
    // (its compressor's did not even move), so the note plays as if they had been there all along.
    const auto passQuietStretch = [&] (int from) {
        const int wake = firstWaking (input, from, numSamples);
        if (wake > from)
        {
            for (double* out : { mainL, mainR, sendL, sendR, masterL, masterR, directL, directR })
                std::fill (out + from, out + wake, 0.0);
            stripValues.advanceAll (wake - from);
        }
        if (wake < numSamples)
            settleSmoothedValues();
        return wake;
    };

    int metered = 0;
    int first = 0;
    if (! active && enabled)
        first = passQuietStretch (0);
    // A strip that cannot fall asleep before the block ends processes every sample from the first:
    // the block then runs a step at a time instead of a sample at a time. A single sample takes the
    // sample-at-a-time steps below, which both ways must match.
    if (enabled && numSamples - first > 1 && staysAwake (active ? activityLevel : 1.0, numSamples - first))
    {
        metered = processAwakeRun (input, first, numSamples);
        first = numSamples;
    }

    for (int i = first; i < numSamples; ++i)
    {
        if (! active && enabled)
        {
            i = passQuietStretch (i);
            if (i == numSamples)
                break;
        }

        const double x = finiteOrZero (input[i]);
        if (std::abs (x) > activityThreshold)
        {
            active = true;
            activityLevel = 1.0;
        }

        stripValues.advanceAll();

        if (! active || ! enabled)
        {
            mainL[i] = mainR[i] = sendL[i] = sendR[i] = 0.0;
            masterL[i] = masterR[i] = directL[i] = directR[i] = 0.0;
            continue;
        }

        if (filterEqActive && (loCutActive || hiCutActive || peak1Active || peak2Active))
            updateFilterCoefficients();

        double y = x;
        if (compressorActive && compressorPreEq)
            y = compress (y);

        if (filterEqActive)
            y = filterSample (y, upStage, downStage);

        if (compressorActive && ! compressorPreEq)
            y = compress (y);

        if (compensationDelayOn)
            compensationDelay.processFirstChannel (&y, 1); // only the first channel carries the signal

        if (std::abs (y) > activityThreshold)
        {
            active = true;
            activityLevel = 1.0;
        }
        activityLevel *= activityDecay;
        if (activityLevel < activityThreshold)
            active = false;

        // Both sides of each pair take the same sample: the level and send stage is mono here.
        const double left = y * stripValues.getCurrent (levelGain);
        const double send = stripValues.getCurrent (sendGain);
        const auto k = (size_t) metered++;
        spreadPlace[k] = i;
        mainSpreadInput[k] = (float) left;
        sendSpreadInput[k] = (float) ((sendPreLevel ? y : left) * send);
        mainPanValue[k] = stripValues.getCurrent (pan);
        sendPanValue[k] = stripValues.getCurrent (sendPan);
    }

    // The spread lines over the block's sounding samples, then their meters and pans.
    processSpreadPair (spreadDelays[mainLeft], spreadDelays[mainRight], mainSpreadInput.data(), spreadOutputs[0].data(),
                       spreadOutputs[1].data(), metered);
    processSpreadPair (spreadDelays[sendLeft], spreadDelays[sendRight], sendSpreadInput.data(), spreadOutputs[2].data(),
                       spreadOutputs[3].data(), metered);
    const float* const spread[4] { spreadOutputs[0].data(), spreadOutputs[1].data(), spreadOutputs[2].data(),
                                   spreadOutputs[3].data() };
    const double* const mainPans = mainPanValue.data();
    const double* const sendPans = sendPanValue.data();
    double* const mainMeterIn = mainMeterInput.data();
    double* const sendMeterIn = sendMeterInput.data();
    const auto panOne = [&] (int k, int i) {
        double left = (double) spread[0][k];
        double right = (double) spread[1][k];
        double sendLeftSample = (double) spread[2][k];
        double sendRightSample = (double) spread[3][k];
        mainMeterIn[k] = left;
        sendMeterIn[k] = sendLeftSample;

        const double p = mainPans[k];
        const double q = sendPans[k];
        left *= atMostOne (2.0 - p);
        right *= atMostOne (p);
        sendLeftSample *= atMostOne (2.0 - q);
        sendRightSample *= atMostOne (q);

        mainL[i] = masterL[i] = directL[i] = left;
        mainR[i] = masterR[i] = directR[i] = right;
        sendL[i] = sendLeftSample;
        sendR[i] = sendRightSample;
    };
    // The sounding samples mostly end the block without a gap: then their places follow from
    // the first, and two samples go at a time (the same operations in vector lanes; GCC would not
    // take the loop into them itself, for the pans' minimum and the overlaps of ten arrays).
    int k = 0;
    const int firstPlace = metered > 0 ? spreadPlace[0] : 0;
    if (metered > 0 && spreadPlace[(size_t) metered - 1] - firstPlace == metered - 1)
    {
#if defined(__SSE2__)
        const __m128d one = _mm_set1_pd (1.0), two = _mm_set1_pd (2.0);
        const auto pairAt = [] (const float* from) { return _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 ((const __m128i*) from))); };
        for (; k + 1 < metered; k += 2)
        {
            const int i = firstPlace + k;
            const __m128d left = pairAt (spread[0] + k), right = pairAt (spread[1] + k);
            const __m128d sendLeftPair = pairAt (spread[2] + k), sendRightPair = pairAt (spread[3] + k);
            _mm_storeu_pd (mainMeterIn + k, left);
            _mm_storeu_pd (sendMeterIn + k, sendLeftPair);

            const __m128d p = _mm_loadu_pd (mainPans + k), q = _mm_loadu_pd (sendPans + k);
            // minpd (1, x) is 1 < x ? 1 : x, as atMostOne.
            const __m128d mainLeftOut = _mm_mul_pd (left, _mm_min_pd (one, _mm_sub_pd (two, p)));
            const __m128d mainRightOut = _mm_mul_pd (right, _mm_min_pd (one, p));
            for (double* out : { mainL, masterL, directL })
                _mm_storeu_pd (out + i, mainLeftOut);
            for (double* out : { mainR, masterR, directR })
                _mm_storeu_pd (out + i, mainRightOut);
            _mm_storeu_pd (sendL + i, _mm_mul_pd (sendLeftPair, _mm_min_pd (one, _mm_sub_pd (two, q))));
            _mm_storeu_pd (sendR + i, _mm_mul_pd (sendRightPair, _mm_min_pd (one, q)));
        }
#endif
        for (; k < metered; ++k)
            panOne (k, firstPlace + k);
    }
    else
    {
        for (; k < metered; ++k)
            panOne (k, spreadPlace[(size_t) k]);
    }

    // Readers only ever see a block's end: one publication per block is all they can observe.
    if (metered > 0)
    {
        LevelMeter::updatePair (mainMeter, mainMeterInput.data(), sendMeter, sendMeterInput.data(), metered);
        mainMeter.publish();
        sendMeter.publish();
    }
}
