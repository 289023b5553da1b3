#pragma once

#include "browser/BrowserPaneHost.h"
#include "content/FilterDesign.h"
#include "browser/FiltersEditor.h"
#include "browser/IconButton.h"
#include "browser/ItemInfo.h"
#include "browser/PaneBlockHeader.h"
#include "browser/ResultsList.h"
#include "browser/SearchInput.h"
#include "browser/SourcesManager.h"
#include "gui/AlertWindow.h"
#include "gui/DefaultLookAndFeel.h"
#include "gui/GlobalGuiTheme.h"
#include "gui/HorizontalLine.h"
#include "gui/InputTextWindow.h"
#include "gui/ProgressAlert.h"
#include "gui/WindowComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class BasePlugin;
class BasePluginEditor;
class ContentSource;
class FilterComp;

/** The in-editor window over the items of one content kind: sources and tag filter on the left,
    the results in the centre, the current item's information on the right, and a search box, two
    toggles, Cancel and OK below. A selected item is applied at once (one the mouse selects, once
    its press ends, unless a drag took it elsewhere); OK keeps it, Cancel reselects the item that
    was current at opening and lets the host restore what it saved then.
    The browser is created with its editor, shown and hidden, and never rebuilt; the window stack
    shows it but never owns it.

    The host (the editor) opens it: rememberItemAtOpening, show, setModal, focusResultsAtCurrentItem,
    then onShown. Derived browsers (scenes, sequencer patterns) override the four hooks and
    alertClosed; the pattern browser also the two that follow where its items load into. Message
    thread, except the job bodies, which run on the job window's thread. */
