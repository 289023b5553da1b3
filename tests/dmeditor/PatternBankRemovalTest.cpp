// The pattern browser after the user removed an imported legacy bank whose pattern was selected:
// the bank's source is destroyed with it, so nothing the user does next may reach it.

#include "DmEditorTestSupport.h"

#include "browser/ContentBrowser.h"
#include "dmeditor/DrumMachineEditorIndices.h"
#include "dmeditor/SequencerBrowser.h"
#include "engine/LegacyPresetBankVer1_6.h"
#include "engine/Pattern.h"
#include "skin/PresetNameDisplay.h"
#include "support/ComponentSearch.h"

namespace
{
struct PatternBankRemovalTest : DmEditorShownTest
{
    /** Two patterns of the user's own besides the bank: "A Beat" and "B Beat". */
    void SetUp() override
    {
        DmEditorShownTest::SetUp();
        set (DrumMachineEditorIndices::selectedPatternIndex, 0);
        auto& pattern = rig.plugin().getSequencer().getBank().getPattern (0);
        pattern.copyFrom (Pattern());
        pattern.getTrack (0)->setStep (0, 1);
        patterns().saveOverExisting ("A Beat");
        pattern.getTrack (0)->setStep (4, 1);
        patterns().saveOverExisting ("B Beat");
        TestSupport::pumpMessages();
    }

    void TearDown() override
    {
        const auto folder = rig.plugin().getUserPresetsFolder (3);
        const auto extension = rig.plugin().getPresetFileExtension (3);
        folder.getChildFile ("A Beat" + extension).deleteFile();
        folder.getChildFile ("B Beat" + extension).deleteFile();
        patterns().getLegacyFolder().deleteRecursively();
        bankFile.getParentDirectory().deleteRecursively();
        DmEditorShownTest::TearDown();
    }

    juce::String selectedSteps() { return rig.plugin().getSelectedPattern().getTrack (0)->getStepsText (12); }

    SequencerBrowser& patterns() { return *dynamic_cast<SequencerBrowser*> (editor->getContentBrowser (3)); }
    ResultsList& list() { return patterns().getResultsList(); }
    SourcesManager& sourcesPane() { return patterns().getSourcesManager(); }

    /** Whether the browser holds that source (compared by address only: it may be gone). */
    bool isLive (const ContentSource* source) { return sourcesPane().sources.contains (const_cast<ContentSource*> (source)); }

    /** Opens the pattern browser from the pattern display, as a click on it does. */
    void browsePatterns()
    {
        editor->presetNameCommand (patternDisplay(), PresetNameDisplay::browse);
        TestSupport::pumpMessages();
    }

    PresetNameDisplay* patternDisplay()
    {
        return dynamic_cast<PresetNameDisplay*> (TestSupport::findById (*editor->getMainPanel(), "Pattern Name"));
    }

    /** A bank of two patterns dropped on the open browser's results list; the import runs as
        its job and its message is answered. The bank's source. */
    ContentSource* dropBank()
    {
        bankFile.getParentDirectory().createDirectory();
        bankFile.replaceWithText ("<?xml version=\"1.0\"?>\n<Bank>\n"
                                  "  <Pattern name=\"Zulu Beat\" length=\"4\"><BD>o...</BD></Pattern>\n"
                                  "  <Pattern name=\"Zulu Fill\" length=\"4\"><BD>o.o.</BD></Pattern>\n"
                                  "</Bank>\n");
        const juce::StringArray files (bankFile.getFullPathName());
        if (! list().isInterestedInFileDrag (files))
            return nullptr;
        list().filesDropped (files, 10, 10);
        if (! TestSupport::pumpMessagesUntil ([this] { return patterns().getRunningJob() == nullptr; }, 60000))
            return nullptr;
        TestSupport::pumpMessagesUntil ([this] { return patterns().getMessageWindow() != nullptr; }, 60000);
        if (auto* message = patterns().getMessageWindow())
            patterns().alertClosed (message, 1);
        TestSupport::pumpMessages();
        return patterns().getLegacySources().isEmpty() ? nullptr : patterns().getLegacySources().getLast();
    }

    ContentItem* listed (ContentSource* source, const juce::String& name)
    {
        for (auto* item : list().getItems())
            if (item->source == source && item->name == name)
                return item;
        return nullptr;
    }

    /** A left click on the item's cell. */
    void click (ContentItem& item)
    {
        auto* cell = list().findCell (ResultsList::ItemKey::of (&item));
        ASSERT_NE (cell, nullptr);
        const auto at = juce::Point<float> (10.0f, (float) cell->getHeight() / 2.0f);
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), at,
                                      juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f,
                                      0.0f, 0.0f, cell, cell, now, at, now, 1, false);
        cell->mouseDown (event);
        cell->mouseUp (event);
    }

    /** "Remove" from the bank row's menu. */
    void removeFromMenu (ContentSource* bank)
    {
        SourcesManager::Item* row = nullptr;
        for (auto* r : sourcesPane().rows)
            if (r->source == bank)
                row = r;
        ASSERT_NE (row, nullptr);
        const auto menu = sourcesPane().createItemMenu (*row);
        bool offered = false;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            offered = offered || (it.getItem().itemID == 2 && it.getItem().text == "Remove");
        ASSERT_TRUE (offered);
        sourcesPane().itemMenuChosen (bank, 2);
        TestSupport::pumpMessages();
    }

    juce::File bankFile { juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("bank-removal-" + juce::Uuid().toDashedString())
                              .getChildFile ("Zulu.tbptrbH") };
};
} // namespace

