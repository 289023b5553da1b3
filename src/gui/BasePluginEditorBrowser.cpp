// The main content browser (preset kind 0), the browsers' saved state and the preset-name commands.

#include "gui/BasePluginEditor.h"

#include "content/ContentSource.h"
#include "content/Preset.h"
#include "browser/BrowserSnapshot.h"
#include "browser/ContentBrowser.h"
#include "core/BasePlugin.h"
#include "gui/ScaledGUI.h"

namespace
{
constexpr int mainKind = 0;
}

void BasePluginEditor::ContentBrowserDeleter::operator() (ContentBrowser* browser) const
{
    delete browser;
}

ContentBrowser* BasePluginEditor::getContentBrowser (int)
{
    return contentBrowser.get();
}

void BasePluginEditor::createContentBrowser()
{
    contentBrowser.reset();
    contentBrowser.reset (new ContentBrowser (*this, mainKind, ContentBrowser::Texts { "main", "preset", "presets" }));
    addChildComponent (contentBrowser.get());
    contentBrowser->setSize ((int) (getWidth() * 0.9), (int) (getHeight() * 0.9));

    presetSnapshot = std::make_shared<BrowserSnapshot>();
    contentBrowser->onShown = [this] (ContentBrowser*) { presetSnapshot->take (plugin, mainKind); };
    contentBrowser->onClosed = [this] (ContentBrowser* browser, bool accepted)
    {
        // The window stack takes a closed window off the editor; the browser stays its hidden child.
        if (browser->getParentComponent() != this)
            addChildComponent (browser);
        if (! accepted)
            presetSnapshot->restore (plugin, mainKind);
    };
    contentBrowser->onContentChanged = [this] (ContentBrowser*) { sendHostDisplayUpdate(); };
}

void BasePluginEditor::fitContentBrowser()
{
    // The browser is built before the first skin sizes the editor: left at 90 % of the default
    // size, it would be a small window in a larger editor whose bottom row no longer fits. Like
    // every window the framework puts over a skin it is laid out in reference units and magnified
    // by the GUI scale, so on a double-size skin its texts and panes are twice as large, not a
    // 100 % layout stretched over twice the room. A skin load closes the browser first, so it is
    // never resized while shown.
    if (contentBrowser != nullptr)
        ScaledGUI::setScaledBounds (*contentBrowser, { contentBrowser->getBoundsInParent().getX(),
                                                       contentBrowser->getBoundsInParent().getY(),
                                                       (int) (getWidth() * 0.9), (int) (getHeight() * 0.9) });
}

void BasePluginEditor::closeContentBrowser (bool accepted)
{
    if (contentBrowser != nullptr)
        contentBrowser->close (accepted);
}

void BasePluginEditor::deleteContentBrowserJob()
{
    if (contentBrowser != nullptr)
        contentBrowser->deleteRunningJob();
}

void BasePluginEditor::openContentBrowser()
{
    if (contentBrowser == nullptr)
        return;
    if (contentBrowser->isShowing())
    {
        contentBrowser->close (true);
        return;
    }
    // The browser remembers the current item, is shown modally with Return and Escape acting on
    // it, and its results list takes the focus at the current item.
    contentBrowser->rememberItemAtOpening();
    FrontWindow::showInEnclosing (*this, contentBrowser.get(), FrontWindow::modalAlert);
    contentBrowser->setModal (true);
    contentBrowser->focusResultsAtCurrentItem();
    if (contentBrowser->onShown)
        contentBrowser->onShown (contentBrowser.get());
}

void BasePluginEditor::presetNameCommand (PresetNameDisplay* display, int command)
{
    if (display != presetNameDisplay)
        return;

    switch (command)
    {
        case 1:
        case 2:
        case 8:
            if (contentBrowser != nullptr)
            {
                if (command == 1)
                    contentBrowser->selectPreviousResult();
                else if (command == 2)
                    contentBrowser->selectNextResult();
                else
                    contentBrowser->showSaveDialog (plugin.getPresetName (mainKind));
            }
            break;
        case 4:
            openContentBrowser();
            break;
        case 16:
            if (auto* factory = plugin.getMainFactorySource())
                if (factory->loadItemByName (plugin.getInitPresetName (mainKind)))
                {
                    if (contentBrowser != nullptr)
                        contentBrowser->clearSelection();
                }
            break;
        case 32:
            plugin.reloadCurrentPreset (mainKind);
            break;
        default:
            break;
    }
}

//==================================================================================================
// Browsers' state

juce::ValueTree BasePluginEditor::getBrowsersState()
{
    juce::ValueTree browsers ("Browsers");
    for (int kind = 0; kind < plugin.getNumPresetKinds(); ++kind)
        if (auto* browser = getContentBrowser (kind))
            browsers.appendChild (browser->getState(), nullptr);
    return browsers;
}

void BasePluginEditor::setBrowsersState (const juce::ValueTree& tree)
{
    if (! tree.isValid() || ! tree.hasType ("Browsers"))
        return;
    for (const auto& child : tree)
    {
        const int kind = plugin.findPresetKind (child.getProperty ("name").toString());
        if (auto* browser = getContentBrowser (kind))
            browser->setState (child);
    }
}
