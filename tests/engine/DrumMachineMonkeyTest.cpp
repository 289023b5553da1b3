// The instrument under abuse: every parameter moved at random from another thread while a full kit
// plays, scenes, kits and state chunks loaded meanwhile; damaged state chunks; damaged drum-map and
// pattern-import parts. Whatever happens, every sample stays finite.
#include <gtest/gtest.h>

#include "engine/Pattern.h"
#include "engine/Track.h"
#include "parameters/Parameter.h"
#include "parameters/ParameterManager.h"
#include "support/InstrumentRender.h"

#include <atomic>
#include <thread>

using TestSupport::InstrumentOutput;
using TestSupport::InstrumentRig;

namespace
{
// Writes two alternating step strings into tracks 0 to 17 of the bank's first pattern, switches
// parameter 330 on and starts the transport at 0 beats, so later renders play every track.
void playFullKit (InstrumentRig& rig)
{
    auto& pattern = rig.plugin().getSequencer().getBank().getPattern (0);
    for (int track = 0; track < 18; ++track)
        pattern.getTrack (track)->parseStepsText (track % 2 == 0 ? "o.x.O.2.o.3.X.4." : ".o.o@o#o$o.oOoxo");
    rig.setText (330, "on");
    rig.playHead().playing = true;
    rig.playHead().ppq = 0.0;
}

// Returns a damaged copy and leaves the original as it was. Each kind of damage keeps the first 8
// bytes intact, so the chunk must be longer than 8 bytes.
juce::MemoryBlock damagedCopy (const juce::MemoryBlock& original, juce::Random& random)
{
    juce::MemoryBlock copy (original);
    auto* bytes = static_cast<char*> (copy.getData());
    const int size = (int) copy.getSize();
    switch (random.nextInt (3))
    {
        case 0: // flipped bytes, mostly inside the document
            // Flips one bit in each of 1 to 8 random bytes at offset 8 or beyond.
            for (int i = 0, n = 1 + random.nextInt (8); i < n; ++i)
                bytes[8 + random.nextInt (size - 8)] ^= (char) (1 << random.nextInt (8));
            break;
        case 1: // cut short
            // The new size lies between 8 bytes and one byte short of the original.
            copy.setSize ((size_t) (8 + random.nextInt (size - 8)));
            break;
        default: // a run of bytes overwritten
        {
            // Random bytes overwrite a run from a random start at offset 8 or beyond; std::min
            // keeps the run inside the block.
            const int start = 8 + random.nextInt (size - 8);
            for (int i = start; i < std::min (size, start + 1 + random.nextInt (40)); ++i)
                bytes[i] = (char) random.nextInt (256);
            break;
        }
    }
    return copy;
}
} // namespace

TEST (DrumMachineMonkey, EveryParameterAtRandomWhileAFullKitPlaysAndStatesLoad)
{
    InstrumentRig rig (48000.0, 256);
    auto& plugin = rig.plugin();
    playFullKit (rig);
    // The chunk, kit and scene are taken before the monkey thread starts, so that thread only
    // reads them.
    const auto chunk = rig.getState();
    const auto kit = plugin.createPresetXml (1);
    const auto scene = plugin.createParametersStateXml();
    ASSERT_NE (kit, nullptr);
    ASSERT_NE (scene, nullptr);

    auto& manager = plugin.getParameterManager();
    std::atomic<bool> done { false };
    std::thread monkey ([&] {
        // The fixed seed fixes the sequence of moves, but their timing against the audio blocks
        // still varies.
        juce::Random random (20261212);
        const int count = manager.getNumParameters();
        for (int move = 0; ! done.load(); ++move)
        {
            if (auto* parameter = manager.getParameterAt (random.nextInt (count)))
            {
                const int kind = random.nextInt (4);
                // A move sets 0 with a chance of 1 in 4, 1 with a chance of 1 in 4, and otherwise
                // a uniform value, so both ends of each range are hit often.
                const float value = kind == 0 ? 0.0f : kind == 1 ? 1.0f : random.nextFloat();
                parameter->setNormalisedValue (value, true);
            }
            // Every 400th move loads the kit, the saved scene or the saved chunk, chosen at
            // random.
            if (move % 400 == 399)
            {
                switch (random.nextInt (3))
                {
                    case 0: plugin.applyPresetXml (kit.get(), 1); break;
                    case 1: plugin.applyParametersStateXml (scene.get()); break;
                    default: rig.setState (chunk); break;
                }
            }
        }
    });

    // Each block gets three notes at samples 0 to 255, with note numbers 35 to 75 and velocities 1
    // to 127; the seed makes this stream repeat from run to run.
    juce::Random notes (5);
    for (int block = 0; block < 400; ++block)
    {
        for (int i = 0; i < 3; ++i)
            rig.noteAt (notes.nextInt (256), 35 + notes.nextInt (41), 1 + notes.nextInt (127));
        const auto out = rig.render (256);
        ASSERT_TRUE (out.allFinite()) << "block " << block;
        for (const auto& channel : out.channels)
            ASSERT_LT (InstrumentOutput::peak (channel), 1000.0f) << "block " << block;
    }
    // Stopping the monkey before the join lets it finish before the rig and the saved documents
    // leave scope.
    done.store (true);
    monkey.join();
}