class ContentBrowser : public WindowComponent,
                       public Orvo::AlertWindow::Caller,
                       public BrowserPaneHost
{
public:
    /** "Save " + category + " " + item is the save prompt's title; items is for the host. */
    struct Texts
    {
        juce::String category, item, items;
    };

    class ContentPanel;
    class Resizer;
    class FocusTraverser;
    class AsyncUpdateFilterDesign;

    ContentBrowser (BasePluginEditor& editor, int kind, const Texts& texts);
    /** Deletes a running job window first (which waits for its job), then the rest. */
    ~ContentBrowser() override;

    //==============================================================================================
    // Callbacks the host sets; an empty one is skipped.

    /** After the host opened the browser; the host takes its snapshot here. */
    std::function<void (ContentBrowser*)> onShown;
    /** Once per close, after the window was hidden; with accepted false the host restores. */
    std::function<void (ContentBrowser*, bool accepted)> onClosed;
    /** Something the host saves with its state changed. */
    std::function<void (ContentBrowser*)> onContentChanged;
    /** The import job handed a file to importOtherFile (job thread, message-manager lock held). */
    std::function<void (ContentBrowser*, const juce::File&)> onOtherFileImported;
    /** The rewrite job starts: called on the job's thread. */
    std::function<void (ContentBrowser*)> onRewriteStarted;
    /** The rewrite job's completion (message thread). */
    std::function<void (ContentBrowser*)> onRewriteFinished;

    //==============================================================================================
    // Hooks for derived browsers.

    /** The item pane's "Extra" section for an item; none in the base. */
    std::unique_ptr<juce::Component> createExtraInfoComponent (const ContentItem& item) override;
    /** The sources pane's "Remove" for a removable source; true when it was removed. Base: false. */
    virtual bool removeSource (ContentSource* source);
    /** Files dropped onto the results list: starts the import job; false when refused. */
    bool importFiles (const juce::StringArray& filePaths) override;
    /** A dropped file with the other-file extension (import job thread, message-manager lock
        held). Base: nothing. */
    virtual void importOtherFile (const juce::File& file);

    //==============================================================================================
    // BrowserPaneHost

    int getKind() const override { return kind; }
    BasePlugin& getPlugin() const override { return plugin; }
    bool acceptsDroppedFiles (const juce::StringArray& filePaths) override;
    bool canDragItemsOut() const override { return dragItemsOut; }
    bool canDropItemsAsFiles() const override { return dropItemsAsFiles; }

    //==============================================================================================
    // Opening and closing

    /** Remembers the results list's current item as (source, name): Cancel reselects it. */
    void rememberItemAtOpening();
    /** The item at opening, following renames; empty when there was none. */
    const ResultsList::ItemKey& getItemAtOpening() const noexcept { return itemAtOpening; }
    /** While set, Escape clicks Cancel and Return clicks OK. */
    void setModal (bool shouldBeModal) noexcept { modal = shouldBeModal; }
    bool isModal() const noexcept { return modal; }
    /** Scrolls the results list to its current item and gives it the keyboard focus. */
    void focusResultsAtCurrentItem();
    /** When showing: on false reselects the item at opening; hides; abandons an edit of the item
        pane; calls onClosed. Nothing when not showing. */
    void close (bool accepted);

    //==============================================================================================
    // Selection commands of the preset-name displays

    bool selectPreviousResult();
    bool selectNextResult();
    /** No selection, no item information, nothing loaded. */
    void clearSelection();
    /** The selection was dragged to a target that used it as it saw fit, and the host now holds
        the item where this browser loads its items (null: none of them): the list shows that
        item as the applied one, or else puts back the selection last applied. Nothing loads. */
    void showAppliedAfterDrop (ContentItem* heldByHost);

    //==============================================================================================
    // Search and refresh

    /** The sources' items that pass the toggles, the text and the active filter, to the list. */
    void search();
    /** Rebuilds the taxonomy when the sources' tags call for it, reapplies the filter selection,
        searches, brings the item pane up to date and selects the pending item. */
    void refresh();
    /** Posts the design a filter component shows, every operator Any, as the new taxonomy. */
    void adoptTaxonomy (const FilterComp& component);
    void handleTagRenamed (const FilterComp& component, const juce::String& oldTag, const juce::String& newTag);
    void handleTagMoved (const FilterComp& component, const juce::String& tag, const juce::String& targetGroup);
    /** The taxonomy waiting for delivery. */
    AsyncUpdateFilterDesign& getTaxonomyUpdate() noexcept { return *taxonomyUpdate; }

    /** Reloads "User.filter" into the tag filter when it changed on disk since this browser read
        or wrote it (another instance wrote it); called before a refresh merges the user design
        and before a delivery saves it. True when it was read again. */
    bool reloadUserDesignIfChanged();

    //==============================================================================================
    // Saving (the current state of the kind as an item of the default writable source)

    /** Opens the name prompt; nothing without a default writable source. */
    void showSaveDialog (const juce::String& suggestedName);
    void saveOverExisting (const juce::String& name);
    /** The prompt, the overwrite question and the save-error message; true when the alert was one
        of them. */
    bool savingAlertClosed (Orvo::AlertWindow* alert, int result);

    Orvo::InputTextWindow* getSavePrompt() const noexcept { return savePrompt.get(); }
    Orvo::AlertWindow* getOverwriteQuestion() const noexcept { return overwriteQuestion.get(); }
    Orvo::AlertWindow* getSaveErrorAlert() const noexcept { return saveErrorAlert.get(); }
    /** The message of the last selected item that could not be loaded; null when closed. */
    Orvo::AlertWindow* getLoadErrorAlert() const noexcept { return loadErrorAlert.get(); }
    /** The message of the last edit of the user's groups, or rename of a tag, whose file could
        not be written; null when closed. */
    Orvo::AlertWindow* getWriteFailureAlert() const noexcept { return writeFailureAlert.get(); }
    const juce::String& getPendingSaveName() const noexcept { return pendingSaveName; }
    const juce::String& getPendingSelectName() const noexcept { return pendingSelectName; }
    void setPendingSelectName (const juce::String& name) { pendingSelectName = name; }

    //==============================================================================================
    // Background jobs (import, delete, rewrite) behind a progress window

    /** Import job body (job thread). */
    void runImportJob (std::atomic<float>& progress);
    /** Import completion (message thread). */
    void importFinished();
    /** The results list confirmed a delete of its selection. */
    void startDeleteJob();
    /** The sources pane asked for a rewrite of a source. */
    void startRewriteJob (ContentSource* source);
    /** Rewrite job body (job thread). */
    void runRewriteJob (std::atomic<float>& progress);
    /** The running job window closed: deletes it, then refreshes when a source changed meanwhile. */
    void jobWindowClosed();

    Orvo::ProgressAlert* getRunningJob() const noexcept { return runningJob.get(); }
    /** Deletes the running job window, which waits for its job (the editor's destructor first). */
    void deleteRunningJob() { runningJob.reset(); }
    ContentSource* getRewriteSource() const noexcept { return rewriteSource; }
    const juce::StringArray& getImportedNames() const noexcept { return importedNames; }
    const juce::StringArray& getDroppedFiles() const noexcept { return droppedFiles; }

    //==============================================================================================
    // State

    /** The "ContentBrowser" element: name, pane widths, expanded blocks, search, toggles, and the
        sources pane's and tag filter's elements. */
    juce::ValueTree getState() const;
    /** Applies an element of this browser's type and name; ignores any other. */
    void setState (const juce::ValueTree& state);

    /** Changes the name the state element is matched by; not the component name or the title. */
    void setName (const juce::String& newName) override;
    const juce::String& getBrowserName() const noexcept { return browserName; }

    //==============================================================================================
    // What derived browsers and hosts reach

    /** A dropped file with this extension goes to importOtherFile; empty in the base browser. */
    void setOtherFileExtension (const juce::String& extension) { otherFileExtension = extension; }
    const juce::String& getOtherFileExtension() const noexcept { return otherFileExtension; }

    BasePluginEditor& getEditor() const noexcept { return editor; }
    const Texts& getTexts() const noexcept { return texts; }
    const juce::File& getUserPresetsFolder() const noexcept { return userPresetsFolder; }
    const juce::File& getContentSettingsFolder() const noexcept { return contentSettingsFolder; }
    const FilterDesign& getFactoryDesign() const noexcept { return factoryDesign; }

    ResultsList& getResultsList() noexcept { return resultsList; }
    SourcesManager& getSourcesManager() noexcept { return sourcesManager; }
    FiltersEditor& getFiltersEditor() noexcept { return filtersEditor; }
    ItemInfo& getItemInfo() noexcept { return itemInfo; }
    ContentPanel& getContentPanel() noexcept { return *contentPanel; }
    SearchInput& getSearchInput() noexcept { return searchInput; }
    IconButton& getPinnedToggle() noexcept { return pinnedToggle; }
    IconButton& getFavouriteToggle() noexcept { return favouriteToggle; }
    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    Resizer& getLeftResizer() noexcept { return *leftResizer; }
    Resizer& getRightResizer() noexcept { return *rightResizer; }
    int getLeftPaneWidth() const noexcept { return leftPaneWidth; }
    int getRightPaneWidth() const noexcept { return rightPaneWidth; }
    /** Whether the item pane is laid out (an item is current in it). */
    bool isRightPaneShown() const;

    static constexpr int minPaneWidth = 150;
    static constexpr int maxPaneWidth = 300;
    static constexpr int bottomRowHeight = 25;

    //==============================================================================================
    void lookAndFeelChanged() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    /** The save prompt, the overwrite question and the job window report here. */
    void alertClosed (Orvo::AlertWindow* alert, int result) override;

protected:
    /** The list goes back to what was applied where this browser loads its items, which may
        have moved since the selection was last applied there (the pattern browser loads into the
        selected pattern slot, which the user may have chosen anew): when it moved, true, with the
        item held there now (null: none of the listed ones). */
    virtual bool findItemHeldSinceMoved (ContentItem*& held);
    /** The selection just became the one applied where the browser loads its items now. */
    virtual void appliedSelectionRemembered() {}

    /** Whether a source change reported while a job window was open still waits for a refresh. */
    bool refreshAfterJob = false;

    BasePluginEditor& editor;
    BasePlugin& plugin;
    const int kind;
    juce::String browserName;
    juce::File userPresetsFolder, contentSettingsFolder;
    FilterDesign factoryDesign;

    //==============================================================================================
    // Saving and jobs' members (their files use them directly)
    std::unique_ptr<Orvo::InputTextWindow> savePrompt;
    std::unique_ptr<Orvo::AlertWindow> overwriteQuestion;
    std::unique_ptr<Orvo::AlertWindow> saveErrorAlert;
    std::unique_ptr<Orvo::AlertWindow> loadErrorAlert;
    std::unique_ptr<Orvo::AlertWindow> writeFailureAlert;
    // What the open write failure message tells: each heading's title and files, in told order.
    std::vector<std::pair<juce::String, juce::StringArray>> toldWriteFailures;
    juce::String pendingSaveName, pendingSelectName;
    juce::StringArray importedNames;
    juce::StringArray droppedFiles;
    ContentSource* rewriteSource = nullptr;

    const Texts texts;
    juce::String otherFileExtension;
    const bool dragItemsOut = true;
    const bool dropItemsAsFiles = true;

private:
    friend class ContentPanel;
    friend class FocusTraverser;

    void installCallbacks();
    void addSources();
    void applySelection();
    void sourcesChanged();
    void editModeChanged();
    void showFilterTitleMenu();
    void filterTitleMenuChosen (int result);
    void setPaneWidth (int& width, int newWidth);
    void setControlsEnabled (bool enabled);
    void updateItemInfoFromSources();
    void deliverTaxonomy (const FilterDesign& pending);
    void postTaxonomy (const FilterDesign& design);
    /** Tells the files that could not be written, one line each, under the title. A message still
        open is replaced by one that names its files and then these: under one heading when the
        titles are the same, else each title heads its own files and the message's title names
        them all. Nothing when none failed. */
    void tellWriteFailures (const juce::String& title, const juce::StringArray& failures);
    ContentItem* startingItem() const;
    void saveAnswered (int result);
    void overwriteAnswered (int result);
    /** A refused save must not look saved: "Save error" names the item. */
    void showSaveError (const juce::String& name);
    /** A name as the browser's messages show it: long names cut to 63 characters and "...". */
    static juce::String shownName (const juce::String& name);

    /** The selection of the last item that loaded (or of no item): a selected item that cannot be
        loaded must not look loaded, so this selection comes back, and nothing is loaded again. */
    struct AppliedSelection
    {
        std::vector<ResultsList::ItemKey> selected;
        ResultsList::ItemKey current;
    };
    void rememberAppliedSelection();
    void restoreAppliedSelection();
    /** "Load error": the item can't be loaded. */
    void showLoadError (const juce::String& name);

    juce::SharedResourcePointer<GlobalGuiTheme> colourScheme;
    DialogButtonLF dialogButtonLookAndFeel;

    ItemInfo itemInfo { this };
    ResultsList resultsList { this, &itemInfo };
    SourcesManager sourcesManager { this };
    FiltersEditor filtersEditor;
    std::unique_ptr<ContentPanel> contentPanel;
    SearchInput searchInput { "Find preset..." };
    IconButton pinnedToggle;
    IconButton favouriteToggle;
    juce::TextButton okButton { "OK" };
    juce::TextButton cancelButton { "Cancel" };

    int leftPaneWidth = 200, rightPaneWidth = 200;
    std::unique_ptr<Resizer> leftResizer, rightResizer;

    ResultsList::ItemKey itemAtOpening;
    bool modal = false;
    AppliedSelection appliedSelection;
    bool restoringSelection = false;

    std::unique_ptr<AsyncUpdateFilterDesign> taxonomyUpdate;
    std::unique_ptr<juce::Component> menuTarget;

    // Last, so that it goes first: the job window waits for its job, which uses the members above.
    std::unique_ptr<Orvo::ProgressAlert> runningJob;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ContentBrowser)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentBrowser)
};

