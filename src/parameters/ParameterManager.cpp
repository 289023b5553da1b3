/*
 * Builds, owns and looks up the plug-in's parameters. The constructor registers the common preset
 * and action parameters, and loadDefinitions later turns the embedded definition document into
 * parameters through createParameterFromXml, buildKind and addParameter. Each parameter goes into
 * the owning vector and the byIndex and byName maps together, under the write lock. After freeze
 * the tables no longer change, so read() skips the lock, and every parameter is attached to the
 * sweeper in index order. The two snapshots record texts and normalised values per index, and
 * applyPresetValues falls back on the recorded texts when it resets indices a preset does not
 * list.
 */
#include "parameters/ParameterManager.h"

#include "parameters/AnswerParameter.h"
#include "parameters/BoolParameter.h"
#include "parameters/CommonFloatParameters.h"
#include "parameters/EnumParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/LogicParameter.h"
#include "parameters/NoteNames.h"
#include "parameters/NoteParameter.h"
#include "parameters/NumberText.h"
#include "parameters/StateParameter.h"
#include "parameters/StringParameter.h"

#include "TamborelData.h"

#include <algorithm>
#include <limits>

namespace
{
// Attribute names read from the root, `group` and `param` elements of the definition document.
const juce::Identifier applicationAttribute ("application");
const juce::Identifier indexAttribute ("index");
const juce::Identifier nameAttribute ("name");
const juce::Identifier typeAttribute ("type");
const juce::Identifier valueAttribute ("value");
const juce::Identifier minAttribute ("min");
const juce::Identifier maxAttribute ("max");
const juce::Identifier subtypeAttribute ("subtype");
const juce::Identifier enumAttribute ("enum");
const juce::Identifier autoAttribute ("auto");
const juce::Identifier metaAttribute ("meta");
const juce::Identifier affectLatencyAttribute ("affectLatency");
const juce::Identifier unitAttribute ("unit");
const juce::Identifier formatAttribute ("format");

// Serve as the unbounded limits of an "int" without min or max, and as the inverted seeds of a
// group's index search.
constexpr int intMin = std::numeric_limits<int>::min();
constexpr int intMax = std::numeric_limits<int>::max();

/** A definition flag is set when its text starts, after white space, with 1, t, T, y or Y. */
bool readFlag (const juce::XmlElement& element, const juce::Identifier& attribute)
{
    // Leading white space is dropped first: " yes" gives 'y' and true, while "on", "0", "false" or
    // a missing attribute give false.
    const auto text = element.getStringAttribute (attribute).trimStart();
    if (text.isEmpty())
        return false;
    const auto first = text[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

/** The initial value of an "int": "random" draws from the clock, anything else is its leading integer. */
int readIntDefault (const juce::String& text)
{
    if (text.equalsIgnoreCase ("random"))
        return (int) (juce::uint32) (juce::uint64) juce::Time::currentTimeMillis();
    return NumberText::readInt (text);
}
} // namespace

// Only remembers where the embedded document is and does not parse it. The common parameters are
// registered first, so a definition reusing one of their indices or names is refused.
ParameterManager::ParameterManager()
    : definitionData (TamborelData::ParameterDefinitions_xml),
      definitionSize (TamborelData::ParameterDefinitions_xmlSize)
{
    createCommonParameters();
}

ParameterManager::~ParameterManager()
{
    // Listeners registered by later parameters may refer to earlier ones: last registered first.
    while (! parameters.empty())
        parameters.pop_back();
}

//==================================================================================================
// Virtual hooks

bool ParameterManager::isParameterLocked (int)
{
    // The base locks nothing, so presets may change every index.
    return false;
}

bool ParameterManager::canBeMidiControlled (const Parameter* parameter)
{
    if (parameter == nullptr)
        return false;
    const auto index = parameter->getIndex();
    // The settings action and preset save are the two indices kept out of MIDI control; a null
    // parameter is also refused.
    return index != settingsIndex && index != presetSaveIndex;
}

bool ParameterManager::isValueParameter (const Parameter* parameter)
{
    if (parameter == nullptr)
        return false;
    const auto index = parameter->getIndex();
    return index != presetPreviousIndex && index != presetNextIndex && index != presetSaveIndex;
}

bool ParameterManager::showsValueTooltip (const Parameter* parameter)
{
    // A null pointer gives false, since a dynamic_cast of null yields null.
    return dynamic_cast<const FloatParameter*> (parameter) != nullptr;
}

Parameter* ParameterManager::getAssignableParameter (Parameter* parameter)
{
    return parameter;
}

Parameter* ParameterManager::getStoredParameter (Parameter* parameter)
{
    return parameter;
}

std::unique_ptr<Parameter> ParameterManager::createFloatParameter (int index, const juce::String& name, float minimum,
                                                                   float maximum, float defaultValue,
                                                                   const juce::String& subtype)
{
    using namespace CommonFloatParameters;

    // Subtypes match exactly and case-sensitively; an empty or unknown subtype falls through to a
    // plain FloatParameter.
    if (subtype == "OutputVolume")
        return std::make_unique<OutputVolume> (index, name, minimum, maximum, defaultValue);
    if (subtype == "AttDec1To500")
        return std::make_unique<AttDec1To500> (index, name, minimum, maximum, defaultValue);
    if (subtype == "AttDec1To1000")
        return std::make_unique<AttDec1To1000> (index, name, minimum, maximum, defaultValue);
    if (subtype == "Freq2To22kHz")
        return std::make_unique<Freq2To22kHz> (index, name, minimum, maximum, defaultValue);

    return std::make_unique<FloatParameter> (index, name, minimum, maximum, defaultValue);
}

std::unique_ptr<Parameter> ParameterManager::createEnumParameter (int index, const juce::String& name,
                                                                  const juce::String& items,
                                                                  const juce::String& defaultText,
                                                                  const juce::String&)
{
    // The base ignores the subtype.
    return std::make_unique<EnumParameter> (index, name, items, defaultText);
}

ParameterFormatter* ParameterManager::getFormatterForIndex (int)
{
    // With this base hook, parameters built from definitions get a null formatter.
    return nullptr;
}

//==================================================================================================
// Building

void ParameterManager::createCommonParameters()
{
    addParameter (std::make_unique<StringParameter> (presetNameIndex, "Preset Name", "---"));

    const std::pair<int, const char*> actions[] = {
        { settingsIndex, "Settings" },           { aboutIndex, "About" },
        { presetPreviousIndex, "Preset Previous" }, { presetNextIndex, "Preset Next" },
        { presetBrowseIndex, "Preset Browse" },  { presetInitIndex, "Preset Init" },
        { presetReloadIndex, "Preset Reload" },  { presetSaveIndex, "Preset Save" },
    };

    for (const auto& [index, name] : actions)
        addParameter (std::make_unique<BoolParameter> (index, name, "false"));

    // Covers [100000, 100009): the name and the eight actions. It is pushed unsorted, and the sort
    // in readGroup moves it behind any group whose range starts lower.
    groups.push_back ({ "Common parameters", { presetNameIndex, endOfCommonIndices } });
}

void ParameterManager::loadDefinitions (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return;

    // createStringFromData reads a UTF-16 byte-order mark of either order and skips a UTF-8 one.
    // The definitions are the document built into the binary, never a text from outside, so
    // this layer parses them itself rather than through the core's document reader.
    const auto text = juce::String::createStringFromData (data, size);

    // Text that does not parse gives a null root, so nothing is read and definitionsLoaded is not
    // called.
    if (const auto root = juce::XmlDocument::parse (text))
        readDefinitions (*root);
}

void ParameterManager::readDefinitions (const juce::XmlElement& root)
{
    // Read before the tag check, so the attribute is kept even when the root is not a
    // PluginParameters element.
    application = root.getStringAttribute (applicationAttribute);

    if (! root.getTagName().equalsIgnoreCase ("PluginParameters"))
        return;

    // Only direct children named group or param count, compared without regard to case; anything
    // else is ignored.
    for (const auto* child : root.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("group"))
            readGroup (*child);
        else if (child->getTagName().equalsIgnoreCase ("param"))
            createParameterFromXml (*child);
    }

    definitionsLoaded();
}

void ParameterManager::readGroup (const juce::XmlElement& group)
{
    // Seeded inverted, so the first parameter registered sets both bounds.
    auto lowest = intMax;
    auto highest = intMin;

    for (const auto* child : group.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("param"))
            continue;

        // Only registered parameters widen the range. For params at 9, 5 and 7 the range becomes
        // [5, 10), and it can also span indices defined in other groups.
        if (const auto* parameter = createParameterFromXml (*child))
        {
            lowest = std::min (lowest, parameter->getIndex());
            highest = std::max (highest, parameter->getIndex());
        }
    }

