// The product's editor while a host hands states over on a thread of its own, as JUCE's VST3 and
// LV2 plug-ins on Linux get them: the editor reacts on the message thread at its own pace.
#include "DmEditorTestSupport.h"
#include "support/StateDocumentEdits.h"

#include "engine/Pattern.h"

#include <map>
#include <thread>

using TestSupport::InstrumentRig;
using TestSupport::scenePreset;
using TestSupport::setSceneValue;

namespace
{
constexpr int intSeqIndex = 330;
constexpr int patternShuffleIndex = 375;
constexpr int patternLengthIndex = 376;

/** The plug-in's document inside a state chunk (binary XML). */
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& state)
{
    return juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
}

juce::MemoryBlock stateOf (const juce::XmlElement& document)
{
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (document, state);
    return state;
}

/** The scene's first pattern as one bar of 16 steps without shuffle: bass drum on the beats,
    closed hat between them. False when the document has no such pattern. */
bool makeFirstPatternOneBar (juce::XmlElement& document)
{
    auto* extra = scenePreset (document)->getChildByName ("ExtraData");
    auto* bank = extra != nullptr ? extra->getChildByName ("Sequencer") : nullptr;
    auto* patterns = bank != nullptr ? bank->getChildByName ("Patterns") : nullptr;
    auto* pattern = patterns != nullptr ? patterns->getFirstChildElement() : nullptr;
    auto* tracks = pattern != nullptr ? pattern->getChildByName ("Tracks") : nullptr;
    if (tracks == nullptr)
        return false;
    pattern->setAttribute ("shuffle", 0);
    for (auto* row : tracks->getChildIterator())
        row->setAttribute ("steps", row->hasTagName ("BD")   ? "o...o...o...o..."
                                    : row->hasTagName ("CH") ? "..o...o...o...o."
                                                             : "................");
    return true;
}

/** Hands the state over on a thread of its own, as the host's, and waits for the call to return. */
void restoreOnHostThread (InstrumentRig& rig, const juce::MemoryBlock& state)
{
    std::thread host ([&rig, &state] { rig.setState (state); });
    host.join();
}

/** Delivers what the plug-in's sweeper and the message loop hold, as their timers would. */
void settle (InstrumentRig& rig)
{
    for (int round = 0; round < 4; ++round)
    {
        rig.plugin().getSweeper().sweep();
        TestSupport::pumpMessages();
    }
}
} // namespace

TEST (DrumMachineEditorWithHostStates, AStateRestoredFromTheHostsThreadKeepsItsPatternAgainstTheEditorsEarlierCopy)
{
    InstrumentRig rig;
    auto& plugin = rig.plugin();
    ASSERT_NE (BasePluginEditor::of (plugin), nullptr);
    auto& manager = plugin.getDrumMachineManager();
    // The test sweeps itself, at the points a loaded machine's timer could.
    plugin.getSweeper().stop();
    settle (rig);

    // Two states a host loads one after the other: the start-up scene with Int Seq on (its first
    // pattern is a two-bar groove, 32 steps with 8 % shuffle), then the same with that pattern cut
    // to one bar without shuffle.
    auto document = documentOf (rig.getState());
    ASSERT_NE (document, nullptr);
    setSceneValue (*document, "Int Seq", "on");
    const auto groove = stateOf (*document);
    ASSERT_TRUE (makeFirstPatternOneBar (*document));
    const auto oneBar = stateOf (*document);

    restoreOnHostThread (rig, groove);
    // The editor follows Int Seq on the message thread: it copies the selected pattern's fields into
    // the pattern parameters. The copies' own notifications are still queued when the host hands
    // the next state over.
    plugin.getSweeper().sweep();
    ASSERT_EQ (manager.getIntValue (patternLengthIndex), 32);
    ASSERT_EQ (manager.getIntValue (patternShuffleIndex), 8);
    restoreOnHostThread (rig, oneBar);
    // The copies' notifications were queued first: they arrive before anything tells the editor of
    // the new state.
    for (int field = patternShuffleIndex; field <= patternLengthIndex; ++field)
        manager.getParameter (field)->handleAsyncUpdate();
    settle (rig);

    const auto& pattern = plugin.getSequencer().getBank().getPattern (0);
    EXPECT_EQ (pattern.length.load(), 16) << "the restored pattern keeps its length";
    EXPECT_EQ (pattern.shuffle.load(), 0) << "and its shuffle";
    EXPECT_EQ (manager.getIntValue (patternLengthIndex), 16) << "the parameters show the restored pattern";
    EXPECT_EQ (manager.getIntValue (patternShuffleIndex), 0);
    EXPECT_EQ (manager.getIntValue (intSeqIndex), 1);

    // Heard: two bars at the host's tempo play the bass drum on all eight beats.
    auto& transport = rig.playHead();
    transport.bpm = 120.0;
    transport.ppq = 0.0;
    transport.playing = true;
    const int twoBars = (int) (8 * 60.0 / 120.0 * rig.getSampleRate());
    const auto out = rig.render (twoBars);
    std::map<int, int> noteOns;
    for (const auto& event : out.midiOut)
        if (event.message.isNoteOn())
            ++noteOns[event.message.getNoteNumber()];
    EXPECT_EQ (noteOns[35], 8) << "the bass drum on every beat of both bars";
    EXPECT_EQ (noteOns[42], 8) << "the closed hat between them";
}
