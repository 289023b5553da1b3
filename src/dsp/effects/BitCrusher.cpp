/*
 * Runs the crusher one inner sample at a time. The input goes into a dry history, is optionally
 * band-limited by twelve filters that share coefficients, is quantised, and goes into a wet
 * history. At each reduced-rate instant a polyphase sinc read of the wet history gives a new held
 * value. The output is that staircase plus the residuals of its recent steps, high-passed and
 * mixed with the delayed dry signal. At host rates other than 44100 Hz, each host sample passes
 * through a down converter, the inner chain and an up converter, and a queue hands back one result
 * per host sample. prepare must run before process, because it builds the converters and the run
 * buffers.
 */
#include "dsp/effects/BitCrusher.h"

#include "dsp/blocks/FiniteGuard.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double silenceFloor = 5.960464478e-8;
constexpr double antiAliasResonance = 0.8999999761581421;

// Magnitudes under silenceFloor become exactly 0 before any stage or the gate sees them;
// everything else passes through finiteOrZero.
double sanitised (double x) noexcept { return std::abs (x) < silenceFloor ? 0.0 : finiteOrZero (x); }
} // namespace

const PolyphaseSincTable& BitCrusher::sharedSinc()
{
    static const PolyphaseSincTable table (sincPhases, sincTaps);
    return table;
}

// Fixed at internalRate, so the smoothers, filters, DC blocker and gate built from these run at
// 44100 Hz whatever the host rate.
SampleRateConstants BitCrusher::makeInternalConstants()
{
    SampleRateConstants constants;
    constants.setSampleRate (internalRate);
    return constants;
}

// The smoothers, filters and DC blocker are handed internal, so internal must be built before
// them; its member declaration sits ahead of theirs, and that order must stay.
BitCrusher::BitCrusher (const SampleRateConstants& hostConstants)
    : host (hostConstants),
      internal (makeInternalConstants()),
      sinc (sharedSinc()),
      residual (StepResidualTable::values()),
      smoother (internal, numSmoothed),
      mixSmoother (internal, 1),
      antiAlias { StateVariableFilter (internal, 48.0, -48.0), StateVariableFilter (internal, 48.0, -48.0),
                  StateVariableFilter (internal, 48.0, -48.0), StateVariableFilter (internal, 48.0, -48.0),
                  StateVariableFilter (internal, 48.0, -48.0), StateVariableFilter (internal, 48.0, -48.0),
                  StateVariableFilter (internal, 48.0, -48.0), StateVariableFilter (internal, 48.0, -48.0),
                  StateVariableFilter (internal, 48.0, -48.0), StateVariableFilter (internal, 48.0, -48.0),
                  StateVariableFilter (internal, 48.0, -48.0), StateVariableFilter (internal, 48.0, -48.0) },
      dcBlocker (internal, 2.0)
{
    // Every step starts at the last position, which rebuild skips as settled, so the first outputs
    // are just the held value.
    stepPositions.fill (StepResidualTable::lastPosition);
    gate.prepare (internal);
    for (auto& filter : antiAlias)
        filter.setMode (1);
    // The targets are set and taken at once, so the first inner samples start at them instead of
    // gliding toward them.
    smoother.setTarget (rateRatio, targetRateRatio);
    smoother.setTarget (antiAliasDeviation, 1.0);
    smoother.setTarget (interpolationShift, targetInterpolationShift);
    smoother.takeAllTargets();
}

