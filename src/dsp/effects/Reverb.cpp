#include "dsp/effects/Reverb.h"

#include "dsp/blocks/FiniteGuard.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <algorithm>
#include <cmath>

namespace
{
// Not a float: each unit's length is the product with the full ratio, rounded once to float.
constexpr double lengthRatio = 0.9448743126826654;
constexpr float secondsPerMetre = 0.005970149300992489f; // a path sound speed of 167.5 m/s
constexpr bool positive = true, negative = false;
} // namespace

Reverb::Reverb (const SampleRateConstants& sampleRateConstants)
    : constants (sampleRateConstants),
      table (512, 8),
      earlyColourFilter (sampleRateConstants),
      lateColourFilter (sampleRateConstants)
{
    const auto makeLine = [&] (float seconds) {
        auto line = std::make_unique<DelayLine> (constants, seconds, false, &seeds);
        line->setKernel (table);
        return line;
    };
    for (auto& line : preDelay)
        line = makeLine (5.0f);
    for (auto& line : early)
        line = makeLine (1.0f);
    for (auto& line : crossFeedback)
        line = makeLine (1.0f);
    for (auto& line : late)
        line = makeLine (1.0f);

    gate.prepare (constants);
    smoothingCoefficient = constants.smoothingStepF * constants.onePoleScaleF;
    updateEarlyDelays();
    updateLateDelays();
    updatePreDelay();
    updateCrossFeedbackDelays();
    updateFeedbackGains();
}

void Reverb::reset (bool sampleRateChanged)
{
    // Only the stored signal goes: a delay still gliding towards a new length keeps gliding.
    forEachLine ([] (DelayLine& line) { line.clear(); });

    if (sampleRateChanged)
    {
        gate.prepare (constants);
        smoothingCoefficient = constants.smoothingStepF * constants.onePoleScaleF;
        // A line takes its length at the new rate only once its buffer has grown for the rate:
        // given before, it would be held to the old rate's buffer (a host restores a project
        // before it prepares). The cross-feedback lengths follow the rate as well, so the late
        // decay keeps its time.
        forEachLine ([] (DelayLine& line) { line.growForRate(); });
        updatePreDelay();
        updateEarlyDelays();
        updateCrossFeedbackDelays();
        updateLateDelays();
        // Then each unit's wander takes its pace from its new length, and every delay its target.
        forEachLine ([] (DelayLine& line) { line.prepare(); });
        earlyColourFilter.updateCoefficients();
        lateColourFilter.updateCoefficients();
    }
    dryLeft.fill (0.0f);
    dryRight.fill (0.0f);
    lastOutputA = lastOutputB = 0.0f;
    smoothedCurrent = smoothedTarget;
}

void Reverb::clearLines() noexcept
{
    forEachLine ([] (DelayLine& line) { line.clear(); });
    clearStates();
}

void Reverb::forgetHeld() noexcept
{
    forEachLine ([] (DelayLine& line) { line.forgetStored(); });
    linesMayHoldForgotten = true;
    clearStates();
}

void Reverb::clearStates() noexcept
{
    lastOutputA = lastOutputB = 0.0f;
    earlyColourFilter.clear();
    lateColourFilter.clear();
    dryLeft.fill (0.0f);
    dryRight.fill (0.0f);
}

bool Reverb::holdsForgotten() const noexcept
{
    bool holds = false;
    forEachLine ([&holds] (const DelayLine& line) { holds = holds || line.holdsForgotten(); });
    return holds;
}

void Reverb::settleSmoothedValues() noexcept
{
    // The colour filters' coefficients follow the smoothed colours at every sample.
    smoothedCurrent = smoothedTarget;
    forEachLine ([] (DelayLine& line) { line.settleSmoothedValues(); });
}

int Reverb::getMemorySamples() const noexcept
{
    return memorySamples ([] (const DelayLine& line) { return line.getLongestReadDelay(); });
}

int Reverb::getMemorySamplesAtTargets() const noexcept
{
    return memorySamples ([] (const DelayLine& line) { return line.getLongestReadDelayAtTargets(); });
}

int Reverb::getMemorySamplesAfter (const int steps) const noexcept
{
    return memorySamples ([steps] (const DelayLine& line) { return line.getLongestReadDelayAfter (steps); });
}

