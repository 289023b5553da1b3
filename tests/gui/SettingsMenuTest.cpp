/*
 * Drives the editor's settings menu end to end. The menu from createSettingsMenu is flattened into
 * Line records by walk and linesOf. describe then turns the lines under one submenu path into
 * short "id text *" strings, so a whole submenu is compared in one expectation. Each test builds a
 * plugin with product code "TB" inside a temporary root folder and a TestEditor on it. It then
 * calls handleSettingsMenuResult with an item id, as the menu callback would, and checks the
 * dialogs requested, the files written and the alerts shown. Alerts are answered through
 * alertClosed or by clicking their buttons, with messages pumped in between so that asynchronous
 * handling has run.
 */
#include <gtest/gtest.h>

#include "EditorTestFixtures.h"
#include "gui/AboutWindow.h"
#include "gui/AlertWindow.h"
#include "gui/HostAutomationWindow.h"
#include "parameters/EnumParameter.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/ScopedReadOnlyFolder.h"

#include <optional>

using namespace EditorTests;

namespace
{
/** One line of a menu as a user would read it: where it sits, its id, text and tick. */
struct Line
{
    // Submenu texts joined with "/" from the top, so top-level items have an empty path and the
    // items of GUI's Size submenu have "/GUI/Size".
    juce::String path;
    // Zero for separators and submenu entries, which carry no item id; describe leaves the id out
    // when it is zero.
    int id = 0;
    // For a submenu entry this is the submenu's text with ">" appended; for a separator it is
    // empty.
    juce::String text;
    bool ticked = false;
    bool separator = false;
    // Copied from the item for submenus and plain items; separators are always recorded as
    // enabled.
    bool enabled = true;
};

// Appends one Line per item in menu order, depth first. A submenu gets its own entry at the
// current path, and its items follow under the path plus "/" plus its text. The iterator is built
// without recursion, so nested menus are reached only through the explicit recursive call.
void walk (const juce::PopupMenu& menu, const juce::String& path, std::vector<Line>& lines)
{
    for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
    {
        const auto& item = i.getItem();
        if (item.isSeparator)
            lines.push_back ({ path, 0, {}, false, true, true });
        else if (item.subMenu != nullptr)
        {
            lines.push_back ({ path, 0, item.text + ">", false, false, item.isEnabled });
            // Recursing with the bare item text, not the ">"-suffixed one, gives paths such as
            // "/Quality/Real-time" as used by the tests.
            walk (*item.subMenu, path + "/" + item.text, lines);
        }
        else
            lines.push_back ({ path, item.itemID, item.text, item.isTicked, false, item.isEnabled });
    }
}

// Flattens a whole menu starting from its top level, whose items get the empty path.
std::vector<Line> linesOf (const juce::PopupMenu& menu)
{
    std::vector<Line> lines;
    walk (menu, "", lines);
    return lines;
}

// Keeps only lines whose path equals the given one exactly, so deeper submenus are left out:
// "/GUI" yields "Size>" but none of Size's items. Each line becomes "--" for a separator.
// Otherwise it becomes the id and a blank when the id is nonzero, then the text, then " *" when
// ticked; a ticked item 350 reading "100%" gives "350 100% *".
juce::StringArray describe (const std::vector<Line>& lines, const juce::String& path)
{
    juce::StringArray texts;
    for (const auto& line : lines)
        if (line.path == path)
            texts.add (line.separator ? juce::String ("--")
                                      : (line.id != 0 ? juce::String (line.id) + " " : juce::String()) + line.text
                                            + (line.ticked ? " *" : ""));
    return texts;
}

// Test plugin with a fixed product code; the file extensions expected below, "*.tbccmap" and
// "*.tbautomap", begin with this code in lower case.
struct CodedPlugin : PluginTests::TestPlugin
{
    using TestPlugin::TestPlugin;
    juce::String getProductCode() const override { return "TB"; }
};

// Members are built in declaration order: root first, so its folder exists for plugin, and plugin
// before the editor that is constructed on it. They are destroyed in reverse.
struct SettingsMenuTest : ::testing::Test
{
    // setUp runs in the constructor body, after the editor member has already been built on the
    // plugin.
    SettingsMenuTest() { plugin.setUp(); }
    // Resets the wrapper type that the AAX tests set through setTypeOfNextNewPlugin, so later
    // tests see the undefined wrapper again.
    ~SettingsMenuTest() override { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }

