// The product's file choosers on a desktop without a chooser of its own (no zenity, no kdialog:
// openbox, Xfce and other small sessions): JUCE shows its own file browser, laid out by the
// product's look-and-feel. Worked with the real pointer and keyboard of the test's display, every
// save dialog opens in the user data folder (not wherever the process was started from), takes a
// typed name and writes the file of that name, spelt as typed, asking once before it replaces a
// file (also one named only by the extension the product adds); a save that cannot be written says
// so and leaves the previous file whole; a dialog opens again where the last file of its kind was
// chosen; a load dialog opens the file picked in its list.

#include "DmEditorTestSupport.h"

#include "dmeditor/DrumMachineEditorIndices.h"
#include "support/ComponentSearch.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/ScopedReadOnlyFolder.h"
#include "support/TestEnvironment.h"
#include "support/XEventDelivery.h"
#include "support/XTestGestures.h"
#include "support/XTestKeyboard.h"
#include "support/XTestPointer.h"

#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <vector>

namespace
{
/** The process's PATH without the folders that hold zenity or kdialog: JUCE's Linux chooser runs
    those helpers when it finds them, and shows its own browser only when it finds neither. The
    test machines have neither installed; a developer's desktop may. */
std::string pathWithoutNativeChooserHelpers()
{
    const auto* path = std::getenv ("PATH");
    juce::StringArray kept;
    for (const auto& folder : juce::StringArray::fromTokens (path != nullptr ? path : "", ":", ""))
    {
        // A relative folder would be looked up from wherever the process stands: left out.
        if (! juce::File::isAbsolutePath (folder))
            continue;
        const juce::File dir (folder);
        if (! dir.getChildFile ("zenity").exists() && ! dir.getChildFile ("kdialog").exists())
            kept.add (folder);
    }
    return kept.joinIntoString (":").toStdString();
}

/** The chooser JUCE shows itself, when one is on screen. */
juce::FileChooserDialogBox* shownChooser()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)); box != nullptr && box->isShowing())
            return box;
    return nullptr;
}

/** The question JUCE's chooser asks before it replaces the file named in it, when it shows. */
juce::AlertWindow* choosersQuestion()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); alert != nullptr && alert->isShowing())
            return alert;
    return nullptr;
}

/** The editor's own alert, when one shows. */
Orvo::AlertWindow* editorsQuestion (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* alert = dynamic_cast<Orvo::AlertWindow*> (child); alert != nullptr && alert->isShowing())
            return alert;
    return nullptr;
}

/** Whether a click at the middle of the component reaches it: it shows, has an area and nothing
    of its window covers that middle. */
bool canBeClicked (juce::Component& component)
{
    auto* top = component.getTopLevelComponent();
    if (top == nullptr || ! component.isShowing() || component.getLocalBounds().isEmpty())
        return false;
    const auto middle = top->getLocalPoint (&component, component.getLocalBounds().getCentre());
    for (auto* hit = top->getComponentAt (middle); hit != nullptr; hit = hit->getParentComponent())
        if (hit == &component)
            return true;
    return false;
}

struct FileChoosersOnTheDesktop : DmEditorShownTest
{
    void SetUp() override
    {
        path.emplace ("PATH", pathWithoutNativeChooserHelpers());
        DmEditorShownTest::SetUp();
        // JUCE decides once per process whether the helpers are there.
        ASSERT_FALSE (juce::FileChooser::isPlatformDialogAvailable()) << "zenity or kdialog is reachable: JUCE's own chooser is not used";
        ASSERT_TRUE (pointer.isAvailable());
        ASSERT_TRUE (keyboard.isAvailable());
        // The process stands in a folder of its own, as a Standalone started from a terminal
        // somewhere does: no dialog may open there.
        scratch = juce::File::createTempFile ("choosers");
        ASSERT_TRUE (scratch.createDirectory());
        previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
        ASSERT_TRUE (scratch.setAsCurrentWorkingDirectory());
        userData = rig.plugin().getUserDataFolder();
        ASSERT_TRUE (userData.isDirectory());
        ASSERT_NE (userData, scratch);
    }

