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
        { "overwrite question", [scratch] (TamborelEditor& e) { e.getSetupFiles().save (scratch.getChildFile ("a.txt")); } },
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
                                   || editor->getSetupFiles().getOverwriteQuestion() != nullptr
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
