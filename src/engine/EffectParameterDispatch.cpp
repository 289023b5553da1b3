/*
 * Routes one changed parameter, by its row number, to a setter on the master-bus processor, on one
 * of the two buses or on one bus effect. It returns flags that tell the caller what must be
 * recomputed: masterLatency, busChains, busSendPath, sideChainSources, or nothing. apply picks the
 * handler by row range, and each handler converts the parameter into what its setter takes: the
 * normalised 0..1 value, the plain value, an item number or a bool. For every row outside the
 * master and bus ranges, BusEffects::beforeSettingChange runs before any setter, with -1 when the
 * row belongs to no effect. Rows outside all listed ranges other than 332 set nothing and return
 * nothing.
 */
#include "engine/EffectParameterDispatch.h"

#include "dsp/effects/MasterBusProcessor.h"
#include "engine/Bus.h"
#include "engine/BusEffects.h"
#include "parameters/Parameter.h"

namespace
{
// normalised passes the 0..1 position of the control, and value passes the parameter's own units,
// such as Hz, ms or dB.
double normalised (const Parameter& p) noexcept { return (double) p.getNormalisedValue(); }
double value (const Parameter& p) noexcept { return (double) p.getValue(); }

/** An "OutputVolume" normalised value as a gain: 4 n^2 (n = 0.5 is unity, 1 is +12 dB). */
double outputVolumeGain (const Parameter& p) noexcept
{
    // Squaring gives the curve: n = 0 gives 0 (silence), n = 0.25 gives 0.25 (about -12 dB), n =
    // 0.5 gives 1 and n = 1 gives 4.
    const double n = normalised (p);
    return 4.0 * n * n;
}

// Choice settings are applied only when their item is in range; any other item leaves the effect's
// previous choice in force.
bool isItemOf (int item, int numItems) noexcept { return item >= 0 && item < numItems; }

/** The effect whose group holds the row (184..326), else -1. */
int effectOfRow (int index) noexcept
{
    struct Group
    {
        int last, fx;
    };
    // The groups are ordered by their last row, and the first group whose last row is at least the
    // index wins. Row 200 passes 183 and 195 and stops at 210, giving eq1Fx. Rows up to 183 give
    // -1, and so do rows above 326, because they pass every group.
    static constexpr Group groups[] = { { 183, -1 },
                                        { 195, BusEffects::distortionFx },
                                        { 210, BusEffects::eq1Fx },
                                        { 225, BusEffects::eq2Fx },
                                        { 235, BusEffects::delayFx },
                                        { 248, BusEffects::reverbFx },
                                        { 259, BusEffects::chorusFx },
                                        { 269, BusEffects::bitCrusherFx },
                                        { 289, BusEffects::dynamics1Fx },
                                        { 309, BusEffects::dynamics2Fx },
                                        { 326, BusEffects::filterFx } };
    for (const auto& group : groups)
        if (index <= group.last)
            return group.fx;
    return -1;
}
} // namespace

EffectParameterDispatch::EffectParameterDispatch (std::array<Bus, 2>& busesToUse, BusEffects& effectsToUse, MasterBusProcessor& master) noexcept
    : buses (busesToUse), effects (effectsToUse), masterBus (master)
{
}

int EffectParameterDispatch::apply (int index, const Parameter& p) noexcept
{
    // Master and bus rows return before beforeSettingChange, so they never reach it.
    if (index >= 114 && index <= 144)
        return applyMasterBus (index, p);
    if (index >= 177 && index <= 183)
        return applyBuses (index, p);
    // A setting may lengthen its effect's memory: an effect that stood still at the memory in
    // force stays so until its next sound.
    effects.beforeSettingChange (effectOfRow (index));
    // Branches that return pass their handler's flags on; the others fall through to nothing.
    if (index >= 184 && index <= 195)
        applyDistortion (index, p);
    else if (index >= 196 && index <= 225)
        applyEqualizer (index, p);
    else if (index >= 226 && index <= 235)
        applyDelay (index, p);
    else if (index >= 236 && index <= 248)
        return applyReverb (index, p);
    else if (index >= 249 && index <= 259)
        applyChorus (index, p);
    else if (index >= 260 && index <= 269)
        return applyBitCrusher (index, p);
    else if (index >= 270 && index <= 309)
        return applyDynamics (index, p);
    else if (index >= 310 && index <= 326)
        applyFilter (index, p);
    else if (index == 332)
    {
        // Row 332 sets one processing quality shared by the distortion and the master bus. Before
        // it, beforeSettingChange ran with -1.
        effects.distortion.setProcessingQuality (p.getIntValue());
        masterBus.setProcessingQuality (p.getIntValue());
    }
    return nothing;
}

