// The state document of the plug-in base: its children and their order, the processing quality,
// the main and not-presetable presets, the restoring flag, the default-state file and a state
// applied off the message thread.

#include <gtest/gtest.h>

#include "content/Preset.h"
#include "core/PresetTestPlugin.h"
#include "gui/BasePluginEditor.h"
#include "parameters/ParameterManager.h"
#include "support/MessagePump.h"

#include <thread>

using namespace PluginTests;

namespace
{
constexpr int presetName = ParameterManager::presetNameIndex;

// Collects child tag names in document order, so the comparisons below check order as well as
// presence.
juce::StringArray childTags (const juce::XmlElement& element)
{
    juce::StringArray tags;
    for (const auto* child : element.getChildIterator())
        tags.add (child->getTagName());
    return tags;
}

/** Records whether the plug-in was restoring each time the parameter changed. */
class RestoringProbe : public Parameter::Listener
{
public:
    explicit RestoringProbe (BasePlugin& pluginToWatch) : plugin (pluginToWatch) {}
    // Records isRestoring at every change. As a sync listener it runs during setStateFromXml
    // itself, so it sees the flag while the restore is still in progress.
    void parameterChanged (Parameter*) override { seen.push_back (plugin.isRestoring()); }

    BasePlugin& plugin;
    std::vector<bool> seen;
};

class StateDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override { plugin.setUp(); }

    ParameterManager& manager() { return plugin.getParameterManager(); }

    // root is declared before plugin, so its folder exists when the plug-in is constructed with
    // it.
    TemporaryRoot root;
    MainKindPlugin plugin { root.folder };
};
} // namespace

TEST_F (StateDocumentTest, ChildrenComeInTheirOrderAndTheEditorOnlyWhenThereIsOne)
{
    const auto withoutEditor = plugin.createStateXml (0);
    EXPECT_EQ (childTags (*withoutEditor),
               juce::StringArray ({ "ProcessingQuality", "ParametersState", "NotPresetableParams", "MidiControlMap", "HostAutomationMap" }));

    // The Editor child appears only once postInitialise has produced an editor; deleteEditor
    // afterwards keeps it from outliving the test.
    plugin.postInitialise();
    const auto withEditor = plugin.createStateXml (0);
    EXPECT_EQ (childTags (*withEditor), juce::StringArray ({ "ProcessingQuality", "ParametersState", "NotPresetableParams",
                                                             "MidiControlMap", "HostAutomationMap", "Editor" }));
    plugin.deleteEditor();

    // The quality preset carries no name and exactly two values, real-time first, then offline.
    const auto* quality = withEditor->getChildByName ("ProcessingQuality")->getChildByName ("Preset");
    ASSERT_NE (quality, nullptr);
    EXPECT_FALSE (quality->hasAttribute ("name"));
    const auto* values = quality->getChildByName ("Parameters");
    ASSERT_EQ (values->getNumChildElements(), 2);
    EXPECT_EQ (values->getChildElement (0)->getStringAttribute ("name"), "Real-time Processing Quality");
    EXPECT_EQ (values->getChildElement (1)->getStringAttribute ("name"), "Offline Processing Quality");

    const auto* main = withEditor->getChildByName ("ParametersState")->getChildByName ("Preset");
    ASSERT_NE (main, nullptr);
    EXPECT_EQ (main->getStringAttribute ("name"), "---");
    EXPECT_EQ (main->getStringAttribute ("version"), "2.0.3");
    // The main preset lists one value for each index from 0 through noteIndex.
    EXPECT_EQ (main->getChildByName ("Parameters")->getNumChildElements(), MainKindPlugin::noteIndex + 1);
}

