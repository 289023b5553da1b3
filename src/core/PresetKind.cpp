/*
 * Sorts a kind's parameter index ranges and tests an index against them.
 */
#include "core/PresetKind.h"

#include <algorithm>

PresetKind::IndexRanges PresetKind::sortedRanges (IndexRanges ranges)
{
    // The stable sort keeps identical ranges in their given order. For example, [4,8),[2,6),[2,3)
    // becomes [2,3),[2,6),[4,8).
    std::stable_sort (ranges.begin(), ranges.end(), [] (const juce::Range<int>& a, const juce::Range<int>& b)
                      { return a.getStart() != b.getStart() ? a.getStart() < b.getStart() : a.getEnd() < b.getEnd(); });
    return ranges;
}

bool PresetKind::containsIndex (int index) const
{
    for (const auto& range : ranges)
        if (range.contains (index))
            return true;
    return false;
}
