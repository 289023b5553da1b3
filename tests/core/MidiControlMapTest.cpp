// MIDI controller map: assignments, controller handling, learn, the XML form and ".ccmap" files.

#include <gtest/gtest.h>

#include "core/MidiControlMap.h"
#include "parameters/FloatParameter.h"
#include "parameters/ParameterManager.h"

namespace
{
// Four float parameters with ids 0 to 3, named A to D, each ranging 0 to 1 and starting at 0.5.
// The map's name is set to "Tamborel 2", so readFromXml accepts documents that carry that name.
class MidiControlMapTest : public ::testing::Test
{
protected:
    MidiControlMapTest()
    {
        for (int i = 0; i < 4; ++i)
            manager.addParameter (std::make_unique<FloatParameter> (i, juce::String::charToString ((juce::juce_wchar) ('A' + i)), 0.0f, 1.0f, 0.5f));

        a = manager.getParameter (0);
        b = manager.getParameter (1);
        c = manager.getParameter (2);
        d = manager.getParameter (3);
        // Without this name, the map would accept any document name, as
        // AMapWithoutANameAcceptsEveryDocumentOfItsTag shows.
        map.setName ("Tamborel 2");
    }

    // Sends a controller message on channel 1; handleController accepts any channel.
    void move (int controller, int value) { map.handleController (juce::MidiMessage::controllerEvent (1, controller, value)); }

    /** Every occupied slot as "controller:name", in controller order. */
    juce::String describe() const
    {
        // An empty map gives the empty string, and a map holding only A on 7 gives "7:A".
        juce::StringArray occupied;
        for (int controller = 0; controller < MidiControlMap::numControllers; ++controller)
            if (const auto* parameter = map.getParameterForController (controller))
                occupied.add (juce::String (controller) + ":" + parameter->getName());
        return occupied.joinIntoString (" ");
    }

    ParameterManager manager;
    MidiControlMap map { manager };
    Parameter* a = nullptr;
    Parameter* b = nullptr;
    Parameter* c = nullptr;
    Parameter* d = nullptr;
};

// The bytes are written unchanged, so a test decides the exact encoding and any leading marker
// bytes of the file.
juce::File writeTemporaryFile (const juce::MemoryBlock& bytes)
{
    auto file = juce::File::createTempFile ("ccmap");
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}
} // namespace

// assign returns the controller the parameter held before the call, or -1 if it held none. A
// controller can hold only one parameter, so taking an occupied controller drops its previous
// occupant.
TEST_F (MidiControlMapTest, AssignMovesAParameterAndReportsItsPreviousController)
{
    EXPECT_EQ (map.assign (a, 7), -1);
    EXPECT_EQ (map.assign (b, 10), -1);
    EXPECT_EQ (describe(), "7:A 10:B");

    // A leaves 7 empty, and B loses 10 without moving anywhere, so B ends with no controller.
    EXPECT_EQ (map.assign (a, 10), 7); // replaces B on 10, leaves 7
    EXPECT_EQ (describe(), "10:A");
    EXPECT_EQ (map.findController (b), -1);

    EXPECT_EQ (map.assign (a, 10), 10); // already there: nothing changes
    EXPECT_EQ (describe(), "10:A");

    EXPECT_EQ (map.assign (a, -1), 10); // -1 only removes
    EXPECT_EQ (describe(), "");
    EXPECT_EQ (map.findController (a), -1);

    // A controller outside 0-127 removes the parameter and stores nothing out of bounds.
    map.assign (c, 5);
    EXPECT_EQ (map.assign (c, 128), 5);
    EXPECT_EQ (describe(), "");
}

// A value v becomes v / 127, so 64 gives about 0.50394.
TEST_F (MidiControlMapTest, ControllerValueScalesByOneOver127)
{
    struct Case
    {
        int value;
        float normalised;
    };

    // 0.007874016 is 1/127 rounded to single precision; 127 of it lands on 1 after clamping.
    for (const auto& k : { Case { 0, 0.0f }, Case { 127, 1.0f }, Case { 64, 64.0f / 127.0f }, Case { 1, 0.007874016f } })
    {
        // After the first round this call returns 20 and changes nothing; it only makes each case
        // independent of the order of the cases.
        map.assign (a, 20);
        move (20, k.value);
        EXPECT_NEAR (a->getNormalisedValue(), k.normalised, 1.0e-6f) << k.value; // one float rounding step
    }
}