int EffectParameterDispatch::applyMasterBus (int index, const Parameter& p) noexcept
{
    switch (index)
    {
        // Only switching multiband, the look-ahead mode or the limiter returns masterLatency; the
        // other master rows change values only.
        case 114: masterBus.setMultibandActive (p.getBoolValue()); return masterLatency;
        case 115: masterBus.setLookAheadMode (p.getIntValue()); return masterLatency;
        case 123: masterBus.setCrossoverFrequency (0, value (p)); return nothing;
        case 131: masterBus.setCrossoverFrequency (1, value (p)); return nothing;
        case 139: masterBus.setLimiterActive (p.getBoolValue()); return masterLatency;
        case 140: masterBus.setLimiterThreshold (value (p)); return nothing;
        case 141: masterBus.setLimiterAttack (value (p)); return nothing;
        case 142: masterBus.setLimiterRelease (value (p)); return nothing;
        case 143: masterBus.setSoftClip (p.getBoolValue()); return nothing;
        case 144: masterBus.setOutputVolume (normalised (p)); return nothing;
        default: break;
    }

    // Three bands of eight rows from 116: Enable, Attack, Rel, Thresh, Ratio, Solo, MakeUp (and
    // the crossover or limiter row handled above).
    const int band = (index - 116) / 8;
    switch ((index - 116) % 8)
    {
        case 0: masterBus.setBandEnabled (band, p.getBoolValue()); break;
        case 1: masterBus.setBandAttack (band, value (p)); break;
        case 2: masterBus.setBandRelease (band, value (p)); break;
        case 3: masterBus.setBandThreshold (band, value (p)); break;
        case 4: masterBus.setBandRatio (band, value (p)); break;
        case 5: masterBus.setBandSolo (band, p.getBoolValue()); break;
        case 6: masterBus.setBandMakeUp (band, value (p)); break;
        default: break;
    }
    return nothing;
}

int EffectParameterDispatch::applyBuses (int index, const Parameter& p) noexcept
{
    switch (index)
    {
        // Only bus 0 has send rows; bus 1 has just its effect order and its level. An order change
        // returns busChains, and a send-slot change returns busSendPath.
        case 177: buses[0].setFxOrder (p.getIntValue()); return busChains;
        case 178: buses[0].setSendPreLevel (p.getBoolValue()); return nothing;
        // Send amount and both bus levels use the squared gain curve, so the control's midpoint is
        // unity.
        case 179: buses[0].setSendAmount (outputVolumeGain (p)); return nothing;
        case 180: buses[0].setSendSlot (p.getIntValue()); return busSendPath;
        case 181: buses[0].setLevel (outputVolumeGain (p)); return nothing;
        case 182: buses[1].setFxOrder (p.getIntValue()); return busChains;
        case 183: buses[1].setLevel (outputVolumeGain (p)); return nothing;
        default: return nothing;
    }
}

void EffectParameterDispatch::applyDistortion (int index, const Parameter& p) noexcept
{
    auto& d = effects.distortion;
    switch (index)
    {
        // Switching the distortion, either equaliser, the delay, the chorus or the filter returns
        // nothing to the caller, unlike the reverb, the bit crusher and both dynamics.
        case 184: effects.setActive (BusEffects::distortionFx, p.getBoolValue()); break;
        case 185: d.setDynamicsOrder (p.getIntValue()); break;
        case 186: d.setDynamicsAmount (normalised (p)); break;
        case 187: d.setSplitActive (p.getBoolValue()); break;
        case 188: d.setSplitFrequency (value (p)); break;
        case 189: d.setSplitGap (value (p)); break;
        case 190: d.setPreamp (normalised (p)); break;
        case 191: d.setThreshold (normalised (p)); break;
        case 192: d.setKnee (normalised (p)); break;
        case 193: d.setLowOut (value (p)); break;
        case 194: d.setClipOut (value (p)); break;
        case 195: d.setMix (normalised (p)); break;
        default: break;
    }
}

