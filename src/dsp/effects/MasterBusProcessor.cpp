/*
 * Runs the engine's final stage sample by sample: each input sample is made finite, optionally
 * split into three bands by oversampled one-pole crossovers, compressed per band or delayed to
 * match, summed under the solo rules, then limited, scaled by the output volume and soft-clipped.
 * Setters record targets on the shared ParameterSmoother or forward to the compressors and
 * limiter; the per-sample loop advances the smoothed values, so crossovers, make-ups and volume
 * glide. prepare sizes the alignment delays for the longest look-ahead at the current rate. A
 * SilenceWatch tracks whether the processor has been quiet long enough for its memory to empty,
 * and the first sound afterwards settles every smoothed value.
 */
#include "dsp/effects/MasterBusProcessor.h"

#include "dsp/blocks/FiniteGuard.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <cmath>

namespace
{
// Longest look-ahead the band compressors can be given (the "5ms" mode).
constexpr double longestLookAheadSeconds = 0.005;

constexpr int groupLowBand1 = 0;  // low-pass, corner 2 f1
constexpr int groupLowBand2 = 1;  // low-pass, corner 2 f2
constexpr int groupHighBand2 = 2; // high-pass, corner f1 / 2
constexpr int groupHighBand3 = 3; // high-pass, corner f2 / 2
} // namespace

// The smoother holds six values: 0 output volume, 1 and 2 the crossover frequencies, 3 to 5 the
// band make-ups.
MasterBusProcessor::MasterBusProcessor (const SampleRateConstants& sampleRateConstants)
    : constants (sampleRateConstants),
      bandCompressors { { Compressor (sampleRateConstants), Compressor (sampleRateConstants),
                          Compressor (sampleRateConstants) } },
      smoother (sampleRateConstants, 6),
      limiter (sampleRateConstants, 2000)
{
    // Until setLookAheadMode is called the compressors have no look-ahead.
    for (auto& c : bandCompressors)
        c.setLookAheadTime (0.0);
    for (auto& line : bandDelays)
        line = std::make_unique<StereoDelayLine> (bandDelayCapacity);
    for (auto& group : crossover)
        group = std::make_unique<OnePoleFilter> (sampleRateConstants);
    // The loop below relies on the three band meters being consecutive in MeterIndex.
    meters[outputLeftMeter] = std::make_unique<LevelMeter> (sampleRateConstants, outputScale);
    meters[outputRightMeter] = std::make_unique<LevelMeter> (sampleRateConstants, outputScale);
    for (int m = band1ReductionMeter; m <= band3ReductionMeter; ++m)
        meters[(size_t) m] = std::make_unique<LevelMeter> (sampleRateConstants, reductionScale);
}

MasterBusProcessor::~MasterBusProcessor() = default;

// ---------------------------------------------------------------------------------------------
// Preparation and latency

void MasterBusProcessor::prepare (int blockSize)
{
    // A block size of 0 or less is passed on as 1.
    limiter.reset (std::max (blockSize, 1));
    for (auto& c : bandCompressors)
    {
        // A look-ahead change arrives while audio runs; the lines must already hold the longest.
        c.reserveLookAheadTime (longestLookAheadSeconds);
        c.reset();
    }
    for (auto& group : crossover)
        group->updateCoefficients();
    // Every section state of all four crossover groups starts at 0.
    for (auto& group : crossoverStates)
        for (auto& section : group)
            section = {};
    smoother.prepare();
    // Smoothed values start at their targets, and the watch starts as having stood still, so the
    // first sound also settles the compressors and limiter.
    smoother.takeAllTargets();
    quietWatch.standStill();

    // The compressors have just re-derived their look-ahead for the current rate; the delays that
    // stand in for a disabled band must follow, or enabled and disabled bands comb against each
    // other and the reported latency stops matching the sound.
    const auto longest = (int) (longestLookAheadSeconds * constants.sampleRate) + 1;
    // At 48 kHz longest is 241 samples, so the 1000-sample lines stay; at 200 kHz longest is 1001
    // and the lines are replaced by 1002-sample ones.
    for (auto& line : bandDelays)
        if (line->getCapacity() <= longest)
            line = std::make_unique<StereoDelayLine> (longest + 1);
    alignBandDelays();
}

