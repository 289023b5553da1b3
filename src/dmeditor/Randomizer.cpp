/*
 * Fills pattern tracks with random steps, reproducibly, from a history of seeds, in response to
 * parameter changes. For the current seed, regenerate draws a threshold and a candidate step word
 * for every step, the word built from the enabled velocity and articulation options. writeTrack
 * sets a step to its candidate when the track's density exceeds the threshold and to 0 otherwise,
 * so moving a density adds or removes steps of the same draw. Parameters reach parameterChanged
 * through async listeners, and nothing is written before the first seed or without a pattern.
 */
#include "dmeditor/Randomizer.h"

#include "engine/DrumMachineParameterManager.h"
#include "engine/Pattern.h"

namespace
{
// Step words of the articulation options, indexed by each option parameter's offset from the first
// articulation option.
constexpr int articulationWords[] { 0, 5, 9, 17, 33 };
} // namespace

Randomizer::Randomizer (DrumMachineParameterManager& manager)
    : parameterManager (&manager),
      firstAmountIndex (manager.getRandomAmountParameterIndex (0)),
      lastAmountIndex (manager.getRandomAmountParameterIndex (16))
{
    seedSource.setSeedRandomly();
    generator.setSeedRandomly();

    // Registered first, then read once in ascending order, so densities and options start from
    // the current values (nothing is written: there is no seed yet).
    juce::Array<Parameter*> listened;
    for (int i = firstAmountIndex; i <= lastAmountIndex; ++i)
        listened.add (manager.getParameter (i));
    for (int i = globalAccentAmountIndex; i <= lastArticulationOptionIndex; ++i)
        listened.add (manager.getParameter (i));
    // Parameters the manager does not provide are dropped; the destructor looks them up again and
    // skips the null ones.
    listened.removeAllInstancesOf (nullptr);
    for (auto* parameter : listened)
        parameter->addAsyncListener (this);
    for (auto* parameter : listened)
        parameterChanged (parameter);
}

Randomizer::~Randomizer()
{
    for (int i = firstAmountIndex; i <= lastAmountIndex; ++i)
        if (auto* parameter = parameterManager->getParameter (i))
            parameter->removeAsyncListener (this);
    for (int i = globalAccentAmountIndex; i <= lastArticulationOptionIndex; ++i)
        if (auto* parameter = parameterManager->getParameter (i))
            parameter->removeAsyncListener (this);
}

int Randomizer::nextIndex (juce::Random& random, const int n) noexcept
{
    // juce::Random::nextInt (n) asserts n > 0; the same arithmetic keeps the stream for n = 0.
    return (int) (((juce::uint64) (juce::uint32) random.nextInt() * (juce::uint64) juce::jmax (0, n)) >> 32);
}

void Randomizer::parameterChanged (Parameter* parameter)
{
    if (parameter == nullptr)
        return;
    const int index = parameter->getIndex();

    if (index >= firstAmountIndex && index <= lastAmountIndex)
    {
        const int track = index - firstAmountIndex;
        densities[(size_t) track] = parameter->getNormalisedValue();
        // Writes nothing until a seed has been drawn.
        applyToTrack (track, true);
    }
    else if (index == globalAccentAmountIndex)
    {
        densities[globalAccentTrack] = parameter->getNormalisedValue();
        applyToTrack (globalAccentTrack, true);
    }
    else if (index == drawNextIndex)
    {
        // Only the switch-on edge draws a seed.
        if (parameter->wasSwitchedOn())
            drawNextSeed();
    }
    else if (index == drawPrevIndex)
    {
        // At the oldest seed nothing happens; otherwise the earlier seed is replayed.
        if (parameter->wasSwitchedOn() && historyPosition > 0)
        {
            --historyPosition;
            regenerate();
        }
    }
    else if (index == normalOptionIndex || index == accentOptionIndex)
    {
        // The normal option adds word 1 and the accent option adds word 3.
        toggleOption (velocityOptions, index == normalOptionIndex ? 1 : 3, parameter->getBoolValue());
    }
    else if (index >= firstArticulationOptionIndex && index <= lastArticulationOptionIndex)
    {
        toggleOption (articulationOptions, articulationWords[index - firstArticulationOptionIndex], parameter->getBoolValue());
    }
}

void Randomizer::toggleOption (juce::Array<int>& options, const int word, const bool on)
{
    // The order of enabling counts: candidates index the array.
    if (on)
        options.addIfNotAlreadyThere (word);
    else
        options.removeAllInstancesOf (word);
}