    // Creates an empty .orvoskin file for each theme/size path under AppData/Skins, then rescans
    // so the editor's list reflects them before a menu is built.
    void installSkins (const juce::StringArray& relativePaths)
    {
        const auto skins = plugin.getNamedFolder ("AppData").getChildFile ("Skins");
        for (const auto& path : relativePaths)
            touch (skins.getChildFile (path + ".orvoskin"));
        editor.scanSkins();
    }

    PluginTests::TemporaryRoot root;
    CodedPlugin plugin { root.folder };
    TestEditor editor { plugin };
};
} // namespace

// The default fixture has a host map, one theme and no skins installed. So the Size submenu is
// empty yet present, and there is no Theme submenu.
TEST_F (SettingsMenuTest, ThePluginWithAHostMapGetsTheMainMenuOfThisOrder)
{
    const auto lines = linesOf (editor.createSettingsMenu());
    for (const auto& line : lines)
        EXPECT_TRUE (line.enabled || line.separator || line.text == "Size>") << line.path << " " << line.text; // JUCE greys an empty submenu

    // Separators split the main menu into three groups; with a host map in use, the summary item
    // sits at top level under id 210.
    const juce::StringArray expectedMain { "MIDI>", "Host Automation>", "210 MIDI / Automation Summary", "--", "GUI>",
                                           "Quality>", "Default State>", "--", "510 About" };
    EXPECT_EQ (describe (lines, ""), expectedMain);
    EXPECT_EQ (describe (lines, "/MIDI"), (juce::StringArray { "100 Load Map", "101 Save Map" }));
    EXPECT_EQ (describe (lines, "/Host Automation"), (juce::StringArray { "201 Load Template", "202 Save Template" }));
    EXPECT_EQ (describe (lines, "/GUI"), (juce::StringArray { "Size>", "System Scale>" })) << "one theme: no Theme entry";
    EXPECT_EQ (describe (lines, "/GUI/Size"), juce::StringArray()) << "present even when empty";
    // System Scale lists 13 steps of 25% from 100% to 400% with ids 350 to 362, a separator after
    // every four, and the current 100% ticked.
    EXPECT_EQ (describe (lines, "/GUI/System Scale"),
               (juce::StringArray { "350 100% *", "351 125%", "352 150%", "353 175%", "--", "354 200%", "355 225%", "356 250%",
                                    "357 275%", "--", "358 300%", "359 325%", "360 350%", "361 375%", "--", "362 400%" }));
    EXPECT_EQ (describe (lines, "/Default State"), (juce::StringArray { "500 Restore factory", "501 Save current" }));
    EXPECT_TRUE (describe (lines, "/Super Powers").isEmpty()) << "only in developer mode";

    // The real-time quality submenu is expected to hold one item per entry of the realtime
    // parameter, with ids starting at 400.
    auto* realtime = plugin.getRealtimeQuality();
    ASSERT_NE (realtime, nullptr);
    const auto qualityLines = describe (lines, "/Quality");
    EXPECT_EQ (qualityLines, (juce::StringArray { "Real-time>", "Offline>" }));
    const auto realtimeLines = describe (lines, "/Quality/Real-time");
    // ASSERT ends the test here on a mismatch, so realtimeLines[0] is read only when the submenu
    // has as many items as the parameter.
    ASSERT_EQ (realtimeLines.size(), realtime->getItems().size());
    EXPECT_EQ (realtimeLines[0].upToFirstOccurrenceOf (" ", false, false), "400");
}

// With useMap cleared, the Host Automation submenu and the top-level summary disappear, and id 210
// moves into the MIDI submenu as Show Map, behind a separator.
TEST_F (SettingsMenuTest, WithoutAHostMapTheSummaryIsTheMidiMenusShowMap)
{
    plugin.useMap = false;
    const auto lines = linesOf (editor.createSettingsMenu());
    EXPECT_EQ (describe (lines, "/MIDI"), (juce::StringArray { "100 Load Map", "101 Save Map", "--", "210 Show Map" }));
    EXPECT_FALSE (describe (lines, "").contains ("Host Automation>"));
    EXPECT_FALSE (describe (lines, "").contains ("210 MIDI / Automation Summary"));
}

