#pragma once

#include "browser/BrowserPaneHost.h"
#include "content/AsyncNotification.h"
#include "gui/GlobalGuiTheme.h"
#include "gui/TextButtonWithIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ContentSource;

/** The "Sources" block of a content browser: one row per content source that switches it on or
    off for the search, a menu per source (reload, remove, rewrite), the default writable source
    and the sources' part of the browser state. It coalesces the sources' change reports.
    Message thread. */
class SourcesManager : public juce::Component
{
public:
    /** One source's row: its name with a person (writable) or factory (read-only) icon. */
    class Item : public TextButtonWithIcon
    {
    public:
        Item (SourcesManager& owner, ContentSource* source);
        ~Item() override;

        void refreshColours();

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void lookAndFeelChanged() override;
        void colourChanged() override;

        SourcesManager& manager;
        ContentSource* source = nullptr;

    private:
        juce::SharedResourcePointer<GlobalGuiTheme> theme;
        bool recolouring = false;
    };

    explicit SourcesManager (BrowserPaneHost* browser);
    ~SourcesManager() override;

    std::function<void()> onSourceAdded;
    std::function<void()> onSourceRemoved;
    std::function<void()> onSourceActivated;
    std::function<void()> onSourceDeactivated;
    /** Sources reported changed items; once for any number of reports before the call. */
    std::function<void()> onSourcesChanged;
    std::function<void (ContentSource*)> onRemoveRequested;
    std::function<void (ContentSource*)> onRewriteRequested;
    /** Told at once, inside the source's report, that its records may be gone (the results
        list must not touch them until it takes new results). */
    std::function<void (ContentSource*)> onItemsInvalidated;

    /** Refreshes the source and listens to its reports; the caller appends it to `sources` first
        and rebuilds the rows afterwards. */
    void addSource (ContentSource* source);
    void rebuildItems();
    void layoutRows();
    /** Every source's own tags followed by its user tags, each once. */
    juce::StringArray getAllTags() const;

    /** The source menu for a row, as it would open. */
    juce::PopupMenu createItemMenu (const Item& row) const;
    void showItemMenu (Item& row);
    void itemMenuChosen (ContentSource* source, int result);

    juce::ValueTree getState() const;
    /** Each source the state names (as on, or in its list of sources) is switched as it says;
        one it names nowhere is switched on. */
    void setState (const juce::ValueTree& state);

    BrowserPaneHost* getBrowser() const noexcept { return browser; }
    AsyncNotification& getChangeNotification() noexcept { return changeNotification; }
    ContentSource* getMenuSource() const noexcept { return menuSource; }

    int width = 0;
    juce::Array<ContentSource*> sources;
    juce::OwnedArray<Item> rows;
    ContentSource* defaultWritableSource = nullptr;

    static constexpr int rowHeight = 20;

    void enablementChanged() override { repaint(); }

private:
    BrowserPaneHost* browser = nullptr;
    ContentSource* menuSource = nullptr;
    AsyncNotification changeNotification;
    std::unique_ptr<juce::Component> menuTarget;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SourcesManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourcesManager)
};