template <typename Reach>
int Reverb::memorySamples (Reach&& reach) const noexcept
{
    // What enters a side runs through its pre-delay, its side's early and late units (even units
    // left, odd right) and its cross-feedback line into the other side's late units: the longer
    // of the two ways, not both sides' lines one after the other.
    double lateUnits[2] { 0.0, 0.0 };
    for (size_t k = 0; k < late.size(); ++k)
        lateUnits[k & 1] += (double) reach (*late[k]);
    double longest = 0.0;
    for (size_t side = 0; side < 2; ++side)
    {
        double way = (double) reach (*preDelay[side]) + lateUnits[0] + lateUnits[1] + (double) reach (*crossFeedback[side]);
        for (size_t k = side; k < early.size(); k += 2)
            way += (double) reach (*early[k]);
        longest = std::max (longest, way);
    }
    return (int) std::ceil ((double) latency + longest);
}

void Reverb::updatePreDelay() noexcept
{
    const auto samples = (float) ((double) preDelayValue * constants.sampleRate - unitOffset + latency);
    for (auto& line : preDelay)
        line->setDelaySamples (samples);
}

void Reverb::updateEarlyDelays() noexcept
{
    float d = constants.sampleRateF * secondsPerMetre * earlySize;
    for (auto& unit : early)
    {
        unit->setDelaySamples (d - (float) unitOffset);
        d = (float) ((double) d * lengthRatio);
    }
}

void Reverb::updateLateDelays() noexcept
{
    float d = constants.sampleRateF * secondsPerMetre * lateSize;
    for (auto& unit : late)
    {
        unit->setDelaySamples (d - (float) unitOffset);
        d = (float) ((double) d * lengthRatio);
    }
}

void Reverb::updateCrossFeedbackDelays() noexcept
{
    const auto t = (double) ((1.0f - (float) lateSizeValue) * 40.0f - 10.0f);
    const double scale = constants.sampleRate * 0.12231220585573963;
    crossFeedback[0]->setDelaySamples ((float) (std::exp2 (-(t - 8.234) / 12.0) * scale - unitOffset));
    crossFeedback[1]->setDelaySamples ((float) (std::exp2 (-(t - 7.123) / 12.0) * scale - unitOffset));
}

void Reverb::updateFeedbackGains() noexcept
{
    for (auto& unit : early)
        unit->setDiffusion (earlyDiffusion);
    for (auto& unit : late)
        unit->setDiffusion (lateDiffusion);
}

void Reverb::setLateModulation (double v) noexcept
{
    const float depth = 0.1f * (float) (v * v * v);
    for (auto& unit : late)
        unit->setModulationDepth (depth);
}

void Reverb::setPreDelay (double v) noexcept
{
    if ((float) v == preDelayValue)
        return;
    preDelayValue = (float) v;
    updatePreDelay();
}

void Reverb::setEarlySize (double metres) noexcept
{
    earlySize = (float) metres;
    updateEarlyDelays();
}

void Reverb::setEarlyDiffusion (double v) noexcept
{
    earlyDiffusion = 0.25f * (float) v + 0.44999998807907104f;
    updateFeedbackGains();
}

void Reverb::setEarlyColourHz (double hz) noexcept { smoothedTarget[earlyColour] = (float) hz; }

void Reverb::setEarlyModulation (double v) noexcept
{
    const float depth = 0.1f * (float) (v * v * v);
    for (auto& unit : early)
        unit->setModulationDepth (depth);
}

void Reverb::setLateSize (double metres, double v) noexcept
{
    lateSizeValue = v;
    updateCrossFeedbackDelays();
    lateSize = (float) metres;
    updateLateDelays();
}

void Reverb::setLateDiffusion (double v) noexcept
{
    lateDiffusion = 0.25f * (float) v + 0.5f;
    updateFeedbackGains();
}

void Reverb::setLateFeedback (double v) noexcept
{
    lateFeedback = 0.9900000095367432f * (float) v;
    updateLateDelays();
}

void Reverb::setLateColourHz (double hz) noexcept { smoothedTarget[lateColour] = (float) hz; }
void Reverb::setEarlyLateMix (double v) noexcept { smoothedTarget[earlyLateMix] = (float) v; }
void Reverb::setWet (double v) noexcept { smoothedTarget[wet] = (float) v; }

void Reverb::advanceSmoothed() noexcept
{
    for (size_t k = 0; k < smoothedCurrent.size(); ++k)
        smoothedCurrent[k] += (smoothedTarget[k] - smoothedCurrent[k]) * smoothingCoefficient;
}