void MasterBusProcessor::alignBandDelays()
{
    // The write position keeps running, as it does in the compressors' look-ahead lines: both then
    // read the input D samples back from the next sample on. Restarting it at 0 would play stale
    // samples in the disabled bands against the compressed ones for D samples.
    const auto delay = bandCompressors[0].getLookAheadSamples();
    for (auto& line : bandDelays)
    {
        // A line needs a capacity above its delay.
        if (delay >= line->getCapacity())
            line = std::make_unique<StereoDelayLine> (delay + 1);
        if (delay != line->getDelay())
            line->setDelay (delay);
    }
}

int MasterBusProcessor::getLatencySamples() const noexcept
{
    // Disabled bands are delayed by the same look-ahead, so the figure holds whichever bands are
    // enabled; a bypassed stage adds nothing.
    return (multibandActive ? bandCompressors[0].getLookAheadSamples() : 0)
           + (limiterActive ? limiter.getLookAheadSamples() : 0);
}

int MasterBusProcessor::getBandDelaySamples (int band) const noexcept
{
    return isValidBand (band) ? bandDelays[(size_t) band]->getDelay() : 0;
}

void MasterBusProcessor::settleSmoothedValues() noexcept
{
    // The crossover groups take their corners from the smoothed values at every sample, before
    // they filter it: they follow by themselves.
    smoother.takeAllTargets();
    for (auto& c : bandCompressors)
        c.settleSmoothedValues();
    limiter.settleSmoothedValues();
}

// ---------------------------------------------------------------------------------------------
// Setters

int MasterBusProcessor::memorySamples() const noexcept
{
    // Example at 48 kHz with a latency of 240 samples: 240 + 480 = 720 samples.
    return getLatencySamples() + (int) (0.01 * constants.sampleRate);
}

void MasterBusProcessor::keepStandingStill() noexcept
{
    // The hold comes from the memory before the change, so a processor already quiet that long
    // still counts as having stood still once a longer memory takes over.
    quietWatch.setHoldSamples (memorySamples());
    quietWatch.keepStandingStill();
}

void MasterBusProcessor::setLookAheadMode (int modeIndex)
{
    // Called before the look-ahead changes, as the new mode can lengthen the memory.
    keepStandingStill();
    const double seconds = modeIndex == 0 ? 0.005 : (modeIndex == 1 ? 0.001 : 0.0);
    for (auto& c : bandCompressors)
        c.setLookAheadTime (seconds);
    // Disabled bands follow the new look-ahead at once.
    alignBandDelays();
}

void MasterBusProcessor::setBandEnabled (int band, bool shouldBeEnabled) noexcept
{
    if (isValidBand (band))
        bandEnabled[(size_t) band] = shouldBeEnabled;
}

void MasterBusProcessor::setBandAttack (int band, double ms) noexcept
{
    if (isValidBand (band) && std::isfinite (ms))
        bandCompressors[(size_t) band].setAttackTime (std::max (ms, 0.0));
}

void MasterBusProcessor::setBandRelease (int band, double ms) noexcept
{
    if (isValidBand (band) && std::isfinite (ms))
        bandCompressors[(size_t) band].setReleaseTime (std::max (ms, 0.0));
}

void MasterBusProcessor::setBandThreshold (int band, double dB) noexcept
{
    if (isValidBand (band) && std::isfinite (dB))
        bandCompressors[(size_t) band].setThreshold (dB);
}

void MasterBusProcessor::setBandRatio (int band, double ratio) noexcept
{
    // Below 1 the gain-table index would turn negative; the parameter starts at 1.
    if (isValidBand (band) && ! std::isnan (ratio))
        bandCompressors[(size_t) band].setRatio (std::max (ratio, 1.0));
}

void MasterBusProcessor::setBandSolo (int band, bool shouldBeSoloed) noexcept
{
    if (isValidBand (band))
        bandSolo[(size_t) band] = shouldBeSoloed;
}

void MasterBusProcessor::setBandMakeUp (int band, double dB) noexcept
{
    // Example: 6 dB gives about 1.995; a dB value too large for a finite gain, or NaN, is dropped.
    const auto gain = std::pow (10.0, dB / 20.0);
    if (isValidBand (band) && std::isfinite (gain))
        smoother.setTarget (3 + band, gain);
}