    void TearDown() override
    {
        if (auto* box = shownChooser())
            box->exitModalState (0);
        TestSupport::pumpMessages();
        previousWorkingFolder.setAsCurrentWorkingDirectory();
        scratch.deleteRecursively();
        path.reset();
        DmEditorShownTest::TearDown();
    }

    /** Waits for JUCE's chooser to be on screen in a window of the display. */
    juce::FileChooserDialogBox* waitForChooser()
    {
        juce::FileChooserDialogBox* box = nullptr;
        TestSupport::pumpMessagesUntil ([&] { return (box = shownChooser()) != nullptr && box->getPeer() != nullptr; }, 10000);
        if (box != nullptr)
            TestSupport::syncWithXServer();
        return box;
    }

    /** A click of the test display's pointer at a point of the component, the pointer brought
        there first, as a hand does. */
    void clickAt (juce::Component& component, juce::Point<int> at)
    {
        TestSupport::leftClickOn (pointer, component, at);
        TestSupport::pumpMessages();
        // What the click asked of the server (the window's input focus) is there before any key.
        TestSupport::syncWithXServer();
    }

    void click (juce::Component& component) { clickAt (component, component.getLocalBounds().getCentre()); }

    static juce::TextButton* actionButton (juce::FileChooserDialogBox& box, const juce::String& caption)
    {
        return TestSupport::findChild<juce::TextButton> (box, [&] (juce::TextButton& b) { return b.getButtonText() == caption; });
    }

    /** The folder the chooser's browser shows. */
    static juce::File folderOf (juce::FileChooserDialogBox& box)
    {
        auto* browser = TestSupport::findChild<juce::FileBrowserComponent> (box);
        return browser != nullptr ? browser->getRoot() : juce::File();
    }

    /** Types the name into the save dialog's file-name box, clicked first, and clicks Save once
        the dialog takes it; true when the dialog closed. */
    bool typeNameAndSave (juce::FileChooserDialogBox& box, const std::string& name)
    {
        return typeNameAndClickSave (box, name) && TestSupport::pumpMessagesUntil ([] { return shownChooser() == nullptr; }, 10000);
    }

    /** As typeNameAndSave, without waiting for the dialog to close; true when Save was clicked. */
    bool typeNameAndClickSave (juce::FileChooserDialogBox& box, const std::string& name)
    {
        auto* browser = TestSupport::findChild<juce::FileBrowserComponent> (box);
        auto* nameBox = browser != nullptr ? TestSupport::findChild<juce::TextEditor> (*browser) : nullptr;
        auto* save = browser != nullptr ? actionButton (box, browser->getActionVerb()) : nullptr;
        if (nameBox == nullptr || save == nullptr || ! canBeClicked (*nameBox))
            return false;
        click (*nameBox);
        if (! TestSupport::pumpMessagesUntil ([&] { return nameBox->hasKeyboardFocus (false); }, 5000) || ! keyboard.type (name))
            return false;
        TestSupport::syncWithXServer();
        if (! TestSupport::pumpMessagesUntil ([&] { return nameBox->getText() == juce::String (name) && save->isEnabled(); }, 5000)
            || ! canBeClicked (*save))
            return false;
        click (*save);
        return true;
    }

    /** Closes the chooser with a click on its Cancel button. */
    void cancel (juce::FileChooserDialogBox& box)
    {
        if (auto* button = actionButton (box, "Cancel"); button != nullptr && canBeClicked (*button))
            click (*button);
        TestSupport::pumpMessagesUntil ([] { return shownChooser() == nullptr; }, 5000);
        if (auto* left = shownChooser())
            left->exitModalState (0);
        TestSupport::pumpMessages();
    }

    /** A save dialog of the product that names its file with an extension of its kind. */
    struct SaveDialog
    {
        const char* title;
        std::function<void (TamborelEditor&)> open;
        juce::String extension;
    };

