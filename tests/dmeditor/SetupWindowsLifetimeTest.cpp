#include "ProductEditorFixture.h"

#include "dmeditor/AudioOutputsSetup.h"
#include "dmeditor/AudioOutputsSetupFiles.h"
#include "dmeditor/PatternImportSetup.h"

#include <functional>
#include <iostream>

namespace
{
/** The file choosers JUCE shows itself where the desktop has no chooser of its own. */
int chooserBoxesOnDesktop()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)) != nullptr)
            ++count;
    return count;
}
} // namespace

// The editor goes with its plug-in; whatever of the setup windows is open then goes with it.
TEST (SetupWindowsLifetime, TheEditorIsDestroyedWithAWindowChooserOrMessageOpen)
{
    juce::File scratch = juce::File::createTempFile ("lifetimes");
    ASSERT_TRUE (scratch.createDirectory());
    ASSERT_TRUE (scratch.getChildFile ("a.tbouts").replaceWithText ("<Preset/>"));

    struct Case
    {
        const char* what;
        std::function<void (TamborelEditor&)> open;
    };
    const Case cases[] = {
        { "audio outputs window", [] (TamborelEditor& e) { e.handleSettingsMenuResult (1000); } },
        { "pattern import window", [] (TamborelEditor& e) { e.handleSettingsMenuResult (1005); } },
        { "both windows", [] (TamborelEditor& e) { e.handleSettingsMenuResult (1004); e.handleSettingsMenuResult (1000); } },
        { "failure message", [scratch] (TamborelEditor& e) { e.getSetupFiles().load (scratch.getChildFile ("missing.tbouts")); } },
        { "overwrite question", [scratch] (TamborelEditor& e) { e.saveSetupFile (scratch.getChildFile ("a")); } },
        { "save failure message", [scratch] (TamborelEditor& e) { e.saveSetupFile (scratch.getChildFile ("a.tbouts").getChildFile ("b")); } },
        { "load chooser", [] (TamborelEditor& e) { e.handleSettingsMenuResult (1001); } },
        { "save chooser", [] (TamborelEditor& e) { e.handleSettingsMenuResult (1002); } },
    };
    for (const auto& c : cases)
    {
        auto rig = std::make_unique<TestSupport::InstrumentRig>();
        auto* editor = dynamic_cast<TamborelEditor*> (BasePluginEditor::of (rig->plugin()));
        ASSERT_NE (editor, nullptr);
        editor->setVisible (true);
        editor->addToDesktop (0);
        TestSupport::pumpMessages();
        const int choosersBefore = chooserBoxesOnDesktop();

        c.open (*editor);
        TestSupport::pumpMessages();
        const bool somethingOpen = editor->getAudioOutputsSetup().isVisible()
                                   || (editor->getPatternImportSetup() != nullptr && editor->getPatternImportSetup()->isVisible())
                                   || editor->getSetupFiles().getFailureAlert() != nullptr
                                   || editor->getOverwriteQuestion() != nullptr || editor->getSaveFailureAlert() != nullptr
                                   || chooserBoxesOnDesktop() > choosersBefore;
        // A desktop chooser of the platform runs outside the process; JUCE's own is checked.
        if (juce::String (c.what).endsWith ("chooser") && chooserBoxesOnDesktop() == choosersBefore)
        {
            std::cerr << c.what << ": no in-process chooser to check\n";
        }
        else
        {
            EXPECT_TRUE (somethingOpen) << c.what;
        }

        editor->removeFromDesktop();
        rig.reset();
        TestSupport::pumpMessages();
        EXPECT_EQ (chooserBoxesOnDesktop(), choosersBefore) << c.what << ": the chooser goes with the editor";
    }
    scratch.deleteRecursively();
}

// The plug-in can lose its editor before it goes itself (its owner deletes the editor first, and
// the message loop may run between the two): what the plug-in, its sequencer and its drum map
// tell later must not reach the editor that is gone.
TEST (SetupWindowsLifetime, AnEditorDeletedBeforeItsPlugInLeavesNoCallbackIntoIt)
{
    auto rig = std::make_unique<TestSupport::InstrumentRig>();
    auto& plugin = rig->plugin();
    ASSERT_NE (dynamic_cast<TamborelEditor*> (BasePluginEditor::of (plugin)), nullptr);
    auto& sequencer = plugin.getSequencer();
    auto& drumMap = plugin.getDrumMap();
    ASSERT_TRUE (drumMap.onChange && drumMap.askBeforeReplacing && drumMap.tellSaveFailed && plugin.onContentChanged && plugin.onPatternBankChanged
                 && sequencer.onStarted && sequencer.onStopped && sequencer.onPatternChanged && sequencer.onStep)
        << "the editor listens to all of them while it lives";

    plugin.deleteEditor();
    EXPECT_FALSE (drumMap.onChange);
    EXPECT_FALSE (drumMap.askBeforeReplacing);
    EXPECT_FALSE (drumMap.tellSaveFailed);
    EXPECT_FALSE (plugin.onContentChanged);
    EXPECT_FALSE (plugin.onPatternBankChanged);
    EXPECT_FALSE (sequencer.onStarted);
    EXPECT_FALSE (sequencer.onStopped);
    EXPECT_FALSE (sequencer.onPatternChanged);
    EXPECT_FALSE (sequencer.onStep);

    // What would have called into it, told by the plug-in's sweep on the message loop.
    drumMap.restoreDefaults();
    plugin.notifyContentChanged (0);
    TestSupport::pumpMessages();
    rig.reset();
}
