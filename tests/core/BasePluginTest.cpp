/*
 * Exercises BasePlugin through the TestPlugin fixture, with each test rooting all of its folders
 * in a fresh TemporaryRoot. The tests cover what construction registers, the folders setUp creates
 * and removes, and developer mode with its log. They also cover the build description and wrapper
 * name, and how content-change notices are merged and delivered. Further tests check what
 * postInitialise does with the editor and the default state file, and how dump and state documents
 * are written and recognised. The tests call setUp before touching the data folders, and
 * postInitialise after setUp.
 */
#include <gtest/gtest.h>

#include "support/PluginTestFixtures.h"
#include "gui/BasePluginEditor.h"

#include <juce_cryptography/juce_cryptography.h>
#include "core/XmlDocumentReader.h"
#include "parameters/EnumParameter.h"
#include "support/LargeFiles.h"
#include "support/MessagePump.h"

#include <cstdlib>
#include <thread>

using PluginTests::RecordingProcessor;
using PluginTests::TemporaryRoot;
using PluginTests::TestPlugin;

namespace
{
// The MD5 hex text of a fixed phrase. It serves both as the digest setting and as the developer
// file's content in the developer-mode cases.
const juce::String digestForTests = juce::MD5 (juce::String ("the pass phrase of the developers' own builds!").toUTF8()).toHexString();
} // namespace

TEST (BasePlugin, ConstructionCopiesProcessingQualityAndMakesFiveHundredTwelveEmptySlots)
{
    TemporaryRoot root;
    TestPlugin plugin (root.folder);
    auto& manager = plugin.getParameterManager();

    ASSERT_NE (plugin.getProcessingQuality(), nullptr);
    EXPECT_EQ (plugin.getProcessingQuality()->getIndex(), 332);
    // Construction alone registers the quality parameter at 332 and two more parameters, 100009
    // and 100010, one per processing mode, each with the same four choices.
    auto* realtime = manager.getParameter (100009);
    auto* offline = manager.getParameter (100010);
    ASSERT_NE (realtime, nullptr);
    ASSERT_NE (offline, nullptr);
    EXPECT_EQ (realtime->getName(), "Real-time Processing Quality");
    EXPECT_EQ (offline->getName(), "Offline Processing Quality");
    EXPECT_EQ (realtime->getText(), "Normal");
    EXPECT_EQ (dynamic_cast<EnumParameter*> (offline)->getItems().joinIntoString (";"), "Draft;Normal;High;Ultra");

    // All 512 slot entries exist, but none is assigned yet, so the count of assigned slots is 0.
    EXPECT_EQ (plugin.getNumHostSlotEntries(), 512);
    EXPECT_EQ (plugin.getHostSlotCount(), 0);
    for (int slot = 0; slot < 512; ++slot)
        ASSERT_EQ (plugin.getHostSlotParameter (slot), nullptr);
    // Before anything prepares the plug-in, the sample rate reads 44100 and the block size reads
    // 0.
    EXPECT_EQ (plugin.getSampleRateConstants().sampleRate, 44100.0);
    EXPECT_EQ (plugin.getBlockSize(), 0);
    EXPECT_EQ (plugin.getStateHandOverCount(), 0);
}

