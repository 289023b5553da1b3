#pragma once

#include "browser/ContentBrowser.h"
#include "content/ContentSource.h"
#include "core/PresetTestPlugin.h"
#include "gui/BasePluginEditor.h"
#include "parameters/ParameterManager.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace BrowserTests
{
/** The main kind's plug-in with the init item name of a product. */
class BrowserPlugin : public PluginTests::MainKindPlugin
{
public:
    using MainKindPlugin::MainKindPlugin;
    juce::String getInitPresetName (int kind) override { return kind == 0 ? "- Init -" : juce::String(); }

    void beginPresetLoad (int kind) override
    {
        if (onBeginPresetLoad)
            onBeginPresetLoad (kind);
        MainKindPlugin::beginPresetLoad (kind);
    }

    /** Called on the loading thread before every preset load (a test's hook to hold a job there). */
    std::function<void (int kind)> onBeginPresetLoad;
};

/** A preset document setting parameter 2 ("BD Tone") to the value, with extra attributes of
    "Preset" (tags, author). */
inline juce::String presetText (const juce::String& value, const juce::String& attributes = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Preset" + attributes
           + "><Parameters><param name=\"BD Tone\" value=\"" + value + "\"/></Parameters></Preset>\r\n";
}

/** Installs the tests' factory package as the plug-in's "Presets/Presets.orvopkg" under its data
    root: "- Init -", tagged items and a ".filter" design, packed at build time from
    tests/browser/data/Presets and signed with the build's key, so the plug-in opens it with the
    key the library embeds (an empty package key). False when the build made none. */
inline bool installFactoryPackage (const juce::File& dataRoot)
{
    const auto presets = dataRoot.getChildFile ("common").getChildFile ("Presets");
    return presets.createDirectory()
           && juce::File (TAMBOREL_BROWSER_TEST_PACKAGE).copyFileTo (presets.getChildFile ("Presets.orvopkg"));
}

/** A plug-in with a main preset kind over a user folder in the test's root, an editor on the
    desktop and the browser of kind 0 built on that editor as the framework builds it: a hidden
    child at 90 % of the editor. Items are saved through the user source from parameter values,
    so applying one changes parameter 2. */
class BrowserFixture : public ::testing::Test
{
protected:
    /** With the factory package of the tests when asked; the main kind's files carry the
        extension (none by default). */
    explicit BrowserFixture (bool withFactory = false, const juce::String& presetExtension = {})
    {
        if (withFactory)
            factoryInstalled = installFactoryPackage (root.folder);
        plugin.presetExtension = presetExtension;
        plugin.setUp();
        user = plugin.getUserContentSource (0);
        editor.setBounds (0, 0, 1000, 700);
    }

    ~BrowserFixture() override
    {
        browser.reset();
        if (editor.isOnDesktop())
            editor.removeFromDesktop();
    }

    ParameterManager& manager() { return plugin.getParameterManager(); }

    /** Saves the current state with parameter 2 at the value text as a user item. */
    void saveItem (const juce::String& name, const juce::String& value, const juce::StringArray& tags = {})
    {
        ASSERT_NE (user, nullptr);
        manager().setText (2, value);
        ASSERT_TRUE (user->saveItem (name));
        if (! tags.isEmpty())
        {
            ASSERT_TRUE (user->setItemTags (name, tags));
        }
        user->refresh (true);
    }

    /** Builds the browser as the editor does; shown on the desktop when asked. */
    ContentBrowser& makeBrowser (bool onDesktop = false)
    {
        browser = std::make_unique<ContentBrowser> (editor, 0, ContentBrowser::Texts { "main", "preset", "presets" });
        editor.addChildComponent (browser.get());
        browser->setSize ((int) (editor.getWidth() * 0.9), (int) (editor.getHeight() * 0.9));
        if (onDesktop)
        {
            editor.addToDesktop (0);
            editor.setVisible (true);
        }
        TestSupport::pumpMessages();
        return *browser;
    }

    /** Opens it as the framework editor does. */
    void open()
    {
        browser->rememberItemAtOpening();
        FrontWindow::showInEnclosing (editor, browser.get(), FrontWindow::modalAlert);
        browser->setModal (true);
        browser->focusResultsAtCurrentItem();
        if (browser->onShown)
            browser->onShown (browser.get());
        TestSupport::pumpMessages();
    }

    ContentItem* listed (const juce::String& name)
    {
        for (auto* item : browser->getResultsList().getItems())
            if (item->name == name)
                return item;
        return nullptr;
    }

    juce::StringArray listedNames()
    {
        juce::StringArray names;
        for (auto* item : browser->getResultsList().getItems())
            names.add (item->name);
        return names;
    }

    /** A key through the editor's peer, so it reaches the focused component. */
    void press (const juce::KeyPress& key)
    {
        if (auto* peer = editor.getPeer())
            peer->handleKeyPress (key);
        TestSupport::pumpMessages();
    }

    PluginTests::TemporaryRoot root;
    BrowserPlugin plugin { root.folder };
    bool factoryInstalled = false;
    ContentSource* user = nullptr;
    BasePluginEditor editor { plugin };
    std::unique_ptr<ContentBrowser> browser;
};

/** The same with the factory package installed. */
class FactoryBrowserFixture : public BrowserFixture
{
protected:
    FactoryBrowserFixture() : BrowserFixture (true) {}
    void SetUp() override { ASSERT_TRUE (factoryOpened()); }
    ContentSource* factory() { return plugin.getFactoryContentSource (0); }

    /** Whether the built package was installed and opened with the embedded key: four items. */
    ::testing::AssertionResult factoryOpened()
    {
        if (! factoryInstalled)
            return ::testing::AssertionFailure() << "no package at " << TAMBOREL_BROWSER_TEST_PACKAGE;
        if (factory() == nullptr || factory()->getNumItems() != 4)
            return ::testing::AssertionFailure() << "the package does not open with the build's key";
        return ::testing::AssertionSuccess();
    }
};
} // namespace BrowserTests