TEST_F (MidiControlMapTest, OtherControllersAndOtherMessagesMoveNothing)
{
    map.assign (a, 20);
    move (21, 127);
    // Note 20 and the pitch wheel are not controller messages, so A keeps its starting 0.5
    // although the note number equals its controller.
    map.handleController (juce::MidiMessage::noteOn (1, 20, (juce::uint8) 127));
    map.handleController (juce::MidiMessage::pitchWheel (1, 16383));
    EXPECT_FLOAT_EQ (a->getNormalisedValue(), 0.5f);

    // Any channel counts.
    map.handleController (juce::MidiMessage::controllerEvent (16, 20, 0));
    EXPECT_FLOAT_EQ (a->getNormalisedValue(), 0.0f);
}

// Each learn step moves A onto the incoming controller. A parameter it pushed off gets that
// controller back once A moves on. A's own earlier slot (7) is freed and stays empty.
TEST_F (MidiControlMapTest, LearnDisplacesAndGivesBackWhatItPassesThrough)
{
    map.assign (a, 7);
    map.assign (b, 10);
    map.assign (d, 30);

    int started = 0, ended = 0;
    map.onLearnStarted = [&] { ++started; };
    map.onLearnEnded = [&] { ++ended; };

    map.startLearn (a);
    EXPECT_EQ (started, 1);
    EXPECT_TRUE (map.isLearning());

    // B is displaced from 10, and A jumps to full value from the same message.
    move (10, 127);
    EXPECT_EQ (describe(), "10:A 30:D");
    EXPECT_FLOAT_EQ (a->getNormalisedValue(), 1.0f); // the learnt parameter follows at once
    EXPECT_FLOAT_EQ (b->getNormalisedValue(), 0.5f);

    // Leaving 10 gives it back to B, and A now follows 11 with value 0.
    move (11, 0);
    EXPECT_EQ (describe(), "10:B 11:A 30:D");
    EXPECT_FLOAT_EQ (a->getNormalisedValue(), 0.0f);

    move (11, 64); // the same controller again moves nothing
    EXPECT_EQ (describe(), "10:B 11:A 30:D");

    // endLearn keeps the slots as they stand; only cancelLearn goes back to the start.
    map.endLearn();
    EXPECT_EQ (ended, 1);
    EXPECT_FALSE (map.isLearning());
    EXPECT_EQ (describe(), "10:B 11:A 30:D");

    map.endLearn(); // not learning: no callback
    map.cancelLearn();
    EXPECT_EQ (ended, 1);
}

// The callbacks are attached after the first start, so the counts begin at zero. They show that a
// second startLearn during learning is still announced.
TEST_F (MidiControlMapTest, CancelRestoresTheSlotsOfTheStart)
{
    map.assign (a, 7);
    map.assign (b, 10);
    map.assign (c, 11);

    map.startLearn (a);
    move (10, 1);
    move (11, 1);
    EXPECT_EQ (describe(), "10:B 11:A");

    int started = 0, ended = 0;
    map.onLearnStarted = [&] { ++started; };
    map.onLearnEnded = [&] { ++ended; };

    map.startLearn (d); // changing the target keeps the first snapshot
    EXPECT_EQ (started, 1) << "every start is announced, also one that only changes the target";
    move (12, 1);
    map.cancelLearn();

    // The snapshot from the first start comes back whole. C, displaced from 11 during the first
    // target's steps, is on 11 again, and D's step onto 12 is gone.
    EXPECT_EQ (describe(), "7:A 10:B 11:C");
    EXPECT_EQ (ended, 1) << "a cancel is announced like an end";
    EXPECT_FALSE (map.isLearning());
}

TEST_F (MidiControlMapTest, LearningTheSameParameterAgainLeavesItOnOneController)
{
    // Cancel, then learn the same parameter once more: what the audio thread remembered of the
    // first attempt must not survive into the second, or A would hold 7 and 11 at once.
    map.assign (a, 7);
    map.assign (b, 10);

    // This first attempt takes 10 from B and is then cancelled back to "7:A 10:B".
    map.startLearn (a);
    move (10, 1);
    map.cancelLearn();
    EXPECT_EQ (describe(), "7:A 10:B");

    // Had the cancelled attempt's memory survived, this step would hand 10 back to B while A
    // stayed on 7 as well.
    map.startLearn (a);
    move (11, 1);
    map.endLearn();

    EXPECT_EQ (describe(), "10:B 11:A");
}