TEST (BasePlugin, SetUpMakesTheDataFoldersAndAFreshTemporaryFolderPerInstance)
{
    TemporaryRoot root;
    juce::File firstTemporary, secondTemporary;
    {
        // The nested scopes end the second instance first. The checks that follow can then tell
        // which temporary folder went with which instance.
        TestPlugin first (root.folder);
        first.setUp();
        {
            TestPlugin second (root.folder);
            second.setUp();
            firstTemporary = first.getTemporaryFolder();
            secondTemporary = second.getTemporaryFolder();
            EXPECT_TRUE (firstTemporary.isDirectory());
            EXPECT_TRUE (secondTemporary.isDirectory());
            EXPECT_NE (firstTemporary, secondTemporary);
            EXPECT_EQ (firstTemporary.getParentDirectory().getFileName(), "Test Plug");
            EXPECT_EQ (firstTemporary.getParentDirectory().getParentDirectory().getFileName(), "Orvo Group");
            // The user's own runtime folder, never the temporary folder all users share.
            EXPECT_TRUE (firstTemporary.isAChildOf (TemporaryFolder::getRoot()));
            EXPECT_EQ (TemporaryFolder::getRoot(), juce::File (juce::String::fromUTF8 (std::getenv ("XDG_RUNTIME_DIR"))));
        }
        // Destroying one instance removes only its own temporary folder.
        EXPECT_FALSE (secondTemporary.exists());
        EXPECT_TRUE (firstTemporary.isDirectory());

        // The fixture puts per-user data under the root's "user" folder, then a vendor folder,
        // then a product folder. setUp creates this folder together with its UserStore child.
        const auto userData = root.folder.getChildFile ("user/Orvo Group/Test Plug");
        EXPECT_EQ (first.getUserDataFolder(), userData);
        EXPECT_EQ (first.getNamedFolder ("UserData"), userData);
        EXPECT_TRUE (userData.isDirectory());
        EXPECT_TRUE (userData.getChildFile ("UserStore").isDirectory());
        // AppData maps to the fixture's "common" folder, which setUp leaves uncreated.
        EXPECT_EQ (first.getNamedFolder ("AppData"), root.folder.getChildFile ("common"));
        EXPECT_FALSE (root.folder.getChildFile ("common").exists()) << "the shared folder is never created";
        // The default state file is the product name with ".ini", kept inside the user data
        // folder.
        EXPECT_EQ (first.getDefaultStateFile(), userData.getChildFile ("Test Plug.ini"));
        EXPECT_EQ (first.getMidiControlMap().getName(), "Test Plug");
    }
    // Once the first instance ends, its own temporary folder is gone too.
    EXPECT_FALSE (firstTemporary.exists());
}

TEST (BasePlugin, ABuildIdSubFolderTakesTheUserData)
{
    TemporaryRoot root;
    const auto userData = root.folder.getChildFile ("user/Orvo Group/Test Plug");
    // The subfolder is made before setUp, because only an existing folder named by the build id
    // takes over the user data.
    userData.getChildFile ("45A2ACC8").createDirectory();

    TestPlugin plugin (root.folder);
    plugin.buildId = "45A2ACC8";
    plugin.setUp();
    EXPECT_EQ (plugin.getUserDataFolder(), userData.getChildFile ("45A2ACC8"));
    EXPECT_EQ (plugin.getDefaultStateFile(), userData.getChildFile ("45A2ACC8/Test Plug.ini"));
    EXPECT_TRUE (userData.getChildFile ("45A2ACC8/UserStore").isDirectory());

    // Without such a folder the id changes nothing.
    TestPlugin other (root.folder, "Other Plug");
    other.buildId = "45A2ACC8";
    other.setUp();
    EXPECT_EQ (other.getUserDataFolder(), root.folder.getChildFile ("user/Orvo Group/Other Plug"));
}

TEST (BasePlugin, NamedFoldersKeepTheirFirstRegistration)
{
    TemporaryRoot root;
    TestPlugin plugin (root.folder);
    const auto first = root.folder.getChildFile ("first");
    const auto second = root.folder.getChildFile ("second");

    // Passing true creates the folder on registration. A refused second registration under the
    // same name creates nothing and leaves the first folder in place.
    EXPECT_TRUE (plugin.addNamedFolder ("Kits", first, true));
    EXPECT_TRUE (first.isDirectory());
    EXPECT_FALSE (plugin.addNamedFolder ("Kits", second, true));
    EXPECT_FALSE (second.exists());
    EXPECT_EQ (plugin.getNamedFolder ("Kits"), first);
    // An empty name or a default-constructed File is refused.
    EXPECT_FALSE (plugin.addNamedFolder ("", second, false));
    EXPECT_FALSE (plugin.addNamedFolder ("Empty", juce::File(), false));
    EXPECT_EQ (plugin.getNamedFolder ("kits"), juce::File()) << "names match exactly";
}