// Each hook receives the submenu it extends and its item lands after that submenu's base items;
// the main hook's item lands directly before Default State.
TEST_F (SettingsMenuTest, ExtensionPointsAddTheirItemsWhereTheyBelong)
{
    editor.addMidiMenuItems = [] (juce::PopupMenu& m) { m.addItem (1001, "Midi extra"); };
    editor.addGuiMenuItems = [] (juce::PopupMenu& m) { m.addItem (1002, "Gui extra"); };
    editor.addMainMenuItems = [] (juce::PopupMenu& m) { m.addItem (1003, "Main extra"); };
    const auto lines = linesOf (editor.createSettingsMenu());
    EXPECT_EQ (describe (lines, "/MIDI"), (juce::StringArray { "100 Load Map", "101 Save Map", "1001 Midi extra" }));
    EXPECT_EQ (describe (lines, "/GUI").joinIntoString ("|"), "Size>|System Scale>|1002 Gui extra");
    const auto main = describe (lines, "");
    // An index plus one equal to the index of "Default State>" puts the main extra immediately
    // before that submenu.
    EXPECT_EQ (main.indexOf ("1003 Main extra") + 1, main.indexOf ("Default State>"));
}

// Themes and sizes come out in natural order: Theme2 before Theme10, and 900 before 1200 before
// 1800.
TEST_F (SettingsMenuTest, ThemesAndSizesAreListedInNaturalOrderWithTheirLabels)
{
    installSkins ({ "Default/1200", "Default/1800", "Default/900", "Default/large", "Default/01200", "Dark/1200",
                    "Theme10/1200", "Theme2/1200" });
    // Default/1800 is made current, so Default is the ticked theme and its 1800 entry is the
    // ticked size.
    editor.setCurrentSkin ({ "Default", "1800" });
    const auto lines = linesOf (editor.createSettingsMenu());
    EXPECT_EQ (describe (lines, "/GUI/Theme"), (juce::StringArray { "300 Dark", "301 Default *", "302 Theme2", "303 Theme10" }));

    // Labels after the ids; 01200 is no number's exact text, so it keeps its name.
    juce::StringArray labels;
    for (const auto& line : describe (lines, "/GUI/Size"))
        labels.add (line.fromFirstOccurrenceOf (" ", false, false));
    ASSERT_EQ (labels.size(), 5);
    EXPECT_TRUE (labels.contains ("01200"));
    labels.removeString ("01200");
    // With 1200 shown as 100%, 900 reads 75% and 1800 reads 150%. large is not a number, so it
    // keeps its name and comes last.
    EXPECT_EQ (labels, (juce::StringArray { "75%", "100%", "150% *", "large" }));
    // getMenuSizes holds one entry per Size item, 01200 included.
    EXPECT_EQ (editor.getMenuSizes().size(), 5);
}

// Twelve themes, T01 to T12, each have the single size 1200. Only the first ten get Theme ids 300
// to 309, so the Size item's id 310 never falls in the theme range.
TEST_F (SettingsMenuTest, AtMostTenThemesAreListedSoNoneActsAsASize)
{
    juce::StringArray paths;
    // paddedLeft gives two-digit names T01 to T12, so their text order matches their numeric
    // order.
    for (int i = 1; i <= 12; ++i)
        paths.add ("T" + juce::String (i).paddedLeft ('0', 2) + "/1200");
    installSkins (paths);
    editor.setCurrentSkin ({ "T01", "1200" });
    const auto lines = linesOf (editor.createSettingsMenu());
    const auto themes = describe (lines, "/GUI/Theme");
    ASSERT_EQ (themes.size(), 10);
    EXPECT_EQ (themes[9], "309 T10");
    EXPECT_EQ (describe (lines, "/GUI/Size"), (juce::StringArray { "310 100% *" }));

    // Marks the editor as opened, so skin requests are loaded asynchronously rather than only
    // recorded.
    editor.openedOnce = true;
    editor.handleSettingsMenuResult (310); // the one size, already shown
    EXPECT_TRUE (editor.requestedSkin.isEmpty());
    EXPECT_EQ (editor.getAsyncSkinRequests(), 0) << "nothing to load";
    // 309 is the tenth theme, T10, requested at the current size.
    editor.handleSettingsMenuResult (309);
    EXPECT_EQ (editor.requestedSkin.theme, "T10");
    // Chosen again before T10 loads, the shown skin is the newest request and wins.
    editor.handleSettingsMenuResult (310);
    EXPECT_EQ (editor.requestedSkin.theme, "T01");
}

// Under the AAX wrapper, GUI keeps only Size. The RecordingProcessor is built after
// setTypeOfNextNewPlugin, so it takes the AAX wrapper type.
TEST_F (SettingsMenuTest, UnderAaxThereIsNoSystemScale)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    PluginTests::RecordingProcessor processor;
    plugin.setProcessor (&processor);
    const auto lines = linesOf (editor.createSettingsMenu());
    EXPECT_EQ (describe (lines, "/GUI"), (juce::StringArray { "Size>" }));
    // Detaches the processor before it is destroyed at the end of the scope.
    plugin.setProcessor (nullptr);
}

