/*
 * Implements the two polyphase converters. The constructor reduces the rate ratio, builds the step
 * table and fills the kernels, either one per phase or on a grid of fractions. store writes each
 * input into a doubled ring, so any 65-input window reads without wrapping, and sumForPhase dots
 * that window with a kernel. Upsampler and Downsampler differ only in timing: the upsampler keeps
 * giving outputs while the step table reads 0, while the downsampler counts inputs down to the
 * next entry. The pair and run variants feed a twin's history for a second channel, advance only
 * this converter's timing, and then copy it to the twin.
 */
#include "dsp/blocks/Resampler.h"

#include "dsp/blocks/DspMath.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace Resampler
{
namespace
{
using DspMath::pi;
// The middle of the 65 taps: an output lies this many inputs plus frac after the oldest sample of
// its window.
constexpr int centreTap = 32;

/** The Blackman-windowed sinc for an output that lies frac of an input after the centre tap. */
void fillKernel (double* kernel, double frac, double cutoff) noexcept
{
    for (int k = 0; k < ResamplerCore::numTaps; ++k)
    {
        // Distance in inputs from tap k to the output; frac 0.5 puts taps 32 and 33 at -0.5 and
        // +0.5.
        const double x = k - centreTap - frac;
        const double px = pi * x;
        // sin(pi c x) / (pi x) tends to c as x goes to 0, so the centre tap takes the cut-off
        // directly instead of dividing by zero.
        const double h = px == 0.0 ? cutoff : std::sin (pi * cutoff * x) / px;
        // The window slides by the same frac as the sinc, so its peak stays on the output. Taps
        // whose u falls below 0 (tap 0 when frac > 0) get weight 0.
        const double u = (k - frac) / (ResamplerCore::numTaps - 1);
        const double weight = (u < 0.0 || u > 1.0) ? 0.0 : 0.42 - 0.5 * std::cos (2.0 * pi * u) + 0.08 * std::cos (4.0 * pi * u);
        kernel[k] = h * weight;
    }
}
} // namespace

ResamplerCore::ResamplerCore (const int inputRate, const int outputRate, const int maxKernels)
{
    // Rates below 1 are raised to 1 so the divisor and the divisions never see zero.
    const int a = std::max (1, inputRate);
    const int b = std::max (1, outputRate);
    // 44100 to 48000: the divisor is 300, giving 160 phases, an input step of 147 and a step of
    // 0.91875 inputs per output.
    const int g = juce::BigInteger (a).findGreatestCommonDivisor (juce::BigInteger (b)).toInteger();
    numPhases = b / g;
    inputStep = a / g;
    step = (double) inputStep / (double) numPhases;
    // Below 1 only when the input rate is higher: 48000 to 44100 gives 0.91875. This narrows the
    // sinc so its passband ends at the output's Nyquist frequency.
    cutoff = std::min ((double) b / (double) a, 1.0);

    // Twice the ring length, because store writes each input at w and at w + ringLength. Every
    // window of 65 starting in the first copy then runs straight on.
    history.assign ((size_t) (2 * ringLength), 0.0);
    stepTable.assign ((size_t) numPhases, 0);
    for (int j = 0; j < numPhases; ++j)
        stepTable[(size_t) j] = (int) std::floor (j * step) - (int) std::floor ((j - 1) * step);

    // Few enough phases for one kernel each: 160 phases at the default cap of 1024 take this path.
    if (numPhases <= std::max (2, maxKernels))
    {
        kernels.assign ((size_t) numPhases * numTaps, 0.0);
        for (int j = 0; j < numPhases; ++j)
        {
            const double t = j * step;
            // The fractional part of the output's position in inputs is what sets its kernel.
            fillKernel (kernels.data() + (size_t) j * numTaps, t - std::floor (t), cutoff);
        }
        return;
    }

    // Past the cap, kernels sit at maxKernels evenly spaced fractions from 0 to 1 inclusive; the
    // default gives a grid of 1023.
    kernelGrid = std::max (2, maxKernels) - 1;
    kernels.assign ((size_t) (kernelGrid + 1) * numTaps, 0.0);
    for (int point = 0; point <= kernelGrid; ++point)
        fillKernel (kernels.data() + (size_t) point * numTaps, (double) point / kernelGrid, cutoff);
}

void ResamplerCore::reset() noexcept
{
    currentPhase = 0;
    std::fill (history.begin(), history.end(), 0.0);
    writePosition = 0;
}

void ResamplerCore::store (const double input) noexcept
{
    // Both copies hold the same value, so windowStart can always read 65 in a row.
    history[(size_t) (writePosition + ringLength)] = input;
    history[(size_t) writePosition] = input;
    if (++writePosition >= ringLength)
        writePosition = 0;
}

double ResamplerCore::sumForPhase (const int phase) noexcept
{
    // history[w] is the oldest of the last 65 inputs, history[w + 64] the newest.
    const double* h = history.data() + windowStart();
    double sum = 0.0;

    // One kernel per phase: a plain dot product of the window with that phase's kernel.
    if (kernelGrid == 0)
    {
        const double* k = kernels.data() + (size_t) phase * numTaps;
        for (int i = 0; i < numTaps; ++i)
            sum += h[i] * k[i];
    }
    else
    {
        double w = 0.0;
        const double* k0 = gridKernelsFor (phase, w);
        const double* k1 = k0 + numTaps;
        double sum0 = 0.0, sum1 = 0.0;
        for (int i = 0; i < numTaps; ++i)
        {
            sum0 += h[i] * k0[i];
            sum1 += h[i] * k1[i];
        }
        // Linear in the kernel, so this matches a dot product with the kernel interpolated by w.
        // sumWindowPair repeats this exact expression so its results agree bit for bit.
        sum = sum0 + w * (sum1 - sum0);
    }

    return sum;
}

const double* ResamplerCore::gridKernelsFor (const int phase, double& weight) const noexcept
{
    // The same fraction the kernel of this phase would have been made for, placed on the grid.
    const double t = phase * step;
    // With a grid of 1023, a fraction of 0.5 gives position 511.5, so kernels 511 and 512 are used
    // with weight 0.5.
    const double position = (t - std::floor (t)) * kernelGrid;
    // The min keeps g + 1, the second kernel, inside the grid even if position rounds up to
    // kernelGrid.
    const int g = std::min ((int) position, kernelGrid - 1);
    weight = position - g;
    return kernels.data() + (size_t) g * numTaps;
}

bool ResamplerCore::isTwinOf (const ResamplerCore& other) const noexcept
{
    // The kernels follow from the reduced ratio, the cut-off and the grid alone.
    return typeid (*this) == typeid (other) && numPhases == other.numPhases && inputStep == other.inputStep
           && cutoff == other.cutoff && kernelGrid == other.kernelGrid && tapCount == other.tapCount
           && currentPhase == other.currentPhase && countdown == other.countdown
           && writePosition == other.writePosition;
}

void ResamplerCore::storePair (ResamplerCore& twin, const double input, const double twinInput) noexcept
{
    // The twin is written at this converter's position, which is correct only while the two
    // positions match, as isTwinOf requires.
    const auto w = (size_t) writePosition;
    history[w + ringLength] = input;
    history[w] = input;
    twin.history[w + ringLength] = twinInput;
    twin.history[w] = twinInput;
    if (++writePosition >= ringLength)
        writePosition = 0;
    // Only this converter advanced the position, so the twin is brought level with it.
    twin.writePosition = writePosition;
}

void ResamplerCore::sumForPhasePair (ResamplerCore& twin, const int phase, double& sum, double& twinSum) noexcept
{
    sumWindowPair (twin, { windowStart(), phase }, sum, twinSum);
}

void ResamplerCore::sumWindowPair (const ResamplerCore& twin, const Due& due, double& sum, double& twinSum) const noexcept
{
    // Twins hold the same kernels, so this one's serve both; each channel keeps its own chain of
    // additions in the order sumForPhase adds, and the two chains overlap.
    const double* h = history.data() + due.start;
    const double* g = twin.history.data() + due.start;
    double a = 0.0, b = 0.0;

    if (kernelGrid == 0)
    {
        // Both channels read the same kernel, indexed from this converter's table.
        const double* k = kernels.data() + (size_t) due.phase * numTaps;
        for (int i = 0; i < numTaps; ++i)
        {
            a += h[i] * k[i];
            b += g[i] * k[i];
        }
    }
    else
    {
        double w = 0.0;
        const double* k0 = gridKernelsFor (due.phase, w);
        const double* k1 = k0 + numTaps;
        double a0 = 0.0, a1 = 0.0, b0 = 0.0, b1 = 0.0;
        for (int i = 0; i < numTaps; ++i)
        {
            a0 += h[i] * k0[i];
            a1 += h[i] * k1[i];
            b0 += g[i] * k0[i];
            b1 += g[i] * k1[i];
        }
        a = a0 + w * (a1 - a0);
        // The same interpolation expression as sumForPhase, applied to each channel.
        b = b0 + w * (b1 - b0);
    }
    sum = a;
    twinSum = b;
}

void ResamplerCore::sumDuePairs (const ResamplerCore& twin, const Due* due, const int count, double* output,
                                 double* twinOutput) const noexcept
{
    int done = 0;
    if (kernelGrid == 0)
    {
        // Two outputs' four chains side by side, each in the order it has alone.
        for (; done + 2 <= count; done += 2)
        {
            const double* h0 = history.data() + due[done].start;
            const double* g0 = twin.history.data() + due[done].start;
            const double* h1 = history.data() + due[done + 1].start;
            const double* g1 = twin.history.data() + due[done + 1].start;
            const double* k0 = kernels.data() + (size_t) due[done].phase * numTaps;
            const double* k1 = kernels.data() + (size_t) due[done + 1].phase * numTaps;
            double a0 = 0.0, b0 = 0.0, a1 = 0.0, b1 = 0.0;
            for (int i = 0; i < numTaps; ++i)
            {
                a0 += h0[i] * k0[i];
                b0 += g0[i] * k0[i];
                a1 += h1[i] * k1[i];
                b1 += g1[i] * k1[i];
            }
            output[done] = a0;
            twinOutput[done] = b0;
            output[done + 1] = a1;
            twinOutput[done + 1] = b1;
        }
    }
    // The remainder: the odd last output, or every output on the kernel grid. With one kernel per
    // phase, five owed outputs go as two pairs and then one here.
    for (; done < count; ++done)
        sumWindowPair (twin, due[done], output[done], twinOutput[done]);
}

int Upsampler::processSample (const double input, double* output) noexcept
{
    // Stored before summing, so the first output's window ends with this input.
    store (input);
    int count = 0;
    output[count++] = sumForPhase (currentPhase);
    advancePhase();
    // A zero entry means the next phase needs no new input. One input can give up to
    // ceil(numPhases / inputStep) outputs, and output must have room for that many.
    while (stepTable[(size_t) currentPhase] == 0)
    {
        output[count++] = sumForPhase (currentPhase);
        advancePhase();
    }
    // An upsampler's step entries are only 0 or 1, so this leaves 1.
    countdown = stepTable[(size_t) currentPhase];
    return count;
}

int Upsampler::skipSample() noexcept
{
    // The current phase always takes its output first, as processSample's does. Nothing is stored,
    // and the history and its position stay as they were.
    int count = 1;
    advancePhase();
    while (stepTable[(size_t) currentPhase] == 0)
    {
        ++count;
        advancePhase();
    }
    countdown = stepTable[(size_t) currentPhase];
    return count;
}

int Upsampler::processSamplePair (ResamplerCore& twin, const double input, const double twinInput, double* output,
                                  double* twinOutput) noexcept
{
    // Debug builds only: a non-twin would be summed with the wrong position or timing.
    jassert (isTwinOf (twin));
    storePair (twin, input, twinInput);
    int count = 0;
    sumForPhasePair (twin, currentPhase, output[count], twinOutput[count]);
    ++count;
    advancePhase();
    while (stepTable[(size_t) currentPhase] == 0)
    {
        sumForPhasePair (twin, currentPhase, output[count], twinOutput[count]);
        ++count;
        advancePhase();
    }
    countdown = stepTable[(size_t) currentPhase];
    // The loop advanced only this converter's phase and countdown.
    passTimingTo (twin);
    return count;
}

int Downsampler::processSample (const double input, double* output) noexcept
{
    // The countdown before this input decides. After an output it holds the next step entry, so
    // with 2:1 (entry 2) every second input gives an output. The first input gives one at once
    // because the countdown starts at 0.
    const int d = countdown;
    countdown = d - 1;
    store (input);
    // Stored even when no output is due, so later windows stay complete.
    if (d >= 2)
        return 0;

    output[0] = sumForPhase (currentPhase);
    advancePhase();
    countdown = stepTable[(size_t) currentPhase];
    return 1;
}

int Downsampler::skipSample() noexcept
{
    const int d = countdown;
    countdown = d - 1;
    // The same countdown as processSample, without storing the input.
    if (d >= 2)
        return 0;
    advancePhase();
    countdown = stepTable[(size_t) currentPhase];
    return 1;
}

int Downsampler::processSamplePair (ResamplerCore& twin, const double input, const double twinInput, double* output,
                                    double* twinOutput) noexcept
{
    jassert (isTwinOf (twin));
    const int d = countdown;
    countdown = d - 1;
    storePair (twin, input, twinInput);
    if (d < 2)
    {
        sumForPhasePair (twin, currentPhase, output[0], twinOutput[0]);
        advancePhase();
        countdown = stepTable[(size_t) currentPhase];
    }
    passTimingTo (twin);
    // Both channels always give the same count, because the timing is shared.
    return d < 2 ? 1 : 0;
}

template <typename TakeInput>
int ResamplerCore::runPairs (ResamplerCore& twin, const double* input, const double* twinInput, const int n, double* output,
                             double* twinOutput, int* counts, TakeInput takeInput) noexcept
{
    jassert (isTwinOf (twin));
    // The timing and the stores as processSamplePair takes them; the sums wait until maxRun
    // inputs have come (a window stays whole that long) or, at high output rates, the list of
    // owed outputs is full.
    constexpr int dueCapacity = 2 * maxRun;
    // On the stack, so a run allocates nothing. A full list is summed early by owe.
    Due due[dueCapacity];
    int dueCount = 0, total = 0;
    const auto sumOwed = [&] {
        sumDuePairs (twin, due, dueCount, output + total, twinOutput + total);
        total += dueCount;
        dueCount = 0;
    };
    const auto owe = [&] {
        if (dueCount == dueCapacity)
            sumOwed();
        // Recorded after the input's store. The window stays intact for 64 more stores, since the
        // ring holds 65 + 64 inputs, and the run's sums come within 63.
        due[dueCount++] = { windowStart(), currentPhase };
    };
    for (int i = 0; i < n; ++i)
    {
        counts[i] = takeInput (input[i], twinInput[i], owe);
        // At each 64-input boundary, before the oldest owed window can be overwritten.
        if ((i + 1) % maxRun == 0)
            sumOwed();
    }
    // Sums whatever remains from a final run shorter than 64 inputs.
    sumOwed();
    passTimingTo (twin);
    return total;
}

int Upsampler::processRunPair (ResamplerCore& twin, const double* input, const double* twinInput, const int n,
                               double* output, double* twinOutput, int* counts) noexcept
{
    return runPairs (twin, input, twinInput, n, output, twinOutput, counts, [this, &twin] (double x, double y, const auto& owe) {
        storePair (twin, x, y);
        int count = 0;
        // A do-while, because the current phase always gives one output, as in processSample.
        do
        {
            owe();
            ++count;
            advancePhase();
        } while (stepTable[(size_t) currentPhase] == 0);
        countdown = stepTable[(size_t) currentPhase];
        return count;
    });
}

int Downsampler::processRunPair (ResamplerCore& twin, const double* input, const double* twinInput, const int n,
                                 double* output, double* twinOutput, int* counts) noexcept
{
    return runPairs (twin, input, twinInput, n, output, twinOutput, counts, [this, &twin] (double x, double y, const auto& owe) {
        const int d = countdown;
        countdown = d - 1;
        storePair (twin, x, y);
        if (d >= 2)
            return 0;
        owe();
        // Advanced after owe, so the recorded phase is the one in force for this output.
        advancePhase();
        countdown = stepTable[(size_t) currentPhase];
        return 1;
    });
}

bool create (std::unique_ptr<ResamplerCore>& target, const int inputRate, const int outputRate)
{
    if (inputRate <= 0 || outputRate <= 0)
    {
        target.reset();
        return false;
    }
    // Equal rates get a Downsampler: one phase with step entry 1, so every input gives one output.
    if (inputRate < outputRate)
        target = std::make_unique<Upsampler> (inputRate, outputRate);
    else
        target = std::make_unique<Downsampler> (inputRate, outputRate);
    return true;
}
} // namespace Resampler
