/*
 * Adds the routed double-precision sources into float host channels in place, one chunk at a time.
 * After each call the output pointers have advanced, so the next chunk is written after this one.
 */
#include "engine/OutputMixer.h"

#include <cstddef>

void OutputMixer::mix (const Sources& sources, const Routing& routing, Outputs& outputs, int n, bool bypassed) noexcept
{
    if (n <= 0)
        return;

    if (! bypassed)
    {
        // Walking the sources in their order adds them to each output in that same order.
        for (size_t s = 0; s < sources.size(); ++s)
        {
            const int target = routing[s].load (std::memory_order_relaxed);
            // Values outside 1..16, including 0 for "Disabled", leave the source unmixed.
            if (target < 1 || target > numOutputs)
                continue;
            auto& output = outputs[(size_t) target - 1];
            const auto& source = sources[s];
            if (output.left == nullptr || output.right == nullptr || source.left == nullptr || source.right == nullptr)
                continue;
            for (int i = 0; i < n; ++i)
            {
                output.left[i] += (float) source.left[i];
                output.right[i] += (float) source.right[i];
            }
        }
    }

    // The pointers advance even when bypassed, so later chunks stay aligned with the host buffer.
    for (auto& output : outputs)
    {
        if (output.left != nullptr)
            output.left += n;
        if (output.right != nullptr)
            output.right += n;
    }
}
