// The host-automation slots of the plug-in base: filling, assigning and emptying slots, values and
// gestures between parameters and host parameters, and the "HostAutomationMap" tree.
#include "core/BasePlugin.h"

#include "parameters/EnumParameter.h"
#include "parameters/NumberText.h"
#include "parameters/ParameterManager.h"

namespace
{
const juce::Identifier mapType ("HostAutomationMap");
const juce::Identifier slotType ("Slot");
const juce::Identifier nameProperty ("name");
const juce::Identifier versionProperty ("ver");
const juce::Identifier indexProperty ("index");
const juce::Identifier paramProperty ("param");

/** The parameter whose host value this thread is applying right now. The mark belongs to the
    call, not to the slot: a change the GUI makes meanwhile on its own thread is still sent to
    the host, and two host threads never clear each other's mark. */
thread_local const Parameter* parameterSetByHost = nullptr;

/** The slot number a "Slot" index text gives, or -1 when the text is not a decimal number or
    not a slot number. The reader saturates, so a huge number never wraps onto a real slot. */
int slotFromIndexText (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto digits = trimmed.startsWithChar ('+') || trimmed.startsWithChar ('-') ? trimmed.substring (1) : trimmed;
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
        return -1;
    const auto number = NumberText::readInt (trimmed);
    return number >= 1 ? number - 1 : -1;
}
} // namespace

void BasePlugin::fillHostSlots()
{
    if (usesHostAutomationMap())
    {
        hostSlotCount = numHostSlots;
        return;
    }

    // Without the map the slots are filled in index order from the ranges; the count grows as they fill.
    for (const auto& range : getHostParameterRanges())
        for (int index = range.getStart(); index < range.getEnd(); ++index)
        {
            auto* parameter = parameterManager->getParameter (index);
            if (parameter == nullptr || ! parameter->isAutomatable() || hostSlotCount >= numHostSlots)
                continue;
            ++hostSlotCount;
            assignHostSlot (hostSlotCount - 1, parameter, false);
        }
}

int BasePlugin::getNumHostSlotEntries() const
{
    const juce::ScopedLock lock (slotLock);
    return hostSlots.size();
}

Parameter* BasePlugin::getHostSlotParameter (int slot) const
{
    // VST3 hosts deliver automation inside the audio callback: this read takes no lock.
    return juce::isPositiveAndBelow (slot, numHostSlots) ? slotMirror[(size_t) slot].load (std::memory_order_acquire) : nullptr;
}

int BasePlugin::findHostSlot (const Parameter* parameter) const
{
    if (parameter == nullptr)
        return -1;
    const juce::ScopedLock lock (indexMapLock);
    const int index = parameter->getIndex();
    return slotOfIndex.contains (index) ? slotOfIndex[index] : -1;
}

int BasePlugin::findHostSlotWithoutLock (const Parameter* parameter) const noexcept
{
    if (parameter == nullptr)
        return -1;
    for (size_t slot = 0; slot < slotMirror.size(); ++slot)
        if (slotMirror[slot].load (std::memory_order_acquire) == parameter)
            return (int) slot;
    return -1;
}

float BasePlugin::getCachedHostValue (int slot) const noexcept
{
    return juce::isPositiveAndBelow (slot, numHostSlots) ? cachedHostValues[(size_t) slot].load() : 0.0f;
}

void BasePlugin::setValueFromHost (int slot, float value)
{
    if (! juce::isPositiveAndBelow (slot, hostSlotCount))
        return;

    cachedHostValues[(size_t) slot].store (value);
    if (auto* parameter = getHostSlotParameter (slot))
    {
        const juce::ScopedValueSetter<const Parameter*> mark (parameterSetByHost, parameter);
        parameter->setNormalisedValue (value, true);
    }
}

void BasePlugin::assignHostSlot (int slot, Parameter* parameter, bool notify)
{
    if (parameter == nullptr)
        return;

    willAssignHostSlot (slot, parameter, notify);

    if (findHostSlot (parameter) >= 0)
        return;

    {
        const juce::ScopedLock lock (slotLock);
        if (! juce::isPositiveAndBelow (slot, hostSlotCount) || hostSlots[slot] != nullptr)
            return;
        if (! parameter->isAutomatable())
            return;
        hostSlots.set (slot, parameter);
        slotMirror[(size_t) slot].store (parameter);
    }
    {
        const juce::ScopedLock lock (indexMapLock);
        slotOfIndex.set (parameter->getIndex(), slot);
    }

    if (notify)
        notifyHostParameterInfoChanged();
}

