#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's stack of in-editor windows (dialogs, popups, tooltips, setup windows), all child
    components laid over the owner: it places a window relative to a target, keeps it on top,
    dims the owner behind modal windows, closes transient windows on a click elsewhere, notices
    windows hidden or deleted by anybody and tells the opener when its window has gone.
    Any component inside the owner finds the stack by walking up its parents. Message thread.

    Modes: 0 transient (closed by an outside click), 1 plain, 2 and 3 modal (with the cover). */
class FrontWindow
{
public:
    enum Mode
    {
        transient = 0,
        plain = 1,
        modal = 2,
        modalAlert = 3,
    };

    /** Told when a window of the stack was closed. The window has been hidden and taken off the
        owner; the cause is the component whose click closed a transient window, or null. The
        callback may delete the window; the stack touches nothing of it afterwards. */
    class Callback
    {
    public:
        virtual ~Callback() = default;
        virtual void frontWindowClosed (juce::Component* window, juce::Component* cause) = 0;
    };

    explicit FrontWindow (juce::Component& owner);
    /** Releases every entry without hiding its window or calling back. */
    ~FrontWindow();

    /** The stack of the component or of its nearest ancestor that is one; null outside. */
    static FrontWindow* findFor (juce::Component* component);
    /** Shows the window centred on the owner of the anchor's stack. */
    static void showInEnclosing (juce::Component& anchor, juce::Component* window, int mode);
    /** Shows a transient window placed against the target in the anchor's stack. */
    static void showTransientInEnclosing (juce::Component& anchor, juce::Component* window, juce::Component* target,
                                          juce::Justification windowJustification,
                                          juce::Justification targetJustification, juce::Point<int> offset);

    /** Places the window against the target (null = the owner) and pushes it, with the anchor as
        callback when it is one. A null window does nothing. */
    void showWindow (juce::Component& anchor, juce::Component* window, juce::Component* target,
                     const juce::Justification& windowJustification, const juce::Justification& targetJustification,
                     const juce::Point<int>& offset, int mode);
    void pushWindow (juce::Component* window, int mode, Callback* callback);
    /** Closes the transient windows on top, then the window; false when it has no entry. */
    bool removeWindow (juce::Component* window);
    /** Closes the run of transient windows at the top. */
    void closeTransientWindows (juce::Component* cause);
    void closeAll();
    bool contains (juce::Component* window) const;

    int getNumWindows() const noexcept { return entries.size(); }
    juce::Component& getOwner() const noexcept { return owner; }
    /** The dimming cover behind modal windows (for those who check what it covers). */
    juce::Component& getCover() noexcept { return cover; }

private:
    struct Entry
    {
        juce::WeakReference<juce::Component> window;
        int mode = 0;
        Callback* callback = nullptr;
        /** Put in the owner's middle, and where: it is put there again when the owner's size
            changes, unless it has been moved since. */
        bool centredOnOwner = false;
        juce::Point<int> placedAt;
    };

    class Hider : public juce::MouseListener,
                  public juce::ComponentListener,
                  public juce::AsyncUpdater
    {
    public:
        explicit Hider (FrontWindow& owner) : stack (owner) {}
        void arm() { triggerAsyncUpdate(); }
        void disarm();
        void handleAsyncUpdate() override;
        void mouseDown (const juce::MouseEvent&) override;
        void componentVisibilityChanged (juce::Component&) override;
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
        void componentBeingDeleted (juce::Component&) override;
        void componentParentHierarchyChanged (juce::Component&) override;

    private:
        FrontWindow& stack;
        bool armed = false;
    };

    class Cover : public juce::Component
    {
    public:
        Cover();
        void paint (juce::Graphics&) override;
        void parentSizeChanged() override;
    };

    static bool isModal (int mode) noexcept { return mode == modal || mode == modalAlert; }
    /** Where the window goes against the target (null = the owner), in the owner's coordinates
        divided by the window's scale. */
    juce::Point<int> placementOf (const juce::Component& window, juce::Component* target,
                                  const juce::Justification& windowJustification,
                                  const juce::Justification& targetJustification, const juce::Point<int>& offset) const;
    void ownerResized();
    /** Closes an entry already taken off the stack. */
    void closeEntry (const Entry& entry, juce::Component* cause);
    /** Closes entries already taken off the stack, top first, as long as the stack lives. */
    void closeEntries (const juce::Array<Entry>& taken, juce::Component* cause);
    void handleClick (juce::Component* clicked);

    juce::Component& owner;
    Hider hider { *this };
    Cover cover;
    juce::Array<Entry> entries;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FrontWindow)
    JUCE_DECLARE_NON_COPYABLE (FrontWindow)
};
