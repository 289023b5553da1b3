/*
 * Implements the drum machine's parameter manager, which hooks the definition loading, caches the
 * parameters the engine reads, creates the dynamic parameters once each, and mirrors the strip
 * view. The constructor builds the instrument lists and wrapper tables before the definitions are
 * parsed. createEnumParameter and getFormatterForIndex run during that parse, and
 * definitionsLoaded then fills the pointer tables and registers this object as sync listener.
 * createStripParameters clones from the templates gathered there, so it must follow
 * definitionsLoaded. parameterChanged then keeps the template rows and the selected instrument's
 * copies equal in both directions and applies the Int Seq padlock.
 */
#include "engine/DrumMachineParameterManager.h"

#include "core/BasePlugin.h"
#include "parameters/StringParameter.h"

#include <cmath>

namespace
{
// Definition-document indices handled here. Where the definitions lack one, or hold another
// parameter kind there, findAs leaves the cached pointer null.
constexpr int distortionSplitGapIndex = 189;
constexpr int bitCrusherFrequencyIndex = 265;
constexpr int selectedDrumMapInstrumentIndex = 342;
constexpr int enableMidiOutIndex = 333;
constexpr int hostLinkIndex = 336;
constexpr int sequencerModeIndex = 337;
constexpr int drumMapMidiLearnIndex = 349;
constexpr int selectedPatternIndex = 343;
// The sequencerMode item value in which canBeMidiControlled lets pattern and bank selection
// through.
constexpr int liveMode = 0;

// The "Active" switch of each bus effect, by FX id.
constexpr int fxActiveIndices[DrumMachineParameterManager::numFx] = { 184, 196, 211, 226, 236, 249, 260, 270, 290, 310 };

// Set to "BD" once the definitions exist; their siblings keep "--".
constexpr int firstTriggerSourceIndices[] = { 282, 302, 316 };

// Both ends are inclusive: inRange (176, 145, 176) is true.
bool inRange (int index, int first, int last) noexcept
{
    return index >= first && index <= last;
}

// dynamic_cast yields null both for a missing index and for a parameter of another kind, so
// callers only need a null test.
template <typename Kind>
Kind* findAs (const ParameterManager& manager, int index)
{
    return dynamic_cast<Kind*> (manager.getParameter (index));
}
} // namespace

DrumMachineParameterManager::DrumMachineParameterManager (BasePlugin* owner)
    : plugin (owner)
{
    juce::StringArray withNone, instruments;
    // withNone takes every type from None up to numInstruments - 1, and instruments takes the same
    // types minus None, so the two lists differ by that one entry.
    for (int type = TAMBOREL::None; type < numInstruments; ++type)
    {
        withNone.add (TAMBOREL::instrumentTypeAbbreviation (type));
        if (type != TAMBOREL::None)
            instruments.add (TAMBOREL::instrumentTypeAbbreviation (type));
    }
    // Items are joined with ";", the same item-list format built for the output routings below.
    instrumentAbbreviations = instruments.joinIntoString (";");
    instrumentAbbreviationsWithNone = withNone.joinIntoString (";");

    // Lower and upper bound are both intSeqIndex, so the padlock covers Int Seq (330) alone.
    intSeqPadlock.setRange (intSeqIndex, intSeqIndex);
    // The curve tables are built before any definition is read, so they are ready when parameters
    // using these wrappers are created.
    lfoFrequencyWrapper.buildTables();
    delayFilterFrequencyWrapper.buildTables();
}

DrumMachineParameterManager::~DrumMachineParameterManager() = default;

//==================================================================================================
// Definitions

