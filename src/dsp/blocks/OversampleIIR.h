#pragma once

#include "dsp/blocks/HalfBandStage.h"

#include <array>

// Runs a nonlinearity at 4, 8 or 16 times the host rate through cascades of half-band stages:
// every host-rate frame is upsampled stage by stage, shaped once per oversampled frame, and
// decimated back. The stages are allpass based, so the cascade adds only phase delay (below two
// host samples) and no integer latency. Members override the shaping and route processing to the
// cascade of their channel count.
//
// Audio thread: no allocation; the state starts cleared and is never reset.
namespace OversampleIIR
{
template <typename SampleType, int channels, int stages>
class Base
{
    static_assert (channels == 1 || channels == 2, "mono or stereo");
    static_assert (stages >= 1 && stages <= 4, "factor 2 to 16");

public:
    static constexpr int numChannels = channels;
    static constexpr int numStages = stages;
    static constexpr int factorInt = 1 << stages;

    virtual ~Base() = default;

    /** The nonlinearity on one oversampled left/right pair. */
    virtual void shapeStereo (SampleType&, SampleType&) {}
    /** The nonlinearity on one oversampled sample. */
    virtual void shapeMono (SampleType&) {}
    /** One host-rate frame in place. */
    virtual void processStereo (SampleType&, SampleType&) {}
    /** One host-rate sample in place. */
    virtual void processMono (SampleType&) {}

    static constexpr SampleType factor = (SampleType) factorInt;
    static constexpr SampleType reciprocalFactor = (SampleType) 1 / (SampleType) factorInt;

protected:
    /** The whole cascade on one stereo frame, depth first: each stage-1 sample is carried down to
        the shaping and back before the next. Leaves the frame alone on a mono member. */
    void cascadeStereo (SampleType& left, SampleType& right) noexcept
    {
        if constexpr (channels == 2)
            runStereo<0> (left, right);
    }

    /** The cascade on one sample; leaves it alone on a stereo member. */
    void cascadeMono (SampleType& sample) noexcept
    {
        if constexpr (channels == 1)
            runMono<0> (sample);
    }

private:
    template <int level>
    void runStereo (SampleType& left, SampleType& right) noexcept
    {
        if constexpr (level == stages)
        {
            shapeStereo (left, right);
        }
        else
        {
            auto l = up[0][level].upsample ((double) left);
            auto r = up[channels - 1][level].upsample ((double) right);
            SampleType l0 = (SampleType) l[0], r0 = (SampleType) r[0];
            SampleType l1 = (SampleType) l[1], r1 = (SampleType) r[1];
            runStereo<level + 1> (l0, r0);
            runStereo<level + 1> (l1, r1);
            left = (SampleType) down[0][level].downsample ((double) l0, (double) l1);
            right = (SampleType) down[channels - 1][level].downsample ((double) r0, (double) r1);
        }
    }

    template <int level>
    void runMono (SampleType& sample) noexcept
    {
        if constexpr (level == stages)
        {
            shapeMono (sample);
        }
        else
        {
            auto u = up[0][level].upsample ((double) sample);
            SampleType s0 = (SampleType) u[0], s1 = (SampleType) u[1];
            runMono<level + 1> (s0);
            runMono<level + 1> (s1);
            sample = (SampleType) down[0][level].downsample ((double) s0, (double) s1);
        }
    }

    std::array<std::array<HalfBandStage, stages>, channels> up {};
    std::array<std::array<HalfBandStage, stages>, channels> down {};
};

template <typename SampleType>
class x4Mono : public Base<SampleType, 1, 2>
{
};
template <typename SampleType>
class x8Mono : public Base<SampleType, 1, 3>
{
};
template <typename SampleType>
class x16Mono : public Base<SampleType, 1, 4>
{
};
template <typename SampleType>
class x4Stereo : public Base<SampleType, 2, 2>
{
};
template <typename SampleType>
class x8Stereo : public Base<SampleType, 2, 3>
{
};
template <typename SampleType>
class x16Stereo : public Base<SampleType, 2, 4>
{
};
} // namespace OversampleIIR