void BitCrusher::prepare (bool sampleRateChanged)
{
    // The queue indices start equal over a zeroed queue, so a pop that comes before any push
    // returns 0.
    queueWriteIndex = queueReadIndex = 0;
    historyWriteIndex = 0;
    for (auto& channel : channels)
        channel.queue.fill (0.0);
    smoother.takeAllTargets();
    mixSmoother.takeAllTargets();

    const auto hostRate = (int) host.sampleRate;
    if (sampleRateChanged)
    {
        // A host rate of 44100 Hz needs no conversion, and a host rate that truncates to 0 or less
        // gets none either. Without converters the run buffers get size 0 and process takes the
        // one-by-one path.
        const bool convert = host.sampleRate != internalRate && hostRate > 0;
        // Outputs per input: one internal sample gives at most ceil (host / internal) host samples.
        const auto perInternal = (size_t) std::ceil (host.sampleRate / internalRate) + 1;
        const auto perHost = (size_t) std::ceil (internalRate / std::max (1.0, host.sampleRate)) + 1;
        // At 96 kHz perInternal is ceil (2.18) + 1 = 4 and perHost is ceil (0.46) + 1 = 2, so
        // innerRun holds 64 × 2 = 128 samples and outerRun 128 × 4 = 512. At 22.05 kHz these are
        // 64 × 3 = 192 and 192 × 2 = 384.
        innerRun[0].assign (convert ? (size_t) runLength * perHost : 0, 0.0);
        innerRun[1].assign (innerRun[0].size(), 0.0);
        outerRun[0].assign (innerRun[0].size() * perInternal, 0.0);
        outerRun[1].assign (outerRun[0].size(), 0.0);
        outerCounts.assign (innerRun[0].size(), 0);
        for (auto& channel : channels)
        {
            if (convert)
            {
                // Each channel gets its own down and up converter, and output buffers sized to the
                // most that a single input can give.
                Resampler::create (channel.down, hostRate, (int) internalRate);
                Resampler::create (channel.up, (int) internalRate, hostRate);
                channel.downOutput.assign (perHost, 0.0);
                channel.upOutput.assign (perInternal, 0.0);
            }
            else
            {
                channel.down.reset();
                channel.up.reset();
            }
        }
        // The rate ratio jumps to its target on a rate change instead of gliding.
        targetRateRatio = frequencyToRateRatio (frequencyValue);
        smoother.setTarget (rateRatio, targetRateRatio);
        smoother.takeTarget (rateRatio);
    }
    // Runs on every prepare, rate change or not: existing converters are reset so their state does
    // not carry into the next run.
    for (auto& channel : channels)
    {
        if (channel.down != nullptr)
            channel.down->reset();
        if (channel.up != nullptr)
            channel.up->reset();
    }
}

void BitCrusher::settleSmoothedValues() noexcept
{
    // The interpolation step and the anti-aliasing filters' coefficients follow the smoothed
    // values at every inner sample.
    smoother.takeAllTargets();
    mixSmoother.takeAllTargets();
}

void BitCrusher::takeRunningStateFrom (const BitCrusher& other) noexcept
{
    // Copies only the reduced-rate clock and the jitter generator; histories, steps and converters
    // stay this instance's own.
    countdown = other.countdown;
    fraction = other.fraction;
    phaseIndex = other.phaseIndex;
    newSample = other.newSample;
    jitter = other.jitter;
}

int32_t BitCrusher::getLatency() const noexcept
{
    if (host.sampleRate == internalRate)
        return drySamplesBack;
    // At 48 kHz this gives 48000 / 44100 × 54 + 32 ≈ 90.8, rounded to 91; at 88.2 kHz it gives 2 ×
    // 54 + 32 = 140.
    return (int32_t) std::lround (host.sampleRate / internalRate * 54.0 + 32.0);
}

double BitCrusher::frequencyToRateRatio (double v) noexcept
{
    // From 0.2 up, the rate doubles every 0.2: v = 0.2 gives 1378.125 × 2 = 2756.25 Hz. Below 0.2
    // a rational curve meets it there (0.2 / 0.0000729 + 13.05 ≈ 2756) and falls to 13.05 Hz at 0,
    // which the clamp raises to 44.1 Hz, a ratio of 0.001.
    const double rate = v >= 0.2 ? 1378.125 * std::exp2 (5.0 * v)
                                 : v / (0.000115580051896725 * v + 0.000049791640913874434) + 13.05369;
    return std::clamp (rate, 44.1, internalRate) / internalRate;
}

