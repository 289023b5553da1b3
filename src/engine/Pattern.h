#pragma once

#include "content/ContentItemInfo.h"
#include "engine/Track.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

/** One sequence of the step sequencer: 17 instrument tracks and a global-accent track with the
    pattern's length, step rate, modifier, shuffle, dynamics, flam and sub-step settings, its name
    and its item metadata.

    The sequencer plays it on the audio thread while the editor edits it on the message thread:
    every step word and numeric setting is an atomic value and no lock is taken. The name is shared
    between non-audio threads through an atomically replaced reference-counted string; the audio
    thread never reads it, nor the item info. */
class Pattern
{
public:
    static constexpr int numInstrumentTracks = 17;
    static constexpr int globalAccentTrackNumber = 17;

    Pattern();

    Pattern (const Pattern&) = delete;
    Pattern& operator= (const Pattern&) = delete;

    /** Copies name, item info, every numeric setting and all 18 tracks; neither the change
        callback nor the loading flag, and marks nothing modified. */
    void copyFrom (const Pattern& other);

    juce::String getName() const;
    /** Replaces the name; does not mark the pattern modified. */
    void setName (const juce::String& newName);

    /** Clamps to 1..64; false when that is the current length. Sets every track's length too. */
    bool setLength (int n);
    /** Clamps to 0..100; true (and marks modified) when the stored value changed. */
    bool setFlamGraceDelay (int n);

    // The other settings, each clamped to its range; true (and marked modified) when it changed.
    bool setShuffle (int n);
    bool setRate (int n);
    bool setModifier (int n);
    bool setNormalVelocity (int n);
    bool setAccentedVelocity (int n);
    bool setGlobalAccentBoost (int n);
    bool setGraceVolume (int n);
    bool setStartVolume (int n);
    bool setEndVolume (int n);

    /** Rotates the selected tracks (0..16 instruments, 17 the global-accent track), then marks the
        pattern modified, even for an empty selection. */
    void rotateTracks (int n, const juce::SparseSet<int>& selection);
    /** Empties all 64 steps of the selected tracks (lengths stay), then marks modified. */
    void clearTracks (const juce::SparseSet<int>& selection);

    /** True when no track has a step below its length. */
    bool isEmpty() const noexcept;

    /** Puts "*" in front of the name (once) and calls onChange; nothing while loading. */
    void markModified();

    /** 0..16 an instrument track, 17 the global-accent track; nullptr for any other number. */
    Track* getTrack (int number) noexcept;
    const Track* getTrack (int number) const noexcept;

    static constexpr const char* defaultName = "- Empty -";

    /** Called after every change that marks the pattern modified; set by the owning bank. Runs on
        the thread that made the change. Not copied. */
    std::function<void (Pattern&)> onChange;

    ContentItemInfo itemInfo;

    // Read lock-free by the sequencer. Write them through the setters above (which clamp and mark
    // the pattern modified); readers of documents store them directly while `loading` is set.
    std::atomic<int> length { 16 };
    std::atomic<int> shuffle { 0 };
    std::atomic<int> rate { 2 };
    std::atomic<int> modifier { 0 };
    std::atomic<int> normalVelocity { 64 };
    std::atomic<int> accentedVelocity { 96 };
    std::atomic<int> globalAccentBoost { 32 };
    std::atomic<int> graceDelay { 25 };
    std::atomic<int> graceVolume { 50 };
    std::atomic<int> startVolume { 100 };
    std::atomic<int> endVolume { 100 };

    std::array<Track, numInstrumentTracks> tracks;
    Track globalAccentTrack;

    /** While set, markModified does nothing (set for the length of a document read). */
    std::atomic<bool> loading { false };

private:
    bool exchangeSetting (std::atomic<int>& setting, int value, int minimum, int maximum);

    std::shared_ptr<const juce::String> name;
};
