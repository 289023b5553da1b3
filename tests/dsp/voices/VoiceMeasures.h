#pragma once

#include <cmath>
#include <vector>

// Small measures the voice tests share on top of SignalChecks.
namespace VoiceMeasures
{
/** The samples [startSeconds, endSeconds) of a render. */
inline std::vector<double> slice (const std::vector<double>& x, double rate, double startSeconds, double endSeconds)
{
    const auto begin = (size_t) std::min ((double) x.size(), std::round (startSeconds * rate));
    const auto end = (size_t) std::min ((double) x.size(), std::round (endSeconds * rate));
    return std::vector<double> (x.begin() + (long) begin, x.begin() + (long) std::max (begin, end));
}

/** RMS of n samples from index start. */
inline double windowRms (const std::vector<double>& x, long start, long n)
{
    double sum = 0.0;
    long count = 0;
    for (long i = start; i < start + n && i < (long) x.size(); ++i, ++count)
        sum += x[(size_t) i] * x[(size_t) i];
    return count > 0 ? std::sqrt (sum / count) : 0.0;
}

/** Largest |a[i] x factor - b[i]| relative to the peak of b. */
inline double proportionalityError (const std::vector<double>& a, const std::vector<double>& b, double factor, size_t count)
{
    double worst = 0.0, top = 0.0;
    for (size_t i = 0; i < count && i < a.size() && i < b.size(); ++i)
    {
        worst = std::max (worst, std::abs (a[i] * factor - b[i]));
        top = std::max (top, std::abs (b[i]));
    }
    return top > 0.0 ? worst / top : worst;
}
} // namespace VoiceMeasures
