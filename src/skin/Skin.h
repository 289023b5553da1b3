#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ParameterManager;

/** The skin being loaded: serves the GUI description, images, fonts and texts of one skin by entry
    name, checks the description's version, carries the plug-in's parameter manager and the name
    map, and holds the widget factory. One skin lives for one load and is used by one thread at a
    time (the skin loader under the message-manager lock, then the message thread); the built
    components keep what they need and no pointer to the skin. Implementations serve the entries
    (PackageSkin from a package; tests from memory). */
class Skin
{
public:
    explicit Skin (ParameterManager* parameterManager);
    virtual ~Skin();

    /** The decoded image of the entry (exact name), or a null image. */
    virtual juce::Image getImage (const juce::String& name) = 0;
    /** Whether an entry of that name exists, ignoring case ("__desc__" never counts). */
    virtual bool hasEntry (const juce::String& name) = 0;
    /** The whole entry (exact name) as text; empty when missing or for "__desc__". */
    virtual juce::String getText (const juce::String& name) = 0;
    /** The named GUI description as a tree (empty name: the first description); invalid when
        there is none, it is not XML or its root is not "PluginEditor". */
    virtual juce::ValueTree getDescription (const juce::String& name) = 0;
    /** Appends the entry's bytes (exact name) to the block; leaves it alone when missing. */
    virtual void readEntry (const juce::String& name, juce::MemoryBlock& block) = 0;
    /** Called by the factory for every component it built, after registration. */
    virtual void componentCreated (juce::Component*) {}
    /** The entry name getDescription would read for that name (empty name: the first one); empty
        when there is none. Used to keep a description from including itself. */
    virtual juce::String getDescriptionEntryName (const juce::String& name) { return name; }

    /** The description after the version check: the entry point of the skin loader. */
    juce::ValueTree loadDescription (const juce::String& name);
    /** Every entry that an attribute of the description, or of a description it includes (read
        from this skin), names exactly, each once in the order first met: what the widgets built
        from it will ask for. Reads the included descriptions but builds nothing. */
    juce::StringArray findNamedEntries (const juce::ValueTree& description);
    /** The first child of type "Panel", or an invalid tree. */
    static juce::ValueTree findPanelElement (const juce::ValueTree& description);
    /** A font on the typeface of the font entry (made once per name); the default font when the
        skin has no such entry. */
    juce::Font getFont (const juce::String& name);
    ParameterManager* getParameterManager() const noexcept { return parameterManager; }
    /** Ok with an empty message unless the version check failed. */
    const juce::Result& getResult() const noexcept { return result; }
    /** Why the last load gave no description or no panel, in words for the user (the version
        check's message when that failed); empty while nothing failed. Unlike the result, every
        failure of a load sets it. */
    const juce::String& getProblem() const noexcept { return problem; }
    /** Notes why the description loaded last gave no panel: it has no Panel element, or that
        element built none. */
    void notePanelMissing (bool panelElementFound);
    /** Notes why a load was given up before it ended (the reason in words for the user). */
    void noteLoadAbandoned (const juce::String& reason) { problem = reason; }
    /** Reads "id", "gui_ver" and "application" of the description's root. */
    void readDescriptionHeader (const juce::ValueTree& description);

    const juce::String& getApplication() const noexcept { return application; }
    int getGuiVersion() const noexcept { return guiVersion; }
    const juce::Uuid& getId() const noexcept { return id; }

    /** The widget factory: a new component for the element (the caller owns it), registered in
        the name map under its "name", or null for an invalid element or an unknown tag. */
    juce::Component* createComponent (const juce::ValueTree& element);

    /** The component registered under exactly that name, when it is a T. */
    template <typename T>
    T* findComponent (const juce::String& name) const
    {
        return dynamic_cast<T*> (getRegistered (name));
    }

    /** Every registered component that is a T, in no particular order. */
    template <typename T>
    juce::Array<T*> findComponents() const
    {
        juce::Array<T*> found;
        for (juce::HashMap<juce::String, juce::Component*>::Iterator i (nameMap); i.next();)
            if (auto* component = dynamic_cast<T*> (i.getValue()))
                found.add (component);
        return found;
    }

    /** The description being built for an include: false (and nothing pushed) when that entry
        is already being built further up, which would never end. */
    bool beginBuildingSource (const juce::String& entryName);
    void endBuildingSource (const juce::String& entryName);

    /** Containers nested deeper than this build nothing: one description can nest elements only
        so far before the builders' recursion would exhaust the loader thread's stack. */
    static constexpr int maximumNestingDepth = 48;

    /** The code's own description version. */
    static constexpr const char* codeVersionText = "1.1.1";

protected:
    juce::Component* getRegistered (const juce::String& name) const;
    /** Why getDescription gave no description of that name; asked only after it failed. */
    virtual juce::String describeMissingDescription (const juce::String& name);
    /** "GUI description" followed by the entry name in quotes, when there is one. */
    static juce::String descriptionCalled (const juce::String& entryName);

    juce::HashMap<juce::String, juce::Component*> nameMap;
    ParameterManager* const parameterManager;
    std::vector<std::pair<juce::String, juce::Typeface::Ptr>> fontCache;
    juce::Result result { juce::Result::ok() };
    juce::String problem;
    juce::String loadedEntryName;
    juce::String application;
    int guiVersion = 0;
    juce::Uuid id;

private:
    juce::Component* buildComponent (const juce::ValueTree& element);
    struct NamedEntries;
    void collectNamedEntries (const juce::ValueTree& element, NamedEntries& entries, int depth);

    juce::StringArray sourcesBeingBuilt;
    int nestingDepth = 0;

    JUCE_DECLARE_NON_COPYABLE (Skin)
};