// 452 sets the offline quality to 2, so offline ids start at 450. The next menu ticks the third
// Offline entry and not the first. Likewise 401 sets the realtime quality to 1.
TEST_F (SettingsMenuTest, AChosenQualityIsSetAndTickedNextTime)
{
    auto* offline = plugin.getOfflineQuality();
    ASSERT_NE (offline, nullptr);
    editor.handleSettingsMenuResult (452);
    EXPECT_EQ (offline->getIntValue(), 2);
    const auto lines = describe (linesOf (editor.createSettingsMenu()), "/Quality/Offline");
    EXPECT_TRUE (lines[2].endsWith (" *"));
    EXPECT_FALSE (lines[0].endsWith (" *"));

    editor.handleSettingsMenuResult (401);
    EXPECT_EQ (plugin.getRealtimeQuality()->getIntValue(), 1);
}

// A map with controller 7 on parameter 2 is saved through id 101 to a name typed without an
// extension. The editor appends ".tbccmap" and writes XML with CRLF line ends. Loading it back
// through id 100, after clearing the assignment with -1, restores controller 7.
TEST_F (SettingsMenuTest, SavingAMidiMapGivesTheFileTheProductsExtension)
{
    plugin.getMidiControlMap().assign (plugin.getParameterManager().getParameter (2), 7);
    // answer stands for the file chosen in the dialog; requests lists the dialogs asked for, with
    // their title, wildcard and save flag.
    editor.answer = root.folder.getChildFile ("mymap");
    editor.handleSettingsMenuResult (101);
    ASSERT_EQ (editor.requests.size(), 1u);
    EXPECT_EQ (editor.requests[0].title, "Save MIDI CC Map");
    EXPECT_EQ (editor.requests[0].wildcard, "*.tbccmap");
    EXPECT_TRUE (editor.requests[0].forSaving);

    const auto written = root.folder.getChildFile ("mymap.tbccmap");
    ASSERT_TRUE (written.existsAsFile());
    const auto text = written.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_TRUE (text.contains ("MidiControlMap"));

    plugin.getMidiControlMap().assign (plugin.getParameterManager().getParameter (2), -1);
    editor.answer = written;
    editor.handleSettingsMenuResult (100);
    EXPECT_EQ (editor.requests.back().title, "Load MIDI CC Map");
    EXPECT_EQ (editor.requests.back().wildcard, "*.tbccmap");
    EXPECT_FALSE (editor.requests.back().forSaving);
    EXPECT_EQ (plugin.getMidiControlMap().findController (plugin.getParameterManager().getParameter (2)), 7);
}

