// Every way the editor changes the sequencer's patterns leaves the work where the host sees it:
// the scene takes its modified mark and the host hears that the plug-in's state changed, as a
// pattern loaded from the browser does; a randomized pattern is itself marked modified. A host
// that asks to save on that notice must not let a randomized or dropped pattern be lost.

#include "DmEditorTestSupport.h"

#include "content/ContentItem.h"
#include "content/ContentSource.h"
#include "core/PresetChangeDetector.h"
#include "dmeditor/PatternLoader.h"
#include "dmeditor/Randomizer.h"
#include "engine/Pattern.h"
#include "engine/PatternContent.h"
#include "parameters/StringParameter.h"

#include <functional>

namespace
{
struct PatternChangeNotice : DmEditorTest
{
    void SetUp() override
    {
        DmEditorTest::SetUp();
        folder.createDirectory();
        set (343, 0);
        editor->onHostDisplayChange = [this] (const juce::AudioProcessorListener::ChangeDetails& details) {
            if (details.nonParameterStateChanged)
                ++hostNotices;
        };
    }

    void TearDown() override { folder.deleteRecursively(); }

    PatternBank& bank() { return rig.plugin().getSequencer().getBank(); }
    Randomizer& randomizer() { return editor->getPatternEditor().randomizer; }
    Parameter& sceneName()
    {
        auto* detector = rig.plugin().getPresetChangeDetector (0);
        EXPECT_NE (detector, nullptr);
        return *detector->getNameParameter();
    }

    /** Named patterns, a saved scene and a host that has heard nothing yet. */
    void startClean()
    {
        deliver(); // what came before is over
        for (int i = 0; i < 48; ++i)
        {
            Pattern fresh;
            fresh.setName ("Slot " + juce::String (i));
            bank().getPattern (i).copyFrom (fresh);
        }
        set (343, 1);
        set (343, 0);
        sceneName().setFromText ("Saved Scene", true);
        deliver();
        hostNotices = 0;
    }

    /** What the plug-in tells the message thread, delivered now: its sweep, then the posts. */
    void deliver()
    {
        TestSupport::pumpMessages();
        rig.plugin().getSweeper().sweep();
        TestSupport::pumpMessages();
    }

    /** The draw command as its skin button gives it: on, then off. */
    void draw()
    {
        manager().setBoolValue (Randomizer::drawNextIndex, true);
        TestSupport::pumpMessages();
        manager().setBoolValue (Randomizer::drawNextIndex, false);
        TestSupport::pumpMessages();
    }

    /** A file of this product whose bass drum plays on every fourth step. */
    juce::File patternFile (const juce::String& name)
    {
        Pattern p;
        for (int s = 0; s < 16; s += 4)
            p.tracks[0].setStep (s, 1);
        const auto file = folder.getChildFile (name);
        file.replaceWithText (p.toXmlText (false));
        return file;
    }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dm-notice-" + juce::Uuid().toDashedString()) };
    int hostNotices = 0;
};
} // namespace