    // A group that registered nothing keeps [intMax, intMax), which holds no index. A parameter
    // at the largest index cannot be covered by a half-open int range; its end stays at intMax
    // rather than wrapping below the start.
    const auto end = highest < lowest ? lowest : (highest == intMax ? intMax : highest + 1);
    // The group name is empty when the element has no name attribute.
    groups.push_back ({ group.getStringAttribute (nameAttribute), { lowest, end } });

    // Stable, so groups with equal starts stay in reading order; for example, empty groups at
    // [intMax, intMax) stay last in the order they were read.
    std::stable_sort (groups.begin(), groups.end(),
                      [] (const Group& a, const Group& b) { return a.range.getStart() < b.range.getStart(); });
}

std::unique_ptr<Parameter> ParameterManager::buildKind (const juce::XmlElement& param, int index,
                                                        const juce::String& name)
{
    // A param without a type is a float, and type names match case-sensitively.
    const auto type = param.getStringAttribute (typeAttribute, "float");
    const auto value = param.getStringAttribute (valueAttribute);

    if (type == "float")
    {
        // A float without bounds gets the range 0 to 1.
        const auto minimum = param.hasAttribute (minAttribute) ? NumberText::readFloat (param.getStringAttribute (minAttribute)) : 0.0f;
        const auto maximum = param.hasAttribute (maxAttribute) ? NumberText::readFloat (param.getStringAttribute (maxAttribute)) : 1.0f;
        return createFloatParameter (index, name, minimum, maximum, NumberText::readFloat (value),
                                     param.getStringAttribute (subtypeAttribute));
    }

    if (type == "int")
    {
        const auto minimum = param.hasAttribute (minAttribute) ? NumberText::readInt (param.getStringAttribute (minAttribute)) : intMin;
        const auto maximum = param.hasAttribute (maxAttribute) ? NumberText::readInt (param.getStringAttribute (maxAttribute)) : intMax;
        return std::make_unique<IntParameter> (index, name, minimum, maximum, readIntDefault (value));
    }

    if (type == "string")
        return std::make_unique<StringParameter> (index, name, value);
    if (type == "bool")
        return std::make_unique<BoolParameter> (index, name, value);
    if (type == "state")
        return std::make_unique<StateParameter> (index, name, value);
    if (type == "logic")
        return std::make_unique<LogicParameter> (index, name, value);
    if (type == "answer")
        return std::make_unique<AnswerParameter> (index, name, value);

    if (type == "enum")
        return createEnumParameter (index, name, param.getStringAttribute (enumAttribute), value,
                                    param.getStringAttribute (subtypeAttribute));

    if (type == "note")
        return std::make_unique<NoteParameter> (index, name, std::max (0, noteNameToNumber (value)));

    // An unknown type builds nothing, so createParameterFromXml skips the element.
    return {};
}