// Each case makes a change halfway through learning A and then takes two more steps. For "a map
// read": after the read A sits on 3 and C on 12. The step to 12 moves A there, frees 3 and
// displaces C. The step to 13 gives 12 back to C, which yields "4:B 12:C 13:A".
TEST_F (MidiControlMapTest, AssignmentsAndMapsDuringLearningLeaveEveryParameterOnOneController)
{
    // While A is learnt, the user assigns in the parameter popup or a map or state is loaded.
    // The next learn steps start from the slots as they are then: what the audio thread had
    // remembered of A's earlier place and of the parameter it displaced no longer holds.
    struct Case
    {
        const char* name;
        std::function<void()> change;
        const char* afterChange;
        const char* afterNextSteps;
    };
    const Case cases[] = {
        { "A assigned elsewhere", [&] { map.assign (a, 20); }, "10:B 20:A", "10:B 13:A" },
        { "B assigned over A", [&] { map.assign (b, 11); }, "11:B", "11:B 13:A" },
        { "A removed", [&] { map.assign (a, -1); }, "10:B", "10:B 13:A" },
        { "a map read", [&]
          {
              const auto element = juce::XmlDocument::parse (
                  "<MidiControlMap name='Tamborel 2'><assign CC='3' param='A'/><assign CC='4' param='B'/>"
                  "<assign CC='12' param='C'/></MidiControlMap>");
              map.readFromXml (element.get());
          }, "3:A 4:B 12:C", "4:B 12:C 13:A" },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        // Clears every slot by assigning each slot's occupant to -1, so each case starts from the
        // same empty map.
        for (int controller = 0; controller < MidiControlMap::numControllers; ++controller)
            map.assign (map.getParameterForController (controller), -1);
        map.assign (a, 7);
        map.assign (b, 10);

        map.startLearn (a);
        move (10, 1);
        move (11, 1);
        ASSERT_EQ (describe(), "10:B 11:A");

        // The change happens while A is being learnt on 11, with B displaced from 10 and restored.
        k.change();
        EXPECT_EQ (describe().toStdString(), k.afterChange);

        move (12, 1);
        move (13, 1);
        map.endLearn();
        EXPECT_EQ (describe().toStdString(), k.afterNextSteps);
    }
}

// C, A and B are assigned out of controller order. The checks that follow show that children are
// written in controller order (child 1 is CC 64) and that each child lists CC before param.
TEST_F (MidiControlMapTest, XmlRoundTrip)
{
    map.assign (c, 0);
    map.assign (a, 127);
    map.assign (b, 64);

    const auto xml = map.createXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "MidiControlMap");
    EXPECT_EQ (xml->getStringAttribute ("name"), "Tamborel 2");
    ASSERT_EQ (xml->getNumChildElements(), 3);
    EXPECT_EQ (xml->getChildElement (0)->getAttributeName (0), "CC");
    EXPECT_EQ (xml->getChildElement (0)->getAttributeName (1), "param");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("CC"), "64");

    // The second manager has the same names but different starting values. It shows that reading
    // matches parameters by name, and that the round trip carries assignments, not values.
    ParameterManager otherManager;
    for (int i = 0; i < 4; ++i)
        otherManager.addParameter (std::make_unique<FloatParameter> (i, manager.getParameterName (i), 0.0f, 1.0f, 0.0f));

    MidiControlMap other (otherManager);
    other.setName ("Tamborel 2");
    other.readFromXml (xml.get());

    for (int controller = 0; controller < MidiControlMap::numControllers; ++controller)
    {
        const auto* mine = map.getParameterForController (controller);
        const auto* theirs = other.getParameterForController (controller);
        EXPECT_EQ (mine != nullptr ? mine->getName() : "", theirs != nullptr ? theirs->getName() : "") << controller;
    }
}

