#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class BasePlugin;
class ContentItem;

/** What the content browser's panes (results list, item pane, sources pane, filter pane) ask of
    the browser that owns them. The browser window implements it; the panes know nothing else of
    it, so they can be built and tested without a whole window. Message thread, except where a
    function says otherwise. */
class BrowserPaneHost
{
public:
    virtual ~BrowserPaneHost() = default;

    /** The content kind the browser lists. */
    virtual int getKind() const = 0;

    /** The plug-in that owns the browser: its temporary folder (items dragged out are exported
        there) and its hidden developer mode (hasSuperpowers). */
    virtual BasePlugin& getPlugin() const = 0;

    /** Whether files dragged over the results list would be imported. */
    virtual bool acceptsDroppedFiles (const juce::StringArray& filePaths) = 0;

    /** Imports files dropped onto the results list (a background job); false when refused. */
    virtual bool importFiles (const juce::StringArray& filePaths) = 0;

    /** Items may be dragged out of the results list. */
    virtual bool canDragItemsOut() const = 0;

    /** Items dragged out may be dropped outside the plug-in as files. */
    virtual bool canDropItemsAsFiles() const = 0;

    /** The content of the item pane's "Extra" section for the current item; null for none. */
    virtual std::unique_ptr<juce::Component> createExtraInfoComponent (const ContentItem& item) = 0;
};
