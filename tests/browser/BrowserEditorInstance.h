#pragma once

#include "BrowserFixture.h"

#include <functional>

namespace BrowserTests
{
/** A plug-in instance with its factory package, a skin, two saved user items ("Kick" and
    "Snare"), and its editor made as the plug-in makes it, with the browser of the main kind. The
    skin is one empty (unread) package so the editor raises no alert, unless the test installs its
    own into the "Skins" folder. */
struct EditorInstance
{
    using SkinInstaller = std::function<void (const juce::File& skinsFolder)>;

    explicit EditorInstance (const SkinInstaller& installSkins = {})
    {
        factoryInstalled = installFactoryPackage (root.folder);
        plugin.setUp();
        const auto skins = plugin.getNamedFolder ("AppData").getChildFile ("Skins");
        if (installSkins)
        {
            installSkins (skins);
        }
        else
        {
            const auto skin = skins.getChildFile ("Default").getChildFile ("1200.orvoskin");
            skin.getParentDirectory().createDirectory();
            skin.replaceWithText ("");
        }

        auto* user = plugin.getUserContentSource (0);
        for (const auto& [name, value] : { std::pair<const char*, const char*> { "Kick", "61" }, { "Snare", "5" } })
        {
            plugin.getParameterManager().setText (2, value);
            user->saveItem (name);
        }
        user->refresh (true);
        plugin.postInitialise();
        editor = BasePluginEditor::of (plugin);
    }

    ~EditorInstance()
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();
        plugin.deleteEditor();
    }

    void show()
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
        TestSupport::pumpMessages();
    }

    ContentBrowser* browser() const { return editor != nullptr ? editor->getContentBrowser (0) : nullptr; }

    ContentItem* listed (const juce::String& name) const
    {
        for (auto* item : browser()->getResultsList().getItems())
            if (item->name == name)
                return item;
        return nullptr;
    }

    juce::String value() { return plugin.getParameterManager().getText (2); }

    PluginTests::TemporaryRoot root;
    BrowserPlugin plugin { root.folder };
    bool factoryInstalled = false;
    BasePluginEditor* editor = nullptr;
};
} // namespace BrowserTests