TEST_F (StateDocumentTest, ValuesRoundTripIntoAnotherInstance)
{
    // One value is set by normalised value and the others by text, including the offline quality
    // and the preset name, so both kinds travel through the document.
    manager().getParameter (199)->setNormalisedValue (0.66f, true);
    manager().setText (372, "Groove");
    manager().setText (BasePlugin::offlineQualityIndex, "Ultra");
    manager().setText (presetName, "Mine");
    const auto state = plugin.createStateXml (0);

    // The second instance gets its own root folder so it cannot read anything the first one stored
    // on disk.
    TemporaryRoot otherRoot;
    MainKindPlugin other (otherRoot.folder);
    other.setUp();
    other.setStateFromXml (state.get());

    for (const int index : { 199, 372, (int) BasePlugin::offlineQualityIndex, presetName })
        EXPECT_EQ (other.getParameterManager().getText (index), manager().getText (index)) << index;
}

TEST_F (StateDocumentTest, ProcessingQualityChangesOnlyTheTwoQualities)
{
    // The child tag is written in lower case and still applies. A parameter outside the quality
    // pair, and the active quality, are listed with other values and must be ignored.
    const auto document = juce::parseXML ("<PluginState application=\"Test Plug\"><processingquality><Preset><Parameters>"
                                          "<param name=\"Real-time Processing Quality\" value=\"High\"/>"
                                          "<param name=\"Offline Processing Quality\" value=\"Ultra\"/>"
                                          "<param name=\"BD Tone\" value=\"90\"/>"
                                          "<param name=\"Processing Quality\" value=\"Draft\"/>"
                                          "</Parameters></Preset></processingquality></PluginState>");
    const auto tone = manager().getText (2);
    const auto quality = manager().getText (manager().getParameterIndexByName ("Processing Quality"));
    const int loadsBefore = plugin.core.presetLoadsBegun;

    plugin.setStateFromXml (document.get());
    EXPECT_EQ (manager().getText (BasePlugin::realtimeQualityIndex), "High");
    EXPECT_EQ (manager().getText (BasePlugin::offlineQualityIndex), "Ultra");
    EXPECT_EQ (manager().getText (2), tone);
    // The active quality follows the real-time copy, not the value the element lists for it.
    EXPECT_EQ (manager().getText (manager().getParameterIndexByName ("Processing Quality")), "High");
    EXPECT_NE (quality, "High");
    // The load counter stays the same, so a quality-only document does not go through the
    // preset-load path.
    EXPECT_EQ (plugin.core.presetLoadsBegun, loadsBefore) << "no preset-load bracket";
}

TEST_F (StateDocumentTest, TheProductNameIsComparedIgnoringCaseAndForeignDocumentsApplyNothing)
{
    struct Case
    {
        const char* root;
        bool applies;
    };
    const Case cases[] = { { "<PluginState application=\"TEST PLUG\">", true },
                           { "<pluginstate application=\"test plug\">", true },
                           { "<PluginState application=\"Other Plug\">", false },
                           { "<PluginState>", false },
                           { "<UserSettings application=\"Test Plug\">", false } };

    for (const auto& c : cases)
    {
        // Resetting the value each round keeps an earlier applied case from making a later
        // rejected one look applied.
        manager().setText (2, "10");
        // Cuts the root tag name out for the closing tag. "<PluginState application=…>" becomes
        // "PluginState" at the space. "<PluginState>" has no space, so the first cut keeps
        // "PluginState>" and the second drops the ">".
        const auto tag = juce::String (c.root).fromFirstOccurrenceOf ("<", false, false).upToFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (">", false, false);
        const auto document = juce::parseXML (juce::String (c.root) + "<ParametersState><Preset name=\"P\"><Parameters>"
                                              "<param name=\"BD Tone\" value=\"90\"/></Parameters></Preset></ParametersState></" + tag + ">");
        ASSERT_NE (document, nullptr) << c.root;
        plugin.setStateFromXml (document.get());
        EXPECT_EQ (manager().getText (2), c.applies ? "90" : "10") << c.root;
        // The flag must be down afterwards whether the document was applied or refused.
        EXPECT_FALSE (plugin.isRestoring());
    }
}

