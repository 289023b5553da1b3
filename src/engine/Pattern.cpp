/*
 * Holds a sequencer pattern so that the audio thread can read it while other threads edit it.
 * Numeric settings are atomics written through clamping setters; these report whether the value
 * changed and call markModified, which stars the name and fires onChange unless a load is running.
 * The name and item info are immutable shared values replaced whole with atomic_load and
 * atomic_store, so a reader always sees one complete value.
 */
#include "engine/Pattern.h"

Pattern::Pattern()
    : name (std::make_shared<const juce::String> (defaultName)),
      itemInfo (std::make_shared<const ContentItemInfo>())
{
    // Tracks are numbered by position, 0..16, and the accent track gets 17, matching getTrack.
    for (int i = 0; i < numInstrumentTracks; ++i)
        tracks[(size_t) i].instrument = i;
    globalAccentTrack.instrument = globalAccentTrackNumber;
}

juce::String Pattern::getName() const
{
    // The local copy keeps the string alive even if setName replaces it meanwhile.
    const auto current = std::atomic_load (&name);
    return current != nullptr ? *current : juce::String();
}

void Pattern::setName (const juce::String& newName)
{
    std::atomic_store (&name, std::make_shared<const juce::String> (newName));
}

ContentItemInfo Pattern::getItemInfo() const
{
    const auto current = std::atomic_load (&itemInfo);
    return current != nullptr ? *current : ContentItemInfo();
}

void Pattern::setItemInfo (const ContentItemInfo& newInfo)
{
    std::atomic_store (&itemInfo, std::make_shared<const ContentItemInfo> (newInfo));
}

void Pattern::copyFrom (const Pattern& other)
{
    if (&other == this)
        return;

    setName (other.getName());
    setItemInfo (other.getItemInfo());

    // Each setting is copied on its own, so a concurrent reader may see a mix of old and new
    // values during the copy.
    auto copySetting = [] (std::atomic<int>& to, const std::atomic<int>& from) { to.store (from.load()); };
    copySetting (length, other.length);
    copySetting (shuffle, other.shuffle);
    copySetting (rate, other.rate);
    copySetting (modifier, other.modifier);
    copySetting (normalVelocity, other.normalVelocity);
    copySetting (accentedVelocity, other.accentedVelocity);
    copySetting (globalAccentBoost, other.globalAccentBoost);
    copySetting (graceDelay, other.graceDelay);
    copySetting (graceVolume, other.graceVolume);
    copySetting (startVolume, other.startVolume);
    copySetting (endVolume, other.endVolume);

    for (int i = 0; i < numInstrumentTracks; ++i)
        tracks[(size_t) i].copyFrom (other.tracks[(size_t) i]);
    globalAccentTrack.copyFrom (other.globalAccentTrack);
}

bool Pattern::setLength (int n)
{
    // Clamping happens before the comparison: with length 64, setLength(100) returns false.
    n = juce::jlimit (1, Track::maxSteps, n);
    if (n == length.load())
        return false;

    length.store (n);
    for (auto& track : tracks)
        track.setLength (n);
    globalAccentTrack.setLength (n);
    markModified();
    return true;
}

bool Pattern::exchangeSetting (std::atomic<int>& setting, const int value, const int minimum, const int maximum)
{
    // exchange returns the previous value, which is compared with the clamped new one. For
    // example, with shuffle at 100, setShuffle(150) stores 100 and returns false.
    if (setting.exchange (juce::jlimit (minimum, maximum, value)) == juce::jlimit (minimum, maximum, value))
        return false;
    markModified();
    return true;
}

bool Pattern::setFlamGraceDelay (const int n) { return exchangeSetting (graceDelay, n, 0, 100); }
bool Pattern::setShuffle (const int n) { return exchangeSetting (shuffle, n, 0, 100); }
bool Pattern::setRate (const int n) { return exchangeSetting (rate, n, 0, 4); }
bool Pattern::setModifier (const int n) { return exchangeSetting (modifier, n, 0, 2); }
bool Pattern::setNormalVelocity (const int n) { return exchangeSetting (normalVelocity, n, 0, 127); }
bool Pattern::setAccentedVelocity (const int n) { return exchangeSetting (accentedVelocity, n, 0, 127); }
bool Pattern::setGlobalAccentBoost (const int n) { return exchangeSetting (globalAccentBoost, n, 0, 127); }
bool Pattern::setGraceVolume (const int n) { return exchangeSetting (graceVolume, n, 0, 100); }
bool Pattern::setStartVolume (const int n) { return exchangeSetting (startVolume, n, 0, 100); }
bool Pattern::setEndVolume (const int n) { return exchangeSetting (endVolume, n, 0, 100); }

Track* Pattern::getTrack (const int number) noexcept
{
    if (number >= 0 && number < numInstrumentTracks)
        return &tracks[(size_t) number];
    return number == globalAccentTrackNumber ? &globalAccentTrack : nullptr;
}

const Track* Pattern::getTrack (const int number) const noexcept
{
    return const_cast<Pattern*> (this)->getTrack (number);
}

void Pattern::rotateTracks (const int n, const juce::SparseSet<int>& selection)
{
    for (int number = 0; number <= globalAccentTrackNumber; ++number)
        if (selection.contains (number))
            getTrack (number)->rotate (n);
    markModified();
}

void Pattern::clearTracks (const juce::SparseSet<int>& selection)
{
    for (int number = 0; number <= globalAccentTrackNumber; ++number)
        if (selection.contains (number))
            for (int i = 0; i < Track::maxSteps; ++i)
                getTrack (number)->setStep (i, 0);
    markModified();
}

bool Pattern::isEmpty() const noexcept
{
    if (! globalAccentTrack.isEmpty())
        return false;
    for (const auto& track : tracks)
        if (! track.isEmpty())
            return false;
    return true;
}

void Pattern::markModified()
{
    // Document reads set loading, so filling in settings neither stars the name nor calls
    // onChange.
    if (loading.load())
        return;

    const auto current = getName();
    // setName never calls markModified, so starring the name cannot recurse.
    if (! current.startsWith ("*"))
        setName ("*" + current);

    // onChange runs after the rename, so it already sees the starred name.
    if (onChange)
        onChange (*this);
}