TEST (BasePlugin, DeveloperModeNeedsTheDigestOfTheBuildAndABranchOtherThanMaster)
{
    TemporaryRoot root;
    TestPlugin plugin (root.folder);
    plugin.setUp();
    // The developer file sits in the user data folder, so setUp must have run first.
    const auto file = plugin.getNamedFolder ("UserData").getChildFile ("superpowers");

    struct Case
    {
        const char* branch;
        juce::String digestSetting;
        juce::String fileText;
        bool expected;
    };
    // The file must hold the digest alone. Case may differ, but a trailing newline or a leading
    // space fails, and the branch "master" is refused in any letter case.
    const Case cases[] = {
        { "develop", digestForTests, digestForTests, true },
        { "develop", digestForTests, digestForTests.toUpperCase(), true },
        { "develop", digestForTests, digestForTests + "\n", false },
        { "develop", digestForTests, " " + digestForTests, false },
        { "develop", digestForTests, "", false },
        { "Master", digestForTests, digestForTests, false },
        { "master", digestForTests, digestForTests, false },
        // An empty build setting, the default, never unlocks the mode, whatever the file holds.
        { "develop", "", "", false },
        { "develop", "", digestForTests, false },
    };

    // The build's own setting is empty unless a developer configured one: then nothing unlocks.
    if (juce::String (TAMBOREL_DEVELOPER_DIGEST).isEmpty())
    {
        // With the build's own setting empty, a file holding the test digest unlocks nothing
        // before any setting is given.
        file.replaceWithText (digestForTests);
        EXPECT_FALSE (plugin.hasSuperpowers());
    }

    for (const auto& c : cases)
    {
        // Each case sets branch, setting and file afresh before asking, so no case leans on the
        // one before it.
        plugin.branch = c.branch;
        plugin.setDeveloperDigest (c.digestSetting);
        file.replaceWithText (c.fileText);
        EXPECT_EQ (plugin.hasSuperpowers(), c.expected) << c.branch << " / " << c.fileText;
    }

    // Deleting the file while the setting and branch are valid shows that the file is consulted on
    // each call.
    file.deleteFile();
    plugin.setDeveloperDigest (digestForTests);
    plugin.branch = "develop";
    EXPECT_FALSE (plugin.hasSuperpowers()) << "no file";
}

TEST (BasePlugin, ADeveloperFileTooLongToBeReadIsNotReadAndUnlocksNothing)
{
    TemporaryRoot root;
    TestPlugin plugin (root.folder);
    plugin.setUp();
    plugin.branch = "develop";
    plugin.setDeveloperDigest (digestForTests);

    // The digest followed by zeros: JUCE's text of the file would end at the first zero, so a
    // file read whole would unlock the mode.
    const auto file = plugin.getNamedFolder ("UserData").getChildFile ("superpowers");
    // The file is written sparse, one byte past the readable limit, so it is too long to read
    // while taking little disk space.
    ASSERT_TRUE (TestSupport::writeSparseFile (file, digestForTests, (juce::int64) XmlDocumentReader::maximumTextBytes + 1));
    // Starting from true makes the later check fail if the call never ran.
    bool unlocked = true;
    EXPECT_TRUE (TestSupport::readsLessThanAMebibyte ([&] { unlocked = plugin.hasSuperpowers(); })) << "the file was read whole";
    EXPECT_FALSE (unlocked);
}

TEST (BasePlugin, TheDeveloperLogIsNamedAfterBranchAndReleaseVersion)
{
    TemporaryRoot root;
    const auto userData = root.folder.getChildFile ("user/Orvo Group/Log Plug");
    userData.createDirectory();
    // The developer file exists before setUp, and that is what makes setUp create a logger.
    userData.getChildFile ("superpowers").replaceWithText (digestForTests);

    TestPlugin plugin (root.folder, "Log Plug");
    plugin.setDeveloperDigest (digestForTests);
    plugin.branch = "release/2.0";
    plugin.releaseVersion = "2.0.3";
    plugin.buildId = "ABCD";
    plugin.setUp();

    ASSERT_NE (plugin.getLogger(), nullptr);
    const auto logFile = plugin.getLogger()->getLogFile();
    EXPECT_TRUE (logFile.getFileName().startsWith ("Log PlugLog_")) << logFile.getFileName();
    // The file name ends with the branch, "/" turned into "-", then a dot and the release version:
    // "release/2.0" with "2.0.3" gives ".release-2.0.2.0.3.txt".
    EXPECT_TRUE (logFile.getFileName().endsWith (".release-2.0.2.0.3.txt")) << logFile.getFileName();
    // The log text names the product, with the build id and the branch in parentheses.
    EXPECT_TRUE (logFile.loadFileAsString().contains ("Log Plug (ABCD | 2024-10-23 | release/2.0)"));
    const auto logFolder = logFile.getParentDirectory();
    EXPECT_EQ (logFolder.getFileName(), "Log Plug");
    EXPECT_EQ (logFolder.getParentDirectory().getFileName(), "Orvo Group");
    logFolder.deleteRecursively();

    // Without a developer file, no logger is made.
    TestPlugin quiet (root.folder, "Quiet Plug");
    quiet.setUp();
    EXPECT_EQ (quiet.getLogger(), nullptr);
}