Parameter* ParameterManager::createParameterFromXml (const juce::XmlElement& param)
{
    // A missing index reads as -1, so it and an explicit "-1" are both skipped; other negative
    // indices pass.
    const auto index = param.hasAttribute (indexAttribute) ? NumberText::readInt (param.getStringAttribute (indexAttribute)) : -1;
    const auto name = param.getStringAttribute (nameAttribute);

    if (index == -1 || name.isEmpty())
        return nullptr;

    auto parameter = buildKind (param, index, name);
    if (parameter == nullptr)
        return nullptr;

    // Set before registration; a parameter refused later is deleted with these settings.
    parameter->setAutomatable (readFlag (param, autoAttribute));
    parameter->setMeta (readFlag (param, metaAttribute));
    parameter->setAffectsLatency (readFlag (param, affectLatencyAttribute));
    parameter->setUnit (param.getStringAttribute (unitAttribute));

    // Without a format attribute, the parameter keeps the display format it was built with.
    if (param.hasAttribute (formatAttribute))
        parameter->setDisplayFormat (Parameter::displayFormatForKeyword (param.getStringAttribute (formatAttribute)));

    parameter->setFormatter (getFormatterForIndex (index));

    // The raw pointer is taken before the move empties the unique_ptr. It is returned only on
    // success, because a refused parameter is destroyed inside addParameter.
    auto* registered = parameter.get();
    return addParameter (std::move (parameter)) ? registered : nullptr;
}

