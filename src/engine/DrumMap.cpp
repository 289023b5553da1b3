/*
 * Keeps the note-to-instrument table consistent and tells the editor when it changes. Every path
 * that changes the table (restoreDefaults, learnNote, readFromXml) calls rebuild and then
 * triggerChange. Rebuild first gives free learn-range notes to instruments that have none and
 * refills the first-note table; triggerChange then raises the change flag. triggerChange only sets
 * changePending and raises the sweeper's flag, and sweep later clears it and runs onChange. Files
 * go through createXml and readFromXml, with the ValueTree turned to and from XML.
 */
#include "engine/DrumMap.h"

#include "core/BasePlugin.h"
#include "engine/InstrumentType.h"
#include "parameters/Parameter.h"
#include "parameters/ParameterManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** A note number from a document attribute; -1 for anything outside 0..127 (huge, negative or
    unparsable numbers included), without overflowing on long digit strings. */
int noteNumberFrom (const juce::var& value)
{
    // Integers and booleans are range-checked as 64-bit values, so a value such as 2^40 gives -1
    // instead of wrapping into 0..127.
    if (value.isInt() || value.isInt64() || value.isBool())
    {
        const auto n = (juce::int64) value;
        return n >= 0 && n < DrumMap::numNotes ? (int) n : -1;
    }
    if (value.isDouble())
    {
        // A double is truncated toward zero only after the range check: 60.9 reads as 60, -0.5
        // fails n >= 0 and gives -1, and NaN fails both comparisons.
        const double n = (double) value;
        return n >= 0.0 && n < DrumMap::numNotes ? (int) n : -1;
    }

    // As JUCE reads an integer from text: leading spaces, an optional sign, then digits; text
    // without digits reads as 0.
    auto text = value.toString().trimStart();
    bool negative = false;
    if (text.startsWithChar ('-') || text.startsWithChar ('+'))
    {
        negative = text[0] == '-';
        text = text.substring (1);
    }
    juce::int64 n = 0;
    // Reading stops at the first non-digit, so "60abc" reads as 60. The check inside the loop
    // returns -1 as soon as the value reaches 128: "1280" stops at "128", before further digits
    // could overflow.
    for (auto p = text.getCharPointer(); juce::CharacterFunctions::isDigit (*p); ++p)
    {
        n = n * 10 + (*p - '0');
        if (n >= DrumMap::numNotes)
            return -1;
    }
    // "-0" reads as 0, like a plain 0; any other negative number is out of range.
    if (negative && n != 0)
        return -1;
    return (int) n;
}
} // namespace

DrumMap::DrumMap (Owner& ownerToUse, ParameterManager& manager)
    : owner (ownerToUse),
      selectedInstrument (manager.getParameter (selectedInstrumentIndex)),
      firstNote (manager.getParameter (firstNoteIndex))
{
    // Every note starts unmapped and every instrument starts without a first note, until a table
    // is restored, read or learned.
    for (auto& entry : noteToInstrument)
        entry.store (-1);
    defaultNoteToInstrument.fill (-1);
    for (auto& entry : noteActivity)
        entry.store (0);
    for (auto& entry : instrumentFirstNote)
        entry.store (-1);
}

DrumMap::~DrumMap()
{
    // Only a map attached through attachTo holds a client number to hand back.
    if (notifier != nullptr)
        notifier->remove (notifierNumber);
}

void DrumMap::attachTo (FlagSweeper& notifierToUse)
{
    // A map is attached once; a second attach would leave the first sweeper's client in place.
    jassert (notifier == nullptr);
    notifierNumber = notifierToUse.add (*this);
    notifier = &notifierToUse;
    // A change told before attaching left changePending set; raising the flag now lets the first
    // sweep deliver it.
    if (changePending.load())
        notifier->raise (notifierNumber);
}

void DrumMap::triggerChange() noexcept
{
    // The flag is stored before the sweeper is raised, and the release pairs with the acquire of
    // the exchange in sweep, so a sweep that follows the raise sees the flag.
    changePending.store (true, std::memory_order_release);
    if (notifier != nullptr)
        notifier->raise (notifierNumber);
}

void DrumMap::sweep()
{
    // Clearing and reading in one exchange turns several triggerChange calls between sweeps into a
    // single onChange. A change told while onChange runs sets the flag again for the next sweep.
    if (changePending.exchange (false, std::memory_order_acq_rel) && onChange)
        onChange();
}