//==================================================================================================
/** The left pane: the "Sources" block (sources pane) and the "Filter" block (tag filter) in a
    scrolling container, each block collapsible under its header. */
class ContentBrowser::ContentPanel : public juce::Component
{
public:
    /** The viewed container; tells the panel when a block changed its size. */
    class Container : public juce::Component
    {
    public:
        explicit Container (ContentPanel& owner) : panel (owner) {}
        void childBoundsChanged (juce::Component*) override;

    private:
        ContentPanel& panel;
    };

    ContentPanel (SourcesManager& sources, FiltersEditor& filters);
    ~ContentPanel() override;

    void resized() override;
    void paint (juce::Graphics&) override;

    Container container { *this };
    juce::Viewport viewport;
    SourcesManager* sourcesManager = nullptr;
    FiltersEditor* filtersEditor = nullptr;
    PaneBlockHeader sourcesHeader { "Sources" };
    HorizontalLine line;
    juce::SharedResourcePointer<GlobalGuiTheme> colourScheme;
    ActivityHeader filterHeader { "Filter" };

    static constexpr int headerHeight = 22;
    static constexpr int rowGap = 5;

private:
    bool layingOut = false;
};

//==================================================================================================
/** The drag bar between two panes: a grip button centred in it; a drag on the bar or the grip
    reports the width at the mouse-down and the horizontal distance dragged. */
