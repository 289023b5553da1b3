#pragma once

#include "ProductSkinFixture.h"
#include "dmeditor/TamborelEditor.h"
#include "gui/AlertWindow.h"
#include "gui/ScaledGUI.h"
#include "parameters/ParameterManager.h"
#include "support/InstrumentRender.h"
#include "support/MessagePump.h"
#include "support/MouseClicks.h"

#include <gtest/gtest.h>

/** The real instrument with its product editor: a product package installed as the skin loader
    installs it, and the editor on the (virtual) desktop so that clicks reach it through its peer. */
struct ProductEditorTest : ::testing::Test
{
    void SetUp() override
    {
        editor = dynamic_cast<TamborelEditor*> (BasePluginEditor::of (rig.plugin()));
        ASSERT_NE (editor, nullptr);
        TestSupport::pumpMessages();
    }

    void TearDown() override
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();
        // The scale is process-wide: a double-size skin must not magnify the next test's windows.
        ScaledGUI::getInstance().scale = 1.0f;
    }

    /** Installs the product package of the width (1290 or 2580); false when it did not build. */
    bool installProductSkin (int width = 1290)
    {
        const auto file = ProductSkinTests::productPackage (width);
        auto skin = std::make_unique<PackageSkin> (file, &rig.plugin().getParameterManager());
        const auto description = skin->loadDescription ({});
        std::unique_ptr<Panel> panel (dynamic_cast<Panel*> (skin->createComponent (Skin::findPanelElement (description))));
        if (panel == nullptr)
            return false;
        editor->applySkin ({ "Default", juce::String (width) }, file.getFullPathName(), std::move (skin), std::move (panel));
        TestSupport::pumpMessages();
        return editor->getMainPanel() != nullptr;
    }

    /** Puts the editor on the desktop, so that it has a peer for real clicks. */
    void showOnDesktop()
    {
        editor->setVisible (true);
        editor->addToDesktop (0);
        TestSupport::pumpMessages();
    }

    ParameterManager& manager() { return rig.plugin().getParameterManager(); }
    int value (int index) { return manager().getIntValue (index); }
    void set (int index, int newValue)
    {
        manager().setIntValue (index, newValue);
        TestSupport::pumpMessages();
    }

    /** The editor's alert windows of that caller that are showing (the editor's own start-up
        alerts, such as a missing skin's, are not the test's). */
    juce::Array<Orvo::AlertWindow*> shownAlerts (const Orvo::AlertWindow::Caller* caller) const
    {
        juce::Array<Orvo::AlertWindow*> alerts;
        for (auto* child : editor->getChildren())
            if (auto* alert = dynamic_cast<Orvo::AlertWindow*> (child);
                alert != nullptr && alert->isVisible() && alert->getCaller() == caller)
                alerts.add (alert);
        return alerts;
    }

    /** The shown alert's button with that caption; null when there is none. */
    static juce::TextButton* buttonOf (Orvo::AlertWindow* alert, const juce::String& caption)
    {
        for (int i = 0; alert != nullptr && i < alert->getNumButtons(); ++i)
            if (alert->getButton (i)->getButtonText() == caption)
                return alert->getButton (i);
        return nullptr;
    }

    TestSupport::InstrumentRig rig;
    TamborelEditor* editor = nullptr;
};
