#pragma once

#include "dsp/blocks/SampleRateConstants.h"
#include "dsp/voices/MetalBandPass.h"
#include "dsp/voices/TamborelInstrument.h"

#include <cstdint>

class MetalOscillatorBank;

/** What the three metallic voices (hats and cymbal) share: the bank they read, their own rate
    constants at twice the host rate for the oversampled amplifier and filters, and their
    band-pass on the bank's sum (at the host rate), whose buffers follow the block size. */
class TamborelMetalVoice : public TamborelInstrument
{
public:
    /** "CH/OH/CY BP Frequency" goes to this band-pass's setFrequency. */
    MetalBandPass& getBandPass() noexcept { return bandPass; }
    const SampleRateConstants& getDoubledConstants() const noexcept { return doubled; }

    /** The base part, then both band buffers. */
    void setBlockSize (int blockSize) override;

    /** Audio thread, or a setter under the core lock: the band-pass hears what it missed while
        the bank stood still, from the bank's lead-in, and so stands where a bank that never
        stopped would have left it. (A voice renders no sound while the bank stands still.) */
    void followBank() noexcept;

protected:
    TamborelMetalVoice (const SampleRateConstants& constants, const MetalOscillatorBank& bank);

    /** The doubled-rate constants follow the host rate (prepare). */
    void followHostRate() noexcept { doubled.setSampleRate (2.0 * constants.sampleRate); }

    /** Audio thread: n limited to every buffer the voice touches; band-passes the bank's
        block, or leaves the band-pass standing still with the bank (its buffers silent). Returns
        the n to render. */
    int filterBank (int n) noexcept;

    /** F = 192000 / doubled rate: the amplifier's output scale (1 at a host rate of 96 kHz). */
    double junctionOutputScale() const noexcept { return 192000.0 / doubled.sampleRate; }

    const MetalOscillatorBank& bank;
    SampleRateConstants doubled;
    MetalBandPass bandPass;

private:
    /** The bank's clock up to which the band-pass has heard the bank. */
    uint64_t bandPassTime = 0;
};