TEST_F (SettingsMenuTest, ANameTypedWithoutTheExtensionAsksBeforeReplacingTheFileItComesToName)
{
    // The extension is put on after the dialog has closed, so the editor asks about the file that
    // name comes to, once; a name of the user's own keeps its dots.
    plugin.getMidiControlMap().assign (plugin.getParameterManager().getParameter (2), 7);
    // A host slot is assigned too, so the template saved through id 202 has an assignment in it.
    plugin.assignHostSlot (5, plugin.getParameterManager().getParameter (3), false);
    // Returns the first visible AlertWindow among the editor's direct children, or null when none
    // is showing.
    auto shownAlert = [this]() -> Orvo::AlertWindow* {
        for (auto* child : editor.getChildren())
            if (auto* alert = dynamic_cast<Orvo::AlertWindow*> (child); alert != nullptr && alert->isVisible())
                return alert;
        return nullptr;
    };
    // Clicks every button whose text matches caption, then pumps messages so that the alert's
    // asynchronous result is handled.
    auto press = [] (Orvo::AlertWindow& alert, const juce::String& caption) {
        for (int i = 0; i < alert.getNumButtons(); ++i)
            if (alert.getButton (i)->getButtonText() == caption)
                alert.getButton (i)->triggerClick();
        TestSupport::pumpMessages();
    };

    struct Case
    {
        int id;
        const char* typed;
        const char* saved;
    };
    // Each case gives the menu id, the name the dialog returns and the file the save lands on. A
    // name lacking the extension gets it appended, even after other dots. A name already ending in
    // it, in any letter case, is used as typed.
    for (const auto& c : { Case { 101, "mymap", "mymap.tbccmap" }, Case { 101, "mymap.txt", "mymap.txt.tbccmap" },
                           Case { 202, "tmpl", "tmpl.tbautomap" }, Case { 101, "Caps.TBCCMAP", "Caps.TBCCMAP" },
                           Case { 202, "Caps.TbAutoMap", "Caps.TbAutoMap" } })
    {
        const auto existing = root.folder.getChildFile (c.saved);
        // The target exists beforehand, so every save in this case has to ask before replacing it.
        existing.replaceWithText ("kept");
        editor.answer = root.folder.getChildFile (c.typed);

        editor.handleSettingsMenuResult (c.id);
        TestSupport::pumpMessages();
        EXPECT_EQ (existing.loadFileAsString(), "kept") << c.typed << ": nothing is replaced before the user says so";
        auto* question = shownAlert();
        ASSERT_NE (question, nullptr) << c.typed;
        EXPECT_TRUE (question->getMessage().getText().contains (c.saved)) << question->getMessage().getText();
        press (*question, "Cancel");
        EXPECT_EQ (shownAlert(), nullptr) << c.typed;
        EXPECT_EQ (existing.loadFileAsString(), "kept") << c.typed << ": Cancel keeps the file";

        editor.handleSettingsMenuResult (c.id);
        TestSupport::pumpMessages();
        question = shownAlert();
        ASSERT_NE (question, nullptr) << c.typed;
        press (*question, "Overwrite");
        EXPECT_TRUE (existing.loadFileAsString().startsWith ("<?xml")) << c.typed << ": Overwrite replaces it";

        // The name typed whole: the dialog is not told to warn, so the editor asks about it too.
        existing.replaceWithText ("kept");
        editor.answer = existing;
        editor.handleSettingsMenuResult (c.id);
        TestSupport::pumpMessages();
        EXPECT_EQ (existing.loadFileAsString(), "kept") << c.saved << ": nothing is replaced before the user says so";
        question = shownAlert();
        ASSERT_NE (question, nullptr) << c.saved;
        EXPECT_TRUE (question->getMessage().getText().contains (c.saved)) << question->getMessage().getText();
        press (*question, "Overwrite");
        EXPECT_TRUE (existing.loadFileAsString().startsWith ("<?xml")) << c.saved;
        // An extension typed in another case names the user's file: nothing is written beside it.
        const auto lowerCase = root.folder.getChildFile (juce::String (c.saved).toLowerCase());
        if (lowerCase != existing)
        {
            EXPECT_FALSE (lowerCase.exists()) << c.typed << ": written beside it as " << lowerCase.getFileName();
        }
    }
}

// Covers each file kind under each way of failing. The save must report the failure in a
// one-button alert titled like its save dialog, and the user's existing file must keep its bytes.
TEST_F (SettingsMenuTest, ASaveThatCannotBeWrittenSaysSoAndKeepsThePreviousFile)
{
    plugin.getMidiControlMap().assign (plugin.getParameterManager().getParameter (2), 7);
    plugin.assignHostSlot (5, plugin.getParameterManager().getParameter (3), false);
    enum Failure
    {
        readOnlyFolder,
        fullDisk,
    };
    struct Case
    {
        int id;
        const char* title;
        const char* extension;
        Failure failure;
    };
    const Case cases[] = {
        { 101, "Save MIDI CC Map", ".tbccmap", readOnlyFolder },
        { 202, "Save Host Automation Map", ".tbautomap", readOnlyFolder },
        { 101, "Save MIDI CC Map", ".tbccmap", fullDisk },
        { 202, "Save Host Automation Map", ".tbautomap", fullDisk },
    };
    // n gives each case its own folder, so a folder made read-only or partly filled by one case
    // cannot affect the next.
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.title) + (c.failure == readOnlyFolder ? ", a read-only folder" : ", a full disk"));
        const auto folder = root.folder.getChildFile ("unwritable " + juce::String (n++));
        ASSERT_TRUE (folder.createDirectory());
        const auto existing = folder.getChildFile (juce::String ("Kept") + c.extension);
        // The arguments ask for no Unicode markers and no line-ending conversion, so the bytes
        // compared afterwards are exactly those written.
        ASSERT_TRUE (existing.replaceWithText ("the user's previous file", false, false, nullptr));
        juce::MemoryBlock before;
        ASSERT_TRUE (existing.loadFileAsData (before));
        {
            // Optional guards let one scope hold whichever failure the case needs. Both are
            // released at the block's closing brace, before the previous file is read back.
            std::optional<TestSupport::ScopedReadOnlyFolder> readOnly;
            std::optional<TestSupport::ScopedFileSizeLimit> sizeLimit;
            if (c.failure == readOnlyFolder)
            {
                readOnly.emplace (folder);
                // active reports whether the guard took effect; ASSERT ends the case otherwise,
                // because no write failure could then occur.
                ASSERT_TRUE (readOnly->active);
            }
            else
            {
                sizeLimit.emplace (32);
                ASSERT_TRUE (sizeLimit->active);
            }

            // Over the existing file, after the question; and under a name that is free.
            editor.answer = folder.getChildFile ("Kept");
            editor.handleSettingsMenuResult (c.id);
            TestSupport::pumpMessages();
            // Kept plus the extension already exists, so the save asks first; alertClosed with
            // overwrite answers as the Overwrite button would.
            auto* question = editor.getOverwriteQuestion();
            ASSERT_NE (question, nullptr);
            editor.alertClosed (question, Orvo::AlertWindow::overwrite);
            TestSupport::pumpMessages();
            auto* failure = editor.getSaveFailureAlert();
            ASSERT_NE (failure, nullptr) << "the failed write was not told";
            EXPECT_EQ (failure->getTitle(), c.title);
            // The message names the full path the typed name came to, extension included, in
            // quotes.
            EXPECT_EQ (failure->getMessage().getText(), "\"" + existing.getFullPathName() + "\" could not be written.");
            ASSERT_EQ (failure->getNumButtons(), 1);
            EXPECT_EQ (failure->getButton (0)->getButtonText(), "OK");
            editor.alertClosed (failure, Orvo::AlertWindow::ok);
            EXPECT_EQ (editor.getSaveFailureAlert(), nullptr);

            const auto fresh = folder.getChildFile (juce::String ("Fresh") + c.extension);
            // A direct save under a free name fails too: it returns false and shows the same kind
            // of alert, naming that path.
            EXPECT_FALSE (c.id == 101 ? editor.saveMidiMap (fresh) : editor.saveAutomationTemplate (fresh));
            ASSERT_NE (editor.getSaveFailureAlert(), nullptr);
            EXPECT_TRUE (editor.getSaveFailureAlert()->getMessage().getText().contains (fresh.getFullPathName()));
            editor.alertClosed (editor.getSaveFailureAlert(), Orvo::AlertWindow::ok);
        }
        juce::MemoryBlock after;
        ASSERT_TRUE (existing.loadFileAsData (after));
        EXPECT_EQ (after, before) << "the previous file holds \"" << after.toString() << "\"";
        // Only Kept remains in the folder, so neither failed write left any other file behind.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "nothing else was left";
    }
}