void EffectParameterDispatch::applyEqualizer (int index, const Parameter& p) noexcept
{
    // Rows 211..225 belong to the second equaliser and are shifted down by 15 onto the first
    // equaliser's rows: 211 becomes 196 and 225 becomes 210.
    const bool second = index >= 211;
    auto& eq = second ? effects.eq2 : effects.eq1;
    const int row = index - (second ? 15 : 0);
    switch (row)
    {
        case 196: effects.setActive (second ? BusEffects::eq2Fx : BusEffects::eq1Fx, p.getBoolValue()); return;
        case 197: eq.setLowMode (p.getIntValue()); return;
        case 207: eq.setHighMode (p.getIntValue()); return;
        default: break;
    }
    // Gain, Freq, Width for the low band (198..200), the two bells (201..206) and the high band
    // (208..210).
    const int offset = row < 207 ? row - 198 : row - 199;
    const int band = offset / 3;
    switch (offset % 3)
    {
        case 0: eq.setBandGain (band, value (p)); break;
        case 1: eq.setBandFrequency (band, value (p)); break;
        case 2: eq.setBandWidth (band, value (p)); break;
        default: break;
    }
}

void EffectParameterDispatch::applyDelay (int index, const Parameter& p) noexcept
{
    auto& d = effects.delay;
    switch (index)
    {
        case 226: effects.setActive (BusEffects::delayFx, p.getBoolValue()); break;
        case 227: d.setFeedback (normalised (p)); break;
        case 228: d.setFilterCutoffHz (value (p)); break;
        case 229: d.setFilterResonance (normalised (p)); break;
        case 230:
            // The delay filter type and the rate duration each take one of four items.
            if (isItemOf (p.getIntValue(), 4))
                d.setFilterType (p.getIntValue());
            break;
        case 231: d.setStereoSpread (normalised (p)); break;
        case 232: d.setTimeMs (value (p)); break;
        case 233: d.setRateSync (p.getIntValue()); break;
        case 234:
            if (isItemOf (p.getIntValue(), 4))
                d.setRateDuration (p.getIntValue());
            break;
        case 235: d.setMix (normalised (p)); break;
        default: break;
    }
}

int EffectParameterDispatch::applyReverb (int index, const Parameter& p) noexcept
{
    auto& r = effects.reverb;
    switch (index)
    {
        // Switching the reverb returns busChains, so the caller recomputes the bus chains.
        case 236: effects.setActive (BusEffects::reverbFx, p.getBoolValue()); return busChains;
        case 237: r.setPreDelay (normalised (p)); break;
        case 238: r.setEarlySize (value (p)); break;
        case 239: r.setEarlyDiffusion (normalised (p)); break;
        case 240: r.setEarlyColourHz (value (p)); break;
        case 241: r.setEarlyModulation (normalised (p)); break;
        // The late size is given both its plain and its normalised value.
        case 242: r.setLateSize (value (p), normalised (p)); break;
        case 243: r.setLateDiffusion (normalised (p)); break;
        case 244: r.setLateFeedback (normalised (p)); break;
        case 245: r.setLateColourHz (value (p)); break;
        case 246: r.setLateModulation (normalised (p)); break;
        case 247: r.setEarlyLateMix (normalised (p)); break;
        case 248: r.setWet (normalised (p)); break;
        default: break;
    }
    return nothing;
}

void EffectParameterDispatch::applyChorus (int index, const Parameter& p) noexcept
{
    auto& c = effects.chorus;
    switch (index)
    {
        case 249: effects.setActive (BusEffects::chorusFx, p.getBoolValue()); break;
        case 250: c.setOffset (normalised (p)); break;
        case 251: c.setDepth (normalised (p)); break;
        case 252: c.setRate (normalised (p)); break;
        case 253: c.setFatness (normalised (p)); break;
        case 254: c.setFeedback (normalised (p)); break;
        case 255: c.setStereoSpatial (normalised (p)); break;
        case 256: c.setLowCutHz (value (p)); break;
        case 257: c.setHighCutHz (value (p)); break;
        case 258: c.setGainDb (value (p)); break;
        case 259: c.setMix (normalised (p)); break;
        default: break;
    }
}

