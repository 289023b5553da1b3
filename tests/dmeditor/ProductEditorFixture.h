#pragma once

#include "ProductSkinFixture.h"
#include "dmeditor/TamborelEditor.h"
#include "gui/AlertWindow.h"
#include "engine/DrumMachineParameterManager.h"
#include "gui/ScaledGUI.h"
#include "parameters/ParameterManager.h"
#include "support/InstrumentRender.h"
#include "support/MessagePump.h"
#include "support/MouseClicks.h"
#include "support/XEventDelivery.h"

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

namespace ProductSkinTests
{
/** A real instrument with its product editor on a product package (installed as the skin
    loader installs it), "Int Seq" on, and the editor on the (virtual) desktop so that mouse
    events reach widgets through the peer as the user's do. */
struct ProductEditor
{
    explicit ProductEditor (int width = 1290)
    {
        editor = dynamic_cast<TamborelEditor*> (rig.plugin().getEditor());
        if (editor == nullptr)
            return;
        manager().setIntValue (330, 1);
        TestSupport::pumpMessages();
        const auto file = productPackage (width);
        auto skin = std::make_unique<PackageSkin> (file, &rig.plugin().getParameterManager());
        const auto description = skin->loadDescription ({});
        std::unique_ptr<Panel> panel (dynamic_cast<Panel*> (skin->createComponent (Skin::findPanelElement (description))));
        installed = panel != nullptr;
        editor->applySkin ({ "Default", juce::String (width) }, file.getFullPathName(), std::move (skin), std::move (panel));
        TestSupport::pumpMessages();
        // The test tree has no installed skins folder: its alert would cover the editor.
        closeAlerts();
        editor->setVisible (true);
        editor->addToDesktop (0);
        TestSupport::pumpMessages();
    }

    void closeAlerts()
    {
        for (auto* child : editor->getChildren())
            if (auto* alert = dynamic_cast<Orvo::AlertWindow*> (child); alert != nullptr && alert->getDefaultButton() != nullptr)
                alert->getDefaultButton()->triggerClick();
        TestSupport::pumpMessages();
    }

    ~ProductEditor()
    {
        juce::ModifierKeys::currentModifiers = {};
        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    DrumMachineParameterManager& manager() { return rig.plugin().getDrumMachineManager(); }

    /** Sets the parameter as a widget does (with notification) and delivers the reactions. */
    void set (int index, int value)
    {
        manager().setIntValue (index, value);
        TestSupport::pumpMessages();
    }

    /** The skin's widget of that name (the factory gives each its name as component id). */
    template <typename T = juce::Component>
    T* find (const juce::String& name)
    {
        return dynamic_cast<T*> (findIn (editor, name));
    }

    static juce::Component* findIn (juce::Component* parent, const juce::String& name)
    {
        if (parent == nullptr)
            return nullptr;
        for (auto* child : parent->getChildren())
        {
            if (child->getComponentID() == name)
                return child;
            if (auto* found = findIn (child, name))
                return found;
        }
        return nullptr;
    }

    /** One mouse event through the peer at a point of a component (its own coordinates); the
        messages it posts are delivered before this returns.
        The X server's pointer goes to that point first, and JUCE handles what the server reports
        for it (an enter, a move) before the event: JUCE's hover tracking, which asks the server
        where the pointer is, then agrees with the event, and no report naming an older place (the
        window's mapping under the pointer's first place, say) comes after it. A pressed button
        stays in JUCE's current modifiers until the release, as the native layer keeps it, so that
        what the server reports meanwhile belongs to the held gesture rather than ending it. */
    void mouse (juce::Component& target, juce::Point<int> at, juce::ModifierKeys modifiers)
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto onEditor = editor->getLocalPoint (&target, at).toFloat();
        juce::Desktop::setMousePosition (peer->localToGlobal (onEditor).roundToInt());
        TestSupport::syncWithXServer();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, onEditor, modifiers,
                                juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
        juce::ModifierKeys::currentModifiers = modifiers;
        TestSupport::pumpMessages();
    }

    void press (juce::Component& target, juce::Point<int> at) { mouse (target, at, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Component& target, juce::Point<int> at) { mouse (target, at, {}); }
    void move (juce::Component& target, juce::Point<int> at) { mouse (target, at, {}); }

    void click (juce::Component& target, juce::Point<int> at)
    {
        press (target, at);
        release (target, at);
    }

    void click (juce::Component& target) { click (target, target.getLocalBounds().getCentre()); }

    /** A click at the middle of the component whose press and release reach the editor together,
        as an X server hands over a quick click, with no message or X event handled between them
        (the press is never painted). The pointer arrives first, as a user's does. */
    void quickClick (juce::Component& target)
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = editor->getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        juce::Desktop::setMousePosition (peer->localToGlobal (at).roundToInt());
        TestSupport::syncWithXServer();
        TestSupport::pumpMessages();
        const auto time = juce::Time::currentTimeMillis();
        for (const auto& [modifiers, offset] : { std::pair<juce::ModifierKeys, int> { {}, 0 },
                                                 { juce::ModifierKeys::leftButtonModifier, 1 },
                                                 { {}, 2 } })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, modifiers,
                                    juce::MouseInputSource::defaultPressure, 0.0f, time + offset);
        juce::ModifierKeys::currentModifiers = {};
        TestSupport::pumpMessages();
    }

    TestSupport::InstrumentRig rig;
    TamborelEditor* editor = nullptr;
    bool installed = false;
};
} // namespace ProductSkinTests