    /** The four: the audio-outputs setup, the drum map, and the settings menu's 101 "Save MIDI CC
        Map" and 202 "Save Host Automation Map". */
    std::vector<SaveDialog> saveDialogs()
    {
        return { { "Save Audio Outputs Setup",
                   [] (TamborelEditor& e) { e.handleSettingsMenuResult (DrumMachineEditorIndices::saveSetupMenuId); },
                   editor->getSetupFiles().getExtension() },
                 { "Save Drum Map", [this] (TamborelEditor&) { rig.plugin().getDrumMap().chooseAndSaveFile(); },
                   DrumMap::getSaveExtension() },
                 { "Save MIDI CC Map", [] (TamborelEditor& e) { e.BasePluginEditor::handleSettingsMenuResult (101); },
                   editor->getMidiMapExtension() },
                 { "Save Host Automation Map", [] (TamborelEditor& e) { e.BasePluginEditor::handleSettingsMenuResult (202); },
                   editor->getAutomationTemplateExtension() } };
    }

    /** The question or message that shows now: the chooser's own, else one of the editor. */
    juce::Component* anyQuestion()
    {
        if (auto* q = choosersQuestion())
            return q;
        return editorsQuestion (*editor);
    }

    /** Clicks the shown question's button of that caption and waits for the question to go. */
    ::testing::AssertionResult answer (juce::Component& question, const juce::String& caption)
    {
        auto* button = TestSupport::findChild<juce::TextButton> (question, [&] (juce::TextButton& b) { return b.getButtonText() == caption; });
        if (button == nullptr)
            return ::testing::AssertionFailure() << "the question has no " << caption;
        if (! canBeClicked (*button))
            return ::testing::AssertionFailure() << caption << " cannot be clicked";
        click (*button);
        TestSupport::pumpMessagesUntil ([&] { return anyQuestion() != &question; }, 5000);
        return ::testing::AssertionSuccess();
    }

    XTestPointer pointer;
    XTestKeyboard keyboard;
    juce::File scratch, previousWorkingFolder, userData;
    std::optional<TestSupport::ScopedEnvironmentVariable> path;
};
} // namespace