void BitCrusher::updateInterpolationFilter() noexcept
{
    // With interpolation on, ratio 0.5 and shift 1 give a step of 64, so each step's residual
    // lasts twice as many inner samples as at 128.
    interpolationStep = interpolationOn ? std::clamp (targetRateRatio * targetInterpolationShift * 128.0, 1.0, 128.0) : 128.0;
}

void BitCrusher::setBits (int32_t index) noexcept
{
    bitIndex = std::clamp (index, 0, 16);
    // levels = 2^bits. 16 bits gives 65536, which quantise only clamps; 0 bits gives 1.
    levels = std::exp2 ((double) bitIndex);
}

// exp2 (8 (v - 0.5)) scales the anti-aliasing cut-off: 1/16 at v = 0, 1 at 0.5 and 16 at 1.
void BitCrusher::setAntiAliasDeviation (double v) noexcept { smoother.setTarget (antiAliasDeviation, std::exp2 (8.0 * (v - 0.5))); }

void BitCrusher::setFrequency (double v) noexcept
{
    frequencyValue = v;
    targetRateRatio = frequencyToRateRatio (v);
    smoother.setTarget (rateRatio, targetRateRatio);
    updateInterpolationFilter();
}

void BitCrusher::setInterpolationActive (bool on) noexcept
{
    interpolationOn = on;
    updateInterpolationFilter();
}

void BitCrusher::setInterpolationShift (double v) noexcept
{
    // 2^(7v) runs from 1 at v = 0 to 128 at v = 1.
    targetInterpolationShift = std::exp2 (7.0 * v);
    smoother.setTarget (interpolationShift, targetInterpolationShift);
    updateInterpolationFilter();
}

void BitCrusher::setMix (double v) noexcept { mixSmoother.setTarget (0, v); }

double BitCrusher::quantise (double x) const noexcept
{
    // Only 16 bits exceeds 32768 levels; that word length is clamped but not quantised.
    if (levels > 32768.0)
        return std::clamp (x, -0.999, 0.999);
    const double step = 1.0 / levels;
    // The dither offset is half a step times ditherAmount times the draw. The upper clamp at 0.999
    // - step keeps the top code below 1: with 3 bits (step 0.125) the outputs run from -1 to
    // 0.875, and 0.3 gives floor (2.4 + 0.5) × 0.125 = 0.25.
    x = std::clamp (x + step * ditherAmount * ditherValue * 0.5, -0.999, 0.999 - step);
    return std::floor (x * levels + 0.5) * step;
}

// a and b point at the 32 newest wet samples of each doubled history, oldest first, from
// historyWriteIndex + 97 up to + 128, which mirrors the sample just written. taps starts at the
// end of the phase's row and walks back, so a[k] meets row entry 31 - k.
void BitCrusher::sampleAt (int phase, double& first, double& second) const noexcept
{
    // Each channel's sums run in the same order as they would alone; the two only share the taps.
    const double* a = channels[0].wet.data() + historyWriteIndex + 97;
    const double* b = channels[1].wet.data() + historyWriteIndex + 97;
    // Each phase's taps side by side, reversed.
    const double* taps = sinc.getRearranged() + phase * sincTaps + (sincTaps - 1);
    if (phase < sincPhases)
    {
        // Four partial sums per channel keep the multiply-adds independent; they are combined
        // pairwise in a fixed order.
        double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0, b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0;
        for (int k = 0; k < sincTaps; k += 4)
        {
            const double t0 = taps[-k], t1 = taps[-k - 1], t2 = taps[-k - 2], t3 = taps[-k - 3];
            a0 += a[k] * t0;
            a1 += a[k + 1] * t1;
            a2 += a[k + 2] * t2;
            a3 += a[k + 3] * t3;
            b0 += b[k] * t0;
            b1 += b[k + 1] * t1;
            b2 += b[k + 2] * t2;
            b3 += b[k + 3] * t3;
        }
        first = (a0 + a1) + (a2 + a3);
        second = (b0 + b1) + (b2 + b3);
        return;
    }
    // A phase equal to the phase count (a fraction of exactly 1, which every sample at the full
    // rate has) reads one entry into the next tap, the guard entry for the last: the table's
    // extra row holds those entries side by side, where the raw table has them a phase count
    // apart (all in one cache set). They add up in one chain per channel, in tap order.
    double sumA = 0.0, sumB = 0.0;
    for (int k = 0; k < sincTaps; ++k)
    {
        const double t = taps[-k];
        sumA += a[k] * t;
        sumB += b[k] * t;
    }
    first = sumA;
    second = sumB;
}

