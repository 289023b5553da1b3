// A bounce renders the project in blocks as long as the host likes, playback in the audio
// device's short ones: the instrument must sound the same both ways. Claves through Bus 1 (and
// its effect), a second hit long after the first fell silent: the strip, the bus and the master
// bus give the same samples at every block size, also where a block holds a whole note, from its
// start to the moment its voice falls silent.

#include "engine/DrumMachineCore.h"

#include "core/BasePlugin.h"
#include "engine/TamborelCore.h"
#include "support/EngineRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

// A namespace of its own: the folder's tests compile together in batches.
namespace BounceBlockSize
{
using TestSupport::EngineRender;
using TestSupport::EngineResult;

constexpr double rate = 48000.0;
constexpr int claves = 14;
constexpr int routeRow = 166, routeBus1 = 1;
constexpr int bus1ChainOrder = 177, bus2ChainOrder = 182;
/** Bus 2's chain without the effects Bus 1 runs: each effect runs on one bus. */
constexpr int bus2Rest = 6789;
constexpr int delayActive = 226, delayFx = 235, reverbActive = 236, reverbFx = 248, chorusActive = 249, chorusDepth = 251;
constexpr int masterSource = 0, bus1Source = 1, clavesSource = 6 + claves;

struct Scene
{
    const char* name;
    /** Bus 1's chain (Bus 2 runs the other five), its first effect the one under test. */
    int chainOrder;
    std::function<void (EngineRender&)> setUp;
    double secondHitSeconds;
};

/** An effect switched on, and one of its values set when given (a parameter index, else -1). */
std::function<void (EngineRender&)> switchedOn (int active, int parameter = -1, float value = 0.0f)
{
    return [=] (EngineRender& e) {
        e.setBool (active, true);
        if (parameter >= 0)
            e.setValue (parameter, value);
    };
}

EngineResult bounce (const Scene& scene, int blockSize)
{
    const auto productCore = [] (BasePlugin& plugin, ParameterManager& manager) -> std::unique_ptr<DrumMachineCore> {
        return std::make_unique<TamborelCore> (plugin, manager);
    };
    EngineRender engine (rate, blockSize, productCore, [&scene] (EngineRender& e) {
        e.setStripInt (claves, routeRow, routeBus1);
        e.setInt (bus1ChainOrder, scene.chainOrder);
        e.setInt (bus2ChainOrder, bus2Rest);
        scene.setUp (e);
    });
    engine.noteAt (0, claves, 1.0);
    engine.noteAt ((int) (scene.secondHitSeconds * rate), claves, 1.0);
    return engine.render ((int) ((scene.secondHitSeconds + 0.7) * rate));
}

double largestDifference (const EngineResult& a, const EngineResult& b, int source)
{
    double d = 0.0;
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto& x = a.source (source, channel);
        const auto& y = b.source (source, channel);
        for (size_t i = 0; i < std::min (x.size(), y.size()); ++i)
            d = std::max (d, std::abs (x[i] - y[i]));
    }
    return d;
}

double peakOver (const EngineResult& r, int source, size_t from, size_t to)
{
    double p = 0.0;
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto& x = r.source (source, channel);
        for (size_t i = from; i < std::min (to, x.size()); ++i)
            p = std::max (p, std::abs (x[i]));
    }
    return p;
}
} // namespace BounceBlockSize

TEST (BounceBlockSize, ClavesThroughBusOneSoundTheSameInBlocksOfAnySize)
{
    using namespace BounceBlockSize;
    const Scene scenes[] = {
        { "nothing on the bus", 1234, [] (EngineRender&) {}, 1.315 },
        { "the Chorus as it comes (Depth 20 %)", 51234, switchedOn (chorusActive), 1.315 },
        { "the Chorus at Depth 0", 51234, switchedOn (chorusActive, chorusDepth, 0.0f), 1.315 },
        { "the Chorus at Depth 100 %", 51234, switchedOn (chorusActive, chorusDepth, 100.0f), 1.315 },
        { "the Reverb, wet only", 41235, switchedOn (reverbActive, reverbFx, 100.0f), 3.5 },
        { "the Delay, wet only", 31245, switchedOn (delayActive, delayFx, 100.0f), 12.3 },
    };
    constexpr int blockSizes[] = { 64, 256, 4096, 65536, 98304 };
    constexpr int referenceBlock = 256;
    const struct
    {
        const char* name;
        int source;
    } heardAt[] = { { "strip", clavesSource }, { "Bus 1", bus1Source }, { "master bus", masterSource } };

    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.name);
        const auto reference = bounce (scene, referenceBlock);
        const auto second = (size_t) (scene.secondHitSeconds * rate);
        ASSERT_GT (peakOver (reference, bus1Source, 0, second), 0.01) << "the first hit is not heard";
        ASSERT_GT (peakOver (reference, bus1Source, second, (size_t) -1), 0.01) << "the second hit is not heard";
        for (const int blockSize : blockSizes)
        {
            const auto result = bounce (scene, blockSize);
            std::ostringstream row;
            row << "[ bounce ] " << scene.name << ", blocks of " << blockSize << " against " << referenceBlock << ":";
            for (const auto& at : heardAt)
            {
                const double largest = largestDifference (result, reference, at.source);
                row << "  " << at.name << " " << largest;
                EXPECT_LE (largest, 1.0e-6) << at.name << " in blocks of " << blockSize;
            }
            row << "  (Bus 1's peaks: first hit " << peakOver (result, bus1Source, 0, second) << ", second "
                << peakOver (result, bus1Source, second, (size_t) -1) << ")";
            std::cout << row.str() << std::endl;
        }
    }
}