int DrumMap::getInstrumentForNote (const int note) const noexcept
{
    // Notes outside the table are clamped, not rejected: -5 reads note 0 and 200 reads note 127.
    return noteToInstrument[(size_t) juce::jlimit (0, numNotes - 1, note)].load (std::memory_order_relaxed);
}

int DrumMap::getFirstNote (const int instrument) const noexcept
{
    if (instrument < 0 || instrument >= numInstruments)
        return -1;
    return instrumentFirstNote[(size_t) instrument].load (std::memory_order_relaxed);
}

void DrumMap::rebuild() noexcept
{
    std::array<int, numInstruments> lowest;
    lowest.fill (-1);
    // Notes are scanned upwards, so the first note found for an instrument is its lowest.
    for (int note = 0; note < numNotes; ++note)
    {
        const int instrument = noteToInstrument[(size_t) note].load();
        if (instrument >= 0 && instrument < numInstruments && lowest[(size_t) instrument] < 0)
            lowest[(size_t) instrument] = note;
    }

    // Without the parameter, the learn range starts at note 24.
    const int first = juce::jlimit (0, numNotes - 1, firstNote != nullptr ? firstNote->getIntValue() : 24);
    // The range ends at first + key count - 1, capped at 127 and never below first - 1. With first
    // 24 and 61 keys, last is 84; with first 100, last is 127. A key count of 0 gives first - 1,
    // and the loop below then runs zero times.
    const int last = juce::jlimit (first - 1, numNotes - 1, first + owner.getDrumMapKeyCount() - 1);
    // Instruments are served in index order, so lower-numbered instruments take the lower free
    // notes.
    for (int instrument = 0; instrument < numInstruments; ++instrument)
    {
        if (lowest[(size_t) instrument] >= 0)
            continue;
        for (int note = first; note <= last; ++note)
        {
            int expected = -1;
            // The exchange takes a note only while it still holds -1, so a note stored meanwhile
            // by another thread, such as learnNote on the audio thread, is not overwritten.
            if (noteToInstrument[(size_t) note].compare_exchange_strong (expected, instrument))
            {
                lowest[(size_t) instrument] = note;
                break;
            }
        }
    }

    // An instrument left without a note has no note to be sent on: -1, never a stale note that
    // now plays another instrument.
    for (int instrument = 0; instrument < numInstruments; ++instrument)
        instrumentFirstNote[(size_t) instrument].store (lowest[(size_t) instrument]);
}

void DrumMap::setDefaults (const Assignment* assignments, const int count)
{
    // Entries are added without clearing the default table, and a later entry for the same note
    // wins. Notes outside 0..127 are clamped to 0 or 127, not skipped.
    for (int i = 0; i < count; ++i)
    {
        const int instrument = TAMBOREL::instrumentTypeFromAbbreviation (assignments[i].instrument);
        if (instrument >= 0 && instrument < numInstruments)
            defaultNoteToInstrument[(size_t) juce::jlimit (0, numNotes - 1, assignments[i].note)] = instrument;
    }
    restoreDefaults();
}

void DrumMap::restoreDefaults() noexcept
{
    for (int note = 0; note < numNotes; ++note)
        noteToInstrument[(size_t) note].store (defaultNoteToInstrument[(size_t) note]);
    rebuild();
    triggerChange();
}

int DrumMap::learnNote (int note) noexcept
{
    const int instrument = selectedInstrument != nullptr ? selectedInstrument->getIntValue() : -1;
    if (instrument < 0 || instrument >= numInstruments)
        return -1;
    note = juce::jlimit (0, numNotes - 1, note);

    // The selected instrument's notes are counted before the change, for the release rule below.
    int owned = 0;
    for (const auto& entry : noteToInstrument)
        if (entry.load() == instrument)
            ++owned;

    // A note is released only when it already plays the selected instrument and that instrument
    // has another note, so learning never leaves it with none. If the instrument owns only 36,
    // learning 36 keeps it; if it owns 36 and 38, learning 38 frees it. A note of another
    // instrument is taken from that instrument, which rebuild may then give a free learn-range
    // note.
    const bool release = noteToInstrument[(size_t) note].load() == instrument && owned >= 2;
    noteToInstrument[(size_t) note].store (release ? -1 : instrument);
    rebuild();
    triggerChange();
    return release ? -1 : instrument;
}