TEST (BasePlugin, BuildDescriptionShowsTheReleaseVersionOnReleaseBranches)
{
    TemporaryRoot root;
    TestPlugin plugin (root.folder);
    plugin.buildId = "45A2ACC8";

    // The fields are wrapper type, architecture, release version or branch, build date and build
    // id. The version takes the branch's place only on a lower-case "release/" branch with a
    // non-empty version, and an empty version shows the branch instead.
    plugin.branch = "release/2.0";
    plugin.releaseVersion = "2.0.3";
    EXPECT_EQ (plugin.getBuildDescription(), "Undefined | 64bit | 2.0.3 | 2024-10-23 | 45A2ACC8");
    plugin.releaseVersion = "";
    EXPECT_EQ (plugin.getBuildDescription(), "Undefined | 64bit | release/2.0 | 2024-10-23 | 45A2ACC8");
    plugin.branch = "Release/2.0";
    plugin.releaseVersion = "2.0.3";
    EXPECT_EQ (plugin.getBuildDescription(), "Undefined | 64bit | Release/2.0 | 2024-10-23 | 45A2ACC8")
        << "the release test is case-sensitive";

    // A product that answers neither build id nor branch shows empty fields.
    TestPlugin bare (root.folder, "Bare");
    // The bare instance sets no build id and an empty branch, so both of those fields come out
    // empty.
    bare.branch = "";
    EXPECT_EQ (bare.getBuildDescription(), "Undefined | 64bit |  | 2024-10-23 | ");
}

TEST (BasePlugin, WrapperTypeNamesFollowTheProcessor)
{
    TemporaryRoot root;
    const std::pair<juce::AudioProcessor::WrapperType, const char*> cases[] = {
        { juce::AudioProcessor::wrapperType_Undefined, "Undefined" },
        { juce::AudioProcessor::wrapperType_VST3, "VST3" },
        { juce::AudioProcessor::wrapperType_AAX, "AAX" },
        { juce::AudioProcessor::wrapperType_Standalone, "Standalone" },
        { juce::AudioProcessor::wrapperType_LV2, "LV2" },
    };
    for (const auto& [type, name] : cases)
    {
        // The processor takes its wrapper type from the value set before it is made. Resetting the
        // value right after keeps later processors in the run Undefined.
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        RecordingProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        TestPlugin plugin (root.folder);
        plugin.setProcessor (&processor);
        EXPECT_EQ (plugin.getWrapperTypeName(), name);
    }
}

TEST (BasePlugin, ContentChangesCoalescePerKindAndArriveInAscendingOrder)
{
    TemporaryRoot root;
    TestPlugin plugin (root.folder);
    juce::Array<int> calls;
    plugin.onContentChanged = [&calls] (int kind) { calls.add (kind); };

    // Three notices of kind 5 merge into one, and 32 and -1 are dropped while 31 arrives. Delivery
    // after the pump follows ascending kind, not call order.
    plugin.notifyContentChanged (5);
    plugin.notifyContentChanged (5);
    plugin.notifyContentChanged (5);
    plugin.notifyContentChanged (31);
    plugin.notifyContentChanged (2);
    plugin.notifyContentChanged (32);
    plugin.notifyContentChanged (-1);
    TestSupport::pumpMessages();

    EXPECT_EQ (calls, juce::Array<int> ({ 2, 5, 31 }));

    // A notification from another thread posts nothing; the plug-in's sweeper delivers it, once.
    std::thread ([&plugin] { plugin.notifyContentChanged (7); plugin.notifyContentChanged (7); }).join();
    TestSupport::pumpMessages();
    // The sweeper's timer may already have fired on a loaded machine; either way 7 arrives once.
    EXPECT_LE (calls.size(), 4);
    // Waits up to about five seconds, in 10 ms steps, for the notice of kind 7 to arrive.
    for (int waited = 0; waited < 500 && calls.size() == 3; ++waited)
        TestSupport::runMessageLoopFor (10);
    // A further 30 ms gives a second delivery of 7 the chance to show up, so the exact comparison
    // below would catch it.
    TestSupport::runMessageLoopFor (30);
    EXPECT_EQ (calls, juce::Array<int> ({ 2, 5, 31, 7 }));
}