TEST_F (PatternChangeNotice, RandomizingOrLoadingPatternsMarksTheSceneAndTellsTheHostAsABrowserLoadDoes)
{
    auto* userPatterns = rig.plugin().getUserContentSource (PatternContent::patternKind);
    ASSERT_NE (userPatterns, nullptr);
    ASSERT_TRUE (userPatterns->createItem ("Notice Item"));

    struct Case
    {
        const char* what;
        std::function<void()> before; // what the change needs first (may be empty)
        std::function<void()> change;
        int slot;              // the slot the change writes
        const char* shownName; // what the slot is then called
    };
    const Case cases[] {
        // What the others follow: an item the pattern browser loads.
        { "a browser load", {}, [&] { userPatterns->loadItem (ContentItem (userPatterns, "Notice Item")); }, 0, "Notice Item" },
        { "a randomizer draw", {}, [&] { draw(); }, 0, "*Slot 0" },
        { "a density change", [&] { draw(); }, [&] { parameter (manager().getRandomAmountParameterIndex (0)).setValue (90.0f, true); },
          0, "*Slot 0" },
        { "files dropped on the selector", {},
          [&] { editor->loadPatternFilesAt ({ patternFile ("Dropped.tb2seq").getFullPathName() }, 4); }, 4, "Dropped" },
        { "a file dropped on the editing area", {},
          [&] { editor->getPatternLoader().loadPatternFile (patternFile ("Area.tb2seq")); }, 0, "Area" },
        { "a pattern pasted", {},
          [&] {
              Pattern copied;
              copied.tracks[2].setStep (1, 1);
              copied.setName ("Pasted");
              editor->getPatternLoader().loadPatternText (copied.toXmlText (true));
          },
          0, "Pasted" },
        { "browser items dropped on the selector", {},
          [&] {
              ContentItem item (userPatterns, "Notice Item");
              editor->loadPatternItemsAt ({ &item }, 7);
          },
          7, "Notice Item" },
    };

    for (const auto& c : cases)
    {
        if (c.before)
            c.before();
        startClean();
        c.change();
        deliver();
        EXPECT_EQ (bank().getPattern (c.slot).getName(), juce::String (c.shownName)) << c.what;
        EXPECT_EQ (sceneName().getText(), "*Saved Scene") << c.what << ": the scene is marked changed";
        EXPECT_GE (hostNotices, 1) << c.what << ": the host is told";
        if (c.slot == 0)
        {
            EXPECT_EQ (manager().getText (372), juce::String (c.shownName)) << c.what << ": the pattern name shows it";
        }
    }
    userPatterns->deleteItem (ContentItem (userPatterns, "Notice Item"));
}

TEST_F (PatternChangeNotice, ADrawThatChangesNoStepMarksNothing)
{
    // Every density at 0: a draw writes empty tracks over empty tracks.
    for (int t = 0; t < 17; ++t)
        parameter (manager().getRandomAmountParameterIndex (t)).setValue (0.0f, true);
    deliver();
    startClean(); // empty patterns
    draw();
    deliver();
    ASSERT_EQ (randomizer().seedHistory.size(), 1) << "the draw happened";
    EXPECT_EQ (bank().getPattern (0).getName(), "Slot 0");
    EXPECT_EQ (sceneName().getText(), "Saved Scene");
    EXPECT_EQ (hostNotices, 0);
}

TEST_F (PatternChangeNotice, BrowserItemsThatDoNotReadAsPatternsAreNamedInOneAlert)
{
    auto* userPatterns = rig.plugin().getUserContentSource (PatternContent::patternKind);
    ASSERT_NE (userPatterns, nullptr);
    ASSERT_TRUE (userPatterns->createItem ("Good Item"));
    startClean();
    ContentItem good (userPatterns, "Good Item"), gone (userPatterns, "Gone Item"), lost (userPatterns, "Lost Item");
    editor->loadPatternItemsAt ({ &gone, &good, &lost }, 0);
    deliver();

    EXPECT_EQ (bank().getPattern (0).getName(), "Slot 0") << "the item that does not read keeps its slot";
    EXPECT_EQ (bank().getPattern (1).getName(), "Good Item");
    EXPECT_EQ (bank().getPattern (2).getName(), "Slot 2");
    auto* alert = editor->getDropFailureAlert();
    ASSERT_NE (alert, nullptr) << "the user hears of the items that did not load";
    const auto text = alert->getMessage().getText();
    EXPECT_TRUE (text.contains ("Gone Item")) << text;
    EXPECT_TRUE (text.contains ("Lost Item")) << text;
    EXPECT_FALSE (text.contains ("Good Item")) << text;
    editor->alertClosed (alert, Orvo::AlertWindow::ok);
    userPatterns->deleteItem (good);
}
