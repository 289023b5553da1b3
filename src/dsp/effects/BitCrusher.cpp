#include "dsp/effects/BitCrusher.h"

#include "dsp/blocks/FiniteGuard.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double silenceFloor = 5.960464478e-8;
constexpr double antiAliasResonance = 0.8999999761581421;
} // namespace

const PolyphaseSincTable& BitCrusher::sharedSinc()
{
    static const PolyphaseSincTable table (sincPhases, sincTaps);
    return table;
}

SampleRateConstants BitCrusher::makeInternalConstants()
{
    SampleRateConstants constants;
    constants.setSampleRate (internalRate);
    return constants;
}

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
    gate.prepare (internal);
    for (auto& filter : antiAlias)
        filter.setMode (1);
    smoother.setTarget (rateRatio, targetRateRatio);
    smoother.setTarget (antiAliasDeviation, 1.0);
    smoother.setTarget (interpolationShift, targetInterpolationShift);
    smoother.takeAllTargets();
}

void BitCrusher::prepare (bool sampleRateChanged)
{
    queueWriteIndex = queueReadIndex = 0;
    historyWriteIndex = 0;
    for (auto& channel : channels)
        channel.queue.fill (0.0);
    smoother.takeAllTargets();
    mixSmoother.takeAllTargets();

    const auto hostRate = (int) host.sampleRate;
    if (sampleRateChanged)
    {
        const bool convert = host.sampleRate != internalRate && hostRate > 0;
        // Outputs per input: one internal sample gives at most ceil (host / internal) host samples.
        const auto perInternal = (size_t) std::ceil (host.sampleRate / internalRate) + 1;
        const auto perHost = (size_t) std::ceil (internalRate / std::max (1.0, host.sampleRate)) + 1;
        for (auto& channel : channels)
        {
            if (convert)
            {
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
        targetRateRatio = frequencyToRateRatio (frequencyValue);
        smoother.setTarget (rateRatio, targetRateRatio);
        smoother.takeTarget (rateRatio);
    }
    for (auto& channel : channels)
    {
        if (channel.down != nullptr)
            channel.down->reset();
        if (channel.up != nullptr)
            channel.up->reset();
    }
}

int32_t BitCrusher::getLatency() const noexcept
{
    if (host.sampleRate == internalRate)
        return drySamplesBack;
    return (int32_t) std::lround (host.sampleRate / internalRate * 54.0 + 32.0);
}

double BitCrusher::frequencyToRateRatio (double v) noexcept
{
    const double rate = v >= 0.2 ? 1378.125 * std::exp2 (5.0 * v)
                                 : v / (0.000115580051896725 * v + 0.000049791640913874434) + 13.05369;
    return std::clamp (rate, 44.1, internalRate) / internalRate;
}

void BitCrusher::updateInterpolationFilter() noexcept
{
    interpolationStep = interpolationOn ? std::clamp (targetRateRatio * targetInterpolationShift * 128.0, 1.0, 128.0) : 128.0;
}

void BitCrusher::setBits (int32_t index) noexcept
{
    bitIndex = std::clamp (index, 0, 16);
    levels = std::exp2 ((double) bitIndex);
}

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
    targetInterpolationShift = std::exp2 (7.0 * v);
    smoother.setTarget (interpolationShift, targetInterpolationShift);
    updateInterpolationFilter();
}

void BitCrusher::setMix (double v) noexcept { mixSmoother.setTarget (0, v); }

double BitCrusher::quantise (double x) const noexcept
{
    if (levels > 32768.0)
        return std::clamp (x, -0.999, 0.999);
    const double step = 1.0 / levels;
    x = std::clamp (x + step * ditherAmount * ditherValue * 0.5, -0.999, 0.999 - step);
    return std::floor (x * levels + 0.5) * step;
}

double BitCrusher::sampleAt (const Channel& channel, int phase) const noexcept
{
    const double* window = channel.wet.data() + historyWriteIndex + 97;
    double sum = 0.0;
    if (phase < sincPhases)
    {
        // The same raw values as below, laid out contiguously per phase (taps reversed).
        const double* taps = sinc.getRearranged() + phase * sincTaps + (sincTaps - 1);
        double sum1 = 0.0, sum2 = 0.0, sum3 = 0.0;
        for (int k = 0; k < sincTaps; k += 4)
        {
            sum += window[k] * taps[-k];
            sum1 += window[k + 1] * taps[-k - 1];
            sum2 += window[k + 2] * taps[-k - 2];
            sum3 += window[k + 3] * taps[-k - 3];
        }
        return (sum + sum1) + (sum2 + sum3);
    }
    // A phase equal to the phase count (a fraction of exactly 1, which every sample at the full
    // rate has) reads one entry into the next tap; the table's guard entry keeps the last tap
    // inside it.
    const double* taps = sinc.getRaw() + phase;
    for (int k = 0; k < sincTaps; ++k)
        sum += window[k] * taps[k * sincPhases];
    return sum;
}

double BitCrusher::rebuild (Channel& channel) noexcept
{
    double y = channel.held;
    const double limit = StepResidualTable::lastPosition;
    for (auto& step : channel.ring)
    {
        if (step.position >= limit)
            continue; // settled: T is 0 there
        y += StepResidualTable::read (residual, step.position) * step.size;
        step.position = step.position >= limit - interpolationStep ? limit : step.position + interpolationStep;
    }
    return y;
}

void BitCrusher::processInternalSample (double a, double b, double& outA, double& outB) noexcept
{
    smoother.advanceAll();
    const double mix = mixSmoother.advance (0);
    const double ratio = smoother.getCurrent (rateRatio);

    interpolationStep = interpolationOn ? std::clamp (ratio * smoother.getCurrent (interpolationShift) * 128.0, 1.0, 128.0) : 128.0;

    const auto w = (size_t) historyWriteIndex;
    channels[0].dry[w] = channels[0].dry[w + historyLength] = a;
    channels[1].dry[w] = channels[1].dry[w + historyLength] = b;
    const size_t dryRead = w + historyLength - drySamplesBack;
    const double dryA = channels[0].dry[dryRead], dryB = channels[1].dry[dryRead];

    if (antiAliasOn)
    {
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
    channels[0].wet[w] = channels[0].wet[w + historyLength] = a;
    channels[1].wet[w] = channels[1].wet[w + historyLength] = b;

    jitterDepth = ratio * 0.9 * jitterAmount;
    countdown -= 1.0;
    if (countdown <= 0.0)
    {
        fraction = -countdown;
        newSample = true;
        // The jitter draws from the effect's own generator: the C library's rand() may lock.
        countdown += 1.0 / (ratio - (double) jitter.nextInt (10000) * jitterDepth * 0.0001);
    }
    phaseIndex = std::clamp ((int32_t) (fraction * sincPhases), 0, (int32_t) sincPhases);

    if (newSample)
    {
        newSample = false;
        for (auto& channel : channels)
        {
            const double v = sampleAt (channel, phaseIndex);
            auto& step = channel.ring[(size_t) channel.ringWriteIndex];
            step.size = v - channel.held;
            step.position = interpolationStep * fraction;
            channel.held = v;
            channel.ringWriteIndex = (channel.ringWriteIndex + 1) % ringLength;
        }
    }

    double y[2] { rebuild (channels[0]), rebuild (channels[1]) };
    y[0] = dcBlocker.processHighPass (y[0], 0);
    y[1] = dcBlocker.processHighPass (y[1], 1);
    channels[0].lastOutput = y[0];
    channels[1].lastOutput = y[1];
    outA = dryA + (y[0] - dryA) * mix;
    outB = dryB + (y[1] - dryB) * mix;
}

void BitCrusher::process (double* left, double* right, int32_t numSamples) noexcept
{
    const bool convert = channels[0].down != nullptr;
    for (int32_t i = 0; i < numSamples; ++i)
    {
        const double l = std::abs (left[i]) < silenceFloor ? 0.0 : finiteOrZero (left[i]);
        const double r = std::abs (right[i]) < silenceFloor ? 0.0 : finiteOrZero (right[i]);
        gate.check (l, r);
        if (! gate.isActive())
        {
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
            const int produced = cl.down->processSample (l, cl.downOutput.data());
            cr.down->processSample (r, cr.downOutput.data());
            for (int k = 0; k < produced; ++k)
            {
                ditherValue = dither.nextDouble();
                double a = 0.0, b = 0.0;
                processInternalSample (cl.downOutput[(size_t) k], cr.downOutput[(size_t) k], a, b);
                historyWriteIndex = (historyWriteIndex + 1) % historyLength;
                const int out = cl.up->processSample (a, cl.upOutput.data());
                cr.up->processSample (b, cr.upOutput.data());
                for (int j = 0; j < out; ++j)
                {
                    cl.queue[(size_t) queueWriteIndex] = cl.upOutput[(size_t) j];
                    cr.queue[(size_t) queueWriteIndex] = cr.upOutput[(size_t) j];
                    queueWriteIndex = (queueWriteIndex + 1) % queueLength;
                }
            }
            left[i] = cl.queue[(size_t) queueReadIndex];
            right[i] = cr.queue[(size_t) queueReadIndex];
            queueReadIndex = (queueReadIndex + 1) % queueLength;
        }
        gate.check (left[i], right[i]);
        gate.decay();
    }
}