void Reverb::colour (OnePoleFilterFloat& filter, float cutoffHz, float& left, float& right) noexcept
{
    // The filter limits the cut-off to 0.001 Hz .. rate / 2 and keeps its states while it glides.
    if (cutoffHz != filter.getCutoff())
        filter.setCutoff (cutoffHz);
    left = filter.processLowPass (left, 0);
    right = filter.processLowPass (right, 1);
}

void Reverb::process (double* left, double* right, int32_t numSamples) noexcept
{
    // The gate decides at every sample, as it would in blocks of one sample: the modulation and
    // the glides move only while it is open, so where it opens and closes inside a block must not
    // depend on where the host's blocks fall (a bounce in long blocks sounds as playback does).
    for (int32_t done = 0; done < numSamples;)
        done += gate.isActive() ? processOpen (left + done, right + done, numSamples - done)
                                : processClosed (left + done, right + done, numSamples - done);
}

int32_t Reverb::processClosed (double* left, double* right, int32_t numSamples) noexcept
{
    // The gate hears the input as the lines take it: in single precision, a non-finite sample as 0.
    const auto heard = [] (double x) { return (double) (float) finiteOrZero (x); };
    const int32_t quiet = ActivityGate::countQuiet (left, right, numSamples, heard);
    if (quiet < numSamples)
        gate.check (heard (left[quiet]), heard (right[quiet]));
    if (quiet == 0)
        return 0;

    // Forgotten samples are asked for only until they have been written over: usually never, and
    // the lines are asked only after a close, not at every block.
    if (linesMayHoldForgotten)
        linesMayHoldForgotten = holdsForgotten();
    for (int32_t i = 0; i < quiet; ++i)
    {
        const auto w = (size_t) dryWriteIndex;
        dryLeft[w] = dryLeft[w + 128] = dryRight[w] = dryRight[w + 128] = 0.0f;
        // Every line takes its zero and moves on; glides and modulation wait for sound.
        forEachLine ([] (DelayLine& line) { line.writeSample (0.0f); });
        left[i] = right[i] = 0.0;
        dryWriteIndex = (dryWriteIndex + 1) & 127;
        advanceSmoothed();
    }
    // Lines that forgot count their zeros once for the stretch, not sample by sample.
    if (linesMayHoldForgotten)
        forEachLine ([quiet] (DelayLine& line) { line.countFresh (quiet); });
    return quiet;
}

int32_t Reverb::processOpen (double* left, double* right, int32_t numSamples) noexcept
{
    if (linesMayHoldForgotten)
        linesMayHoldForgotten = holdsForgotten();
    const bool forgetting = linesMayHoldForgotten;

    // The lines are let go only once nothing they hold can still come out: a hit still inside a
    // long pre-delay has left the input, and its reverb is yet to be heard. The gate closes at a
    // sample by the memory at that sample's start, as in blocks of one sample: while a length or a
    // wander depth glides, the memory falls sample by sample (towards its value at the targets,
    // as no setting changes within a block). The memory is asked only where the gate could close
    // within the stretch, not while sound keeps it open.
    const bool mayClose = ! gate.staysActiveFor (numSamples);
    const int leastMemory = mayClose ? getMemorySamplesAtTargets() : 0;
    for (int32_t done = 0; done < numSamples;)
    {
        // A run can close the gate only at its last sample: what follows a close must not run on.
        int n = std::min (numSamples - done, nextRunLength());
        if (mayClose)
        {
            // No sample closes a gate that the least memory keeps open. Else the run ends at the
            // first sample that may close, and that sample takes its own memory: the memory of a
            // later sample, never longer, keeps the samples before it open at least as surely.
            gate.setMemorySamples (leastMemory);
            if (gate.getDecaysSurelyOpen() < n)
            {
                gate.setMemorySamples (getMemorySamplesAfter (n - 1));
                const int shorter = std::min (n, gate.getDecaysSurelyOpen() + 1);
                if (shorter < n)
                {
                    n = shorter;
                    gate.setMemorySamples (getMemorySamplesAfter (n - 1));
                }
            }
        }
        const bool closed = forgetting ? processRun<true> (left + done, right + done, n) : processRun<false> (left + done, right + done, n);
        done += n;
        if (closed)
        {
            forgetHeld();
            return done;
        }
    }
    return numSamples;
}

int Reverb::nextRunLength() const noexcept
{
    // The late section takes the cross-feedback lines' reads ahead of the run. That is exact while
    // no read reaches what the run writes, and while their output owes nothing to their input:
    // the lines diffuse nothing (g 0), so it is their read alone (only a zero's sign could differ).
    int n = maxRun;
    for (const auto& line : crossFeedback)
    {
        if (line->getDiffusion() != 0.0f)
            return 1;
        n = std::min (n, (int) line->getShortestReadDelay());
    }
    return std::max (n, 1);
}

