// The product's editor while a host hands states over on a thread of its own, as JUCE's VST3 and
// LV2 plug-ins on Linux get them: the editor reacts on the message thread at its own pace, and a
// state saved there right after one was handed over is the one handed over.
#include "DmEditorTestSupport.h"
#include "OpenProductEditorTest.h"
#include "support/ProductEditorRig.h"
#include "support/StateDocumentEdits.h"

#include "browser/ContentBrowser.h"
#include "dmeditor/PatternImportSetup.h"
#include "engine/Pattern.h"

#include <atomic>
#include <map>
#include <thread>
#include <vector>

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

TEST (DrumMachineEditorWithHostStates, ADocumentAskedForRightAfterAConstructionOnTheHostsThreadIsTheOneAskedForLater)
{
    if (! TestSupport::buildTreePackages().isDirectory())
        GTEST_SKIP() << "no build tree with factory packages";

    // JUCE's VST3 and LV2 clients on Linux make the plug-in on a thread of the host's while their
    // own message thread runs; on a loaded machine the host may ask for the state before that
    // thread has had a turn. The lock held across both calls stands for that turn not coming.
    std::unique_ptr<TestSupport::ProductEditorRig> rig;
    juce::MemoryBlock early;
    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        const juce::MessageManagerLock lock;
        rig = std::make_unique<TestSupport::ProductEditorRig> (TestSupport::installProductContent);
        rig->processor().getStateInformation (early);
        done = true;
    });
    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    host.join();
    ASSERT_NE (rig, nullptr);

    rig->plugin().getSweeper().sweep();
    TestSupport::pumpMessages();
    juce::MemoryBlock later;
    std::thread ([&] { rig->processor().getStateInformation (later); }).join();

    const auto earlyDocument = documentOf (early);
    const auto laterDocument = documentOf (later);
    ASSERT_NE (earlyDocument, nullptr);
    ASSERT_NE (laterDocument, nullptr);
    ASSERT_NE (earlyDocument->getChildByName ("Editor"), nullptr);
    ASSERT_NE (laterDocument->getChildByName ("Editor"), nullptr);
    // The skin the start-up state names, which the editor opens with.
    const auto* skin = laterDocument->getChildByName ("Editor")->getChildByName ("Skin");
    ASSERT_NE (skin, nullptr);
    EXPECT_EQ (skin->getStringAttribute ("theme") + "/" + skin->getStringAttribute ("name"), "Default/1290");
    EXPECT_TRUE (earlyDocument->isEquivalentTo (laterDocument.get(), false))
        << "early: " << earlyDocument->getChildByName ("Editor")->toString (juce::XmlElement::TextFormat().singleLine()).substring (0, 400)
        << "\nlater: " << laterDocument->getChildByName ("Editor")->toString (juce::XmlElement::TextFormat().singleLine()).substring (0, 400);
    rig.reset();
    TestSupport::pumpMessages();
}

//==================================================================================================
// Saving and restoring on the host's thread while the user works in the editor

namespace
{
constexpr int sceneKind = 0;
constexpr int drumKitKind = 1;
constexpr int kestruneImportMenuId = 1004;
/** A pattern of the scene's bank that the editor does not have selected. */
constexpr int checkedPattern = 7;

/** The build tree's skins and every factory package of the build, where an installation keeps
    them; nothing when the build tree has none (the test then skips). */
juce::XmlElement* childWithAttribute (juce::XmlElement* parent, const juce::String& attribute, const juce::String& value)
{
    return parent != nullptr ? parent->getChildByAttribute (attribute, value) : nullptr;
}

/** What one state the host hands over sets in the parts the editor's user does not touch: the
    scene's item information, a pattern's name, information and bass-drum steps, the Mirovan
    import map's bass-drum source and the scene browser's search text and pinned toggle. */
struct HandedOverParts
{
    juce::String author, desc, tags;
    juce::String patternName, patternAuthor, bassDrumSteps;
    juce::String mirovanBassDrumSource;
    juce::String sceneSearch;
    bool scenePinned = false;
};

struct StateParts
{
    juce::XmlElement* scene = nullptr;
    juce::XmlElement* pattern = nullptr;
    juce::XmlElement* bassDrum = nullptr;
    juce::XmlElement* mirovanBassDrum = nullptr;
    juce::XmlElement* sceneBrowser = nullptr;

