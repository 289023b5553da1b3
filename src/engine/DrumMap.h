#pragma once

#include "core/SaveFileChooser.h"
#include "parameters/FlagSweeper.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class FileChooserFolders;
class Parameter;
class ParameterManager;

namespace juce
{
class FileChooser;
}

/** Which instrument each MIDI note plays: 128 notes, each naming one of the 17 instruments or
    none; an instrument may own several notes and is sent to MIDI output on its lowest one.

    The audio thread looks notes up, reads the first notes and may learn a note; the message thread
    loads, saves and restores. No lock guards the tables: every entry is a 32-bit atomic, so a
    reader sees the old or the new instrument of a note. Off the message thread a change only raises
    a flag; once attached to a FlagSweeper, onChange follows on the message thread. */
class DrumMap : private FlagSweeper::Client
{
public:
    static constexpr int numNotes = 128;
    static constexpr int numInstruments = 17;
    static constexpr int selectedInstrumentIndex = 342; // "Selected Instrument Drum Map"
    static constexpr int firstNoteIndex = 350;          // "Drum Map First Note"

    /** What the map needs of the plug-in that owns it. */
    class Owner
    {
    public:
        virtual ~Owner() = default;
        /** The number of keys of the learn range (the editor's keyboard). */
        virtual int getDrumMapKeyCount() const = 0;
        /** Written as the "application" attribute of the map's document. */
        virtual juce::String getDrumMapApplicationName() const = 0;
        /** Where the map's load and save dialogs open; it outlives the map. */
        virtual FileChooserFolders& getDrumMapFolders() = 0;
    };

    /** One default assignment: a note and an instrument abbreviation. */
    struct Assignment
    {
        int note;
        const char* instrument;
    };

    /** Keeps the manager's "Selected Instrument Drum Map" and "Drum Map First Note" parameters, so
        the audio thread reads them without the manager's lock. */
    DrumMap (Owner& owner, ParameterManager& manager);
    ~DrumMap() override;

    DrumMap (const DrumMap&) = delete;
    DrumMap& operator= (const DrumMap&) = delete;

    /** Message thread: changes are told through this sweeper from now on. */
    void attachTo (FlagSweeper& notifier);

    /** Lock-free: the instrument of a note (limited to 0..127), or -1. */
    int getInstrumentForNote (int note) const noexcept;
    /** Lock-free: the lowest note of an instrument 0..16, or -1 when it has none. */
    int getFirstNote (int instrument) const noexcept;

    /** Gives every instrument without a note the lowest free note of the learn range, and
        refills the first notes. Tells nothing. Any thread. */
    void rebuild() noexcept;

    /** The product's defaults: parses the abbreviations into the default table (notes clamped to
        0..127, unknown abbreviations skipped), copies it into the map, rebuilds and tells. */
    void setDefaults (const Assignment* assignments, int count);
    /** Copies the default table into the map, rebuilds and tells. */
    void restoreDefaults() noexcept;

    /** Any thread, also the audio thread while MIDI learn is on: gives the note (limited to
        0..127) to the selected instrument, or releases it when it is already one of two or more
        notes of that instrument. Rebuilds and tells. Returns the instrument when the note was
        given, -1 when it was released or no instrument is selected. */
    int learnNote (int note) noexcept;

    /** The "DrumMap" document: the application name and one "assign" per mapped note, ascending. */
    juce::ValueTree createXml() const;
    /** Reads a "DrumMap" tree (any other type changes nothing), rebuilds and tells. */
    void readFromXml (const juce::ValueTree& tree);

    /** Reads a file ending in ".orvodmmap" or ".tbdrmap"; anything else, a missing file, a
        folder or a foreign document changes nothing. True when a map was read. */
    bool loadFromFile (const juce::File& file);
    /** Writes the document to the file through a temporary file; false when the write failed. */
    bool saveToFile (const juce::File& file) const;

    /** Message thread: asks for a file with the platform's dialog and loads it. */
    void chooseAndLoadFile();
    /** Message thread: asks for a file name with the platform's dialog and saves under it
        (saveChosenFile). */
    void chooseAndSaveFile();
    /** Message thread: what the save dialog does with the name the user confirmed: saves under
        it, with the save extension added when the name lacks it (SaveFileChooser). When that file
        exists it goes to askBeforeReplacing, and without it the file is left alone; a write that
        fails goes to tellSaveFailed (and the file that was there keeps its bytes). True only when
        the file was written now. */
    bool saveChosenFile (const juce::File& chosen);

    static juce::String getFileExtension() { return ".tbdrmap"; }
    static juce::String getSaveExtension() { return ".orvodmmap"; }
    static juce::String getFilePatterns() { return "*.orvodmmap;*.tbdrmap"; }

    /** Called on the message thread after every change; set by the editor. */
    std::function<void()> onChange;
    /** Set by the editor: asks the user whether the existing file may be replaced, and calls
        replace only when the user agrees. Message thread. */
    std::function<void (const juce::File& existing, std::function<void()> replace)> askBeforeReplacing;
    /** Set by the editor: tells the user that the file could not be written. Message thread. */
    std::function<void (const juce::File& target)> tellSaveFailed;

    std::array<std::atomic<int>, numNotes> noteToInstrument;
    std::array<int, numNotes> defaultNoteToInstrument;
    /** 1 when a note-on of the note arrived (set by the MIDI input, cleared by the editor). */
    std::array<std::atomic<int>, numNotes> noteActivity;
    std::array<std::atomic<int>, numInstruments> instrumentFirstNote;

private:
    void sweep() override;
    void triggerChange() noexcept;

    Owner& owner;
    Parameter* const selectedInstrument;
    Parameter* const firstNote;

    std::atomic<bool> changePending { false };
    FlagSweeper* notifier = nullptr;
    int notifierNumber = -1;
    std::unique_ptr<juce::FileChooser> chooser;
    SaveFileChooser saveChooser;
};