juce::ValueTree DrumMap::createXml() const
{
    juce::ValueTree tree ("DrumMap");
    tree.setProperty ("application", owner.getDrumMapApplicationName(), nullptr);
    for (int note = 0; note < numNotes; ++note)
    {
        // Unmapped notes and invalid instruments leave no element, and the assigns come out in
        // ascending note order.
        const int instrument = noteToInstrument[(size_t) note].load();
        if (instrument < 0 || instrument >= numInstruments)
            continue;
        juce::ValueTree assign ("assign");
        assign.setProperty ("midiNote", note, nullptr);
        assign.setProperty ("instrument", TAMBOREL::instrumentTypeAbbreviation (instrument), nullptr);
        tree.appendChild (assign, nullptr);
    }
    return tree;
}

void DrumMap::readFromXml (const juce::ValueTree& tree)
{
    // A tree of any other type leaves the map as it was; nothing is cleared.
    if (tree.getType().toString() != "DrumMap")
        return;

    // Clearing first means notes absent from the document end up unmapped, and rebuild then gives
    // any instrument left without a note a learn-range note.
    for (auto& entry : noteToInstrument)
        entry.store (-1);

    for (const auto& child : tree)
    {
        if (child.getType().toString() != "assign")
            continue;
        // "midiKey" is read only when "midiNote" is absent, and an assign with neither maps note
        // 0. A later assign for the same note overwrites an earlier one.
        const juce::var noteValue = child.hasProperty ("midiNote") ? child["midiNote"]
                                    : child.hasProperty ("midiKey") ? child["midiKey"]
                                                                    : juce::var (0);
        const int note = noteNumberFrom (noteValue);
        const int instrument = TAMBOREL::instrumentTypeFromAbbreviation (child["instrument"].toString());
        if (note >= 0 && instrument >= 0 && instrument < numInstruments)
            noteToInstrument[(size_t) note].store (instrument);
    }

    rebuild();
    triggerChange();
}

bool DrumMap::loadFromFile (const juce::File& file)
{
    // An empty path is refused before the file system is asked about it.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return false;
    const auto name = file.getFileName();
    // In any case, as the load dialog lists them and the save dialog keeps a typed extension's
    // spelling: a map saved as "Live.ORVODMMAP" loads back.
    if (! name.endsWithIgnoreCase (getSaveExtension()) && ! name.endsWithIgnoreCase (getFileExtension()))
        return false;

    const auto element = BasePlugin::readXmlFile (file);
    // The root tag is checked as well, so a file with a right extension that holds another
    // document changes nothing.
    if (element == nullptr || element->getTagName() != "DrumMap")
        return false;
    readFromXml (juce::ValueTree::fromXml (*element));
    return true;
}

bool DrumMap::saveToFile (const juce::File& file) const
{
    // The ValueTree is turned into an XmlElement; a null element counts as a failed save.
    const auto element = createXml().createXml();
    return element != nullptr && BasePlugin::writeXmlFile (*element, file);
}

void DrumMap::chooseAndLoadFile()
{
    auto& folders = owner.getDrumMapFolders();
    // The chooser is kept in a member because launchAsync returns at once and the dialog must
    // outlive this call until its callback runs.
    chooser = std::make_unique<juce::FileChooser> ("Load Drum Map", folders.getStartFolder (getFilePatterns()), getFilePatterns());
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, &folders] (const juce::FileChooser& c) {
                              const auto file = c.getResult();
                              // A cancelled dialog gives an empty File, and then nothing is
                              // remembered or loaded. Otherwise the folder is remembered even if
                              // the load then fails.
                              if (file == juce::File())
                                  return;
                              folders.remember (getFilePatterns(), file);
                              loadFromFile (file);
                          });
}

void DrumMap::chooseAndSaveFile()
{
    saveChooser.launch ("Save Drum Map", getSaveExtension(), owner.getDrumMapFolders(),
                        [this] (const juce::File& chosen) { saveChosenFile (chosen); });
}

bool DrumMap::saveChosenFile (const juce::File& chosen)
{
    // The editor that asks and tells may have gone by the time a name is confirmed or a question
    // answered: looked up then.
    return SaveFileChooser::saveAsking (
        chosen, getSaveExtension(),
        [this] (const juce::File& existing, std::function<void()> replace)
        {
            // Without askBeforeReplacing, replace is never called, and the existing file is left
            // alone.
            if (askBeforeReplacing)
                askBeforeReplacing (existing, std::move (replace));
        },
        [this] (const juce::File& target) { return saveToFile (target); },
        [this] (const juce::File& target)
        {
            // Without tellSaveFailed, a failed write is only reported through the return value.
            if (tellSaveFailed)
                tellSaveFailed (target);
        });
}