TEST_F (FileChoosersOnTheDesktop, EverySaveDialogTakesATypedNameAndSavesThatFile)
{
    struct Case
    {
        const char* title;
        std::function<void (TamborelEditor&)> open;
        std::string typed;
        juce::String written; // the file the save must write
    };
    // The base editor's settings menu items: 101 "Save MIDI CC Map", 202 "Save Host Automation
    // Map", 600 the editor's snapshot.
    const Case cases[] = {
        { "Save Audio Outputs Setup",
          [] (TamborelEditor& e) { e.handleSettingsMenuResult (DrumMachineEditorIndices::saveSetupMenuId); }, "Live Outs-2",
          "Live Outs-2" + editor->getSetupFiles().getExtension() },
        { "Save Drum Map", [this] (TamborelEditor&) { rig.plugin().getDrumMap().chooseAndSaveFile(); }, "Pads_B",
          "Pads_B" + DrumMap::getSaveExtension() },
        { "Save MIDI CC Map", [] (TamborelEditor& e) { e.BasePluginEditor::handleSettingsMenuResult (101); }, "Knobs 1",
          "Knobs 1" + editor->getMidiMapExtension() },
        { "Save Host Automation Map", [] (TamborelEditor& e) { e.BasePluginEditor::handleSettingsMenuResult (202); },
          "Daw Map", "Daw Map" + editor->getAutomationTemplateExtension() },
        { "Save snapshot as", [] (TamborelEditor& e) { e.BasePluginEditor::handleSettingsMenuResult (600); },
          "Editor Shot.png", "Editor Shot.png" },
    };
    int named = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        // The user data folder outlives a test: a file left by an earlier one would bring up the
        // question about overwriting it.
        ASSERT_TRUE (userData.getChildFile (c.written).deleteFile());
        c.open (*editor);
        auto* box = waitForChooser();
        ASSERT_NE (box, nullptr) << "no chooser shown";
        EXPECT_EQ (box->getName(), c.title);
        auto* browser = TestSupport::findChild<juce::FileBrowserComponent> (*box);
        ASSERT_NE (browser, nullptr);
        ASSERT_TRUE (browser->isSaveMode());
        const auto opensIn = browser->getRoot();
        EXPECT_EQ (opensIn.getFullPathName(), userData.getFullPathName()) << "not the user data folder";
        std::cout << c.title << ": opens in " << opensIn.getFullPathName() << "\n";
        auto* nameBox = TestSupport::findChild<juce::TextEditor> (*browser);
        ASSERT_NE (nameBox, nullptr);
        auto* save = actionButton (*box, browser->getActionVerb());
        ASSERT_NE (save, nullptr);
        EXPECT_FALSE (save->isEnabled()) << "nothing to save to before a name is given";

        // The user clicks into the file-name box and types.
        const bool boxOnScreen = canBeClicked (*nameBox);
        EXPECT_TRUE (boxOnScreen) << "the file-name box is not where a click reaches it: " << nameBox->getBounds().toString()
                                  << " in a browser of " << browser->getLocalBounds().toString();
        if (boxOnScreen)
        {
            click (*nameBox);
            EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return nameBox->hasKeyboardFocus (false); }, 5000))
                << "the click did not give the file-name box the keyboard";
        }
        ASSERT_TRUE (keyboard.type (c.typed));
        TestSupport::syncWithXServer();
        const bool typedIn = TestSupport::pumpMessagesUntil ([&] { return nameBox->getText() == juce::String (c.typed); }, 5000);
        EXPECT_TRUE (typedIn) << "the typed name did not reach the file-name box: it holds \"" << nameBox->getText() << "\"";
        // The box tells the dialog of its new text by a message of its own.
        EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return save->isEnabled(); }, 5000)) << "Save stays greyed";

        // Save writes the file of the typed name (with the kind's extension) in the folder shown.
        const auto written = opensIn.getChildFile (c.written);
        if (save->isEnabled() && canBeClicked (*save))
            click (*save);
        const bool saved = TestSupport::pumpMessagesUntil ([&] { return written.existsAsFile() && written.getSize() > 0; }, 10000);
        EXPECT_TRUE (saved) << written.getFullPathName() << " was not written";
        if (saved)
            ++named;
        EXPECT_EQ (shownChooser(), nullptr) << "the chooser is still open";
        if (auto* left = shownChooser())
            left->exitModalState (0);
        TestSupport::pumpMessages();
    }
    std::cout << "names typed into a save dialog and saved under them: " << named << " of " << std::size (cases) << "\n";
}

TEST_F (FileChoosersOnTheDesktop, ALoadDialogOpensTheFilePickedInItsList)
{
    // A setup with the master on output 3, saved and then changed: loading it brings output 3 back.
    constexpr int masterOut = 500;
    set (masterOut, 3);
    auto& files = editor->getSetupFiles();
    const auto setup = userData.getChildFile ("Master Three" + files.getExtension());
    ASSERT_TRUE (files.write (setup));
    set (masterOut, 1);
    ASSERT_TRUE (userData.getChildFile ("other.txt").replaceWithText ("not a setup"));

    editor->handleSettingsMenuResult (DrumMachineEditorIndices::loadSetupMenuId);
    auto* box = waitForChooser();
    ASSERT_NE (box, nullptr) << "no chooser shown";
    EXPECT_EQ (box->getName(), "Load Audio Outputs Setup");
    auto* browser = TestSupport::findChild<juce::FileBrowserComponent> (*box);
    ASSERT_NE (browser, nullptr);
    ASSERT_FALSE (browser->isSaveMode());
    EXPECT_EQ (browser->getRoot().getFullPathName(), userData.getFullPathName());
    auto* list = TestSupport::findChild<juce::FileListComponent> (*browser);
    ASSERT_NE (list, nullptr);
    int row = -1;
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&]
    {
        for (int i = 0; i < list->directoryContentsList.getNumFiles(); ++i)
            if (list->directoryContentsList.getFile (i) == setup)
                row = i;
        return row >= 0;
    }, 10000)) << "the setup is not listed";
    TestSupport::pumpMessages();

    auto* open = actionButton (*box, browser->getActionVerb());
    ASSERT_NE (open, nullptr);
    ASSERT_TRUE (canBeClicked (*list));
    clickAt (*list, list->getRowPosition (row, true).getCentre());
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return open->isEnabled(); }, 5000)) << "Open stays greyed";
    ASSERT_TRUE (canBeClicked (*open));
    click (*open);
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return value (masterOut) == 3; }, 10000))
        << "the picked setup was not loaded: Master Out is " << value (masterOut);
    EXPECT_EQ (shownChooser(), nullptr);
}