// Each step after the removal used the current item the list still named {removed bank, name}:
// the pattern area's previous and next arrows and reopening the browser look it up in the bank,
// Ctrl+Return asks the bank whether it is read-only.
TEST_F (PatternBankRemovalTest, AfterTheSelectedPatternsBankIsRemovedNothingReachesTheBank)
{
    enum class Next
    {
        nextArrow,
        previousArrow,
        reopen,
        ctrlReturn
    };
    struct Case
    {
        const char* what;
        Next step;
    };
    const Case cases[] { { "the next pattern arrow", Next::nextArrow },
                         { "the previous pattern arrow", Next::previousArrow },
                         { "reopening the browser", Next::reopen },
                         { "Ctrl+Return in the list", Next::ctrlReturn } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        browsePatterns();
        ASSERT_TRUE (patterns().isShowing());
        auto* bank = dropBank();
        ASSERT_NE (bank, nullptr);
        ASSERT_TRUE (isLive (bank));
        auto* beat = listed (bank, "Zulu Beat");
        ASSERT_NE (beat, nullptr);
        click (*beat);
        ASSERT_EQ (list().getCurrentKey().source, bank);
        ASSERT_EQ (list().getCurrentKey().name, "Zulu Beat");

        removeFromMenu (bank);
        ASSERT_TRUE (patterns().getLegacySources().isEmpty());
        ASSERT_FALSE (isLive (bank));
        const auto& key = list().getCurrentKey();
        EXPECT_TRUE (key.source == nullptr || isLive (key.source)) << "the list's current item names the removed bank";
        EXPECT_TRUE (list().getSelected().isEmpty());
        EXPECT_FALSE (patterns().getItemInfo().selection.hasCurrent());
        const auto results = list().getItems();
        ASSERT_EQ (results.size(), 2) << "the user's patterns are left";
        EXPECT_EQ (results.getFirst()->name, "A Beat");
        for (auto* item : results)
            EXPECT_NE (item->source, bank);

        switch (c.step)
        {
            case Next::nextArrow:
            case Next::previousArrow:
                // The pattern area's arrows, pressed as their buttons set them.
            {
                const auto arrow = c.step == Next::nextArrow ? DrumMachineEditorIndices::nextPatternIndex : DrumMachineEditorIndices::prevPatternIndex;
                set (arrow, 1);
                set (arrow, 0);
                // Nothing was current any more: both start from the first result, "A Beat".
                ASSERT_NE (list().getCurrentItem(), nullptr);
                EXPECT_EQ (list().getCurrentItem()->name, "A Beat");
                EXPECT_EQ (selectedSteps(), "o...........");
                break;
            }
            case Next::reopen:
                browsePatterns();
                ASSERT_FALSE (patterns().isVisible());
                browsePatterns();
                ASSERT_TRUE (patterns().isShowing());
                EXPECT_TRUE (patterns().getItemAtOpening().isEmpty());
                break;
            case Next::ctrlReturn:
                // The import's windows took the focus; the user gives it back to the list.
                list().grabKeyboardFocus();
                ASSERT_TRUE (list().hasKeyboardFocus (false));
                editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0));
                TestSupport::pumpMessages();
                EXPECT_EQ (list().getRenamePrompt(), nullptr) << "no current item, nothing to rename";
                break;
        }

        // Closed for the next case.
        patterns().close (true);
        TestSupport::pumpMessages();
    }
}

// The bank's pattern was current when the browser opened, then the bank went: the browser keeps
// no key of it for Cancel either (a bank imported later may be made at the same address).
TEST_F (PatternBankRemovalTest, TheItemAtOpeningOfARemovedBankIsForgotten)
{
    browsePatterns();
    auto* bank = dropBank();
    ASSERT_NE (bank, nullptr);
    auto* beat = listed (bank, "Zulu Beat");
    ASSERT_NE (beat, nullptr);
    click (*beat);
    patterns().close (true);
    browsePatterns();
    ASSERT_EQ (patterns().getItemAtOpening().source, bank);

    removeFromMenu (bank);
    const auto& atOpening = patterns().getItemAtOpening();
    EXPECT_TRUE (atOpening.source == nullptr || isLive (atOpening.source)) << "the item at opening names the removed bank";
    patterns().close (false);
    EXPECT_EQ (list().getCurrentItem(), nullptr);
    EXPECT_TRUE (list().getSelected().isEmpty());
}