TEST (DrumMachineMonkey, DamagedStateChunksNeverBreakLaterPlayback)
{
    InstrumentRig rig (48000.0, 256);
    playFullKit (rig);
    // Rendering 4096 samples first means the saved chunk comes from an instrument that is playing.
    rig.render (4096);
    const auto chunk = rig.getState();
    juce::Random random (2024);

    for (int round = 0; round < 60; ++round)
    {
        // Each round damages a fresh copy of the same chunk, but the rig keeps whatever state the
        // earlier damaged loads left behind.
        rig.setState (damagedCopy (chunk, random));
        // Two notes per round check that playback after each load still gives finite samples.
        rig.noteAt (7, 36);
        rig.noteAt (9, 42);
        const auto out = rig.render (1024);
        ASSERT_TRUE (out.allFinite()) << "round " << round;
    }
}

TEST (DrumMachineMonkey, DamagedDrumMapAndPatternImportPartsLeaveAPlayableInstrument)
{
    InstrumentRig rig (48000.0, 256);
    auto& plugin = rig.plugin();
    // The saved document must contain both parts, so each damaged part has a child to replace.
    const auto document = plugin.createStateXml (0);
    ASSERT_NE (document, nullptr);
    ASSERT_NE (document->getChildByName ("DrumMap"), nullptr);
    ASSERT_NE (document->getChildByName ("PatternImport"), nullptr);

    // The drum maps carry note numbers that are out of range, negative, unparsable or missing;
    // unknown and empty instrument names; an empty map; and a tag in other letter case. The import
    // parts carry unknown names, empty and stray elements, and 500 repeats of one mapping.
    const juce::String damages[] = {
        "<DrumMap application='Tamborel 2'><assign midiNote='99999999999' instrument='BD'/><assign midiNote='-4' instrument='SD'/>"
        "<assign midiNote='40' instrument='ZZ'/><assign instrument='CH'/><assign midiNote='nan' instrument=''/></DrumMap>",
        "<DrumMap/>",
        "<DRUMMAP application='x'><assign midiNote='36' instrument='GA'/></DRUMMAP>",
        "<PatternImport><PatternImportMap from='TB'><BD from='SD'/></PatternImportMap><PatternImportMap from='KS'><XX from='YY'/>"
        "<BD/></PatternImportMap><PatternImportMap/><junk/></PatternImport>",
        "<PatternImport><PatternImportMap from='MV'>" + juce::String::repeatedString ("<BD from='CY'/>", 500) + "</PatternImportMap></PatternImport>",
    };

    for (const auto& damage : damages)
    {
        auto edited = std::make_unique<juce::XmlElement> (*document);
        const auto part = juce::parseXML (damage);
        ASSERT_NE (part, nullptr) << damage;
        // The tag is compared ignoring case, so the upper-case DRUMMAP part still replaces the
        // DrumMap child. replaceChildElement takes ownership of the new element.
        if (auto* old = edited->getChildByName (part->getTagName().equalsIgnoreCase ("DrumMap") ? "DrumMap" : "PatternImport"))
            edited->replaceChildElement (old, new juce::XmlElement (*part));
        // Each damage starts from a fresh copy of the saved document, so damage never piles up in
        // the XML, though the plugin's own state carries over.
        plugin.setStateFromXml (edited.get());

        for (int note = 0; note < 128; ++note)
        {
            // However the map was damaged, every note number must map to -1 or to an instrument
            // from 0 to 16.
            const int instrument = plugin.getDrumMap().getInstrumentForNote (note);
            ASSERT_TRUE (instrument >= -1 && instrument < 17) << note;
        }
        for (int note = 30; note < 80; note += 3)
            rig.noteAt (note * 7, note);
        ASSERT_TRUE (rig.render (2048).allFinite()) << damage;
    }
}