class ContentBrowser::Resizer : public juce::Component
{
public:
    Resizer (ContentBrowser& owner, int& paneWidth);
    ~Resizer() override;

    /** (width at the mouse-down, distance dragged, rounded). */
    std::function<void (int startWidth, int delta)> onDragged;

    void resized() override;
    void lookAndFeelChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    juce::DrawableButton grip { "grip", juce::DrawableButton::ImageFitted };
    juce::Colour getGripColour() const noexcept { return gripColour; }
    int* getPaneWidth() const noexcept { return paneWidth; }

private:
    void updateGripImages();

    ContentBrowser& browser;
    int* paneWidth = nullptr;
    int startWidth = 0;
    juce::Colour gripColour { 0xff000000 };
    juce::SharedResourcePointer<GlobalGuiTheme> colourScheme;
};

//==================================================================================================
/** Focus order of the browser: the results list by default and after the browser itself, the
    search box before the list, the list before anything else; while the item pane edits the
    author or the description, that editor everywhere; while it edits the tags, the tag editor by
    default. */
class ContentBrowser::FocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    explicit FocusTraverser (ContentBrowser& owner) : browser (owner) {}

    juce::Component* getDefaultComponent (juce::Component* parentComponent) override;
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;

private:
    juce::Component* editedTextBox() const;

    ContentBrowser& browser;
};

//==================================================================================================
/** One coalescing delivery of the latest posted taxonomy on the message thread. */
class ContentBrowser::AsyncUpdateFilterDesign : public juce::AsyncUpdater
{
public:
    explicit AsyncUpdateFilterDesign (std::function<void (const FilterDesign&)> deliverTo)
        : deliver (std::move (deliverTo))
    {
    }
    ~AsyncUpdateFilterDesign() override { cancelPendingUpdate(); }

    /** Replaces the pending taxonomy and triggers the delivery. */
    void post (const FilterDesign& design)
    {
        pending = design;
        triggerAsyncUpdate();
    }

    const FilterDesign& getPending() const noexcept { return pending; }
    void handleAsyncUpdate() override { deliver (pending); }

private:
    FilterDesign pending;
    std::function<void (const FilterDesign&)> deliver;
};