void BitCrusher::rebuild (double& first, double& second) noexcept
{
    // Each channel adds its steps in ring order, as alone; the residual at a position is read once
    // for both.
    double a = channels[0].held, b = channels[1].held;
    const double limit = StepResidualTable::lastPosition;
    // Each unsettled step adds its size times the residual at its position, so a fresh step starts
    // with its band-limited shape and settles into the plain staircase.
    for (size_t k = 0; k < (size_t) ringLength; ++k)
    {
        const double position = stepPositions[k];
        if (position >= limit)
            continue; // settled: T is 0 there
        const double t = StepResidualTable::read (residual, position);
        a += t * channels[0].stepSizes[k];
        b += t * channels[1].stepSizes[k];
        // Positions move on by interpolationStep per inner sample and land exactly on the limit
        // once they are within a step of it, which marks the step settled.
        stepPositions[k] = position >= limit - interpolationStep ? limit : position + interpolationStep;
    }
    first = a;
    second = b;
}

void BitCrusher::processInternalSample (double a, double b, double& outA, double& outB) noexcept
{
    smoother.advanceAll();
    const double mix = mixSmoother.advance (0);
    const double ratio = smoother.getCurrent (rateRatio);

    // Recomputed from the smoothed ratio and shift at every inner sample, replacing the value that
    // the setters derive from the targets.
    interpolationStep = interpolationOn ? std::clamp (ratio * smoother.getCurrent (interpolationShift) * 128.0, 1.0, 128.0) : 128.0;

    const auto w = (size_t) historyWriteIndex;
    channels[0].dry[w] = channels[0].dry[w + historyLength] = a;
    channels[1].dry[w] = channels[1].dry[w + historyLength] = b;
    // The doubled ring gives the sample 22 inner samples back without wrapping, at index w + 128 -
    // 22; this matches the latency reported at 44.1 kHz.
    const size_t dryRead = w + historyLength - drySamplesBack;
    const double dryA = channels[0].dry[dryRead], dryB = channels[1].dry[dryRead];

    if (antiAliasOn)
    {
        // Ratio 0.5 with deviation 1 gives 11000 Hz. antiAliasCutoffHz starts at -1, so the first
        // pass always computes the coefficients.
        const double cutoffHz = std::clamp (ratio * smoother.getCurrent (antiAliasDeviation) * 22000.0, 12.0, 22000.0);
        // The twelve filters share one set of coefficients; computed again only when the
        // smoothed cut-off has moved.
        if (cutoffHz != antiAliasCutoffHz)
        {
            antiAliasCutoffHz = cutoffHz;
            for (auto& filter : antiAlias)
                filter.updateCoefficients (cutoffHz, antiAliasResonance);
        }
        for (auto& filter : antiAlias)
            filter.processStereo (a, b);
    }

    a = quantise (a);
    b = quantise (b);
    // Each sample is stored twice, 128 apart, so sampleAt can read 32 contiguous entries.
    channels[0].wet[w] = channels[0].wet[w + historyLength] = a;
    channels[1].wet[w] = channels[1].wet[w + historyLength] = b;

    // Scaling with the ratio makes the jittered period 1 / (ratio × (1 - 0.9 × jitterAmount × draw
    // / 10000)), so a draw shortens the rate by a proportion rather than by an absolute amount.
    jitterDepth = ratio * 0.9 * jitterAmount;
    // The clock fires when the countdown reaches 0, and the overshoot becomes fraction. Without
    // jitter the countdown gains 1 / ratio: ratio 0.5 adds 2, one reduced sample every second
    // inner sample, while ratio 1 always lands on -1, so fraction is 1 at every sample.
    countdown -= 1.0;
    if (countdown <= 0.0)
    {
        fraction = -countdown;
        newSample = true;
        // The jitter draws from the effect's own generator: the C library's rand() may lock.
        countdown += 1.0 / (ratio - (double) jitter.nextInt (10000) * jitterDepth * 0.0001);
    }
    // The countdown is at least 0 before each decrement, so fraction stays within 0 to 1 and
    // phaseIndex within 0 to sincPhases. sincPhases itself takes sampleAt's guard-row path.
    phaseIndex = std::clamp ((int32_t) (fraction * sincPhases), 0, (int32_t) sincPhases);

    if (newSample)
    {
        newSample = false;
        double v[2];
        sampleAt (phaseIndex, v[0], v[1]);
        const auto r = (size_t) ringWriteIndex;
        for (size_t c = 0; c < 2; ++c)
        {
            // Each new reduced-rate value becomes a step whose size is measured from the previous
            // held value, in the ring slot both channels share.
            channels[c].stepSizes[r] = v[c] - channels[c].held;
            channels[c].held = v[c];
        }
        // An instant that fell further back within the inner sample has a larger fraction, so its
        // residual starts further along.
        stepPositions[r] = interpolationStep * fraction;
        ringWriteIndex = (ringWriteIndex + 1) % ringLength;
    }

    double y[2];
    rebuild (y[0], y[1]);
    y[0] = dcBlocker.processHighPass (y[0], 0);
    y[1] = dcBlocker.processHighPass (y[1], 1);
    channels[0].lastOutput = y[0];
    channels[1].lastOutput = y[1];
    // mix 0 returns the dry sample from 22 inner samples back and mix 1 only the wet output;
    // values between give a linear crossfade.
    outA = dryA + (y[0] - dryA) * mix;
    outB = dryB + (y[1] - dryB) * mix;
}