TEST (BasePlugin, PostInitialiseBuildsTheEditorOnceAndAppliesTheDefaultStateFile)
{
    TemporaryRoot root;
    TestPlugin plugin (root.folder);
    plugin.setUp();

    // A default-state file that assigns a slot: after start-up the assignment is there.
    Parameter* parameter = nullptr;
    // Any automatable parameter serves for the slot assignment.
    auto& manager = plugin.getParameterManager();
    for (int i = 0; i < manager.getNumParameters() && parameter == nullptr; ++i)
        if (manager.getParameterAt (i)->isAutomatable())
            parameter = manager.getParameterAt (i);
    ASSERT_NE (parameter, nullptr);
    {
        // A second instance in the same root writes its state, with slot 4 assigned, into the file
        // the plug-in under test reads as its default state. The scope ends the writer before
        // postInitialise.
        TestPlugin writer (root.folder);
        writer.setUp();
        writer.assignHostSlot (4, writer.getParameterManager().getParameter (parameter->getIndex()), false);
        ASSERT_NE (writer.getHostSlotParameter (4), nullptr);
        const auto state = writer.createStateXml (1);
        ASSERT_TRUE (BasePlugin::writeXmlFile (*state, plugin.getDefaultStateFile()));
    }

    // parametersReceived counts the values the fixture's core has taken in, so a rise shows that
    // the full push happened.
    const auto before = plugin.core.parametersReceived;
    plugin.postInitialise();
    EXPECT_GT (plugin.core.parametersReceived, before) << "every value was pushed to the core";
    auto* editor = BasePluginEditor::of (plugin);
    ASSERT_NE (editor, nullptr);
    // The editor built by postInitialise runs its timer every 25 ms.
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 25);
    EXPECT_EQ (plugin.defaultStateCalls, 1);
    EXPECT_EQ (plugin.getHostSlotParameter (4), parameter);

    // Calling postInitialise a second time leaves the editor already built in place.
    plugin.postInitialise();
    EXPECT_EQ (plugin.getEditor(), editor) << "a second call keeps the editor";

    plugin.deleteEditor();
    EXPECT_EQ (plugin.getEditor(), nullptr);
}

TEST (BasePlugin, AForeignDefaultStateStillCallsTheHookAndChangesNothing)
{
    TemporaryRoot root;
    TestPlugin plugin (root.folder);
    plugin.setUp();
    // The document is well formed but names another application. The hook is still called once,
    // while slot 0 stays unassigned.
    plugin.getDefaultStateFile().replaceWithText ("<?xml version=\"1.0\"?>\n<PluginState application=\"Another\">"
                                                  "<HostAutomationMap name=\"Another\"><Slot index=\"1\" param=\"Processing Quality\"/>"
                                                  "</HostAutomationMap></PluginState>");
    plugin.postInitialise();
    EXPECT_EQ (plugin.defaultStateCalls, 1);
    EXPECT_EQ (plugin.getHostSlotParameter (0), nullptr);

    TestPlugin unreadable (root.folder, "Unreadable");
    unreadable.setUp();
    // Text that is no document at all never reaches the hook.
    unreadable.getDefaultStateFile().replaceWithText ("not a document");
    unreadable.postInitialise();
    EXPECT_EQ (unreadable.defaultStateCalls, 0);
}

TEST (BasePlugin, TheStartupSnapshotFollowsTheDefaultStateFile)
{
    TemporaryRoot root;
    TestPlugin plugin (root.folder);
    plugin.setUp();
    plugin.postInitialise();
    // After postInitialise, the manager holds a startup value for 332 equal to that parameter's
    // current normalised value.
    EXPECT_TRUE (plugin.getParameterManager().hasStartupValue (332));
    EXPECT_FLOAT_EQ (plugin.getParameterManager().getStartupValue (332),
                     plugin.getParameterManager().getParameter (332)->getNormalisedValue());
}

TEST (BasePlugin, IdentityTextsOfTheBase)
{
    TemporaryRoot root;
    TestPlugin plugin (root.folder);
    EXPECT_EQ (plugin.getSoftwareName(), plugin.getProductName());
    EXPECT_EQ (plugin.getArchitecture(), "64bit");
    EXPECT_EQ (plugin.getBuildTime(), "");
    // The module is the file holding the plug-in's code (here the test executable), not a guess.
    EXPECT_TRUE (juce::File (plugin.getModulePath()).existsAsFile());
    // The module path equals the running executable's file.
    EXPECT_EQ (juce::File (plugin.getModulePath()), juce::File::getSpecialLocation (juce::File::currentApplicationFile));
}

