/*
 * Keeps 128 atomic slots, each naming the parameter one controller drives. The message thread
 * changes the slots through assign, readFromXml and the learn calls, holding the busy word at 2
 * while it does. The audio thread's handleController tries to take the word at 1 for one learn
 * step, then drives the slot's parameter. The learn step caches the target's slot and the
 * parameter it pushed out, and the generation counter tells it when that cache has gone stale.
 * startLearn snapshots the slots and cancelLearn puts them back.
 */
#include "core/MidiControlMap.h"

#include "core/XmlDocumentReader.h"
#include "parameters/Parameter.h"
#include "parameters/ParameterManager.h"

#include <thread>
#include <utility>
#include <vector>

namespace
{
const juce::Identifier nameAttribute ("name");
const juce::Identifier applicationAttribute ("application");
const juce::Identifier controllerAttribute ("CC");
const juce::Identifier parameterAttribute ("param");
} // namespace

MidiControlMap::MidiControlMap (ParameterManager& parameterManager)
    : manager (parameterManager)
{
}

int MidiControlMap::findController (const Parameter* parameter) const
{
    // This is a linear scan that returns the first matching slot; since a parameter holds at most
    // one slot, there is no second match.
    for (int c = 0; c < numControllers; ++c)
        if (slots[(size_t) c].load() == parameter)
            return c;
    return -1;
}

Parameter* MidiControlMap::getParameterForController (int controller) const
{
    // isPositiveAndBelow rejects both -1 and 128 and above, so those give null rather than an
    // out-of-range read.
    return juce::isPositiveAndBelow (controller, numControllers) ? slots[(size_t) controller].load() : nullptr;
}

int MidiControlMap::assign (Parameter* parameter, int controller)
{
    // Held across the search and the stores: a learn step between them could move the parameter
    // after it was found, and it would end up on two controllers.
    acquireLearn();
    const auto previous = assignHeld (parameter, controller);
    releaseLearn();
    return previous;
}

int MidiControlMap::assignHeld (Parameter* parameter, int controller)
{
    // Say the parameter sits on 5 and is assigned to 9: slot 5 is cleared, slot 9 takes it
    // (dropping what 9 held), and 5 is returned. Assigning it to 5 again changes nothing, and the
    // generation is not raised.
    const auto previous = findController (parameter);

    if (previous != controller)
    {
        if (previous != -1)
            slots[(size_t) previous].store (nullptr);

        if (juce::isPositiveAndBelow (controller, numControllers))
            slots[(size_t) controller].store (parameter);
        // The audio thread's remembered slot and displaced parameter may now be wrong, so the next
        // learn step recomputes them.
        ++learnCacheGeneration;
    }

    return previous;
}

void MidiControlMap::handleController (const juce::MidiMessage& message)
{
    if (! message.isController())
        return;

    const auto controller = message.getControllerNumber();
    if (! juce::isPositiveAndBelow (controller, numControllers))
        return;

    // A learn step runs only while the message thread is not starting, ending or cancelling
    // learning: otherwise a step that read the target just before a cancel would put the learnt
    // assignment back after the cancel restored the slots.
    int expected = 0;
    // If the word is held, no learn step runs for this message, but the controller below still
    // drives whatever its slot holds.
    if (learnTarget.load() != nullptr && learnBusy.compare_exchange_strong (expected, 1))
    {
        auto* const target = learnTarget.load();
        const auto generation = learnCacheGeneration.load();

        // The cache survives between steps of one session, so displaced keeps the parameter the
        // target last pushed out.
        if (target != lastSeenTarget || generation != lastSeenGeneration)
        {
            lastSeenTarget = target;
            lastSeenGeneration = generation;
            rememberedSlot = findController (target);
            displaced = nullptr;
        }

        // Say the target is on 3 and CC 7 arrives while 7 holds P: 3 gets its earlier displaced
        // value, 7 gets the target, and P is remembered. If CC 9 then arrives, 7 gets P back.
        if (target != nullptr && rememberedSlot != controller)
        {
            // The slot the target leaves gets back the parameter the target had pushed out of it.
            if (rememberedSlot != -1)
                slots[(size_t) rememberedSlot].store (displaced);

            displaced = slots[(size_t) controller].exchange (target);
            rememberedSlot = controller;
        }

        learnBusy.store (0);
    }

    // A controller value of 127 gives about 1.0, and 0 gives 0.
    if (auto* parameter = slots[(size_t) controller].load())
        parameter->setNormalisedValue ((float) message.getControllerValue() * controllerScale, true);
}

