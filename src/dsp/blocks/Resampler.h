#pragma once

#include <memory>
#include <vector>

// Mono sample-rate conversion between two integer rates with a polyphase windowed-sinc filter:
// the ratio is reduced by the greatest common divisor, one 65-tap kernel is precomputed per output
// phase, and a step table says how many new inputs separate consecutive outputs. Both directions
// delay by about 32 input samples (the kernel centre).
//
// Rates without a large common divisor (a 44 101 Hz device) have tens of thousands of phases; past
// the kernel cap the kernels are kept on an even grid of fractional positions instead, and each
// phase interpolates linearly between its two neighbours on the grid.
//
// Construction allocates and computes every kernel (not on the audio thread); processSample and
// skipSample run on the audio thread and allocate nothing.
namespace Resampler
{
class ResamplerCore
{
public:
    static constexpr int numTaps = 65;
    /** Inputs of a run (processRunPair) whose sums wait for the run's end. */
    static constexpr int maxRun = 64;
    /** The history keeps the last numTaps + maxRun inputs, so that a run's windows all stay. */
    static constexpr int ringLength = numTaps + maxRun;
    /** Most kernels one converter keeps: 1024 x 65 doubles, 520 KiB. */
    static constexpr int defaultMaxKernels = 1024;

    ResamplerCore (int inputRate, int outputRate, int maxKernels = defaultMaxKernels);
    virtual ~ResamplerCore() = default;

    /** Takes one input sample, writes the outputs now due to output and returns their count. */
    virtual int processSample (double input, double* output) noexcept = 0;
    /** Advances the timing by one input without storing it; returns the outputs it would give. */
    virtual int skipSample() noexcept = 0;
    /** processSample on this converter and on its twin at once, for two channels converted in
        step: the twin must be a twin of this one (see isTwinOf) or the outputs are wrong. Each
        converter writes the same outputs, bit for bit, as processSample would, and ends in the
        same state; the two channels' sums run side by side instead of one after the other.
        Returns the output count, the same for both. */
    virtual int processSamplePair (ResamplerCore& twin, double input, double twinInput, double* output,
                                   double* twinOutput) noexcept = 0;

    /** processSamplePair for n inputs in turn: the outputs follow each other in output and
        twinOutput, and counts[i] says how many input i gave. The same bits and the same state as
        the inputs one by one; the sums wait for the end of each run of maxRun inputs, and two of
        them then run side by side. Returns the output count. */
    virtual int processRunPair (ResamplerCore& twin, const double* input, const double* twinInput, int n, double* output,
                                double* twinOutput, int* counts) noexcept = 0;

    /** True when other is the same kind of converter with the same kernels, at the same phase,
        countdown and history position: two converters made for the same rates and since then
        reset together and given the same calls. */
    bool isTwinOf (const ResamplerCore& other) const noexcept;

    /** Phase 0, history cleared, write and read position 0; the countdown keeps its value. */
    void reset() noexcept;

    int getNumPhases() const noexcept { return numPhases; }
    int getInputStep() const noexcept { return inputStep; }
    double getStep() const noexcept { return step; }
    double getCutoff() const noexcept { return cutoff; }
    int getStepTableEntry (int phase) const noexcept { return stepTable[(size_t) phase]; }
    /** How many kernels are stored: the phase count, or the grid size + 1 past the cap. */
    int getNumKernels() const noexcept { return (int) (kernels.size() / numTaps); }
    bool interpolatesKernels() const noexcept { return kernelGrid > 0; }

protected:
    void store (double input) noexcept;
    double sumForPhase (int phase) noexcept;
    void storePair (ResamplerCore& twin, double input, double twinInput) noexcept;
    /** On the kernel grid: the first of the two kernels a phase lies between, and its weight
        towards the second. */
    const double* gridKernelsFor (int phase, double& weight) const noexcept;
    /** sumForPhase on both converters, each channel's additions in the same order as alone. */
    void sumForPhasePair (ResamplerCore& twin, int phase, double& sum, double& twinSum) noexcept;
    /** Where the window of the last numTaps inputs starts, the oldest first. */
    int windowStart() const noexcept
    {
        const int start = writePosition - numTaps;
        return start < 0 ? start + ringLength : start;
    }
    /** An output a run owes: its window and phase. */
    struct Due
    {
        int start, phase;
    };
    /** The sums of a run's outputs in order, two at a time where the kernels are one per phase. */
    void sumDuePairs (const ResamplerCore& twin, const Due* due, int count, double* output, double* twinOutput) const noexcept;
    void sumWindowPair (const ResamplerCore& twin, const Due& due, double& sum, double& twinSum) const noexcept;
    /** processRunPair's loop: takeInput (input, twinInput, owe) stores one input pair, calls owe ()
        for each output it gives, at the phase in force, and returns their count. */
    template <typename TakeInput>
    int runPairs (ResamplerCore& twin, const double* input, const double* twinInput, int n, double* output,
                  double* twinOutput, int* counts, TakeInput takeInput) noexcept;
    void passTimingTo (ResamplerCore& twin) const noexcept
    {
        twin.currentPhase = currentPhase;
        twin.countdown = countdown;
    }
    void advancePhase() noexcept
    {
        if (++currentPhase >= numPhases)
            currentPhase = 0;
    }

    std::vector<double> history;
    int tapCount = numTaps;
    int writePosition = 0;
    std::vector<double> kernels;
    std::vector<int> stepTable;
    int currentPhase = 0;
    int countdown = 0;
    double cutoff = 1.0;
    double step = 1.0;
    int numPhases = 1;
    int inputStep = 1;
    int kernelGrid = 0; // 0: one kernel per phase; else kernels at fractions 0, 1/grid ... 1
};

/** Input rate below output rate: one or more outputs per input. */
class Upsampler final : public ResamplerCore
{
public:
    using ResamplerCore::ResamplerCore;
    int processSample (double input, double* output) noexcept override;
    int skipSample() noexcept override;
    int processSamplePair (ResamplerCore& twin, double input, double twinInput, double* output,
                           double* twinOutput) noexcept override;
    int processRunPair (ResamplerCore& twin, const double* input, const double* twinInput, int n, double* output,
                        double* twinOutput, int* counts) noexcept override;
};

/** Input rate at or above output rate: zero or one output per input. */
class Downsampler final : public ResamplerCore
{
public:
    using ResamplerCore::ResamplerCore;
    int processSample (double input, double* output) noexcept override;
    int skipSample() noexcept override;
    int processSamplePair (ResamplerCore& twin, double input, double twinInput, double* output,
                           double* twinOutput) noexcept override;
    int processRunPair (ResamplerCore& twin, const double* input, const double* twinInput, int n, double* output,
                        double* twinOutput, int* counts) noexcept override;
};

/** Replaces what target held by a converter for the two rates: an Upsampler when inputRate <
    outputRate, else a Downsampler. Rates that are not positive leave target empty and return
    false. */
bool create (std::unique_ptr<ResamplerCore>& target, int inputRate, int outputRate);
} // namespace Resampler