// A truncated map file and a missing file are each fed to both loaders; controller 9 and host slot
// 4 must stay as they were.
TEST_F (SettingsMenuTest, AnUnreadableMapOrTemplateChangesNothing)
{
    auto* parameter = plugin.getParameterManager().getParameter (2);
    plugin.getMidiControlMap().assign (parameter, 9);
    plugin.assignHostSlot (4, parameter, false);
    const auto garbage = root.folder.getChildFile ("garbage.tbccmap");
    garbage.replaceWithText ("<MidiControlMap name=");
    for (const auto& file : { garbage, root.folder.getChildFile ("missing.tbccmap") })
    {
        editor.loadMidiMap (file);
        editor.loadAutomationTemplate (file);
    }
    EXPECT_EQ (plugin.getMidiControlMap().findController (parameter), 9);
    EXPECT_EQ (plugin.getHostSlotParameter (4), parameter);
}

// A name with another extension keeps it and gains ".tbautomap". Loading that file after removing
// the parameter from its slot puts the parameter back into slot 5.
TEST_F (SettingsMenuTest, TheHostAutomationTemplateRoundTrips)
{
    auto* parameter = plugin.getParameterManager().getParameter (3);
    plugin.assignHostSlot (5, parameter, false);
    editor.answer = root.folder.getChildFile ("tmpl.txt");
    editor.handleSettingsMenuResult (202);
    EXPECT_EQ (editor.requests.back().title, "Save Host Automation Map");
    EXPECT_EQ (editor.requests.back().wildcard, "*.tbautomap");
    const auto written = root.folder.getChildFile ("tmpl.txt.tbautomap");
    ASSERT_TRUE (written.existsAsFile());

    plugin.removeFromHostSlot (parameter);
    ASSERT_EQ (plugin.getHostSlotParameter (5), nullptr);
    editor.answer = written;
    editor.handleSettingsMenuResult (201);
    EXPECT_EQ (editor.requests.back().title, "Load Host Automation Map");
    EXPECT_EQ (plugin.getHostSlotParameter (5), parameter);
}

// answer is left unset, standing for a cancelled dialog: the request is still made, but no map
// file is written anywhere under root.
TEST_F (SettingsMenuTest, ACancelledDialogDoesNothing)
{
    editor.handleSettingsMenuResult (101);
    EXPECT_EQ (editor.requests.size(), 1u);
    EXPECT_EQ (root.folder.findChildFiles (juce::File::findFiles, true, "*.tbccmap").size(), 0);
}