void BitCrusher::process (double* left, double* right, int32_t numSamples) noexcept
{
    // Converters exist only when prepare found a host rate other than 44100 Hz.
    const bool convert = channels[0].down != nullptr;
    if (! convert)
    {
        processOneByOne (left, right, numSamples);
        return;
    }
    for (int32_t done = 0; done < numSamples;)
    {
        const int32_t count = std::min (runLength, numSamples - done);
        // The batched path runs every sample through the DSP and replays the gate afterwards. That
        // matches the one-by-one path only if the gate cannot close within the run, so any other
        // run goes sample by sample.
        if (gate.staysActiveFor (count))
            processConvertedRun (left + done, right + done, count);
        else
            processOneByOne (left + done, right + done, count);
        done += count;
    }
}

void BitCrusher::processConvertedRun (double* left, double* right, int32_t numSamples) noexcept
{
    // The stages owe each other nothing but their samples in order: the conversion in, the
    // crushing at the inner rate and the conversion out each go through the run before the next,
    // and the processor overlaps one sample's long sums with the next one's instead of waiting on
    // each. The queue and the gate then take the host samples in order as they would one by one.
    auto& cl = channels[0];
    auto& cr = channels[1];
    auto* innerLeft = innerRun[0].data();
    auto* innerRight = innerRun[1].data();
    for (int32_t i = 0; i < numSamples; ++i)
    {
        // The sanitised inputs are kept for the gate checks replayed below.
        hostRun[0][(size_t) i] = sanitised (left[i]);
        hostRun[1][(size_t) i] = sanitised (right[i]);
    }
    // innerCounts[i] receives how many inner samples host sample i produced; inner is their total,
    // and they are processed in place.
    const int inner = cl.down->processRunPair (*cr.down, hostRun[0].data(), hostRun[1].data(), numSamples, innerLeft, innerRight,
                                               innerCounts.data());
    for (int k = 0; k < inner; ++k)
    {
        ditherValue = dither.nextDouble();
        processInternalSample (innerLeft[k], innerRight[k], innerLeft[k], innerRight[k]);
        historyWriteIndex = (historyWriteIndex + 1) % historyLength;
    }
    auto* outerLeft = outerRun[0].data();
    auto* outerRight = outerRun[1].data();
    // outerCounts[k] receives how many host-rate samples inner sample k gave back.
    cl.up->processRunPair (*cr.up, innerLeft, innerRight, inner, outerLeft, outerRight, outerCounts.data());
    // k walks the inner samples and u the up-converted ones. Each host sample pushes the outputs
    // of the inner samples it produced, then pops one, in processOneByOne's order: input check,
    // push, pop, output check, decay.
    int k = 0, u = 0;
    for (int32_t i = 0; i < numSamples; ++i)
    {
        gate.check (hostRun[0][(size_t) i], hostRun[1][(size_t) i]);
        for (const int end = k + innerCounts[(size_t) i]; k < end; ++k)
            for (int j = 0; j < outerCounts[(size_t) k]; ++j, ++u)
                pushQueued (outerLeft[u], outerRight[u]);
        popQueued (left[i], right[i]);
        gate.check (left[i], right[i]);
        gate.decay();
    }
}