// Before each case D is put on 9, so a result of "9:D" means the document was refused and the map
// left alone. An accepted document replaces every slot, which is why D vanishes. Tag and name are
// compared without case, and "application" can stand in for "name". A missing CC reads as 0.
// Out-of-range controllers and unmatched param names are dropped. When two entries share a
// controller, or one parameter appears twice, the later entry wins. Children with other tags are
// skipped.
TEST_F (MidiControlMapTest, ReadingAcceptsOwnMapsAndIgnoresForeignOnes)
{
    struct Case
    {
        const char* document;
        const char* result;
    };

    const Case cases[] = {
        { "<MidiControlMap name='Tamborel 2'><assign CC='3' param='A'/></MidiControlMap>", "3:A" },
        { "<MidiCCMap name='Tamborel 2'><assign CC='3' param='A'/></MidiCCMap>", "3:A" },
        { "<midicontrolmap name='TAMBOREL 2'><ASSIGN CC='3' param='A'/></midicontrolmap>", "3:A" },
        { "<MidiControlMap name='Other' application='tamborel 2'><assign CC='3' param='A'/></MidiControlMap>", "3:A" },
        { "<MidiControlMap name='Other' application='Other'><assign CC='3' param='A'/></MidiControlMap>", "9:D" },
        { "<MidiControlMap><assign CC='3' param='A'/></MidiControlMap>", "9:D" },
        { "<HostAutomationMap name='Tamborel 2'><assign CC='3' param='A'/></HostAutomationMap>", "9:D" },
        { "<MidiControlMap name='Tamborel 2'/>", "" },
        { "<MidiControlMap name='Tamborel 2'><assign param='A'/></MidiControlMap>", "0:A" },
        { "<MidiControlMap name='Tamborel 2'><assign CC='128' param='A'/><assign CC='-1' param='B'/></MidiControlMap>", "" },
        { "<MidiControlMap name='Tamborel 2'><assign CC='3' param='a'/><assign CC='4' param='Settings'/>"
          "<assign CC='5' param='Preset Save'/><assign CC='6' param='About'/></MidiControlMap>", "6:About" },
        { "<MidiControlMap name='Tamborel 2'><assign CC='3' param='A'/><assign CC='3' param='B'/>"
          "<assign CC='4' param='C'/><assign CC='5' param='C'/><other CC='6' param='D'/></MidiControlMap>", "3:B 5:C" },
    };

    for (const auto& k : cases)
    {
        map.assign (d, 9);
        const auto element = juce::XmlDocument::parse (k.document);
        ASSERT_NE (element, nullptr) << k.document;
        map.readFromXml (element.get());
        EXPECT_EQ (describe(), k.result) << k.document;
        map.readFromXml (nullptr); // nothing to read changes nothing
        EXPECT_EQ (describe(), k.result) << k.document;
        // Empties every slot so the next case's "9:D" stands alone.
        for (int controller = 0; controller < MidiControlMap::numControllers; ++controller)
            map.assign (map.getParameterForController (controller), -1);
    }
}

// With an empty name, the name check is skipped and only the tag decides.
TEST_F (MidiControlMapTest, AMapWithoutANameAcceptsEveryDocumentOfItsTag)
{
    map.setName ({});
    const auto element = juce::XmlDocument::parse ("<MidiCCMap name='Anything'><assign CC='2' param='B'/></MidiCCMap>");
    map.readFromXml (element.get());
    EXPECT_EQ (describe(), "2:B");
}

// The same document, with CRLF line ends and an XML declaration, is written in three encodings.
// Each load must place C on 12.
TEST_F (MidiControlMapTest, CcmapFilesInEveryEncodingAndForeignFilesIgnored)
{
    const juce::String own ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MidiControlMap name=\"Tamborel 2\">\r\n"
                            "  <assign CC=\"12\" param=\"C\"/>\r\n</MidiControlMap>\r\n");

    juce::MemoryOutputStream utf8;
    utf8 << own;
    juce::MemoryOutputStream utf8WithMark;
    // These three bytes go before the UTF-8 text as the file's leading mark.
    utf8WithMark.writeByte ((char) 0xef);
    utf8WithMark.writeByte ((char) 0xbb);
    utf8WithMark.writeByte ((char) 0xbf);
    utf8WithMark << own;
    juce::MemoryOutputStream utf16;
    // writeText's flags ask for UTF-16 output with its byte order mark.
    utf16.writeText (own, true, true, nullptr);

    for (const auto* bytes : { &utf8, &utf8WithMark, &utf16 })
    {
        // Removing C first means "12:C" can only come from the file just loaded.
        map.assign (c, -1);
        auto file = writeTemporaryFile (bytes->getMemoryBlock());
        map.loadFromFile (file);
        EXPECT_EQ (describe(), "12:C");
        file.deleteFile();
    }

    // A second assignment makes the map non-trivial. Every foreign file and the missing file below
    // must leave "12:C 40:A" untouched.
    map.assign (a, 40);
    for (const auto& foreign : { juce::String ("<Preset name='x'><assign CC='1' param='B'/></Preset>"),
                                        juce::String ("<MidiControlMap name='Kestrune'><assign CC='1' param='B'/></MidiControlMap>"),
                                        juce::String ("not xml at all") })
    {
        juce::MemoryOutputStream bytes;
        bytes << foreign;
        auto file = writeTemporaryFile (bytes.getMemoryBlock());
        map.loadFromFile (file);
        EXPECT_EQ (describe(), "12:C 40:A") << foreign;
        file.deleteFile();
    }

    // A file that does not exist is ignored like a foreign one.
    map.loadFromFile (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no such map.ccmap"));
    EXPECT_EQ (describe(), "12:C 40:A");
}