TEST_F (StateDocumentTest, AMainPresetOfUnknownNamesReturnsTheKindToItsDefaults)
{
    manager().setText (2, "10");
    manager().setText (372, "Groove");
    // The only listed parameter is unknown, yet values 2 and 372 return to their definition
    // defaults while the preset's name is still taken.
    const auto document = juce::parseXML ("<PluginState application=\"Test Plug\"><ParametersState><Preset name=\"Old\"><Parameters>"
                                          "<param name=\"Gone Parameter\" value=\"1\"/></Parameters></Preset></ParametersState></PluginState>");
    plugin.setStateFromXml (document.get());
    EXPECT_EQ (manager().getText (2), manager().getDefinitionText (2));
    EXPECT_EQ (manager().getText (372), manager().getDefinitionText (372));
    EXPECT_EQ (plugin.getPresetName (0), "Old");
}

TEST_F (StateDocumentTest, MissingChildrenLeaveTheirParts)
{
    manager().setText (2, "10");
    // The host slot assignment is made so the missing HostAutomationMap child can be shown to
    // leave it alone.
    plugin.assignHostSlot (3, manager().getParameter (2), false);

    // No main preset inside ParametersState, no map children: nothing of those changes.
    const auto document = juce::parseXML ("<PluginState application=\"Test Plug\"><ParametersState/></PluginState>");
    plugin.setStateFromXml (document.get());
    EXPECT_EQ (manager().getText (2), "10");
    EXPECT_EQ (plugin.getHostSlotParameter (3), manager().getParameter (2));
}

TEST_F (StateDocumentTest, AMainPresetNamedWithTheMarkerShowsItsNameWithout)
{
    const auto document = juce::parseXML ("<PluginState application=\"Test Plug\"><ParametersState><Preset name=\"*Groove\"><Parameters>"
                                          "<param name=\"BD Tone\" value=\"90\"/></Parameters></Preset></ParametersState></PluginState>");
    plugin.setStateFromXml (document.get());
    EXPECT_EQ (plugin.getPresetName (0), "Groove");
    // Pumping messages and checking again makes sure no queued update restores the marked name
    // afterwards.
    TestSupport::pumpMessages();
    EXPECT_EQ (plugin.getPresetName (0), "Groove");
}

TEST_F (StateDocumentTest, TheRestoringFlagIsUpExactlyDuringTheCommonPart)
{
    RestoringProbe probe (plugin);
    manager().getParameter (2)->addSyncListener (&probe);

    const auto document = juce::parseXML ("<PluginState application=\"Test Plug\"><ParametersState><Preset><Parameters>"
                                          "<param name=\"BD Tone\" value=\"91\"/></Parameters></Preset></ParametersState></PluginState>");
    EXPECT_FALSE (plugin.isRestoring());
    plugin.setStateFromXml (document.get());
    EXPECT_FALSE (plugin.isRestoring());
    manager().getParameter (2)->setFromText ("5", true);

    manager().getParameter (2)->removeSyncListener (&probe);
    // The first entry comes from the document's 91 applied during restore, the second from the
    // later direct change.
    EXPECT_EQ (probe.seen, (std::vector<bool> { true, false }));

    // A rejected document raises and lowers it too, without any change in between.
    plugin.setStateFromXml (nullptr);
    EXPECT_FALSE (plugin.isRestoring());
}

TEST_F (StateDocumentTest, TheDefaultStateFileHasItsExactForm)
{
    plugin.postInitialise();
    manager().setText (2, "77");
    ASSERT_TRUE (plugin.saveDefaultState());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (plugin.getDefaultStateFile().loadFileAsData (bytes));
    const auto text = juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize());
    // The file starts with the XML declaration and a blank line, using CRLF breaks.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PluginState application=\"Test Plug\">\r\n"));
    // After removing every CRLF pair, no bare line feed or carriage return may remain, so every
    // line break in the file is CRLF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\r'));

    const auto document = juce::parseXML (text);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (childTags (*document), juce::StringArray ({ "ProcessingQuality", "ParametersState", "NotPresetableParams",
                                                           "MidiControlMap", "HostAutomationMap", "Editor" }));
    plugin.deleteEditor();
}