TEST_F (FileChoosersOnTheDesktop, EachKindOpensAgainWhereItsLastFileWasChosen)
{
    struct Kind
    {
        const char* title;
        std::function<void (TamborelEditor&)> openSave, openLoad;
        const char* folder;
    };
    const Kind kinds[] = {
        { "Audio Outputs Setup", [] (TamborelEditor& e) { e.handleSettingsMenuResult (DrumMachineEditorIndices::saveSetupMenuId); },
          [] (TamborelEditor& e) { e.handleSettingsMenuResult (DrumMachineEditorIndices::loadSetupMenuId); }, "outs" },
        { "Drum Map", [this] (TamborelEditor&) { rig.plugin().getDrumMap().chooseAndSaveFile(); },
          [this] (TamborelEditor&) { rig.plugin().getDrumMap().chooseAndLoadFile(); }, "maps" },
        { "MIDI CC Map", [] (TamborelEditor& e) { e.BasePluginEditor::handleSettingsMenuResult (101); },
          [] (TamborelEditor& e) { e.BasePluginEditor::handleSettingsMenuResult (100); }, "cc" },
        { "Host Automation Map", [] (TamborelEditor& e) { e.BasePluginEditor::handleSettingsMenuResult (202); },
          [] (TamborelEditor& e) { e.BasePluginEditor::handleSettingsMenuResult (201); }, "daw" },
    };

    // Each kind saved once into a folder of its own, chosen by typing its whole path.
    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.title);
        const auto folder = scratch.getChildFile (k.folder);
        ASSERT_TRUE (folder.createDirectory());
        k.openSave (*editor);
        auto* box = waitForChooser();
        ASSERT_NE (box, nullptr) << "no chooser shown";
        EXPECT_EQ (folderOf (*box).getFullPathName(), userData.getFullPathName()) << "before any file of the kind was chosen";
        ASSERT_TRUE (typeNameAndSave (*box, folder.getChildFile ("mine").getFullPathName().toStdString()));
        EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return folder.getNumberOfChildFiles (juce::File::findFiles) == 1; }, 10000))
            << "nothing saved in " << folder.getFullPathName();
    }

    // Saving and loading open there again, each kind in its own folder.
    int remembered = 0, checked = 0;
    for (const auto& k : kinds)
        for (const auto& open : { k.openSave, k.openLoad })
        {
            SCOPED_TRACE (k.title);
            open (*editor);
            auto* box = waitForChooser();
            ASSERT_NE (box, nullptr) << "no chooser shown";
            const auto opensIn = folderOf (*box);
            EXPECT_EQ (opensIn.getFullPathName(), scratch.getChildFile (k.folder).getFullPathName());
            remembered += opensIn == scratch.getChildFile (k.folder) ? 1 : 0;
            ++checked;
            cancel (*box);
        }
    std::cout << "dialogs opened where their kind's last file was chosen: " << remembered << " of " << checked << "\n";

    // A folder that is gone sends the kind back to the user data folder.
    ASSERT_TRUE (scratch.getChildFile (kinds[0].folder).deleteRecursively());
    kinds[0].openLoad (*editor);
    auto* box = waitForChooser();
    ASSERT_NE (box, nullptr) << "no chooser shown";
    EXPECT_EQ (folderOf (*box).getFullPathName(), userData.getFullPathName());
    cancel (*box);
}