std::unique_ptr<Parameter> DrumMachineParameterManager::createEnumParameter (int index, const juce::String& name,
                                                                             const juce::String& items,
                                                                             const juce::String& defaultText,
                                                                             const juce::String& subtype)
{
    // For these two subtypes the definition's own items are ignored and the lists built in the
    // constructor are used instead. Every other subtype goes to the base class.
    if (subtype == "InstrTypeAbbr")
        return std::make_unique<EnumParameter> (index, name, instrumentAbbreviations, defaultText);
    if (subtype == "InstrTypeAbbrWithNone")
        return std::make_unique<EnumParameter> (index, name, instrumentAbbreviationsWithNone, defaultText);
    return ParameterManager::createEnumParameter (index, name, items, defaultText, subtype);
}

// Returning this sends formatting of the split gap and bit-crusher frequency to formatValue; every
// other index gets null.
ParameterFormatter* DrumMachineParameterManager::getFormatterForIndex (int index)
{
    if (index == distortionSplitGapIndex || index == bitCrusherFrequencyIndex)
        return this;
    return nullptr;
}

void DrumMachineParameterManager::definitionsLoaded()
{
    // Template row r is stored at r - 145. Rows the definitions lack stay null and are skipped
    // everywhere later. The listener lets edits in the strip view reach parameterChanged.
    for (int row = firstStripTemplate; row <= lastStripTemplate; ++row)
    {
        auto* parameter = getParameter (row);
        stripTemplates[(size_t) (row - firstStripTemplate)] = parameter;
        if (parameter != nullptr)
            parameter->addSyncListener (this);
    }

    // Listening on the selector lets a change of instrument reload the template rows from that
    // instrument's copies.
    selectedStripInstrument = findAs<EnumParameter> (*this, selectedInstrumentStripIndex);
    if (selectedStripInstrument != nullptr)
        selectedStripInstrument->addSyncListener (this);
    selectedDrumMapInstrument = findAs<EnumParameter> (*this, selectedDrumMapInstrumentIndex);
    drumMapMidiLearn = findAs<BoolParameter> (*this, drumMapMidiLearnIndex);
    selectedPattern = findAs<IntParameter> (*this, selectedPatternIndex);
    hostLink = findAs<BoolParameter> (*this, hostLinkIndex);
    sequencerMode = findAs<EnumParameter> (*this, sequencerModeIndex);
    enableMidiOut = findAs<BoolParameter> (*this, enableMidiOutIndex);

    // The padlock parameter is not cached; its changes reach intSeqPadlock through
    // parameterChanged.
    if (auto* padlock = getParameter (intSeqPadlockIndex))
        padlock->addSyncListener (this);

    bus1FxOrder = findAs<IntParameter> (*this, bus1FxOrderIndex);
    bus2FxOrder = findAs<IntParameter> (*this, bus2FxOrderIndex);
    // Entry k is FX id k's "Active" switch, following the order of fxActiveIndices.
    for (int fx = 0; fx < numFx; ++fx)
        fxActive[(size_t) fx] = findAs<StateParameter> (*this, fxActiveIndices[fx]);

    // Mute and Solo are looked up by name ("<abbreviation> Mute" or "<abbreviation> Solo"), not by
    // index. A missing one leaves that half of the pair null and is not marked meta.
    for (int t = 0; t < numInstruments; ++t)
    {
        const auto abbreviation = TAMBOREL::instrumentTypeAbbreviation (t);
        auto* mute = dynamic_cast<StateParameter*> (findParameterByName (abbreviation + " Mute"));
        auto* solo = dynamic_cast<StateParameter*> (findParameterByName (abbreviation + " Solo"));
        instrumentMuteSolo[(size_t) t] = { mute, solo };
        for (auto* parameter : { mute, solo })
            if (parameter != nullptr)
                parameter->setMeta (true);
    }

    // Item 1 is selected with notification on only the first source of each group.
    for (const int index : firstTriggerSourceIndices)
        if (auto* source = findAs<EnumParameter> (*this, index))
            source->setIntValue (1, true);
}

//==================================================================================================
// Dynamic parameters