void MidiControlMap::readFromXml (const juce::XmlElement* element)
{
    if (element == nullptr)
        return;

    if (! element->getTagName().equalsIgnoreCase ("MidiControlMap") && ! element->getTagName().equalsIgnoreCase ("MidiCCMap"))
        return;

    // An empty map name accepts any element; otherwise either attribute must match it, ignoring
    // case.
    if (name.isNotEmpty()
        && ! element->getStringAttribute (nameAttribute).equalsIgnoreCase (name)
        && ! element->getStringAttribute (applicationAttribute).equalsIgnoreCase (name))
        return;

    // The names are looked up first; the slots then change in one go, with no learn step between.
    std::vector<std::pair<Parameter*, int>> assignments;
    for (const auto* child : element->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("assign"))
            continue;

        auto* parameter = manager.findParameterByName (child->getStringAttribute (parameterAttribute));
        if (parameter == nullptr || ! manager.canBeMidiControlled (parameter))
            continue;

        // An assign with no CC attribute lands on controller 0.
        const auto controller = child->getIntAttribute (controllerAttribute, 0);
        if (juce::isPositiveAndBelow (controller, numControllers))
            assignments.emplace_back (parameter, controller);
    }

    acquireLearn();
    // The slots are emptied first, so every earlier assignment is dropped. assignHeld then keeps
    // one controller per parameter, and a later line for the same parameter or controller wins.
    for (auto& slot : slots)
        slot.store (nullptr);
    for (const auto& [parameter, controller] : assignments)
        assignHeld (parameter, controller);
    ++learnCacheGeneration;
    releaseLearn();
}

std::unique_ptr<juce::XmlElement> MidiControlMap::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("MidiControlMap");
    element->setAttribute (nameAttribute, name);

    for (int c = 0; c < numControllers; ++c)
    {
        if (const auto* parameter = slots[(size_t) c].load())
        {
            auto* assignment = element->createNewChildElement ("assign");
            assignment->setAttribute (controllerAttribute, c);
            assignment->setAttribute (parameterAttribute, parameter->getName());
        }
    }

    return element;
}

void MidiControlMap::loadFromFile (const juce::File& file)
{
    // A file that yields no element leaves the map unchanged.
    if (const auto element = XmlDocumentReader::readFile (file))
        readFromXml (element.get());
}

void MidiControlMap::acquireLearn() noexcept
{
    for (;;)
    {
        int expected = 0;
        // The weak exchange can fail spuriously, hence the loop. The lock is not reentrant:
        // calling this while already holding it would spin forever.
        if (learnBusy.compare_exchange_weak (expected, 2))
            return;
        std::this_thread::yield();
    }
}

void MidiControlMap::startLearn (Parameter* parameter)
{
    acquireLearn();
    // Only a start from idle snapshots, so a cancel restores the slots as they were before the
    // whole session, however often the target changed.
    if (learnTarget.load() == nullptr)
    {
        for (size_t c = 0; c < slots.size(); ++c)
            learnSnapshot[c] = slots[c].load();

        // A new session: what the audio thread remembers of an earlier one no longer holds.
        ++learnCacheGeneration;
    }

    learnTarget.store (parameter);
    releaseLearn();

    // The callback runs after release, so it may call back into the map.
    if (onLearnStarted)
        onLearnStarted();
}

void MidiControlMap::endLearn()
{
    acquireLearn();
    const bool wasLearning = learnTarget.exchange (nullptr) != nullptr;
    releaseLearn();
    if (! wasLearning)
        return;

    if (onLearnEnded)
        onLearnEnded();
}

void MidiControlMap::cancelLearn()
{
    acquireLearn();
    const bool wasLearning = learnTarget.exchange (nullptr) != nullptr;
    // The restore happens while the word is held, so no learn step can interleave with it.
    if (wasLearning)
        for (size_t c = 0; c < slots.size(); ++c)
            slots[c].store (learnSnapshot[c]);
    releaseLearn();
    if (! wasLearning)
        return;

    if (onLearnEnded)
        onLearnEnded();
}
