#pragma once

#include <algorithm>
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

/** Seconds per e-fold of a fall in level: RMS over windows of windowMs, then a least-squares line
    through ln (level) of the windows from the first that lies fromDb below the peak window to the
    first that lies toDb below it (both negative). 0 when the fall never reaches toDb. */
inline double efoldSeconds (const std::vector<double>& x, double rate, double fromDb, double toDb, double windowMs = 1.0)
{
    const long w = std::max (1L, std::lround (windowMs * 0.001 * rate));
    std::vector<double> level;
    for (long start = 0; start + w <= (long) x.size(); start += w)
        level.push_back (windowRms (x, start, w));
    if (level.empty())
        return 0.0;
    const size_t top = (size_t) (std::max_element (level.begin(), level.end()) - level.begin());
    const auto below = [&] (size_t from, double db) {
        while (from < level.size() && 20.0 * std::log10 (std::max (level[from], 1e-300) / level[top]) > db)
            ++from;
        return from;
    };
    const size_t first = below (top, fromDb);
    const size_t last = below (first, toDb);
    if (last >= level.size() || last < first + 2)
        return 0.0;
    double sumT = 0.0, sumL = 0.0, sumTT = 0.0, sumTL = 0.0;
    const double count = (double) (last - first);
    for (size_t i = first; i < last; ++i)
    {
        const double t = (double) i * (double) w / rate;
        const double l = std::log (level[i]);
        sumT += t;
        sumL += l;
        sumTT += t * t;
        sumTL += t * l;
    }
    const double slope = (count * sumTL - sumT * sumL) / (count * sumTT - sumT * sumT);
    return slope < 0.0 ? -1.0 / slope : 0.0;
}

/** Power of the averaged spectrum between lowHz and highHz (frames of 2048 samples). */
inline double bandPower (const std::vector<double>& spectrum, double rate, double lowHz, double highHz, int frameSize = 2048)
{
    double sum = 0.0;
    for (size_t k = 0; k < spectrum.size(); ++k)
    {
        const double hz = (double) k * rate / frameSize;
        if (hz >= lowHz && hz <= highHz)
            sum += spectrum[k];
    }
    return sum;
}
} // namespace VoiceMeasures