// Save current (501) and Restore factory (500) each raise a question first. Cancel leaves the
// default state file as it was and clears the question. Ok writes the file with a PluginState
// element, or deletes it.
TEST_F (SettingsMenuTest, TheDefaultStateQuestionsActOnOkOnly)
{
    const auto file = plugin.getDefaultStateFile();
    // Starting without a default file lets the cancel check show that nothing was written.
    file.deleteFile();

    editor.handleSettingsMenuResult (501);
    auto* question = editor.getSaveCurrentQuestion();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getTitle(), "Save default state");
    editor.alertClosed (question, Orvo::AlertWindow::cancel);
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (editor.getSaveCurrentQuestion(), nullptr);

    editor.handleSettingsMenuResult (501);
    editor.alertClosed (editor.getSaveCurrentQuestion(), Orvo::AlertWindow::ok);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().contains ("<PluginState"));

    editor.handleSettingsMenuResult (500);
    question = editor.getRestoreFactoryQuestion();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getTitle(), "Restore default state ");
    editor.alertClosed (question, Orvo::AlertWindow::cancel);
    EXPECT_TRUE (file.existsAsFile());
    editor.handleSettingsMenuResult (500);
    editor.alertClosed (editor.getRestoreFactoryQuestion(), Orvo::AlertWindow::ok);
    EXPECT_FALSE (file.exists());
}

// The user's default is seeded first; each failing save must report the failure and leave those
// bytes unchanged.
TEST_F (SettingsMenuTest, ADefaultStateThatCannotBeWrittenSaysSoAndKeepsThePreviousOne)
{
    const auto file = plugin.getDefaultStateFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("the user's previous default", false, false, nullptr));
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));
    // The read-only round runs first. Each guard is released at the end of its inner block, before
    // the bytes are compared.
    for (const bool readOnly : { true, false })
    {
        SCOPED_TRACE (readOnly ? "a read-only folder" : "a full disk");
        {
            std::optional<TestSupport::ScopedReadOnlyFolder> protectedFolder;
            std::optional<TestSupport::ScopedFileSizeLimit> sizeLimit;
            if (readOnly)
            {
                protectedFolder.emplace (file.getParentDirectory());
                ASSERT_TRUE (protectedFolder->active);
            }
            else
            {
                sizeLimit.emplace (32);
                ASSERT_TRUE (sizeLimit->active);
            }
            editor.handleSettingsMenuResult (501);
            editor.alertClosed (editor.getSaveCurrentQuestion(), Orvo::AlertWindow::ok);
            // Checked with if and ADD_FAILURE rather than ASSERT, so a missing alert still lets
            // the test compare bytes and run the other round.
            if (auto* failure = editor.getSaveFailureAlert())
            {
                EXPECT_EQ (failure->getTitle(), "Save default state");
                EXPECT_EQ (failure->getMessage().getText(), "\"" + file.getFullPathName() + "\" could not be written.");
                editor.alertClosed (failure, Orvo::AlertWindow::ok);
                EXPECT_EQ (editor.getSaveFailureAlert(), nullptr);
            }
            else
                ADD_FAILURE() << "the failed write was not told";
        }
        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_EQ (after, before) << "the previous default holds \"" << after.toString() << "\"";
    }

    // Where it can be written, nothing is told.
    editor.handleSettingsMenuResult (501);
    editor.alertClosed (editor.getSaveCurrentQuestion(), Orvo::AlertWindow::ok);
    EXPECT_EQ (editor.getSaveFailureAlert(), nullptr);
    EXPECT_TRUE (file.loadFileAsString().contains ("<PluginState"));
}

TEST_F (SettingsMenuTest, ARestoreThatCannotRemoveTheSavedDefaultSaysSo)
{
    // The factory state is applied now either way; the saved default, still there, would be applied
    // again at every insert, contrary to what the question promised.
    const auto file = plugin.getDefaultStateFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("the user's saved default", false, false, nullptr));
    {
        // The read-only folder keeps the saved default from being removed.
        TestSupport::ScopedReadOnlyFolder readOnly (file.getParentDirectory());
        ASSERT_TRUE (readOnly.active);
        editor.handleSettingsMenuResult (500);
        editor.alertClosed (editor.getRestoreFactoryQuestion(), Orvo::AlertWindow::ok);
        ASSERT_TRUE (file.existsAsFile());
        auto* failure = editor.getSaveFailureAlert();
        ASSERT_NE (failure, nullptr) << "the saved default that stays was not told";
        // The question's title carries a trailing blank of its own; the notice of the failure
        // does not repeat it.
        EXPECT_EQ (failure->getTitle(), "Restore default state");
        EXPECT_EQ (failure->getMessage().getText(), "\"" + file.getFullPathName() + "\" could not be removed.");
        editor.alertClosed (failure, Orvo::AlertWindow::ok);
    }

    // Where it can be removed, nothing is told; nor when there was none.
    for (int round = 0; round < 2; ++round)
    {
        editor.handleSettingsMenuResult (500);
        editor.alertClosed (editor.getRestoreFactoryQuestion(), Orvo::AlertWindow::ok);
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (editor.getSaveFailureAlert(), nullptr);
    }
}