void DrumMachineParameterManager::createStripParameters()
{
    // The flag makes every later call a no-op, so no duplicate indices are added.
    if (stripParametersCreated)
        return;
    stripParametersCreated = true;

    for (int t = 0; t < numInstruments; ++t)
    {
        const auto prefix = TAMBOREL::instrumentTypeAbbreviation (t) + " ";
        for (int i = 0; i < numStripRows; ++i)
        {
            const auto* stripTemplate = stripTemplates[(size_t) i];
            if (stripTemplate == nullptr)
                continue;
            // The copy of row i for instrument t gets index 1000 (t + 1) + row and a name prefixed
            // with the abbreviation. For example, instrument 2, row 150 gives 3150.
            auto copy = stripTemplate->clone (stripCopyIndex (t, firstStripTemplate + i), prefix + stripTemplate->getName());
            auto* registered = copy.get();
            // A rejected copy leaves its slot null, and the mirroring then skips that row for that
            // instrument.
            if (addParameter (std::move (copy)))
            {
                registered->addSyncListener (this);
                stripCopies[(size_t) t][(size_t) i] = registered;
            }
        }
    }

    // The host sees only the per-instrument copies.
    for (auto* stripTemplate : stripTemplates)
        if (stripTemplate != nullptr)
            stripTemplate->setAutomatable (false);
}

void DrumMachineParameterManager::createOutputRoutingParameters()
{
    if (outputRoutingCreated)
        return;
    outputRoutingCreated = true;

    // Item 0 is "Disabled" and item k is "Output k", giving 17 items in total.
    juce::StringArray items { "Disabled" };
    for (int output = 1; output <= 16; ++output)
        items.add ("Output " + juce::String (output));
    const auto itemsText = items.joinIntoString (";");

    // Routing i reads names[i]: six fixed outputs first, then the instruments in type order. So
    // 500 is Master Out, and 506 is the first instrument type's output.
    juce::StringArray names { "Master Out", "Bus 1 Out", "Bus 2 Out", "Trigger 1 Out", "Trigger 2 Out", "Trigger 3 Out" };
    for (int t = 0; t < numInstruments; ++t)
        names.add (TAMBOREL::instrumentTypeAbbreviation (t) + " Out");

    for (int i = 0; i < numOutputRoutings; ++i)
    {
        auto routing = std::make_unique<EnumParameter> (firstOutputRouting + i, names[i], itemsText, "Disabled");
        auto* registered = routing.get();
        if (addParameter (std::move (routing)))
            outputRoutingParameters[(size_t) i] = registered;
    }

    // The master output defaults to item 1, "Output 1". Every other routing starts at "Disabled".
    if (auto* master = outputRoutingParameters[0])
        master->setIntValue (1, true);
}

void DrumMachineParameterManager::createRoutingEnabledParameters()
{
    if (routingEnabledCreated)
        return;
    routingEnabledCreated = true;

    // The lambda yields null when addParameter rejects the parameter, so each cached switch may be
    // null.
    const auto create = [this] (int index, const juce::String& name) -> StateParameter*
    {
        auto routing = std::make_unique<StateParameter> (index, name, "on");
        auto* registered = routing.get();
        return addParameter (std::move (routing)) ? registered : nullptr;
    };

    // Triggers get 552..554, buses 550..551, and instrument t gets 560 + t.
    for (int trigger = 0; trigger < 3; ++trigger)
        triggerRoutingEnabled[(size_t) trigger] = create (firstTriggerRoutingEnabled + trigger,
                                                          "Trigger " + juce::String (trigger + 1) + " Out Routing Enabled");
    for (int bus = 0; bus < 2; ++bus)
        busRoutingEnabled[(size_t) bus] = create (firstBusRoutingEnabled + bus, "Bus " + juce::String (bus + 1) + " Routing Enabled");
    for (int t = 0; t < numInstruments; ++t)
        instrumentRoutingEnabled[(size_t) t] = create (firstInstrumentRoutingEnabled + t,
                                                       TAMBOREL::instrumentTypeAbbreviation (t) + " Out Routing Enabled");
}