TEST (BasePlugin, TheDumpFileRoundTripsInEveryEncodingItMayHave)
{
    TemporaryRoot root;
    // The index is taken while the writer lives: its parameters go with it.
    int index = -1;
    {
        TestPlugin writer (root.folder);
        writer.setUp();
        auto& manager = writer.getParameterManager();
        Parameter* parameter = nullptr;
        for (int i = 0; i < manager.getNumParameters() && parameter == nullptr; ++i)
            if (manager.getParameterAt (i)->isAutomatable())
                parameter = manager.getParameterAt (i);
        ASSERT_NE (parameter, nullptr);
        index = parameter->getIndex();
        // Slot 11 carries the parameter's index through the dump.
        writer.assignHostSlot (11, parameter, false);
        writer.saveDumpFile();

        const auto file = writer.getDumpFile();
        EXPECT_EQ (file.getFileName(), "Test Plug.dump");
        const auto text = file.loadFileAsString();
        // The dump opens with a UTF-8 declaration followed by an empty line, and uses CRLF line
        // breaks throughout.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PluginState"));
        EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        // Checks the first byte directly, since loading the file as a string would hide a
        // byte-order mark.
        EXPECT_NE ((juce::uint8) bytes[0], 0xef) << "no byte-order mark";
    }

    // The writer has ended, but its dump stays in the product's user data folder.
    const auto dump = root.folder.getChildFile ("user/Orvo Group/Test Plug/Test Plug.dump");
    const auto utf8 = dump.loadFileAsString();

    // The same document as UTF-16 with its byte-order mark, in both byte orders.
    for (const bool bigEndian : { false, true })
    {
        juce::MemoryOutputStream out;
        // The byte-order mark goes first in the chosen byte order, then each character as one
        // 16-bit unit in that same order.
        out.writeByte ((char) (bigEndian ? 0xfe : 0xff));
        out.writeByte ((char) (bigEndian ? 0xff : 0xfe));
        for (auto c = utf8.getCharPointer(); ! c.isEmpty(); ++c)
        {
            const auto unit = (juce::uint16) *c;
            if (bigEndian)
                out.writeShortBigEndian ((short) unit);
            else
                out.writeShort ((short) unit);
        }
        ASSERT_TRUE (dump.replaceWithData (out.getData(), out.getDataSize()));

        // A fresh instance loading the rewritten file must find slot 11 holding the same parameter
        // index.
        TestPlugin reader (root.folder);
        reader.setUp();
        reader.loadDumpFile();
        ASSERT_NE (reader.getHostSlotParameter (11), nullptr) << (bigEndian ? "big" : "little") << " endian";
        EXPECT_EQ (reader.getHostSlotParameter (11)->getIndex(), index);
    }

    dump.deleteFile();
    TestPlugin none (root.folder);
    none.setUp();
    // With no dump file, loading leaves the slot empty.
    none.loadDumpFile();
    EXPECT_EQ (none.getHostSlotParameter (11), nullptr);
}

TEST (BasePlugin, StateDocumentsAreRecognisedIgnoringCase)
{
    TemporaryRoot root;
    TestPlugin plugin (root.folder);
    // The root tag and the application attribute are matched ignoring case, so a lower-case tag
    // with an upper-case product name counts as a state.
    juce::XmlElement state ("pluginstate");
    state.setAttribute ("application", "TEST PLUG");
    EXPECT_TRUE (plugin.isStateXml (&state));
    state.setAttribute ("application", "Other Plug");
    EXPECT_FALSE (plugin.isStateXml (&state));
    state.removeAttribute ("application");
    // A missing application attribute or a null pointer is not a state.
    EXPECT_FALSE (plugin.isStateXml (&state));
    EXPECT_FALSE (plugin.isStateXml (nullptr));

    // A UserSettings root counts as user settings but not as a state.
    juce::XmlElement settings ("UserSettings");
    settings.setAttribute ("application", "test plug");
    EXPECT_TRUE (plugin.isUserSettingsXml (&settings));
    EXPECT_FALSE (plugin.isStateXml (&settings));
}
