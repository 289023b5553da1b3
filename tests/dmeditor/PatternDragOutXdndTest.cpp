// Patterns dragged between the editor and another process through the X server (XDND). Out: a
// real pointer press on "Seq Drag Midi" (XTest), moved onto the window of a helper process that
// accepts file drops, and released. In: the helper drops a pattern file onto the editing area.
// The helper stands in for the desktop application or host on the other end.

#include "ProductEditorFixture.h"
#include "XTestPointer.h"

#include "dmeditor/PatternDragLayers.h"
#include "engine/Pattern.h"
#include "skin/ImgAnim.h"

namespace
{
/** The helper's window: beside the editor (at the origin, 1290 wide) on the 1600 x 1200 screen. */
const juce::Rectangle<int> helperWindow (1350, 100, 200, 200);

juce::String readLine (juce::ChildProcess& process)
{
    juce::String line;
    char c = 0;
    while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
        line << c;
    return line;
}
} // namespace

TEST (PatternDragOutThroughXdnd, AWindowOfAnotherProcessReceivesTheExportedMidiFile)
{
    ProductSkinTests::ProductEditor product;
    ASSERT_TRUE (product.installed);
    XTestPointer pointer;
    ASSERT_TRUE (pointer.isAvailable());

    auto& plugin = product.rig.plugin();
    product.set (343, 0);
    auto& pattern = plugin.getSequencer().getBank().getPattern (0);
    pattern.copyFrom (Pattern());
    pattern.tracks[0].setStep (0, 3);
    pattern.tracks[2].setStep (4, 1);
    pattern.setName ("*Foo");
    product.set (391, 1);
    product.set (391, 0);

    auto& layer = product.editor->getPatternEditorDrag();
    auto* source = layer.midiDragSource;
    ASSERT_NE (source, nullptr);
    ASSERT_TRUE (source->isShowing());
    int drags = 0;
    bool finished = false;
    auto systemDrag = layer.externalDrag;
    layer.externalDrag = [&] (const juce::StringArray& files, juce::Component* from, std::function<void()> done) {
        ++drags;
        systemDrag (files, from, [&finished, done] {
            finished = true;
            if (done)
                done();
        });
    };

    juce::ChildProcess helper;
    ASSERT_TRUE (helper.start (juce::StringArray { TAMBOREL_XDND_HELPER, "target", juce::String (helperWindow.getX()), juce::String (helperWindow.getY()),
                                                   juce::String (helperWindow.getWidth()), juce::String (helperWindow.getHeight()) },
                               juce::ChildProcess::wantStdOut));
    ASSERT_TRUE (readLine (helper).startsWith ("READY"));

    // Press on the source as a hand would, then carry the file across in steps.
    const auto from = source->getScreenBounds().getCentre();
    pointer.moveTo (from.x, from.y);
    TestSupport::pumpMessages (100);
    pointer.pressLeft();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return drags == 1; }, 10000));
    const auto to = helperWindow.getCentre();
    for (int i = 1; i <= 10; ++i)
    {
        const auto at = from + (to - from) * i / 10;
        pointer.moveTo (at.x, at.y);
        TestSupport::pumpMessages (30);
    }
    pointer.releaseLeft();
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! helper.isRunning(); }, 20000));
    TestSupport::pumpMessages (100);

    const auto output = juce::StringArray::fromLines (helper.readAllProcessOutput());
    juce::StringArray uris;
    for (const auto& line : output)
        if (line.startsWith ("URI "))
            uris.add (line.substring (4));
    ASSERT_EQ (uris.size(), 1) << output.joinIntoString ("|");
    EXPECT_TRUE (output.contains ("DONE"));
    EXPECT_EQ (helper.getExitCode(), 0u);

    const auto received = juce::URL (uris[0]).getLocalFile();
    EXPECT_EQ (received.getFileName(), "Foo.mid");
    EXPECT_EQ (received.getParentDirectory(), plugin.getTemporaryFolder());

    std::array<int, 17> notes {};
    for (int i = 0; i < 17; ++i)
        notes[(size_t) i] = plugin.getDrumMap().getFirstNote (i);
    const auto elsewhere = juce::File::createTempFile ("").getParentDirectory().getChildFile ("xdnd-" + juce::Uuid().toDashedString());
    elsewhere.createDirectory();
    const auto direct = pattern.exportFile (elsewhere, 1, notes, ".tb2seq");
    juce::MemoryBlock receivedBytes, directBytes;
    received.loadFileAsData (receivedBytes);
    juce::File (direct).loadFileAsData (directBytes);
    EXPECT_EQ (receivedBytes, directBytes);
    elsewhere.deleteRecursively();

    juce::FileInputStream in (received);
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (in));
    EXPECT_EQ (midi.getTimeFormat(), 960);
    std::vector<std::pair<int, int>> heard;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* event : *midi.getTrack (t))
            if (event->message.isNoteOn())
                heard.emplace_back (event->message.getNoteNumber(), event->message.getVelocity());
    const std::vector<std::pair<int, int>> expected { { notes[0], pattern.accentedVelocity.load() }, { notes[2], pattern.normalVelocity.load() } };
    EXPECT_EQ (heard, expected);

    EXPECT_TRUE (finished) << "the drag's end was told";
    if (auto* anim = dynamic_cast<ImgAnim*> (source))
    {
        EXPECT_EQ (anim->getFrame(), 0);
    }
}

TEST (PatternDropThroughXdnd, AFileDroppedByAnotherProcessLoadsIntoTheSelectedPattern)
{
    ProductSkinTests::ProductEditor product;
    ASSERT_TRUE (product.installed);
    product.set (343, 2);
    auto& selected = product.rig.plugin().getSequencer().getBank().getPattern (2);
    selected.setName ("Before");

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("xdnd-in-" + juce::Uuid().toDashedString());
    folder.createDirectory();
    Pattern dragged;
    dragged.setLength (8);
    dragged.tracks[2].setStep (6, 3);
    const auto file = folder.getChildFile ("Dragged In.tb2seq");
    ASSERT_TRUE (file.replaceWithText (dragged.toXmlText (false)));

    auto& layer = product.editor->getPatternEditorDrag();
    const auto at = layer.getScreenPosition() + layer.dropZone.getCentre();
    auto* peer = product.editor->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto window = juce::String ((juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle());

    TestSupport::pumpMessages (200); // the window mapped and settled, as a user's would be
    juce::ChildProcess helper;
    ASSERT_TRUE (helper.start (juce::StringArray { TAMBOREL_XDND_HELPER, "source", window, juce::String (at.x), juce::String (at.y),
                                                   juce::URL (file).toString (false) },
                               juce::ChildProcess::wantStdOut));
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! helper.isRunning(); }, 20000));
    TestSupport::pumpMessages (100);
    const auto output = helper.readAllProcessOutput();
    EXPECT_TRUE (output.contains ("DROPPED")) << output;

    EXPECT_EQ (selected.getName(), "Dragged In");
    EXPECT_EQ (selected.tracks[2].getStep (6), 3);
    EXPECT_EQ (selected.length.load(), 8);
    EXPECT_FALSE (layer.background.isVisible()) << "the veil is gone after the drop";
    folder.deleteRecursively();
}