void MasterBusProcessor::setCrossoverFrequency (int index, double hz) noexcept
{
    if ((index == 0 || index == 1) && std::isfinite (hz))
        smoother.setTarget (1 + index, hz);
}

void MasterBusProcessor::setLimiterThreshold (double dB) noexcept
{
    if (! std::isfinite (dB))
        return;
    limiter.setThresholdTarget (dB);
    // The make-up mirrors the threshold: a -6 dB threshold gets +6 dB of make-up.
    limiter.setMakeUpTarget (-dB);
}

void MasterBusProcessor::setLimiterAttack (double ms) noexcept
{
    if (std::isfinite (ms))
        limiter.setAttackTime (std::max (ms, 0.0));
}

void MasterBusProcessor::setLimiterRelease (double ms) noexcept
{
    if (std::isfinite (ms))
        limiter.setReleaseTime (std::max (ms, 0.0));
}

void MasterBusProcessor::setOutputVolume (double normalised) noexcept
{
    if (! std::isfinite (normalised))
        return;
    const auto n = (float) normalised;
    // Square law computed in float: 0.5 gives 1.0, 1.0 gives 4.0 and 0 gives silence.
    smoother.setTarget (outputVolumeValue, (double) (4.0f * n * n));
}

void MasterBusProcessor::setProcessingQuality (int quality) noexcept
{
    softClip.setQuality (quality);
}

double MasterBusProcessor::getMeterValue (int meterIndex) const noexcept
{
    if (meterIndex < 0 || meterIndex >= numMeters)
        return 0.0;
    return meters[(size_t) meterIndex]->getPublished();
}

// ---------------------------------------------------------------------------------------------
// Processing

void MasterBusProcessor::updateCrossoverGroup (int group, double cornerHz) noexcept
{
    // setCutoff ignores an unchanged corner, clamps to 0.001 Hz .. Nyquist of the host rate and
    // recomputes the coefficient; the other five sections of the group share it.
    crossover[(size_t) group]->setCutoff (cornerHz);
}

void MasterBusProcessor::processBands (double& left, double& right) noexcept
{
    // Neighbouring bands overlap by an octave each side of a crossover: with f1 = 200 Hz the
    // band-1 low-pass sits at 400 Hz and the band-2 high-pass at 100 Hz.
    updateCrossoverGroup (groupLowBand1, 2.0 * smoother.advance (1));
    updateCrossoverGroup (groupHighBand2, 0.5 * smoother.advance (1));
    updateCrossoverGroup (groupLowBand2, 2.0 * smoother.advance (2));
    updateCrossoverGroup (groupHighBand3, 0.5 * smoother.advance (2));

    // One section: v = (x - s) G, low-pass s + v, new state low-pass + v, high-pass x - low-pass.
    const auto runGroup = [this] (int group, bool highPass, double x, int channel) noexcept
    {
        const auto G = crossover[(size_t) group]->getNormalisedGain();
        // The six sections run in series, each filtering the previous section's output; channel
        // selects the left or right state.
        for (auto& section : crossoverStates[(size_t) group])
        {
            auto& s = section[(size_t) channel];
            const auto v = (x - s) * G;
            const auto lp = s + v;
            s = lp + v;
            x = highPass ? x - lp : lp;
        }
        return x;
    };

    const auto bandPath = [&runGroup] (int band, double x, int channel) noexcept
    {
        // Band 2 is the high-pass at f1 / 2 followed by the low-pass at 2 f2; any index other than
        // 0 and 1 takes the band-3 path.
        switch (band)
        {
            case 0: return runGroup (groupLowBand1, false, x, channel);
            case 1: return runGroup (groupLowBand2, false, runGroup (groupHighBand2, true, x, channel), channel);
            default: return runGroup (groupHighBand3, true, x, channel);
        }
    };

    std::array<double, numBands> bandLeft {}, bandRight {};
    for (int band = 0; band < numBands; ++band)
    {
        const auto b = (size_t) band;
        // Each band and channel has its own half-band stages, so bands share no oversampling
        // state; both sub-samples pass through the same section states in order, so the crossovers
        // run at twice the rate.
        const auto upLeft = upsamplers[b][0].upsample (left);
        const auto upRight = upsamplers[b][1].upsample (right);
        const auto l0 = bandPath (band, upLeft[0], 0);
        const auto r0 = bandPath (band, upRight[0], 1);
        const auto l1 = bandPath (band, upLeft[1], 0);
        const auto r1 = bandPath (band, upRight[1], 1);
        bandLeft[b] = downsamplers[b][0].downsample (l0, l1);
        bandRight[b] = downsamplers[b][1].downsample (r0, r1);
    }

    bool anySolo = false;
    for (int band = 0; band < numBands; ++band)
    {
        const auto b = (size_t) band;
        auto& meter = *meters[(size_t) (band1ReductionMeter + band)];
        if (bandEnabled[b])
        {
            auto& compressor = bandCompressors[b];
            // The band signal keys its own compressor; copies are taken because processSample
            // writes the band samples in place.
            const auto keyLeft = bandLeft[b], keyRight = bandRight[b];
            compressor.processSample (&bandLeft[b], &bandRight[b], &keyLeft, &keyRight);
            // The make-up value advances only while the band is enabled.
            const auto makeUp = smoother.advance (3 + band);
            bandLeft[b] *= makeUp;
            bandRight[b] *= makeUp;
            // The reduction meter shows 1 minus the compressor gain, and 0 for a disabled band.
            meter.update (1.0 - compressor.getGain());
        }
        else
        {
            meter.update (0.0);
            // A disabled band is delayed by the compressors' look-ahead so it stays aligned with
            // the enabled ones.
            bandDelays[b]->process (&bandLeft[b], &bandRight[b], 1);
        }
        meter.publish();
        anySolo = anySolo || bandSolo[b];
    }

    // With no band soloed all three are summed; otherwise only the soloed ones.
    left = 0.0;
    right = 0.0;
    for (size_t b = 0; b < (size_t) numBands; ++b)
        if (! anySolo || bandSolo[b])
        {
            left += bandLeft[b];
            right += bandRight[b];
        }
}

