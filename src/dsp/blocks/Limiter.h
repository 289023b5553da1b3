#pragma once

#include "dsp/blocks/SampleRateConstants.h"

#include <array>
#include <vector>

// The master bus's look-ahead peak limiter: a fixed 3.319 ms look-ahead, a soft knee in the dB
// domain, attack and release on the gain reduction, two box averages of the reduction and
// automatic make-up by minus the threshold.
//
// reset may grow the look-ahead lines (prepare time, core lock); process runs on the audio
// thread and never allocates.
class Limiter
{
public:
    Limiter (const SampleRateConstants& constants, int bufferCapacity);

    /** Derives the look-ahead and averaging widths for the current rate, grows the lines to at
        least minimumCapacity (and to what the look-ahead needs), clears every state. */
    void reset (int minimumCapacity);
    /** Audio thread: one stereo frame in place. */
    void process (double* left, double* right) noexcept;
    /** Audio thread: the smoothed output gain, threshold and make-up jump to their targets, as
        reset leaves them; the gain reduction, its averages and the lines stay as they are. */
    void settleSmoothedValues() noexcept
    {
        currentOutputGain = outputGainTarget;
        currentThreshold = thresholdTarget;
        currentMakeUp = makeUpTarget;
    }

    void setThresholdTarget (double thresholdDb) noexcept { thresholdTarget = thresholdDb; }
    void setMakeUpTarget (double makeUpDb) noexcept { makeUpTarget = makeUpDb; }
    void setOutputGainTarget (double linearGain) noexcept { outputGainTarget = linearGain; }
    void setAutomaticMakeUp (bool enabled) noexcept { automaticMakeUp = enabled; }
    void setAttackTime (double ms);
    void setReleaseTime (double ms);

    int getLookAheadSamples() const noexcept { return lookAheadSamples; }
    int getAveragingHalfWidth() const noexcept { return halfWidth; }
    int getBufferCapacity() const noexcept { return bufferCapacity; }
    double getGainReductionDb() const noexcept { return gainReduction; }
    double getAttackTime() const noexcept { return attackTime; }
    double getAttackCoefficient() const noexcept { return attackCoefficient; }
    double getReleaseTime() const noexcept { return releaseTime; }
    double getReleaseCoefficient() const noexcept { return releaseCoefficient; }

    static constexpr double lookAheadSeconds = 0.003319;
    static constexpr int ringSize = 257;
    static constexpr int ringMirror = 128;

private:
    void resizeLines (int capacity);

    const SampleRateConstants& constants;
    bool automaticMakeUp = true;
    int bufferCapacity = 2000;
    int lineLength = 1000;
    std::vector<double> leftLine;
    std::vector<double> rightLine;
    std::array<double, ringSize> ring1 {};
    std::array<double, ringSize> ring2 {};
    int ringPosition = 0;
    int halfWidth = 1;
    int fullWidth = 2;
    double reciprocalWidth = 0.5;
    int writePosition = 0;
    int lookAheadSamples = 0;
    double kneeSharpness = 10.5;
    double kneeWidth = 0.09523809523809523;
    double reciprocalRatio = 0.0;
    double attackTime = (double) 0.08f;
    double releaseTime = 50.0;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double gainReduction = 0.0;
    double outputGainTarget = 1.0;
    double thresholdTarget = -12.0;
    double makeUpTarget = 0.25;
    double currentOutputGain = 1.0;
    double currentThreshold = -12.0;
    double currentMakeUp = 0.25;
};