bool ParameterManager::addParameter (std::unique_ptr<Parameter> parameter)
{
    if (parameter == nullptr)
        return false;

    // Lookups read frozen tables without a lock: they must never change again.
    if (isFrozen())
    {
        // Debug builds stop here; release builds refuse the parameter, which is deleted on return.
        jassertfalse;
        return false;
    }

    const juce::ScopedWriteLock writeLock (lock);

    // A linear scan, so registration costs grow with the number of parameters.
    for (const auto& registered : parameters)
    {
        if (registered.get() == parameter.get())
        {
            // Already owned by the list: handing it in again must not destroy it.
            parameter.release();
            return false;
        }
    }

    // Either clash refuses the newcomer, and its unique_ptr deletes it on return. Name keys
    // compare case-sensitively.
    if (byIndex.contains (parameter->getIndex()) || byName.contains (parameter->getName()))
        return false;

    // Both maps and the vector change under the same write lock, so a reader never sees them out
    // of step.
    byIndex.set (parameter->getIndex(), parameter.get());
    byName.set (parameter->getName(), parameter.get());
    parameters.push_back (std::move (parameter));
    return true;
}

void ParameterManager::freeze (FlagSweeper& sweeperToUse)
{
    if (isFrozen())
        return;

    std::vector<Parameter*> inIndexOrder;
    {
        const juce::ScopedWriteLock writeLock (lock);
        // Set while writers and readers are held off by the write lock. The release store pairs
        // with the acquire load in isFrozen, so a thread that sees true also sees the finished
        // tables.
        frozen.store (true, std::memory_order_release);
        inIndexOrder.reserve (parameters.size());
        for (const auto& parameter : parameters)
            inIndexOrder.push_back (parameter.get());
    }

    // Sorted outside the lock, since the tables can no longer change; indices are unique, so the
    // order is strict.
    std::sort (inIndexOrder.begin(), inIndexOrder.end(),
               [] (const Parameter* a, const Parameter* b) { return a->getIndex() < b->getIndex(); });
    for (auto* parameter : inIndexOrder)
        parameter->attachToSweeper (sweeperToUse);
}

//==================================================================================================
// Lookups. Before the freeze the read lock covers each lookup; after it the tables never change.

template <typename Function>
auto ParameterManager::read (Function&& function) const
{
    // The freeze is checked once per lookup; a lookup that started before it still finishes under
    // the read lock.
    if (isFrozen())
        return function();
    const juce::ScopedReadLock readLock (lock);
    return function();
}

Parameter* ParameterManager::getParameter (int index) const
{
    // A missing key yields the map's default, a null pointer.
    return read ([&] { return byIndex[index]; });
}

Parameter* ParameterManager::findParameterByName (const juce::String& name) const
{
    return read ([&] { return byName[name]; });
}

int ParameterManager::getParameterIndexByName (const juce::String& name) const
{
    const auto* parameter = findParameterByName (name);
    // An unknown name gives -1.
    return parameter != nullptr ? parameter->getIndex() : -1;
}

juce::String ParameterManager::getParameterName (int index) const
{
    const auto* parameter = getParameter (index);
    return parameter != nullptr ? parameter->getName() : juce::String();
}

int ParameterManager::getNumParameters() const
{
    return read ([&] { return (int) parameters.size(); });
}

Parameter* ParameterManager::getParameterAt (int position) const
{
    return read ([&]
    {
        // Negative positions and positions at or past the size give null.
        return juce::isPositiveAndBelow (position, (int) parameters.size()) ? parameters[(size_t) position].get() : nullptr;
    });
}

int ParameterManager::findGroupIndex (int index) const
{
    // A linear scan in start order, so where ranges overlap the group with the lowest start wins.
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].range.contains (index))
            return (int) i;
    return -1;
}

int ParameterManager::getIntValue (int index) const
{
    const auto* parameter = getParameter (index);
    // An absent index reads as 0, and getBoolValue reads it as false.
    return parameter != nullptr ? parameter->getIntValue() : 0;
}

bool ParameterManager::getBoolValue (int index) const
{
    const auto* parameter = getParameter (index);
    return parameter != nullptr && parameter->getBoolValue();
}

juce::String ParameterManager::getText (int index) const
{
    const auto* parameter = getParameter (index);
    return parameter != nullptr ? parameter->getText() : juce::String();
}