void BasePlugin::removeFromHostSlot (Parameter* parameter)
{
    const int slot = findHostSlot (parameter);
    if (slot < 0 || slot >= hostSlotCount)
        return;

    Parameter* previous = nullptr;
    {
        const juce::ScopedLock lock (slotLock);
        previous = hostSlots[slot];
        if (previous == nullptr)
            return;
        hostSlots.set (slot, nullptr);
        slotMirror[(size_t) slot].store (nullptr);
    }
    {
        const juce::ScopedLock lock (indexMapLock);
        slotOfIndex.remove (previous->getIndex());
    }
    notifyHostParameterInfoChanged();
}

void BasePlugin::notifyHostParameterInfoChanged()
{
    if (processor == nullptr)
        return;
    if (wrapperCalls != nullptr)
    {
        wrapperCalls->updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));
        return;
    }
    // JUCE's VST3 wrapper answers a report off its message thread with a post to it.
    if (! FlagSweeper::isMessageThread())
    {
        parameterInfoFlag.raise();
        return;
    }
    processor->updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));
}

//==================================================================================================
// Values and gestures from the plug-in's parameters to the host

void BasePlugin::parameterChanged (Parameter* parameter)
{
    if (parameter == nullptr)
        return;

    if (parameter == processingQuality || parameter->affectsLatency())
        reportLatency();
    else if (parameter->getIndex() == realtimeQualityIndex)
        updateProcessingQuality();

    const int slot = findHostSlotWithoutLock (parameter);
    if (slot < 0 || parameter == parameterSetByHost || processor == nullptr)
        return;
    if (wrapperCalls != nullptr)
    {
        wrapperCalls->slotValueChanged (slot, parameter->getNormalisedValue());
        return;
    }

    // The host parameter serves the slot of its own index in the processor's flat list.
    const auto& hostParameters = processor->getParameters();
    if (auto* hostParameter = hostParameters[slot])
        hostParameter->sendValueChangedMessageToListeners (parameter->getNormalisedValue());
}

void BasePlugin::parameterGestureBegan (Parameter* parameter)
{
    const int slot = findHostSlotWithoutLock (parameter);
    if (slot < 0 || processor == nullptr)
        return;
    if (wrapperCalls != nullptr)
        wrapperCalls->slotGestureChanged (slot, true);
    else if (auto* hostParameter = processor->getParameters()[slot])
        hostParameter->beginChangeGesture();
}

void BasePlugin::parameterGestureEnded (Parameter* parameter)
{
    const int slot = findHostSlotWithoutLock (parameter);
    if (slot < 0 || processor == nullptr)
        return;
    if (wrapperCalls != nullptr)
        wrapperCalls->slotGestureChanged (slot, false);
    else if (auto* hostParameter = processor->getParameters()[slot])
        hostParameter->endChangeGesture();
}

//==================================================================================================
// The map's tree

juce::ValueTree BasePlugin::createHostAutomationMapTree()
{
    juce::ValueTree tree (mapType);
    tree.setProperty (nameProperty, getProductName(), nullptr);
    tree.setProperty (versionProperty, getVersion(), nullptr);

    for (int slot = 0; slot < hostSlotCount; ++slot)
        if (auto* parameter = getHostSlotParameter (slot))
        {
            juce::ValueTree child (slotType);
            child.setProperty (indexProperty, juce::String (slot + 1), nullptr);
            child.setProperty (paramProperty, parameter->getName(), nullptr);
            tree.appendChild (child, nullptr);
        }
    return tree;
}

void BasePlugin::setHostAutomationMapFromTree (const juce::ValueTree& tree)
{
    if (! tree.isValid() || ! tree.hasType (mapType)
        || ! tree.getProperty (nameProperty).toString().equalsIgnoreCase (getProductName()))
        return;

    {
        const juce::ScopedLock lock (slotLock);
        hostSlots.clearQuick();
        hostSlots.insertMultiple (0, nullptr, numHostSlots);
        for (auto& entry : slotMirror)
            entry.store (nullptr);
    }
    {
        const juce::ScopedLock lock (indexMapLock);
        slotOfIndex.clear();
    }

    for (const auto& child : tree)
    {
        if (! child.hasType (slotType) || ! child.hasProperty (indexProperty))
            continue;
        auto* parameter = parameterManager->findParameterByName (child.getProperty (paramProperty).toString());
        assignHostSlot (slotFromIndexText (child.getProperty (indexProperty).toString()), parameter, false);
    }

    notifyHostParameterInfoChanged();
}

bool BasePlugin::saveHostAutomationTemplate (const juce::File& file)
{
    const auto xml = createHostAutomationMapTree().createXml();
    return xml != nullptr && writeXmlFile (*xml, file);
}

bool BasePlugin::loadHostAutomationTemplate (const juce::File& file)
{
    const auto xml = readXmlFile (file);
    if (xml == nullptr)
        return false;
    setHostAutomationMapFromTree (juce::ValueTree::fromXml (*xml));
    return true;
}
