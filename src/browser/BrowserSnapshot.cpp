#include "browser/BrowserSnapshot.h"

#include "content/Preset.h"
#include "core/BasePlugin.h"
#include "parameters/Parameter.h"
#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"

#include <cstring>

namespace
{
/** Bitwise, so that a value differing only in its last bit, -0 against 0, or a NaN a host left
    is still put back exactly. */
bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

BrowserSnapshot::BrowserSnapshot (std::unique_ptr<Preset> presetToFill)
    : preset (presetToFill != nullptr ? std::move (presetToFill) : std::make_unique<Preset>())
{
}

BrowserSnapshot::~BrowserSnapshot() = default;

void BrowserSnapshot::take (BasePlugin& plugin, int kind)
{
    clear();
    const auto* record = plugin.getPresetKind (kind);
    if (record == nullptr)
        return;

    plugin.storePreset (preset.get(), kind);

    auto& manager = plugin.getParameterManager();
    for (const auto& range : record->ranges)
        for (int index = range.getStart(); index < range.getEnd(); ++index)
            if (const auto* parameter = manager.getParameter (index);
                parameter != nullptr && dynamic_cast<const StringParameter*> (parameter) == nullptr)
            {
                indices.add (index);
                normalisedValues.add (parameter->getNormalisedValue());
                plainValues.add (parameter->getValue());
            }
    taken = true;
}

void BrowserSnapshot::restore (BasePlugin& plugin, int kind)
{
    if (! taken)
        return;

    plugin.beginPresetLoad (kind);
    // Positions first as well: a text whose value equals the one held leaves the position alone,
    // so the position set here survives; a value the text changes is set back after it.
    putBackPositions (plugin);
    plugin.applyPreset (preset.get(), kind);
    putBackPositions (plugin);
    plugin.endPresetLoad (preset.get(), kind, true);
    clear();
}

void BrowserSnapshot::putBackPositions (BasePlugin& plugin) const
{
    // The texts bring every value within six significant digits; the recorded positions make
    // them exact. Locked parameters keep their values, as through applyPreset.
    auto& manager = plugin.getParameterManager();
    for (int i = 0; i < indices.size(); ++i)
    {
        const int index = indices.getUnchecked (i);
        auto* parameter = manager.getParameter (index);
        if (parameter == nullptr || manager.isParameterLocked (index))
            continue;
        // Both: a text's value can map to the recorded position while the value itself differs.
        const float recorded = normalisedValues.getUnchecked (i);
        if (! sameBits (parameter->getNormalisedValue(), recorded)
            || ! sameBits (parameter->getValue(), plainValues.getUnchecked (i)))
            parameter->setNormalisedValue (recorded, true);
    }
}

void BrowserSnapshot::clear()
{
    preset->clearValues();
    indices.clearQuick();
    normalisedValues.clearQuick();
    plainValues.clearQuick();
    taken = false;
}