void DrumMachineParameterManager::createPresetNameParameters()
{
    if (presetNamesCreated)
        return;
    presetNamesCreated = true;

    // Preset names use 600 + t and the full type name, not the abbreviation. No pointer is kept,
    // and a rejected addParameter is ignored.
    for (int t = 0; t < numInstruments; ++t)
        addParameter (std::make_unique<StringParameter> (firstPresetName + t, TAMBOREL::instrumentTypeName (t) + " Preset", "---"));
}

Parameter* DrumMachineParameterManager::getStripCopy (int instrument, int row) const noexcept
{
    // instrument is a type index, while row is the absolute template index. getStripCopy (0, 145)
    // reads stripCopies[0][0], and row 177 returns null.
    if (! juce::isPositiveAndBelow (instrument, numInstruments) || ! inRange (row, firstStripTemplate, lastStripTemplate))
        return nullptr;
    return stripCopies[(size_t) instrument][(size_t) (row - firstStripTemplate)];
}

Parameter* DrumMachineParameterManager::getStripTemplate (int row) const noexcept
{
    return inRange (row, firstStripTemplate, lastStripTemplate) ? stripTemplates[(size_t) (row - firstStripTemplate)] : nullptr;
}

//==================================================================================================
// Mirroring and the padlock

int DrumMachineParameterManager::selectedStripIndex() const noexcept
{
    // -1 when there is no selector or its value lies outside 0..numInstruments - 1. Otherwise the
    // item value is used directly as the instrument type.
    if (selectedStripInstrument == nullptr)
        return -1;
    const int t = selectedStripInstrument->getIntValue();
    return juce::isPositiveAndBelow (t, numInstruments) ? t : -1;
}

void DrumMachineParameterManager::parameterChanged (Parameter* parameter)
{
    if (parameter == nullptr)
        return;
    const int index = parameter->getIndex();

    // Switching instrument loads every template row from that instrument's copies, so the strip
    // view shows the new instrument.
    if (parameter == selectedStripInstrument)
    {
        const int t = selectedStripIndex();
        if (t < 0)
            return;
        for (int i = 0; i < numStripRows; ++i)
        {
            auto* stripTemplate = stripTemplates[(size_t) i];
            const auto* copy = stripCopies[(size_t) t][(size_t) i];
            if (stripTemplate != nullptr && copy != nullptr)
                stripTemplate->copyValueFrom (*copy, true);
        }
        return;
    }

    // An edit to a template row is written into the same row of the selected instrument's copy.
    // With no valid selection it goes nowhere.
    if (inRange (index, firstStripTemplate, lastStripTemplate))
    {
        const int t = selectedStripIndex();
        if (t >= 0)
            if (auto* copy = stripCopies[(size_t) t][(size_t) (index - firstStripTemplate)])
                copy->copyValueFrom (*parameter, true);
        return;
    }

    // A copy index is decoded back into its parts: 3150 gives row 150 and t = 2. Only the selected
    // instrument's copies update the templates. Indices inside the span whose remainder is not a
    // strip row, such as 2500, fail the row test.
    if (inRange (index, stripCopyIndex (0, firstStripTemplate), stripCopyIndex (numInstruments - 1, lastStripTemplate)))
    {
        const int row = index % 1000;
        const int t = index / 1000 - 1;
        if (inRange (row, firstStripTemplate, lastStripTemplate) && t == selectedStripIndex())
            if (auto* stripTemplate = stripTemplates[(size_t) (row - firstStripTemplate)])
                stripTemplate->copyValueFrom (*parameter, true);
        return;
    }

    if (index == intSeqPadlockIndex)
        intSeqPadlock.setLocked (parameter->getBoolValue());
}

bool DrumMachineParameterManager::isParameterLocked (int index)
{
    // While the plug-in is restoring, the padlock is ignored, so a restored state can still set
    // Int Seq.
    const bool restoring = plugin != nullptr && plugin->isRestoring();
    return ! restoring && intSeqPadlock.isLocked() && intSeqPadlock.isIndexLocked (index);
}