void Randomizer::drawNextSeed()
{
    // Example: with a history of [a, b, c] at position 1, the position moves to 2 and c is reused;
    // only at the end of the history is a new seed appended. When the history is full, removing
    // the oldest entry shifts the rest down, so the unchanged position again names the newest
    // seed.
    if (historyPosition < seedHistory.size() - 1)
    {
        ++historyPosition;
    }
    else
    {
        seedHistory.add (seedSource.nextInt64());
        if (seedHistory.size() > maxHistory)
            seedHistory.remove (0);
        else
            ++historyPosition;
    }
    regenerate();
}

void Randomizer::regenerate()
{
    // Seed 0 is used when the position lies outside the history.
    generator.setSeed (juce::isPositiveAndBelow (historyPosition, seedHistory.size()) ? seedHistory[historyPosition] : 0);

    const int velocityCount = velocityOptions.size();
    const int articulationCount = articulationOptions.size();
    // Every step draws three values in the same order whatever the options are, so one seed always
    // gives the same thresholds.
    for (int t = 0; t < numTracks; ++t)
    {
        for (int s = 0; s < numSteps; ++s)
        {
            thresholds[(size_t) t][(size_t) s] = generator.nextFloat();
            const int v = nextIndex (generator, velocityCount);
            const int a = nextIndex (generator, articulationCount);
            // The global-accent track's candidate is always word 1; the other tracks combine one
            // velocity word and one articulation word, each 0 when no option of that kind is on.
            const int word = t == globalAccentTrack ? 1
                                                    : (v < velocityCount ? velocityOptions.getUnchecked (v) : 0)
                                                          | (a < articulationCount ? articulationOptions.getUnchecked (a) : 0);
            candidates[(size_t) t][(size_t) s].store (word);
        }
    }

    if (pattern == nullptr)
        return;
    bool written = false, changed = false;
    for (int t = 0; t < Pattern::numInstrumentTracks; ++t)
        written = writeTrack (t, changed) || written;
    // One draw is one edit: the pattern is marked once, so the scene and the host hear of it.
    if (changed)
        pattern->markModified();
    if (written && onChanged)
        onChanged();
}

bool Randomizer::applyToTrack (const int track, const bool notify)
{
    bool changed = false;
    // Declined writes return false; with `notify` false, the caller does the marking and the
    // callback itself.
    if (! writeTrack (track, changed))
        return false;
    if (notify)
    {
        if (changed)
            pattern->markModified();
        if (onChanged)
            onChanged();
    }
    return true;
}

bool Randomizer::writeTrack (const int track, bool& changed)
{
    // Without a seed, a pattern and a valid track index there are no thresholds to apply.
    if (seedHistory.isEmpty() || pattern == nullptr || ! juce::isPositiveAndBelow (track, numTracks))
        return false;
    // An empty selection means every track takes part.
    if (! trackSelection.isEmpty() && ! trackSelection.contains (track))
        return false;

    auto* target = pattern->getTrack (track);
    if (target == nullptr)
        return false;
    // Only steps within the pattern length, clamped to numSteps, are written; steps beyond it keep
    // their values.
    const int length = juce::jlimit (0, numSteps, pattern->length.load());
    const float density = densities[(size_t) track];
    for (int s = 0; s < length; ++s)
    {
        // Example: with density 0.6, a threshold of 0.4 takes the candidate and a threshold of 0.7
        // gives 0.
        const int word = density > thresholds[(size_t) track][(size_t) s] ? candidates[(size_t) track][(size_t) s].load() : 0;
        // exchange returns the old word, so a change is detected in the same atomic step as the
        // write.
        if (target->steps[(size_t) s].exchange (word) != word)
            changed = true;
    }
    return true;
}

void Randomizer::toggleKeepingOneOn (const int index, const int first, const int last)
{
    if (index < first || index > last)
        return;
    // Counts the options in the range that are on. When exactly one is on and it is the one being
    // toggled, the toggle is refused, so the last option can never be turned off.
    int on = 0;
    for (int i = first; i <= last; ++i)
        on += parameterManager->getBoolValue (i) ? 1 : 0;
    if (on == 1 && parameterManager->getBoolValue (index))
        return;
    parameterManager->toggleBoolValue (index);
}

void Randomizer::toggleVelocityOption (const int index)
{
    toggleKeepingOneOn (index, normalOptionIndex, accentOptionIndex);
}

void Randomizer::toggleArticulationOption (const int index)
{
    toggleKeepingOneOn (index, firstArticulationOptionIndex, lastArticulationOptionIndex);
}