// About (510), the summary (210) and every System Scale id are driven in turn on an editor 1000
// wide.
TEST_F (SettingsMenuTest, AboutSummaryAndScaleItems)
{
    editor.setSize (1000, 700);
    editor.handleSettingsMenuResult (510);
    TestSupport::pumpMessages();
    EXPECT_NE (editor.getAboutWindow(), nullptr);

    editor.handleSettingsMenuResult (210);
    auto* summary = editor.getAutomationWindow();
    ASSERT_NE (summary, nullptr);
    EXPECT_EQ (summary->getTitle(), "MIDI / Automation Summary");
    // The summary is expected to be 900 wide and added as a child of the editor.
    EXPECT_EQ (summary->getBounds().getWidth(), 900);
    EXPECT_TRUE (editor.contains (summary));

    // Ids 350 to 362 map to 1.0 plus 0.25 per step, so 362 gives 4.0; after the last choice a
    // scale confirmation is showing.
    for (int k = 0; k <= 12; ++k)
    {
        editor.handleSettingsMenuResult (350 + k);
        EXPECT_FLOAT_EQ (editor.getSystemScale(), 1.0f + 0.25f * (float) k) << k;
    }
    EXPECT_NE (editor.getScaleConfirmation(), nullptr);
}

// Id 0 means the menu was dismissed and calls no handler. An id the base does not know goes to the
// main, GUI, MIDI and Super Powers handlers in that order. A base id such as 101 reaches none of
// them.
TEST_F (SettingsMenuTest, ADismissedMenuCallsNoHandlerAndUnknownIdsReachAllFourInOrder)
{
    juce::StringArray calls;
    editor.onMainMenuItem = [&] (int id) { calls.add ("main " + juce::String (id)); };
    editor.onGuiMenuItem = [&] (int id) { calls.add ("gui " + juce::String (id)); };
    editor.onMidiMenuItem = [&] (int id) { calls.add ("midi " + juce::String (id)); };
    editor.onSuperPowersMenuItem = [&] (int id) { calls.add ("powers " + juce::String (id)); };

    editor.settingsMenuFinished (0);
    EXPECT_TRUE (calls.isEmpty());
    editor.settingsMenuFinished (1234);
    EXPECT_EQ (calls, (juce::StringArray { "main 1234", "gui 1234", "midi 1234", "powers 1234" }));
    calls.clear();
    editor.settingsMenuFinished (101);
    EXPECT_TRUE (calls.isEmpty()) << "the base's own ids stay with the base";
}

// The snapshot (600) is written under the chosen name unchanged and reads back as an image of the
// editor's size.
TEST_F (SettingsMenuTest, TheSnapshotIsWrittenAsPngOnlyWhereTheFileOpens)
{
    editor.setSize (200, 100);
    editor.answer = root.folder.getChildFile ("shot"); // no extension is added
    editor.handleSettingsMenuResult (600);
    ASSERT_EQ (editor.requests.back().title, "Save snapshot as");
    EXPECT_EQ (editor.requests.back().wildcard, "*.png");
    const auto written = root.folder.getChildFile ("shot");
    ASSERT_TRUE (written.existsAsFile());
    const auto image = juce::ImageFileFormat::loadFrom (written);
    EXPECT_EQ (image.getWidth(), 200);
    EXPECT_EQ (image.getHeight(), 100);

    const auto folder = root.folder.getChildFile ("a folder");
    folder.createDirectory();
    // writeSnapshot returns false for a directory, which stays a directory, and for a path inside
    // a folder that does not exist, where nothing is created.
    EXPECT_FALSE (BasePluginEditor::writeSnapshot (image, folder));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_FALSE (BasePluginEditor::writeSnapshot (image, root.folder.getChildFile ("missing/x.png")));
    EXPECT_FALSE (root.folder.getChildFile ("missing/x.png").exists());
}
