#pragma once

#include "dsp/blocks/SampleRateConstants.h"

#include <vector>

// Stereo-linked feed-forward compressor with a look-ahead delay and a dB-domain detector. Level
// and gain conversions go through two tables so that a sample costs no logarithm or power. Used
// by the master bus bands, the Dynamics and Distortion effects and (mono) the channel strips.
//
// Construction, reset, setLookAheadTime and setRatio/setThreshold run under the core lock on any
// thread; the process calls run on the audio thread and never allocate. Only reserveLookAheadTime,
// setLookAheadTime and reset may grow the look-ahead lines, and only when the look-ahead outgrows
// them: owners that change the look-ahead while audio runs reserve their longest at prepare time.
class Compressor
{
public:
    explicit Compressor (const SampleRateConstants& constants);

    /** Audio thread: one stereo frame in place; the key samples drive the detector. */
    void processSample (double* left, double* right, const double* keyLeft, const double* keyRight) noexcept;
    /** Audio thread: one sample in place through the left line, key = |key|. */
    void processSampleMono (double* sample, const double* key) noexcept;
    /** Audio thread: the detector and gain steps on max(|L|, |R|) of the frame itself, applied to
        that same frame without going through the look-ahead lines (the Distortion's use). */
    void processSampleWithoutLookAhead (double& left, double& right) noexcept;

    void setThreshold (double thresholdDb);
    void setRatio (double ratio);
    /** Stores the time, derives the delay in samples for the current rate, grows the lines when
        the delay does not fit, and returns the delay in samples. */
    int setLookAheadTime (double seconds);
    /** Prepare time: grows the lines so that any look-ahead up to seconds at the current rate fits
        them, so that setLookAheadTime within it never allocates. Leaves the look-ahead as it is. */
    void reserveLookAheadTime (double seconds);
    void reset();
    /** Audio thread: the smoothed threshold, make-up and automatic make-up jump to their targets,
        as reset leaves them; the envelope, the gain and the look-ahead lines stay as they are. */
    void settleSmoothedValues() noexcept
    {
        currentThreshold = thresholdTarget;
        currentMakeUp = makeUpTarget;
        currentAutoMakeUp = autoMakeUpTarget;
    }

    void setAttackTime (double ms);
    void setReleaseTime (double ms);
    /** Stored only: no processing reads the hold. */
    void setHoldTime (double ms);
    void setMakeUpDb (double makeUpDb);
    void setMakeUpTarget (double linearGain) noexcept { makeUpTarget = linearGain; }
    void setAutomaticMakeUpEnabled (bool enabled) noexcept { autoMakeUpEnabled = enabled; }
    void setAutomaticMakeUpScale (double scale);

    int getLookAheadSamples() const noexcept { return lookAheadSamples; }
    double getLookAheadTime() const noexcept { return lookAheadTime; }
    /** The last applied gain factor (including automatic make-up when enabled). */
    double getGain() const noexcept { return gain; }
    double getEnvelope() const noexcept { return envelope; }
    double getCurrentThreshold() const noexcept { return currentThreshold; }
    double getThresholdTarget() const noexcept { return thresholdTarget; }
    double getReciprocalRatio() const noexcept { return reciprocalRatio; }
    double getAttackTime() const noexcept { return attackTime; }
    double getAttackCoefficient() const noexcept { return attackCoefficient; }
    double getReleaseTime() const noexcept { return releaseTime; }
    double getReleaseCoefficient() const noexcept { return releaseCoefficient; }
    double getHoldTime() const noexcept { return holdTime; }
    int getHoldSamples() const noexcept { return holdSamples; }
    double getMakeUpTarget() const noexcept { return makeUpTarget; }
    double getAutomaticMakeUpTarget() const noexcept { return autoMakeUpTarget; }
    bool isAutomaticMakeUpEnabled() const noexcept { return autoMakeUpEnabled; }
    int getLineLength() const noexcept { return lineLength; }

    static constexpr int tableSize = 32768;

private:
    void updateAutomaticMakeUp();
    /** The detector half of a frame: level, envelope, gain from the table, automatic make-up. */
    void detect (double keyPeak) noexcept;
    void growLinesFor (int delaySamples);

    const SampleRateConstants& constants;
    double envelope = 0.0;
    double reciprocalRatio = 0.1;
    double thresholdTarget = -40.0;
    double currentThreshold = -40.0;
    double smoothingStep = 0.0;
    double attackCoefficient = 0.0;
    double attackTime = 1.0;
    int holdSamples = 0;
    double holdTime = 0.0;
    double releaseCoefficient = 0.0;
    double releaseTime = 50.0;
    double makeUpTarget = 1.0;
    double currentMakeUp = 1.0;
    double gain = 1.0;
    double autoMakeUpTarget = 1.0;
    double autoMakeUpScale = 1.0;
    double currentAutoMakeUp = 1.0;
    double autoMakeUpStep = 0.0;
    bool autoMakeUpEnabled = false;
    int bufferCapacity = 2000;
    int lineLength = 1000;
    double lookAheadTime = 0.003319;
    int writePosition = 0;
    int lookAheadSamples = 0;
    // The process's shared level and gain tables (tableSize entries each).
    const double* levelTable;
    const double* gainTable;
    std::vector<double> leftLine;
    std::vector<double> rightLine;
};
