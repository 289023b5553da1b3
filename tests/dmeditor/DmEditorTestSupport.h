#pragma once

#include "DrumMachineSkinFixture.h"
#include "dmeditor/TamborelEditor.h"
#include "engine/DrumMachineParameterManager.h"
#include "gui/AlertWindow.h"
#include "support/InstrumentRender.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

/** The real instrument with its product editor, a skin of every element the editor binds
    installed, and "Int Seq" on; parameters are set as widgets set them (with notification) and the
    editor's asynchronous reactions delivered. */
struct DmEditorTest : ::testing::Test
{
    DmEditorTest()
    {
        editor = dynamic_cast<TamborelEditor*> (rig.plugin().getEditor());
    }

    void SetUp() override
    {
        ASSERT_NE (editor, nullptr);
        TestSupport::pumpMessages();
        set (330, 1);
        skin();
    }

    void skin (const DrumMachineSkin::Options& options = {})
    {
        DrumMachineSkin::apply (*editor, options);
        TestSupport::pumpMessages();
    }

    DrumMachineParameterManager& manager() { return rig.plugin().getDrumMachineManager(); }
    Parameter& parameter (int index) { return *manager().getParameter (index); }
    int value (int index) { return manager().getIntValue (index); }

    /** Sets the parameter (with notification) and delivers the editor's reactions. */
    void set (int index, int newValue)
    {
        manager().setIntValue (index, newValue);
        TestSupport::pumpMessages();
    }

    TestSupport::InstrumentRig rig;
    TamborelEditor* editor = nullptr;
};

/** Dismisses the start-up alert of an editor shown on the test display: the rig has no skins
    folder, the alert says so and covers the editor. */
inline void dismissStartUpAlert (juce::Component& editor)
{
    TestSupport::pumpMessages();
    for (auto* child : editor.getChildren())
        if (auto* alert = dynamic_cast<Orvo::AlertWindow*> (child); alert != nullptr && alert->getNumButtons() > 0)
            alert->getButton (0)->triggerClick();
    TestSupport::pumpMessages();
}

/** The editor in a window of the test display, as a host shows it (a browser closes only while it
    shows), with the start-up alert dismissed. */
struct DmEditorShownTest : DmEditorTest
{
    void SetUp() override
    {
        DmEditorTest::SetUp();
        editor->addToDesktop (0);
        editor->setVisible (true);
        dismissStartUpAlert (*editor);
    }

    void TearDown() override
    {
        if (editor->isOnDesktop())
            editor->removeFromDesktop();
    }
};