TEST (StateDocument, RestoringTheDefaultStateDeletesTheFileSoTheNextStartUsesTheFactoryState)
{
    TemporaryRoot root;
    const juce::String factory = "<?xml version=\"1.0\"?>\n<PluginState application=\"Test Plug\"><ParametersState><Preset name=\"Factory\">"
                                 "<Parameters><param name=\"BD Tone\" value=\"33\"/></Parameters></Preset></ParametersState></PluginState>\n";
    {
        MainKindPlugin first (root.folder);
        first.factoryState = factory;
        first.setUp();
        first.postInitialise();
        EXPECT_EQ (first.getParameterManager().getText (2), "33");
        first.getParameterManager().setText (2, "66");
        ASSERT_TRUE (first.saveDefaultState());
        first.deleteEditor();
    }
    {
        MainKindPlugin second (root.folder);
        second.factoryState = factory;
        second.setUp();
        second.postInitialise();
        // The second instance starts from the saved 66 rather than the factory 33, showing the
        // saved default file is read on start-up in place of the factory state.
        EXPECT_EQ (second.getParameterManager().getText (2), "66") << "the default state follows the factory state";

        // Restoring deletes the file and brings back the factory value; the factory state has then
        // been read twice by this instance.
        second.restoreDefaultState();
        EXPECT_FALSE (second.getDefaultStateFile().exists());
        EXPECT_EQ (second.getParameterManager().getText (2), "33");
        EXPECT_EQ (second.factoryStateCalls, 2);
        second.deleteEditor();
    }
    {
        MainKindPlugin third (root.folder);
        third.factoryState = factory;
        third.setUp();
        third.postInitialise();
        EXPECT_EQ (third.getParameterManager().getText (2), "33");
        // With the file gone, the third start takes the factory value and never reads a default
        // state.
        EXPECT_EQ (third.defaultStateCalls, 0);
        third.deleteEditor();
    }
}

TEST_F (StateDocumentTest, AStateFromAnotherThreadAppliesValuesThereAndReachesTheEditorOnTheMessageThread)
{
    plugin.postInitialise();
    auto* editor = BasePluginEditor::of (plugin);
    ASSERT_NE (editor, nullptr);
    ASSERT_FLOAT_EQ (editor->getSystemScale(), 1.0f);

    const auto document = juce::parseXML ("<PluginState application=\"Test Plug\"><ParametersState><Preset><Parameters>"
                                          "<param name=\"BD Tone\" value=\"88\"/></Parameters></Preset></ParametersState>"
                                          "<Editor systemScale=\"2.0\"/></PluginState>");
    // Joining before any checks makes sure the restore has fully finished on the worker thread.
    std::thread worker ([&] { plugin.setStateFromXml (document.get()); });
    worker.join();

    EXPECT_EQ (manager().getText (2), "88") << "values apply on the calling thread";
    // The scale is still unchanged because the editor part waits for the message thread.
    EXPECT_FLOAT_EQ (editor->getSystemScale(), 1.0f) << "the editor waits for the message thread";
    // The restoring thread posts nothing; the plug-in's sweeper delivers on its next tick.
    TestSupport::pumpMessagesUntil ([editor] { return editor->getSystemScale() == 2.0f; });
    EXPECT_FLOAT_EQ (editor->getSystemScale(), 2.0f);
    plugin.deleteEditor();
}

TEST (StateDocument, AnEditorStateWaitingForAPluginThatIsGoneIsDropped)
{
    TemporaryRoot root;
    const auto document = juce::parseXML ("<PluginState application=\"Test Plug\"><Editor systemScale=\"3.0\"/></PluginState>");
    {
        MainKindPlugin plugin (root.folder);
        plugin.setUp();
        plugin.postInitialise();
        // The editor state is left waiting from the worker thread, and the plug-in is then
        // destroyed before any message is pumped.
        std::thread worker ([&] { plugin.setStateFromXml (document.get()); });
        worker.join();
        plugin.deleteEditor();
    }
    TestSupport::pumpMessages(); // must not reach the destroyed plug-in
    // Reaching this line without a crash is the whole check.
    SUCCEED();
}