template <size_t numUnits>
void Reverb::wanderUnits (std::array<std::unique_ptr<DelayLine>, numUnits>& units,
                          std::array<std::array<DelayLine::ReadPlace, 4 * maxRun>, numUnits / 4>& places, int n) noexcept
{
    static_assert (numUnits % 4 == 0);
    constexpr int sets = (int) numUnits / 4;
    DelayLine* lines[numUnits];
    for (size_t k = 0; k < numUnits; ++k)
        lines[k] = units[k].get();
    std::array<std::array<float, 4 * maxRun>, (size_t) sets> delays;
    float* delaysOfSet[sets];
    for (size_t set = 0; set < (size_t) sets; ++set)
        delaysOfSet[set] = delays[set].data();
    DelayLine::wanderFours<sets> (lines, delaysOfSet, n);
    for (size_t set = 0; set < (size_t) sets; ++set)
    {
        const DelayLine* const readers[4] { lines[4 * set], lines[4 * set + 1], lines[4 * set + 2], lines[4 * set + 3] };
        DelayLine::placeReadsFour (readers, delays[set].data(), places[set].data(), n);
    }
}

template <bool Forgetting>
bool Reverb::processRun (double* left, double* right, const int n) noexcept
{
    // Unit by unit over the run, each unit's state held locally: every sample takes the steps the
    // sample-by-sample order gives it, as no unit feeds an earlier one within a sample.
    std::array<std::array<float, maxRun>, numSmoothed> smoothed;
    for (int i = 0; i < n; ++i)
    {
        for (size_t k = 0; k < (size_t) numSmoothed; ++k)
            smoothed[k][(size_t) i] = smoothedCurrent[k];
        advanceSmoothed();
    }

    std::array<float, maxRun> inL, inR, eL, eR, lL, lR, readA, readB;
    for (int i = 0; i < n; ++i)
    {
        inL[(size_t) i] = (float) finiteOrZero (left[i]);
        inR[(size_t) i] = (float) finiteOrZero (right[i]);
    }

    // The forgetting read costs about half again the plain one, and a line needs it only while its
    // longest read over the run reaches back past what it wrote since the close: asked of each
    // line before its delay moves on (a delay gliding shorter reads longer early in the run).
    // Every line of a forgetting Reverb counts what it writes, so that a length grown later still
    // finds where the forgotten samples begin.
    bool preDelayForgets[2] {}, crossFeedbackForgets[2] {}, earlyForgets[numEarlyUnits] {}, lateForgets[numLateUnits] {};
    if constexpr (Forgetting)
    {
        for (size_t k = 0; k < 2; ++k)
        {
            preDelayForgets[k] = preDelay[k]->readsReachForgotten();
            crossFeedbackForgets[k] = crossFeedback[k]->readsReachForgotten();
        }
        for (size_t k = 0; k < early.size(); ++k)
            earlyForgets[k] = early[k]->readsReachForgotten();
        for (size_t k = 0; k < late.size(); ++k)
            lateForgets[k] = late[k]->readsReachForgotten();
    }

    // The units' delay movements owe nothing to the signal: all of them and the places they read
    // first, four units at a time, then each unit's reads and writes at those places.
    std::array<std::array<DelayLine::ReadPlace, 4 * maxRun>, numEarlyUnits / 4> earlyPlaces;
    std::array<std::array<DelayLine::ReadPlace, 4 * maxRun>, numLateUnits / 4> latePlaces;
    wanderUnits (early, earlyPlaces, n);
    wanderUnits (late, latePlaces, n);
    const auto unitPlaces = [] (auto& places, size_t unit) { return places[unit / 4].data() + unit % 4; };

    const auto diffuseUnit = [n] (DelayLine& unit, bool forgets, float* samples, const DelayLine::ReadPlace* places, bool polarity) {
        if (forgets)
            unit.processDiffuserBlockForgetting (samples, places, 4, n, polarity);
        else
            unit.processDiffuserBlock (samples, places, 4, n, polarity);
        if (Forgetting && ! forgets)
            unit.countFresh (n);
    };
    const std::array<float, maxRun>* const preDelayIn[2] { &inL, &inR };
    std::array<float, maxRun>* const preDelayOut[2] { &eL, &eR };
    for (size_t k = 0; k < 2; ++k)
    {
        if (preDelayForgets[k])
            preDelay[k]->processBlockForgetting (preDelayIn[k]->data(), preDelayOut[k]->data(), n);
        else
            preDelay[k]->processBlock (preDelayIn[k]->data(), preDelayOut[k]->data(), n);
        if (Forgetting && ! preDelayForgets[k])
            preDelay[k]->countFresh (n);
    }
    for (size_t k = 0; k < 6; ++k)
    {
        // Left units 0, 2, .. start negative; right units 1, 3, .. start positive.
        diffuseUnit (*early[2 * k], earlyForgets[2 * k], eL.data(), unitPlaces (earlyPlaces, 2 * k), (k & 1) != 0 ? positive : negative);
        diffuseUnit (*early[2 * k + 1], earlyForgets[2 * k + 1], eR.data(), unitPlaces (earlyPlaces, 2 * k + 1),
                     (k & 1) != 0 ? negative : positive);
    }
    for (int i = 0; i < n; ++i)
        colour (earlyColourFilter, smoothed[earlyColour][(size_t) i], eL[(size_t) i], eR[(size_t) i]);

    std::array<float, maxRun>* const crossFeedbackReads[2] { &readA, &readB };
    for (size_t k = 0; k < 2; ++k)
    {
        if (crossFeedbackForgets[k])
            crossFeedback[k]->readDiffuserAheadForgetting (crossFeedbackReads[k]->data(), n);
        else
            crossFeedback[k]->readDiffuserAhead (crossFeedbackReads[k]->data(), n);
    }
    float outA = lastOutputA, outB = lastOutputB;
    for (int i = 0; i < n; ++i)
    {
        const auto j = (size_t) i;
        lL[j] = eL[j] + lateFeedback * outB;
        lR[j] = eR[j] + lateFeedback * outA;
        // What the lines give for this sample, -(0 * input + read), feeds the next sample.
        outA = -(0.0f + readA[j]);
        outB = -(0.0f + readB[j]);
    }
    for (size_t k = 0; k < 8; ++k)
    {
        diffuseUnit (*late[2 * k], lateForgets[2 * k], lL.data(), unitPlaces (latePlaces, 2 * k), (k & 1) != 0 ? positive : negative);
        diffuseUnit (*late[2 * k + 1], lateForgets[2 * k + 1], lR.data(), unitPlaces (latePlaces, 2 * k + 1),
                     (k & 1) != 0 ? negative : positive);
    }
    for (int i = 0; i < n; ++i)
        colour (lateColourFilter, smoothed[lateColour][(size_t) i], lL[(size_t) i], lR[(size_t) i]);

    if constexpr (Forgetting)
    {
        crossFeedback[0]->writeDiffuserAheadForgetting (lL.data(), readA.data(), readA.data(), n, negative);
        crossFeedback[1]->writeDiffuserAheadForgetting (lR.data(), readB.data(), readB.data(), n, negative);
    }
    else
    {
        crossFeedback[0]->writeDiffuserAhead (lL.data(), readA.data(), readA.data(), n, negative);
        crossFeedback[1]->writeDiffuserAhead (lR.data(), readB.data(), readB.data(), n, negative);
    }
    lastOutputA = readA[(size_t) n - 1];
    lastOutputB = readB[(size_t) n - 1];

    bool closed = false;
    for (int i = 0; i < n; ++i)
    {
        const auto j = (size_t) i;
        const auto w = (size_t) dryWriteIndex;
        dryLeft[w] = dryLeft[w + 128] = inL[j];
        dryRight[w] = dryRight[w + 128] = inR[j];

        const float mixValue = smoothed[earlyLateMix][j];
        const float wL = eL[j] + (lL[j] - eL[j]) * mixValue;
        const float wR = eR[j] + (lR[j] - eR[j]) * mixValue;
        const float wetValue = smoothed[wet][j];
        const float wetGain = std::min (2.0f * wetValue, 1.0f);
        const float dryGain = std::min (2.0f * (1.0f - wetValue), 1.0f);
        const size_t delayed = w + 128 - (size_t) latency;
        left[i] = (double) (wetGain * wL + dryGain * dryLeft[delayed]);
        right[i] = (double) (wetGain * wR + dryGain * dryRight[delayed]);

        dryWriteIndex = (dryWriteIndex + 1) & 127;
        gate.check ((double) inL[j], (double) inR[j]);
        gate.check (left[i], right[i]);
        closed = gate.decay() || closed;
    }
    return closed;
}