    StateParts (juce::XmlElement& document, const juce::String& sceneBrowserName)
        : scene (scenePreset (document))
    {
        auto* extra = scene != nullptr ? scene->getChildByName ("ExtraData") : nullptr;
        auto* bank = extra != nullptr ? extra->getChildByName ("Sequencer") : nullptr;
        auto* patterns = bank != nullptr ? bank->getChildByName ("Patterns") : nullptr;
        pattern = patterns != nullptr ? patterns->getChildElement (checkedPattern) : nullptr;
        auto* tracks = pattern != nullptr ? pattern->getChildByName ("Tracks") : nullptr;
        bassDrum = tracks != nullptr ? tracks->getChildByName ("BD") : nullptr;
        auto* mirovan = childWithAttribute (document.getChildByName ("PatternImport"), "from", "MV");
        mirovanBassDrum = mirovan != nullptr ? mirovan->getChildByName ("BD") : nullptr;
        auto* editor = document.getChildByName ("Editor");
        sceneBrowser = childWithAttribute (editor != nullptr ? editor->getChildByName ("Browsers") : nullptr, "name", sceneBrowserName);
    }

    bool isWhole() const
    {
        return scene != nullptr && pattern != nullptr && bassDrum != nullptr && mirovanBassDrum != nullptr && sceneBrowser != nullptr;
    }

    void write (const HandedOverParts& parts) const
    {
        scene->setAttribute ("author", parts.author);
        scene->setAttribute ("desc", parts.desc);
        scene->setAttribute ("tags", parts.tags);
        pattern->setAttribute ("name", parts.patternName);
        pattern->setAttribute ("author", parts.patternAuthor);
        bassDrum->setAttribute ("steps", parts.bassDrumSteps);
        mirovanBassDrum->setAttribute ("from", parts.mirovanBassDrumSource);
        sceneBrowser->setAttribute ("search", parts.sceneSearch);
        if (parts.scenePinned)
            sceneBrowser->setAttribute ("pinned", "1");
        else
            sceneBrowser->removeAttribute ("pinned");
    }

    HandedOverParts read() const
    {
        return { scene->getStringAttribute ("author"), scene->getStringAttribute ("desc"), scene->getStringAttribute ("tags"),
                 pattern->getStringAttribute ("name"), pattern->getStringAttribute ("author"),
                 bassDrum->getStringAttribute ("steps").substring (0, 16),
                 mirovanBassDrum->getStringAttribute ("from"),
                 sceneBrowser->getStringAttribute ("search"), sceneBrowser->getBoolAttribute ("pinned") };
    }
};

/** The first difference between what was handed over and what came back; empty when none. */
juce::String differenceBetween (const HandedOverParts& given, const HandedOverParts& got)
{
    const std::pair<const char*, std::pair<juce::String, juce::String>> fields[] = {
        { "scene author", { given.author, got.author } },
        { "scene description", { given.desc, got.desc } },
        { "scene tags", { given.tags, got.tags } },
        { "pattern name", { given.patternName, got.patternName } },
        { "pattern author", { given.patternAuthor, got.patternAuthor } },
        { "bass-drum steps", { given.bassDrumSteps, got.bassDrumSteps } },
        { "Mirovan bass-drum source", { given.mirovanBassDrumSource, got.mirovanBassDrumSource } },
        { "scene browser search", { given.sceneSearch, got.sceneSearch } },
        { "scene browser pinned", { given.scenePinned ? "1" : "0", got.scenePinned ? "1" : "0" } },
    };
    for (const auto& [field, values] : fields)
        if (values.first != values.second)
            return juce::String (field) + ": gave \"" + values.first + "\", got \"" + values.second + "\"";
    return {};
}

struct HostStatesBesideTheUser : OpenProductEditorTest
{
};
} // namespace

