/*
 * Stands in for the browser that hosts the panes. Each call a pane makes is appended to a public
 * vector, and each answer comes from a public field that the test sets beforehand.
 * acceptsDroppedFiles and importFiles both answer with the one acceptDrops flag. The extra info
 * component comes from makeExtra when one is set.
 */
#pragma once

#include "browser/BrowserPaneHost.h"
#include "content/ContentItem.h"
#include "core/BasePlugin.h"

#include <functional>
#include <memory>
#include <vector>

namespace BrowserTests
{
/** The browser seen by the panes in the tests: it records what the panes ask and answers with
    what the test sets. */
class PaneTestHost : public BrowserPaneHost
{
public:
    explicit PaneTestHost (BasePlugin& owner, int contentKind = 0) : plugin (owner), kind (contentKind) {}

    int getKind() const override { return kind; }
    BasePlugin& getPlugin() const override { return plugin; }

    bool acceptsDroppedFiles (const juce::StringArray& filePaths) override
    {
        askedToAccept.push_back (filePaths);
        return acceptDrops;
    }

    bool importFiles (const juce::StringArray& filePaths) override
    {
        imported.push_back (filePaths);
        return acceptDrops;
    }

    bool canDragItemsOut() const override { return dragOut; }
    bool canDropItemsAsFiles() const override { return dropAsFiles; }

    std::unique_ptr<juce::Component> createExtraInfoComponent (const ContentItem& item) override
    {
        extraRequests.push_back (item.name);
        // With no makeExtra the pane gets nullptr and shows no extra component, but the request is
        // still logged in extraRequests.
        return makeExtra ? makeExtra (item) : nullptr;
    }

    BasePlugin& plugin;
    int kind;
    bool acceptDrops = true, dragOut = true, dropAsFiles = true;
    std::function<std::unique_ptr<juce::Component> (const ContentItem&)> makeExtra;
    std::vector<juce::StringArray> askedToAccept, imported;
    std::vector<juce::String> extraRequests;
};
} // namespace BrowserTests