int EffectParameterDispatch::applyBitCrusher (int index, const Parameter& p) noexcept
{
    auto& b = effects.bitCrusher;
    switch (index)
    {
        // Switching the bit crusher also returns busChains.
        case 260: effects.setActive (BusEffects::bitCrusherFx, p.getBoolValue()); return busChains;
        case 261: b.setBits (p.getIntValue()); break;
        case 262: b.setDithering (normalised (p)); break;
        case 263: b.setAntiAliasActive (p.getBoolValue()); break;
        case 264: b.setAntiAliasDeviation (normalised (p)); break;
        case 265: b.setFrequency (normalised (p)); break;
        case 266: b.setJitter (normalised (p)); break;
        case 267: b.setInterpolationActive (p.getBoolValue()); break;
        case 268: b.setInterpolationShift (normalised (p)); break;
        case 269: b.setMix (normalised (p)); break;
        default: break;
    }
    return nothing;
}

int EffectParameterDispatch::applyDynamics (int index, const Parameter& p) noexcept
{
    const bool second = index >= 290;
    auto& d = second ? effects.dynamics2 : effects.dynamics1;
    // Rows 290..309 of the second dynamics are shifted down by 20 onto the first dynamics' rows
    // 270..289.
    switch (index - (second ? 20 : 0))
    {
        case 270:
            effects.setActive (second ? BusEffects::dynamics2Fx : BusEffects::dynamics1Fx, p.getBoolValue());
            // Switching a dynamics effect returns both flags, combined with OR.
            return busChains | sideChainSources;
        // Any mode change moves the latency: Compressor adds the look-ahead, VCA removes it.
        case 271: d.setMode (p.getIntValue()); return busChains;
        case 272: d.setLookAhead (p.getIntValue()); return busChains;
        case 273: d.setThreshold (value (p)); break;
        case 274: d.setRatio (value (p)); break;
        // Side-chain activity and input change only the side-chain sources, not the chains.
        case 275: d.setSideChainActive (p.getBoolValue()); return sideChainSources;
        case 276: d.setSideChainInput (p.getIntValue()); return sideChainSources;
        case 277: d.setAttack (value (p)); break;
        case 278: d.setHold (value (p)); break;
        case 279: d.setRelease (value (p)); break;
        case 280: d.setMakeUp (value (p)); break;
        case 281: d.setMix (normalised (p)); break;
        // Rows 282..284 set trigger slots 0, 1 and 2.
        case 282: d.setTrigger (0, p.getIntValue()); break;
        case 283: d.setTrigger (1, p.getIntValue()); break;
        case 284: d.setTrigger (2, p.getIntValue()); break;
        case 285: d.setVcaAttack (value (p)); break;
        case 286: d.setVcaHold (value (p)); break;
        case 287: d.setVcaRelease (value (p)); break;
        case 288: d.setModulation (normalised (p)); break;
        case 289: d.setVcaGain (normalised (p)); break;
        default: break;
    }
    return nothing;
}

void EffectParameterDispatch::applyFilter (int index, const Parameter& p) noexcept
{
    auto& f = effects.filter;
    switch (index)
    {
        case 310: effects.setActive (BusEffects::filterFx, p.getBoolValue()); break;
        case 311:
            // The filter type takes one of four items, and an out-of-range item keeps the current
            // type.
            if (isItemOf (p.getIntValue(), 4))
                f.setFilterType (p.getIntValue());
            break;
        case 312: f.setCutoffHz (value (p)); break;
        case 313: f.setResonance (normalised (p)); break;
        case 314: f.setModulationType (p.getIntValue()); break;
        case 315: f.setModulationAmount (normalised (p)); break;
        // Rows 316..318 set envelope trigger slots 0, 1 and 2.
        case 316: f.setEnvelopeTrigger (0, p.getIntValue()); break;
        case 317: f.setEnvelopeTrigger (1, p.getIntValue()); break;
        case 318: f.setEnvelopeTrigger (2, p.getIntValue()); break;
        case 319: f.setEnvelopeAttackMs (value (p)); break;
        case 320: f.setEnvelopeHoldMs (value (p)); break;
        case 321: f.setEnvelopeReleaseMs (value (p)); break;
        case 322: f.setLfoRateHz (value (p)); break;
        case 323: f.setLfoRateSync (p.getIntValue()); break;
        case 324:
            // "16/1" .. "1/32": ten items.
            if (isItemOf (p.getIntValue(), 10))
                f.setLfoRateDuration (p.getIntValue());
            break;
        case 325: f.setLfoWaveform (p.getIntValue()); break;
        case 326: f.setLfoStereoSpread (normalised (p)); break;
        default: break;
    }
}
