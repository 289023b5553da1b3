#pragma once

#include "dsp/blocks/OversampleIIR.h"
#include "dsp/blocks/TanhTable.h"

// The master bus's soft clipper: linear up to 0.8, then a tanh shoulder that never exceeds
// 0.8 + 0.2 tanh(6). The processing quality picks the path: the curve at the host rate
// (quality 0, "Draft") or run at 4x, 8x or 16x through the oversampled members (1, 2, 3).
//
// Audio thread: process and clipSample allocate nothing; the tanh table is the process's shared one.
template <typename SampleType>
class SoftClip
{
public:
    /** Linear range of the curve, as the single-precision 0.8. */
    static constexpr SampleType knee = (SampleType) 0.8f;

    SoftClip() = default;
    SoftClip (const SoftClip&) = delete;
    SoftClip& operator= (const SoftClip&) = delete;

    /** Audio thread: one frame in place at the current quality; an unknown quality leaves the
        frame unchanged. */
    void process (SampleType& left, SampleType& right) noexcept
    {
        switch (quality)
        {
            case 0:
                left = clipSample (left);
                right = clipSample (right);
                break;
            case 1: stereo4x.processStereo (left, right); break;
            case 2: stereo8x.processStereo (left, right); break;
            case 3: stereo16x.processStereo (left, right); break;
            default: break;
        }
    }

    SampleType clipSample (SampleType x) const noexcept { return clipWith (tanhTable, x); }

    void setQuality (int newQuality) noexcept { quality = newQuality; }
    int getQuality() const noexcept { return quality; }

    static SampleType clipWith (const TanhTable& table, const SampleType x) noexcept
    {
        if (x > knee)
            return knee + (SampleType) 0.2 * (SampleType) table.lookup ((double) ((SampleType) 5 * (x - knee)));
        if (x >= -knee)
            return x;
        // 4.000000059604645 is 5 x the single-precision knee.
        return (SampleType) 0.2 * (SampleType) table.lookup ((double) ((SampleType) 5 * x + (SampleType) 4.000000059604645)) - knee;
    }

    /** The oversampled clips: the base's cascade with clipWith as the shaping. */
    template <typename Cascade>
    class OverdriveStereo final : public Cascade
    {
    public:
        explicit OverdriveStereo (const TanhTable& t) : table (t) {}
        void shapeStereo (SampleType& l, SampleType& r) override { l = clipWith (table, l); r = clipWith (table, r); }
        void processStereo (SampleType& l, SampleType& r) override { this->cascadeStereo (l, r); }

    private:
        const TanhTable& table;
    };

    template <typename Cascade>
    class OverdriveMono final : public Cascade
    {
    public:
        explicit OverdriveMono (const TanhTable& t) : table (t) {}
        void shapeMono (SampleType& x) override { x = clipWith (table, x); }
        void processMono (SampleType& x) override { this->cascadeMono (x); }

    private:
        const TanhTable& table;
    };

    using OverdriveStereo4x = OverdriveStereo<OversampleIIR::x4Stereo<SampleType>>;
    using OverdriveStereo8x = OverdriveStereo<OversampleIIR::x8Stereo<SampleType>>;
    using OverdriveStereo16x = OverdriveStereo<OversampleIIR::x16Stereo<SampleType>>;
    using OverdriveMono4x = OverdriveMono<OversampleIIR::x4Mono<SampleType>>;
    using OverdriveMono8x = OverdriveMono<OversampleIIR::x8Mono<SampleType>>;
    using OverdriveMono16x = OverdriveMono<OversampleIIR::x16Mono<SampleType>>;

private:
    const TanhTable& tanhTable = TanhTable::shared();
    int quality = 0;

public:
    // After the table they read; the mono members are not used by process but are offered to
    // owners that clip one channel.
    OverdriveStereo4x stereo4x { tanhTable };
    OverdriveStereo8x stereo8x { tanhTable };
    OverdriveStereo16x stereo16x { tanhTable };
    OverdriveMono4x mono4x { tanhTable };
    OverdriveMono8x mono8x { tanhTable };
    OverdriveMono16x mono16x { tanhTable };
};