TEST_F (FileChoosersOnTheDesktop, ASaveDialogAsksOnceBeforeItReplacesAFile)
{
    // The product completes a typed name with its kind's extension after the chooser has closed
    // (a name of its own, dots and all, is kept whole), so the question is the product's: asked
    // once, about the file that would be replaced, never about the name as typed, which is not
    // written.
    const auto kinds = saveDialogs();
    // How the kind's extension is typed after the name.
    enum Typed
    {
        bare,
        withExtension,
        inCapitals,
    };
    struct Row
    {
        const char* name;
        const char* typed;
        Typed extension;
        bool typedExists;         // a file of exactly the name typed, without the extension
        bool fileExists;          // the file of the typed name with the extension as typed
        bool otherSpellingExists; // one whose extension is spelt in the other case
        const char* answer;       // the button that answers any question
        int choosersQuestions, editorsQuestions;
        bool replaced;
    };
    const Row rows[] = {
        { "name typed without its extension, file exists", "Kept", bare, false, true, false, "Overwrite", 0, 1, true },
        { "name typed without its extension, file exists, the user cancels", "Kept", bare, false, true, false, "Cancel", 0, 1, false },
        { "name typed with its extension, file exists", "Kept", withExtension, false, true, false, "Overwrite", 0, 1, true },
        { "no file of that name", "Fresh", bare, false, false, false, "Overwrite", 0, 0, true },
        { "a file of the typed name, none with the extension", "Kept", bare, true, false, false, "Overwrite", 0, 0, true },
        { "a file of the typed name and one with the extension", "Kept", bare, true, true, false, "Overwrite", 0, 1, true },
        { "typed name with a dot", "CC v1.5", bare, false, false, false, "Overwrite", 0, 0, true },
        { "typed name with a dot, file exists, the user cancels", "CC v1.5", bare, false, true, false, "Cancel", 0, 1, false },
        // The user's own spelling of the extension names the user's own file.
        { "extension typed in capitals, that file exists", "Caps", inCapitals, false, true, false, "Overwrite", 0, 1, true },
        { "extension typed in capitals, that file exists, the user cancels", "Caps", inCapitals, false, true, false, "Cancel", 0, 1, false },
        { "extension typed in capitals, no file of that name", "Caps", inCapitals, false, false, false, "Overwrite", 0, 0, true },
        { "extension typed in capitals, only the lower-case file exists", "Caps", inCapitals, false, false, true, "Overwrite", 0, 0, true },
    };
    const juce::String usersText = "the user's file", typedText = "the user's other file", otherText = "the user's lower-case file";

    int right = 0, checked = 0, capitals = 0, capitalsRight = 0, twins = 0;
    for (const auto& kind : kinds)
        for (const auto& row : rows)
        {
            SCOPED_TRACE (juce::String (kind.title) + ", " + row.name);
            const auto typedExtension = row.extension == inCapitals ? kind.extension.toUpperCase() : kind.extension;
            const auto otherExtension = row.extension == inCapitals ? kind.extension : kind.extension.toUpperCase();
            const auto target = userData.getChildFile (row.typed + typedExtension);
            const auto otherSpelling = userData.getChildFile (row.typed + otherExtension);
            const auto asTyped = userData.getChildFile (row.typed);
            // The name cut at its last dot, as if the dot began an extension.
            const auto cut = asTyped.withFileExtension (kind.extension);
            ASSERT_TRUE (row.typedExists ? asTyped.replaceWithText (typedText) : asTyped.deleteFile());
            ASSERT_TRUE (row.fileExists ? target.replaceWithText (usersText) : target.deleteFile());
            ASSERT_TRUE (row.otherSpellingExists ? otherSpelling.replaceWithText (otherText) : otherSpelling.deleteFile());
            if (cut != target && cut != otherSpelling)
            {
                ASSERT_TRUE (cut.deleteFile());
            }

            kind.open (*editor);
            auto* box = waitForChooser();
            ASSERT_NE (box, nullptr) << "no chooser shown";
            ASSERT_EQ (folderOf (*box).getFullPathName(), userData.getFullPathName());
            ASSERT_TRUE (typeNameAndClickSave (*box, row.typed + (row.extension != bare ? typedExtension.toStdString() : std::string())));

            // Every question that comes is answered alike; one question more than the row's would
            // come in the next round, so the rounds are bounded only against a loop.
            int choosers = 0, editors = 0;
            for (int round = 0; round < 4; ++round)
            {
                juce::Component* question = nullptr;
                TestSupport::pumpMessagesUntil ([&] { return (question = anyQuestion()) != nullptr || shownChooser() == nullptr; }, 10000);
                // What the chooser's answer sets going, the product's question among it.
                TestSupport::pumpMessages();
                if ((question = anyQuestion()) == nullptr)
                    break;
                if (auto* own = dynamic_cast<Orvo::AlertWindow*> (question))
                {
                    ++editors;
                    EXPECT_EQ (own->getTitle(), kind.title);
                    EXPECT_TRUE (own->getMessage().getText().contains ("\"" + target.getFileName() + "\""))
                        << "the question names another file: " << own->getMessage().getText();
                }
                else
                {
                    ++choosers;
                }
                ASSERT_TRUE (answer (*question, row.answer));
            }
            TestSupport::pumpMessages();

            const auto text = target.loadFileAsString();
            const bool replaced = target.existsAsFile() && text.isNotEmpty() && text != usersText;
            EXPECT_EQ (choosers, row.choosersQuestions) << "questions of the chooser";
            EXPECT_EQ (editors, row.editorsQuestions) << "questions of the editor";
            EXPECT_EQ (replaced, row.replaced) << target.getFileName() << " holds \"" << text.substring (0, 40) << "\"";
            if (! row.replaced)
            {
                EXPECT_EQ (text, usersText) << "the old file is kept whole";
            }
            if (row.typedExists)
            {
                EXPECT_EQ (asTyped.loadFileAsString(), typedText) << "the file of the name as typed is left alone";
            }
            else
            {
                EXPECT_FALSE (asTyped.exists()) << "nothing is written under the name as typed";
            }
            if (cut != target && cut != otherSpelling)
            {
                EXPECT_FALSE (cut.exists()) << "written under the name cut at its dot: " << cut.getFileName();
            }
            // The extension spelt otherwise is another file: never written, left as it was.
            const bool twin = row.otherSpellingExists ? otherSpelling.loadFileAsString() != otherText : otherSpelling.exists();
            EXPECT_FALSE (twin) << "written beside it: " << otherSpelling.getFileName();
            EXPECT_EQ (shownChooser(), nullptr) << "the chooser is still open";
            std::cout << kind.title << ", " << row.name << ": " << choosers << " question(s) of the chooser, " << editors
                      << " of the editor, " << (replaced ? "written" : "kept") << (twin ? ", a twin written" : "") << "\n";
            const bool asItShould = choosers == row.choosersQuestions && editors == row.editorsQuestions && replaced == row.replaced && ! twin;
            right += asItShould ? 1 : 0;
            ++checked;
            if (row.extension == inCapitals)
            {
                ++capitals;
                capitalsRight += asItShould ? 1 : 0;
                twins += twin ? 1 : 0;
            }

            if (auto* left = shownChooser())
                left->exitModalState (0);
            TestSupport::pumpMessages();
            for (const auto& file : { target, otherSpelling, asTyped, cut })
                file.deleteFile();
        }
    std::cout << "saves that asked as they should and replaced only what the user let go: " << right << " of " << checked << "\n";
    std::cout << "extensions typed in capitals: " << capitalsRight << " of " << capitals << " saves as they should, " << twins
              << " twin(s) written\n";
}

