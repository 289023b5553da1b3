#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Maps a sample value to a meter position 0 .. 1 on a dB scale from 24 dB below the top level
// up to the top level, through a 256-entry table addressed by the signed sample value.
class MeterScale
{
public:
    static constexpr int32_t tableSize = 256;

    explicit MeterScale (double topLevelDb);

    /** Position of sample value x. Audio thread. */
    double getPosition (double x) const noexcept { return getPositionAtIndex (getIndex (x)); }

    /** getPosition in its two steps: the table index of x, unrounded (a run of them computes
        several at a time), and the position it addresses. */
    double getIndex (double x) const noexcept { return x * half / scale + half; }
    double getPositionAtIndex (double index) const noexcept
    {
        // The negated test sends not-a-number to the lowest entry instead of an undefined cast.
        if (! (index >= 0.0))
            return table[0];
        if (index >= (double) (size - 1))
            return table[(size_t) size - 1];
        return table[(size_t) index];
    }

    double getHalf() const noexcept { return half; }
    double getScale() const noexcept { return scale; }
    /** Held positions below this count as 0. */
    double getFloor() const noexcept { return floor; }
    int getSize() const noexcept { return size; }
    double getEntry (int index) const noexcept { return table[(size_t) index]; }

private:
    std::array<double, tableSize> table {};
    int32_t size = tableSize;
    double half = 128.0;
    double scale;
    double floor = 0.0630957344480193;
};
