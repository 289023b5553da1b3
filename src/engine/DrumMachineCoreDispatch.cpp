// DrumMachineCore::parameterChanged: strip copies (1145..17176), the trigger rows (96..113) and
// the table of the master bus, buses, effects and quality (114..332). Runs under the core lock on
// whatever thread changed the value, the audio thread included: nothing here allocates or looks a
// parameter up.

#include "engine/DrumMachineCore.h"

#include "parameters/Parameter.h"

namespace
{
constexpr int firstStripRow = 145, lastStripRow = 176;
constexpr int firstTriggerIndex = 96, triggerRows = 6;
} // namespace

void DrumMachineCore::parameterChanged (Parameter* parameter)
{
    if (parameter == nullptr)
        return;
    const int index = parameter->getIndex();

    const int instrument = index / 1000 - 1;
    const int row = index - 1000 * (instrument + 1);
    if (instrument >= 0 && instrument < numInstruments && row >= firstStripRow && row <= lastStripRow)
    {
        applyStripParameter (instrument, row, *parameter);
        return;
    }
    if (index >= firstTriggerIndex && index < firstTriggerIndex + numTriggers * triggerRows)
    {
        const int k = (index - firstTriggerIndex) / triggerRows;
        applyTriggerParameter (k, index - firstTriggerIndex - triggerRows * k, *parameter);
        return;
    }
    if (index >= EffectParameterDispatch::firstIndex && index <= EffectParameterDispatch::lastIndex)
        applyRecompute (effectDispatch.apply (index, *parameter));
}

void DrumMachineCore::applyRecompute (int what) noexcept
{
    if ((what & EffectParameterDispatch::busChains) != 0)
        recomputeBusChains();
    else if ((what & EffectParameterDispatch::busSendPath) != 0)
        recomputeBusSendPath();
    if ((what & EffectParameterDispatch::masterLatency) != 0)
        recomputeMasterLatency();
    if ((what & EffectParameterDispatch::sideChainSources) != 0)
        recomputeSideChainSources();
}

void DrumMachineCore::applyStripParameter (int instrument, int row, const Parameter& parameter)
{
    auto* source = instruments[(size_t) instrument];
    if (source == nullptr)
        return;
    source->strip.setParameter (row, parameter);
    switch (row)
    {
        case 159: // Compressor Active
        case 160: // Compressor Look Ahead
            recomputeStripAlignment();
            break;
        case 166: // Route
        case 167: // Bus Slot
        case 171: // Send Route
        case 172: // Send Slot
            recomputeInstrumentDelays (instrument);
            break;
        default:
            break;
    }
}

void DrumMachineCore::applyTriggerParameter (int k, int row, const Parameter& p)
{
    auto& trigger = triggers[(size_t) k];
    auto& strip = trigger.strip;
    switch (row)
    {
        case 0: trigger.setAudible (p.getBoolValue()); break;
        case 1:
            strip.route = p.getIntValue();
            recomputeTriggerDelays (k);
            break;
        case 2:
            strip.busSlot = p.getIntValue();
            recomputeTriggerDelays (k);
            break;
        case 3: trigger.source = p.getIntValue(); break;
        case 4: strip.getSmoother().setTarget (ChannelStrip::pan, 2.0 * (double) p.getNormalisedValue()); break;
        case 5:
        {
            // 16 n^4, the strip level law, although the parameter shows an output-volume scale.
            const double n = (double) p.getNormalisedValue();
            strip.getSmoother().setTarget (ChannelStrip::levelGain, 16.0 * n * n * n * n);
            break;
        }
        default: break;
    }
}
