#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Turns an exact but costly curve between normalised and plain values into two lookup tables,
    sampled once at 1000 points and resampled by cubic Hermite interpolation, so that a float kind
    maps values with one table read and one linear interpolation.

    Owners call buildTables() once their object is complete; after that the tables are only read,
    from any thread, without a lock. Curves must rise from n = 0 to n = 1. */
class InterpolatedFloatParameterWrapper
{
public:
    /** A uniformly spaced table resampled from a curve given at pointCount ascending points. */
    class LookupTable
    {
    public:
        static constexpr int pointCount = 1000;
        static constexpr int maximumSize = 2048;

        LookupTable();

        /** Single precision throughout. x must hold pointCount ascending values, y their images. */
        void build (const float* x, const float* y);

        /** The curve at x; the end values beyond the ends. Allocates nothing. */
        float lookup (float x) const noexcept;

        int getSize() const noexcept { return size; }
        float getStep() const noexcept { return step; }
        float getMinimumX() const noexcept { return minimumX; }
        float getMaximumX() const noexcept { return maximumX; }

    private:
        int size = 0;
        std::vector<float> table;
        std::vector<float> slopes;
        float firstX = 0.0f, firstY = 0.0f, lastX = 0.0f, lastY = 0.0f;
        // The largest float below 1000: table entries per unit of x until a wide range lowers it.
        float step = 999.99994f;
        float minimumX = 1e15f;
        float maximumX = -1e15f;
    };

    InterpolatedFloatParameterWrapper();
    virtual ~InterpolatedFloatParameterWrapper() = default;

    /** The exact curve, normalised to plain value. */
    virtual float computeValue (float normalised) const = 0;
    /** Its exact inverse. */
    virtual float computeNormalised (float value) const = 0;

    /** Samples both curves into the tables and frees the work arrays. */
    void buildTables();
    bool isReady() const noexcept { return ready; }

    /** Normalised to plain value, from the value table. */
    float lookupValue (float normalised) const noexcept { return valueTable.lookup (normalised); }
    /** Plain value to normalised, from the normalised table. */
    float lookupNormalised (float value) const noexcept { return normalisedTable.lookup (value); }

    const LookupTable& getValueTable() const noexcept { return valueTable; }
    const LookupTable& getNormalisedTable() const noexcept { return normalisedTable; }

private:
    std::vector<float> valueX, valueY, normalisedX, normalisedY;
    LookupTable valueTable;
    LookupTable normalisedTable;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE (InterpolatedFloatParameterWrapper)
};