//==================================================================================================
// Changes by index. No lock is held while the listeners run: a parameter, once registered, lives as
// long as the manager.

void ParameterManager::setIntValue (int index, int value)
{
    // The true argument makes every change by index notify listeners.
    if (auto* parameter = getParameter (index))
        parameter->setIntValue (value, true);
}

void ParameterManager::setBoolValue (int index, bool value)
{
    if (auto* parameter = getParameter (index))
        parameter->setBoolValue (value, true);
}

void ParameterManager::setText (int index, const juce::String& text)
{
    if (auto* parameter = getParameter (index))
        parameter->setFromText (text, true);
}

void ParameterManager::copyValue (int targetIndex, int sourceIndex)
{
    auto* target = getParameter (targetIndex);
    const auto* source = getParameter (sourceIndex);
    // Nothing happens unless both indices are registered.
    if (target != nullptr && source != nullptr)
        target->copyValueFrom (*source, true);
}

void ParameterManager::toggleBoolValue (int index)
{
    if (auto* parameter = getParameter (index))
        parameter->setBoolValue (! parameter->getBoolValue(), true);
}

void ParameterManager::renotifySelectedStrip()
{
    // Re-sends the current value to listeners without setting it.
    if (auto* parameter = getParameter (selectedInstrumentStripIndex))
        parameter->notifyValueChanged();
}

//==================================================================================================
// Snapshots and presets. The snapshots run on the message thread during start-up, while nothing
// registers parameters, so they read the list without the lock.

void ParameterManager::takeDefinitionSnapshot()
{
    // A second snapshot overwrites the text recorded for each index.
    for (const auto& parameter : parameters)
        definitionTexts.set (parameter->getIndex(), parameter->getText());
}

void ParameterManager::takeStartupSnapshot()
{
    for (const auto& parameter : parameters)
        startupValues.set (parameter->getIndex(), parameter->getNormalisedValue());
}

float ParameterManager::getStartupValue (int index) const
{
    // An index without a recorded value reads as 0.0f, the map's default.
    return startupValues[index];
}

bool ParameterManager::hasStartupValue (int index) const
{
    return startupValues.contains (index);
}

juce::String ParameterManager::getDefinitionText (int index) const
{
    return definitionTexts[index];
}

bool ParameterManager::hasDefinitionText (int index) const
{
    return definitionTexts.contains (index);
}

void ParameterManager::storeValues (PresetValues& preset, const IndexRanges& ranges) const
{
    // Cleared first, so no earlier value outside the ranges survives.
    preset.clearValues();

    // Every index of every range is probed, so the cost follows the width of the ranges. For
    // example, ranges [0, 3) and [10, 12) probe 0, 1, 2, 10 and 11; absent indices are skipped.
    for (const auto& range : ranges)
        for (auto index = range.getStart(); index < range.getEnd(); ++index)
            if (const auto* parameter = getParameter (index))
                preset.addParameterValue (parameter);

    preset.sortValues();
}

void ParameterManager::applyPresetValues (const PresetValues& preset, const IndexRanges& ranges, bool resetUnlisted)
{
    // The early break relies on ranges sorted by start. With ranges [0, 10) and [20, 30), index 15
    // meets start 20 and is dropped, while index 25 is applied.
    for (int i = 0; i < preset.getNumValues(); ++i)
    {
        const auto index = preset.getValueIndexAt (i);

        for (const auto& range : ranges)
        {
            if (range.getStart() > index)
                break;

            if (range.getEnd() > index)
            {
                // Indices inside a range that have no parameter are ignored by setText.
                if (! isParameterLocked (index))
                    setText (index, preset.getValueTextAt (i));
                break;
            }
        }
    }

    if (! resetUnlisted)
        return;

    // The indices to reset, once each and ascending, even where ranges overlap.
    juce::SparseSet<int> covered;
    // The SparseSet merges overlapping ranges and the empty ones are skipped, so [0, 10) and [5,
    // 15) reset indices 0 to 14 once each.
    for (const auto& range : ranges)
        if (! range.isEmpty())
            covered.addRange (range);

    for (int r = 0; r < covered.getNumRanges(); ++r)
    {
        const auto range = covered.getRange (r);
        for (auto index = range.getStart(); index < range.getEnd(); ++index)
            if (! preset.containsIndex (index) && ! isParameterLocked (index))
                setText (index, getDefinitionText (index));
    }
}
