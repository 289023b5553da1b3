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
constexpr int centreTap = 32;

/** The Blackman-windowed sinc for an output that lies frac of an input after the centre tap. */
void fillKernel (double* kernel, double frac, double cutoff) noexcept
{
    for (int k = 0; k < ResamplerCore::numTaps; ++k)
    {
        const double x = k - centreTap - frac;
        const double px = pi * x;
        const double h = px == 0.0 ? cutoff : std::sin (pi * cutoff * x) / px;
        const double u = (k - frac) / (ResamplerCore::numTaps - 1);
        const double weight = (u < 0.0 || u > 1.0) ? 0.0 : 0.42 - 0.5 * std::cos (2.0 * pi * u) + 0.08 * std::cos (4.0 * pi * u);
        kernel[k] = h * weight;
    }
}
} // namespace

ResamplerCore::ResamplerCore (const int inputRate, const int outputRate, const int maxKernels)
{
    const int a = std::max (1, inputRate);
    const int b = std::max (1, outputRate);
    const int g = juce::BigInteger (a).findGreatestCommonDivisor (juce::BigInteger (b)).toInteger();
    numPhases = b / g;
    inputStep = a / g;
    step = (double) inputStep / (double) numPhases;
    cutoff = std::min ((double) b / (double) a, 1.0);

    history.assign ((size_t) (2 * numTaps), 0.0);
    stepTable.assign ((size_t) numPhases, 0);
    for (int j = 0; j < numPhases; ++j)
        stepTable[(size_t) j] = (int) std::floor (j * step) - (int) std::floor ((j - 1) * step);

    if (numPhases <= std::max (2, maxKernels))
    {
        kernels.assign ((size_t) numPhases * numTaps, 0.0);
        for (int j = 0; j < numPhases; ++j)
        {
            const double t = j * step;
            fillKernel (kernels.data() + (size_t) j * numTaps, t - std::floor (t), cutoff);
        }
        return;
    }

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
    readPosition = 0;
}

void ResamplerCore::store (const double input) noexcept
{
    history[(size_t) (writePosition + numTaps)] = input;
    history[(size_t) writePosition] = input;
    if (++writePosition >= numTaps)
        writePosition = 0;
}

double ResamplerCore::sumForPhase (const int phase) noexcept
{
    // history[w] is the oldest of the last 65 inputs, history[w + 64] the newest.
    readPosition = writePosition;
    const double* h = history.data() + writePosition;
    double sum = 0.0;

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
        sum = sum0 + w * (sum1 - sum0);
    }

    lastSum = sum;
    return sum;
}

const double* ResamplerCore::gridKernelsFor (const int phase, double& weight) const noexcept
{
    // The same fraction the kernel of this phase would have been made for, placed on the grid.
    const double t = phase * step;
    const double position = (t - std::floor (t)) * kernelGrid;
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
    const auto w = (size_t) writePosition;
    history[w + numTaps] = input;
    history[w] = input;
    twin.history[w + numTaps] = twinInput;
    twin.history[w] = twinInput;
    if (++writePosition >= numTaps)
        writePosition = 0;
    twin.writePosition = writePosition;
}

void ResamplerCore::sumForPhasePair (ResamplerCore& twin, const int phase, double& sum, double& twinSum) noexcept
{
    // Twins hold the same kernels, so this one's serve both; each channel keeps its own chain of
    // additions in the order sumForPhase adds, and the two chains overlap.
    readPosition = twin.readPosition = writePosition;
    const double* h = history.data() + writePosition;
    const double* g = twin.history.data() + writePosition;
    double a = 0.0, b = 0.0;

    if (kernelGrid == 0)
    {
        const double* k = kernels.data() + (size_t) phase * numTaps;
        for (int i = 0; i < numTaps; ++i)
        {
            a += h[i] * k[i];
            b += g[i] * k[i];
        }
    }
    else
    {
        double w = 0.0;
        const double* k0 = gridKernelsFor (phase, w);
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
        b = b0 + w * (b1 - b0);
    }

    lastSum = sum = a;
    twin.lastSum = twinSum = b;
}

int Upsampler::processSample (const double input, double* output) noexcept
{
    store (input);
    int count = 0;
    output[count++] = sumForPhase (currentPhase);
    advancePhase();
    while (stepTable[(size_t) currentPhase] == 0)
    {
        output[count++] = sumForPhase (currentPhase);
        advancePhase();
    }
    countdown = stepTable[(size_t) currentPhase];
    return count;
}

int Upsampler::skipSample() noexcept
{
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
    passTimingTo (twin);
    return count;
}

int Downsampler::processSample (const double input, double* output) noexcept
{
    const int d = countdown;
    countdown = d - 1;
    store (input);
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
    return d < 2 ? 1 : 0;
}

bool create (std::unique_ptr<ResamplerCore>& target, const int inputRate, const int outputRate)
{
    if (inputRate <= 0 || outputRate <= 0)
    {
        target.reset();
        return false;
    }
    if (inputRate < outputRate)
        target = std::make_unique<Upsampler> (inputRate, outputRate);
    else
        target = std::make_unique<Downsampler> (inputRate, outputRate);
    return true;
}
} // namespace Resampler
