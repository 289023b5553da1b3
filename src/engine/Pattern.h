#pragma once

#include "content/ContentItemInfo.h"
#include "engine/Track.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

/** One sequence of the step sequencer: 17 instrument tracks and a global-accent track with the
    pattern's length, step rate, modifier, shuffle, dynamics, flam and sub-step settings, its name
    and its item metadata.

    The sequencer plays it on the audio thread while the editor edits it on the message thread:
    every step word and numeric setting is an atomic value and no lock is taken. The name and the
    item info are shared between non-audio threads (the editor's and the host's, which saves and
    restores the state on its own) through atomically replaced reference-counted values; the audio
    thread never reads them. */
class Pattern
{
public:
    static constexpr int numInstrumentTracks = 17;
    static constexpr int globalAccentTrackNumber = 17;

    Pattern();
    /** A default pattern, then the pattern document in the text; a non-empty name then replaces
        the document's. */
    Pattern (const juce::String& documentText, const juce::String& name);

    Pattern (const Pattern&) = delete;
    Pattern& operator= (const Pattern&) = delete;

    /** Copies name, item info, every numeric setting and all 18 tracks; neither the change
        callback nor the loading flag, and marks nothing modified. */
    void copyFrom (const Pattern& other);

    juce::String getName() const;
    /** Replaces the name; does not mark the pattern modified. */
    void setName (const juce::String& newName);

    /** The tags, author, description and path of the item the pattern came from. */
    ContentItemInfo getItemInfo() const;
    /** Replaces the item info; does not mark the pattern modified. */
    void setItemInfo (const ContentItemInfo& newInfo);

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

    // --- Documents and files -----------------------------------------------------------------

    /** The "Pattern" tree: settings, optionally the name, the item information, dynamics, flam,
        sub-steps and the 18 tracks ("GA", then "BD" .. "CB") with the pattern's length of steps. */
    juce::ValueTree createValueTree (bool includeName) const;
    /** Reads a "Pattern" tree, tolerant of missing parts (its own name is not looked at); marks
        nothing modified. */
    void readFromValueTree (const juce::ValueTree& tree);
    /** The document text: default XML header, line wrap 150, CR LF line ends. */
    juce::String toXmlText (bool includeName) const;

    /** Writes the document without the name; false when the write failed (the file is replaced
        only by a whole text). */
    bool saveToFile (const juce::File& file) const;
    /** Reads a pattern file (".tbptrH": the older single-pattern form); the pattern is then named
        after the file. Nothing for a missing file or a folder. A file larger than any document
        the plug-in reads is not read: it reads as a text that is no pattern. */
    void loadFromFile (const juce::File& file);

    /** Writes the pattern into the folder, named after the pattern (without a leading "*"): kind 0
        the document with the given extension, kind 1 a MIDI file ".mid" on the given notes (one
        per instrument; -1 for none). Returns the file's full path, or the empty text when the
        write failed or the name would leave the folder. */
    juce::String exportFile (const juce::File& folder, int kind, const std::array<int, 17>& notes,
                             const juce::String& extension) const;

    /** The file name an export uses for a pattern name, without its extension: the leading "*"
        removed, path separators and characters the file system refuses replaced, cut to fit 255
        bytes with the extension; "Pattern" when nothing is left. */
    static juce::String exportFileName (const juce::String& patternName, const juce::String& extension);

    /** One cycle of the pattern as a MIDI file: 960 ticks per quarter note, one track named after
        the pattern, notes on channel 1 on the given notes (an instrument with note -1 plays none). */
    juce::MidiFile createMidiFile (const std::array<int, 17>& notes) const;

    /** A default pattern read from an older single-pattern document (a default pattern when the
        text is no document). */
    static std::unique_ptr<Pattern> fromLegacyText (const juce::String& text);
    /** Reads an older single-pattern element into this default pattern; never marks it modified. */
    void readLegacyXml (const juce::XmlElement& element, bool includeName);

    /** 0..16 an instrument track, 17 the global-accent track; nullptr for any other number. */
    Track* getTrack (int number) noexcept;
    const Track* getTrack (int number) const noexcept;

    static constexpr const char* defaultName = "- Empty -";

    /** Called after every change that marks the pattern modified; set by the owning bank. Runs on
        the thread that made the change. Not copied. */
    std::function<void (Pattern&)> onChange;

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
    std::shared_ptr<const ContentItemInfo> itemInfo;
};