void MasterBusProcessor::process (double* left, double* right, int numSamples) noexcept
{
    auto& leftMeter = *meters[outputLeftMeter];
    auto& rightMeter = *meters[outputRightMeter];
    // An empty block still publishes every meter.
    if (numSamples <= 0)
    {
        for (auto& m : meters)
            m->publish();
        return;
    }

    if (! multibandActive)
    {
        // Without multiband the reduction meters are fed zeros for the whole block.
        for (int m = band1ReductionMeter; m <= band3ReductionMeter; ++m)
        {
            meters[(size_t) m]->updateRepeated (0.0, numSamples);
            meters[(size_t) m]->publish();
        }
    }

    // Silence for longer than the look-aheads leaves nothing inside the processor to hear.
    quietWatch.setHoldSamples (memorySamples());
    const bool inputSounds = SilenceWatch::anySound (left, right, numSamples);
    // Settling happens only on the first sounding block after the watch reports standing still.
    if (inputSounds && quietWatch.hasStoodStill())
        settleSmoothedValues();

    // Soft clip needs both the limiter and its own switch, decided once per block.
    const bool clip = limiterActive && softClipOn;
    for (int i = 0; i < numSamples; ++i)
    {
        // A null channel is read as silence and never written; non-finite input becomes 0.
        double l = left != nullptr ? finiteOrZero (left[i]) : 0.0;
        double r = right != nullptr ? finiteOrZero (right[i]) : 0.0;

        if (multibandActive)
            processBands (l, r);
        if (limiterActive)
            limiter.process (&l, &r);
        const auto volume = smoother.advance (outputVolumeValue);
        l *= volume;
        r *= volume;
        if (clip)
            softClip.process (l, r);

        if (left != nullptr)
            left[i] = l;
        if (right != nullptr)
            right[i] = r;
    }
    // The block counts as sound if either input or output sounds, since the output can still carry
    // what went in earlier.
    quietWatch.follow (inputSounds || SilenceWatch::anySound (left, right, numSamples), numSamples);

    // The output meters measure the processed block, after volume and soft clip.
    LevelMeter::updatePair (leftMeter, left, rightMeter, right, numSamples);
    leftMeter.publish();
    rightMeter.publish();
}