TEST_F (FileChoosersOnTheDesktop, ASaveThatCannotBeWrittenSaysSoAndKeepsThePreviousFile)
{
    // The user saves over a file of the kind in a folder that takes no writes (write-protected),
    // or on a disk that is full (a file-size limit cuts every write short): the dialog says the
    // file could not be written, under its own title, and the previous file keeps every byte.
    const auto kinds = saveDialogs();
    enum Failure
    {
        readOnlyFolder,
        fullDisk,
    };
    struct Row
    {
        const char* name;
        Failure failure;
    };
    const Row rows[] = { { "a read-only folder", readOnlyFolder }, { "a full disk", fullDisk } };
    const juce::String previous = "the user's previous file\r\n";

    int told = 0, kept = 0, checked = 0;
    for (const auto& row : rows)
        for (const auto& kind : kinds)
        {
            SCOPED_TRACE (juce::String (kind.title) + ", " + row.name);
            const auto folder = scratch.getChildFile ("failing " + juce::String (checked));
            ASSERT_TRUE (folder.createDirectory());
            const auto target = folder.getChildFile ("Kept" + kind.extension);
            ASSERT_TRUE (target.replaceWithText (previous, false, false, nullptr));
            juce::MemoryBlock before;
            ASSERT_TRUE (target.loadFileAsData (before));

            kind.open (*editor);
            auto* box = waitForChooser();
            ASSERT_NE (box, nullptr) << "no chooser shown";
            int failureMessages = 0;
            {
                std::optional<TestSupport::ScopedReadOnlyFolder> readOnly;
                std::optional<TestSupport::ScopedFileSizeLimit> sizeLimit;
                if (row.failure == readOnlyFolder)
                {
                    readOnly.emplace (folder);
                    ASSERT_TRUE (readOnly->active) << "the folder still takes new files";
                }
                else
                {
                    // Smaller than any document of the four: the XML declaration alone is longer.
                    sizeLimit.emplace (32);
                    ASSERT_TRUE (sizeLimit->active);
                }
                ASSERT_TRUE (typeNameAndClickSave (*box, folder.getChildFile ("Kept").getFullPathName().toStdString()));

                // The question about the existing file, answered Overwrite; then whatever the
                // failed write brings.
                for (int round = 0; round < 4; ++round)
                {
                    juce::Component* question = nullptr;
                    TestSupport::pumpMessagesUntil ([&] { return (question = anyQuestion()) != nullptr || shownChooser() == nullptr; }, 10000);
                    TestSupport::pumpMessages();
                    if ((question = anyQuestion()) == nullptr)
                        break;
                    auto* own = dynamic_cast<Orvo::AlertWindow*> (question);
                    ASSERT_NE (own, nullptr) << "the chooser asked";
                    EXPECT_EQ (own->getTitle(), kind.title);
                    const auto message = own->getMessage().getText();
                    if (message.contains ("could not be written"))
                    {
                        ++failureMessages;
                        EXPECT_TRUE (message.contains (target.getFullPathName())) << message;
                        EXPECT_EQ (own->getNumButtons(), 1);
                        ASSERT_TRUE (answer (*question, "OK"));
                    }
                    else
                    {
                        EXPECT_TRUE (message.contains ("\"" + target.getFileName() + "\"")) << message;
                        ASSERT_TRUE (answer (*question, "Overwrite"));
                    }
                }
                TestSupport::pumpMessages();
            }

            juce::MemoryBlock after;
            target.loadFileAsData (after);
            const bool whole = after == before;
            EXPECT_EQ (failureMessages, 1) << "messages that the file could not be written";
            EXPECT_TRUE (whole) << "the previous file holds \"" << after.toString().substring (0, 40) << "\"";
            EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1)
                << "another file was left in the folder";
            EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "a temporary file was left";
            EXPECT_EQ (shownChooser(), nullptr) << "the chooser is still open";
            std::cout << kind.title << ", " << row.name << ": " << failureMessages << " message(s) that it could not be written, "
                      << (whole ? "previous file whole" : "previous file changed") << "\n";
            told += failureMessages == 1 ? 1 : 0;
            kept += whole ? 1 : 0;
            ++checked;

            if (auto* left = shownChooser())
                left->exitModalState (0);
            TestSupport::pumpMessages();
        }
    std::cout << "failed saves that said so: " << told << " of " << checked << "; previous files left whole: " << kept << " of "
              << checked << "\n";
}
