#pragma once

// The constants every DSP object derives its per-sample coefficients from. Rates and time
// constants in the sound code are tuned at 44.1 kHz; k44 and the one-pole scale carry them to
// any other rate so that envelopes, slews and smoothers keep their time constants.
//
// Written only by setSampleRate under the core lock; read directly, without locks, by every
// DSP object that holds a reference to it.
class SampleRateConstants
{
public:
    /** Recomputes every field for a new rate. Returns false and changes nothing when the rate
        equals the stored one, when either is not a number, or when the rate is not a positive
        finite value (which would divide by zero in every coefficient derived from it). */
    bool setSampleRate (double rate);

    double sampleRate = -1.0;
    float sampleRateF = -1.0f;
    double samplePeriod = 0.0;
    float samplePeriodF = 0.0f;
    double halfSamplePeriod = 0.0;
    double rateRatio = 0.0;
    float rateRatioF = 0.0f;
    /** 2 (1 - 0.5^(44100 / rate)): carries a per-sample coefficient of 0.5 tuned at 44.1 kHz. */
    double k44 = 0.0;
    /** k44 / onePoleNorm: carries a per-sample coefficient of about 0.0001 tuned at 44.1 kHz. */
    double onePoleScale = 0.0;
    float k44F = 0.0f;
    float onePoleScaleF = 0.0f;
    double speedRatio = 0.0;
    double octaveRatio = 0.0;
    double octaveRatioRounded = 0.0;
    double onePoleNorm = 0.0;
    float onePoleNormF = 0.0f;
    double invOnePoleNorm = 0.0;
    float invOnePoleNormF = 0.0f;
    double k44Cubed = 0.0;
    float k44CubedF = 0.0f;
    double nyquist = 0.0;
    float nyquistF = 0.0f;
    double smoothingStep = 0.0;
    float smoothingStepF = 0.0f;
    float fastStepF = 0.0f;
    double meterDecay = 0.0;
    float meterDecayF = 0.0f;
    double slowDecay = 0.0;
    float slowDecayF = 0.0f;
    float halfMsStepF = 0.0f;
    float samplesPerMsF = 0.0f;
    double samplesPerMs = 0.0;
    double smoothingStep2 = 0.0;
    float smoothingStep2F = 0.0f;
};