Parameter* DrumMachineParameterManager::getAssignableParameter (Parameter* parameter)
{
    if (parameter == nullptr)
        return nullptr;
    const int index = parameter->getIndex();
    // Template rows resolve to the selected instrument's copy, so MIDI assignment targets that
    // instrument's parameter rather than the shared view row. Without a selected instrument or a
    // copy, the template itself is returned.
    if (inRange (index, firstStripTemplate, lastStripTemplate))
    {
        const int t = selectedStripIndex();
        if (t >= 0)
            if (auto* copy = stripCopies[(size_t) t][(size_t) (index - firstStripTemplate)])
                return copy;
    }
    return parameter;
}

Parameter* DrumMachineParameterManager::getStoredParameter (Parameter* parameter)
{
    // Storage resolves parameters exactly like MIDI assignment, so saved values go to the
    // per-instrument copies.
    return getAssignableParameter (parameter);
}

//==================================================================================================
// Classification

bool DrumMachineParameterManager::canBeMidiControlled (const Parameter* parameter)
{
    // The base class check comes first. The listed indices, among them Int Seq, its padlock and
    // drum-map MIDI learn, are then always refused.
    if (! ParameterManager::canBeMidiControlled (parameter))
        return false;
    const int index = parameter->getIndex();
    if (index == 330 || index == 331 || index == 338 || index == 348 || index == 349 || inRange (index, 351, 354)
        || inRange (index, 384, 392) || index == 399 || index == 400 || inRange (index, 408, 441))
        return false;
    // Pattern and bank selection only drive the internal sequencer's live mode.
    if (inRange (index, 356, 371))
        return sequencerMode != nullptr && sequencerMode->getIntValue() == liveMode;
    return true;
}

bool DrumMachineParameterManager::isValueParameter (const Parameter* parameter)
{
    // Null and the listed ranges, plus the preset previous, next and save controls, do not count
    // as value parameters.
    if (parameter == nullptr)
        return false;
    const int index = parameter->getIndex();
    return ! (inRange (index, 355, 371) || inRange (index, 393, 397) || index == presetPreviousIndex
              || index == presetNextIndex || index == presetSaveIndex);
}

bool DrumMachineParameterManager::showsValueTooltip (const Parameter* parameter)
{
    // The base class decision holds, except that 123 and 131 never show a value tooltip.
    if (! ParameterManager::showsValueTooltip (parameter))
        return false;
    const int index = parameter->getIndex();
    return index != 123 && index != 131;
}

juce::String DrumMachineParameterManager::formatValue (const Parameter* parameter)
{
    if (parameter == nullptr)
        return {};
    // For the split gap, n 0.5 gives "0.0 Octaves" and n 1 gives "3.0 Octaves".
    const double n = (double) parameter->getNormalisedValue();

    if (parameter->getIndex() == distortionSplitGapIndex)
    {
        // 6 n - 3 is the base-2 logarithm of the gap ratio.
        return juce::String (6.0 * n - 3.0, 1) + " Octaves";
    }

    if (parameter->getIndex() == bitCrusherFrequencyIndex)
    {
        // At and above n 0.2 the curve is 1378.125 × 2^(5n): n 0.2 gives 2756.25 Hz and n 1 gives
        // 44100 Hz. Below 0.2 the rational curve meets the same 2756.25 at 0.2 and gives 13.05 Hz
        // at n 0.
        double hz = n >= 0.2 ? std::pow (2.0, 5.0 * n) * 1378.125
                             : n / (0.000115580051896725 * n + 0.000049791640913874434) + 13.05369;
        // The result is clamped to 44.1..44100, and a non-finite result becomes 44.1. The cast
        // then truncates, so 2756.25 shows as "2756Hz".
        hz = juce::jlimit (44.1, 44100.0, std::isfinite (hz) ? hz : 44.1);
        return juce::String ((int) hz) + "Hz";
    }

    // Any other parameter handed in is shown as its own text followed by its unit.
    return parameter->getText() + parameter->getUnit();
}