TEST_F (HostStatesBesideTheUser, AStateRestoredAndSavedOnTheHostsThreadComesBackAsGivenWhileTheUserTypesLoadsKitsAndEditsImportMaps)
{
    auto& product = rig->plugin();
    const auto sceneBrowserName = product.getPresetKindName (sceneKind);

    // The user's side: the kit browser open with the keyboard in its search box.
    editor->handlePresetCommand (drumKitKind, 4);
    TestSupport::pumpMessages();
    auto& kits = *editor->getContentBrowser (drumKitKind);
    ASSERT_TRUE (kits.isShowing());
    auto& search = kits.getSearchInput();
    search.grabKeyboardFocus();

    // The host's side: states that differ from one another in every checked part.
    const auto start = documentOf (chunk());
    ASSERT_NE (start, nullptr);
    ASSERT_TRUE (StateParts (*start, sceneBrowserName).isWhole()) << "the start-up state has every checked part";
    const juce::StringArray mirovanTracks { "BD", "SD", "LT", "HT", "CH" };
    std::vector<HandedOverParts> given;
    std::vector<juce::MemoryBlock> states;
    for (int i = 0; i < 5; ++i)
    {
        const juce::String n (i);
        juce::String steps ("................");
        steps = steps.replaceSection (i, 1, "o");
        given.push_back ({ "Host " + n, "Round " + n, "Host|R" + n, "Groove " + n, "Maker " + n, steps,
                           mirovanTracks[i], "host " + n, i % 2 == 1 });
        juce::XmlElement document (*start);
        StateParts (document, sceneBrowserName).write (given.back());
        states.push_back (stateOf (document));
    }

    constexpr int rounds = 60;
    std::atomic<bool> hostDone { false };
    std::atomic<int> roundTrips { 0 };
    juce::StringArray failures;
    std::thread host ([&]
    {
        for (int round = 0; round < rounds; ++round)
        {
            const auto& parts = given[(size_t) (round % (int) given.size())];
            rig->processor().setStateInformation (states[(size_t) (round % (int) states.size())].getData(),
                                                  (int) states[(size_t) (round % (int) states.size())].getSize());
            const auto back = documentOf (chunk());
            juce::String failure;
            if (back == nullptr || ! StateParts (*back, sceneBrowserName).isWhole())
                failure = "the saved state is not whole";
            else
                failure = differenceBetween (parts, StateParts (*back, sceneBrowserName).read());
            if (failure.isNotEmpty())
                failures.add ("round " + juce::String (round) + ": " + failure);
            ++roundTrips;
        }
        hostDone = true;
    });

    // Meanwhile the user types into the kit browser's search box and clears it, steps through
    // the factory kits and sets the Kestrune import map's bass drum in its window; the message
    // loop runs the editor's and the plug-in's timers between the steps.
    const juce::String typed ("kick");
    int typedKeys = 0, kitLoads = 0, mapEdits = 0;
    for (int step = 0; ! hostDone; ++step)
    {
        if (step % 6 < 4)
        {
            const auto character = typed[step % 6];
            search.keyPressed (juce::KeyPress (character, 0, character));
            ++typedKeys;
        }
        else if (step % 6 == 4)
        {
            search.setText ({}, true);
            editor->handlePresetCommand (drumKitKind, (step / 6) % 8 < 4 ? 2 : 1);
            ++kitLoads;
        }
        else
        {
            editor->handleSettingsMenuResult (kestruneImportMenuId);
            TestSupport::pumpMessages();
            if (auto* setup = editor->getPatternImportSetup())
            {
                auto& combo = setup->getRow (0).combo;
                combo.setSelectedItemIndex ((step / 6) % juce::jmax (1, combo.getNumItems()), juce::sendNotificationSync);
                setup->buttonClicked (&setup->getOkButton());
                ++mapEdits;
            }
        }
        TestSupport::runMessageLoopFor (2);
    }
    host.join();
    TestSupport::pumpMessages();

    EXPECT_EQ (roundTrips.load(), rounds);
    EXPECT_GT (typedKeys, 0);
    EXPECT_GT (kitLoads, 0);
    EXPECT_GT (mapEdits, 0);
    EXPECT_TRUE (failures.isEmpty()) << failures.size() << " of " << rounds << " round trips came back otherwise, the first: "
                                     << failures[0];

    // Once the message thread has caught up, the last state still comes back as given.
    const auto last = documentOf (chunk());
    ASSERT_NE (last, nullptr);
    ASSERT_TRUE (StateParts (*last, sceneBrowserName).isWhole());
    EXPECT_EQ (differenceBetween (given[(size_t) ((rounds - 1) % (int) given.size())], StateParts (*last, sceneBrowserName).read()), "");
}
