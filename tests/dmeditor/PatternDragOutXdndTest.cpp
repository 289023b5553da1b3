// Patterns dragged between the editor and another process through the X server (XDND). Out: a
// real pointer press on "Seq Drag Midi" (XTest), moved onto the window of a helper process that
// accepts file drops, and released. In: the helper drops a pattern file onto the editing area.
// The helper stands in for the desktop application or host on the other end.

#include "ProductEditorFixture.h"
#include "XdndHelperProcess.h"
#include "support/XTestPointer.h"

#include "dmeditor/PatternDragLayers.h"
#include "engine/Pattern.h"
#include "skin/ImgAnim.h"

namespace
{
/** The helper's window: beside the editor (at the origin, 1290 wide) on the 1600 x 1200 screen. */
const juce::Rectangle<int> helperWindow (1350, 100, 200, 200);

// Limits for a loaded machine, each left as soon as its event has come. The wait for the helper's
// end outlasts the helper's own limit (60 s), so its verdict and output always reach the test.
constexpr int helperStartLimit = 30000;
constexpr int eventLimit = 30000;
constexpr int helperEndLimit = 90000;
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

    XdndHelperProcess helper ({ "target", juce::String (helperWindow.getX()), juce::String (helperWindow.getY()),
                                juce::String (helperWindow.getWidth()), juce::String (helperWindow.getHeight()) });
    ASSERT_TRUE (helper.isStarted());
    ASSERT_TRUE (helper.waitForLine ("READY", helperStartLimit));

    // Press on the source as a hand would, then carry the file across in steps.
    const auto from = source->getScreenBounds().getCentre();
    pointer.moveTo (from.x, from.y);
    TestSupport::syncWithXServer();
    TestSupport::pumpMessages();
    pointer.pressLeft();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return drags == 1; }, eventLimit));
    const auto to = helperWindow.getCentre();
    for (int i = 1; i <= 10; ++i)
    {
        const auto at = from + (to - from) * i / 10;
        pointer.moveTo (at.x, at.y);
        TestSupport::pumpMessages (30);
    }
    // The hand rests on the window, trembling by a pixel, until the target has taken the offer,
    // as a user waits for the drop cursor: JUCE tells a target where the drag is only on a move
    // made while no answer is outstanding, and drops only onto a target that has accepted.
    const auto accepting = juce::Time::getMillisecondCounter() + (juce::uint32) eventLimit;
    for (int i = 0; ! helper.hasLine ("ACCEPTED") && juce::Time::getMillisecondCounter() < accepting; ++i)
    {
        pointer.moveTo (to.x + i % 2, to.y);
        helper.waitForLine ("ACCEPTED", 50);
    }
    const auto accepted = helper.hasLine ("ACCEPTED");
    pointer.releaseLeft();
    ASSERT_TRUE (accepted) << helper.getLines().joinIntoString ("|");
    EXPECT_TRUE (helper.waitForEnd (helperEndLimit));
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return finished; }, eventLimit)) << "the drag's end was told";

    const auto output = helper.getLines();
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

    // The window mapped and what the server reported for it handled, as a user's would be.
    TestSupport::syncWithXServer();
    TestSupport::pumpMessages();
    XdndHelperProcess helper ({ "source", window, juce::String (at.x), juce::String (at.y), juce::URL (file).toString (false) });
    ASSERT_TRUE (helper.isStarted());
    EXPECT_TRUE (helper.waitForEnd (helperEndLimit));
    // The helper ends once JUCE has told it the drop is finished, which JUCE does when it has
    // handed the files over: only what those posted is left.
    TestSupport::syncWithXServer();
    TestSupport::pumpMessages();
    EXPECT_TRUE (helper.hasLine ("DROPPED")) << helper.getLines().joinIntoString ("|");

    EXPECT_EQ (selected.getName(), "Dragged In");
    EXPECT_EQ (selected.tracks[2].getStep (6), 3);
    EXPECT_EQ (selected.length.load(), 8);
    EXPECT_FALSE (layer.background.isVisible()) << "the veil is gone after the drop";
    folder.deleteRecursively();
}