void BitCrusher::pushQueued (double l, double r) noexcept
{
    channels[0].queue[(size_t) queueWriteIndex] = l;
    channels[1].queue[(size_t) queueWriteIndex] = r;
    // The read and write indices each wrap at 50 on their own; the distance between them is the
    // count waiting.
    queueWriteIndex = (queueWriteIndex + 1) % queueLength;
}

void BitCrusher::popQueued (double& l, double& r) noexcept
{
    l = channels[0].queue[(size_t) queueReadIndex];
    r = channels[1].queue[(size_t) queueReadIndex];
    queueReadIndex = (queueReadIndex + 1) % queueLength;
}

void BitCrusher::processOneByOne (double* left, double* right, int32_t numSamples) noexcept
{
    const bool convert = channels[0].down != nullptr;
    for (int32_t i = 0; i < numSamples; ++i)
    {
        const double l = sanitised (left[i]);
        const double r = sanitised (right[i]);
        gate.check (l, r);
        if (! gate.isActive())
        {
            // A closed gate outputs silence and feeds no stage. Without conversion the history
            // index still moves on once per host sample.
            left[i] = right[i] = 0.0;
            if (! convert)
                historyWriteIndex = (historyWriteIndex + 1) % historyLength;
            continue;
        }

        if (! convert)
        {
            ditherValue = dither.nextDouble();
            processInternalSample (l, r, left[i], right[i]);
            historyWriteIndex = (historyWriteIndex + 1) % historyLength;
        }
        else
        {
            auto& cl = channels[0];
            auto& cr = channels[1];
            // The two channels' converters are made, reset and fed together: twins throughout.
            const int produced = cl.down->processSamplePair (*cr.down, l, r, cl.downOutput.data(), cr.downOutput.data());
            for (int k = 0; k < produced; ++k)
            {
                ditherValue = dither.nextDouble();
                double a = 0.0, b = 0.0;
                processInternalSample (cl.downOutput[(size_t) k], cr.downOutput[(size_t) k], a, b);
                historyWriteIndex = (historyWriteIndex + 1) % historyLength;
                // Each inner result is up-converted at once and its outputs are queued; the host
                // sample then takes the oldest queued one.
                const int out = cl.up->processSamplePair (*cr.up, a, b, cl.upOutput.data(), cr.upOutput.data());
                for (int j = 0; j < out; ++j)
                    pushQueued (cl.upOutput[(size_t) j], cr.upOutput[(size_t) j]);
            }
            popQueued (left[i], right[i]);
        }
        // The output is checked as well, so the effect's own tail keeps the gate open; then one
        // decay follows per host sample.
        gate.check (left[i], right[i]);
        gate.decay();
    }
}
