#pragma once

#include "browser/FilterComp.h"
#include "content/FilterDesign.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The filter block of the browser's left pane: the tag taxonomy shown in a FilterComp, whose
    clicked tags make the selection that the search filters with. It keeps four designs: the
    factory design (from the factory package), the user design (the file "User.filter"), the
    taxonomy (both combined, what is shown) and the selection ("State"). The browser state
    stores the selection and the on/off switch. Message thread. */
class FiltersEditor : public juce::Component
{
public:
    explicit FiltersEditor (const juce::File& userDesignFile);
    ~FiltersEditor() override;

    std::function<void()> onDesignLoaded;
    /** When the selection changes and when the filter is switched on or off. */
    std::function<void()> onSelectionChanged;

    FilterComp filterComp;
    FilterDesign factoryDesign;
    FilterDesign userDesign;
    FilterDesign taxonomy;
    FilterDesign selection;
    juce::File designFile;
    int width = 0;
    bool active = true;

    void setFactoryDesign (const FilterDesign& design);
    /** Combines the factory design with the user file: factory groups first, then the user
        groups that neither repeat a factory name nor hold factory tags. */
    void loadDesignFile();
    /** Writes the user part of the taxonomy (no factory groups or tags, no unnamed group). A
        failed write keeps the previous file. Groups that another instance wrote into the file
        since this one last read or wrote it join the taxonomy first, so they are not lost. */
    bool saveDesignFile();
    /** True when the user part of the taxonomy differs from what the file held when this editor
        last read or wrote it: an edit of the user's groups that a failed save would lose. */
    bool hasUnsavedUserGroups() const;
    /** Another instance (another track) may have written the file since this one read or wrote
        it: reads the user design again when the file's text changed. True when it did. */
    bool reloadUserDesignIfChangedOnDisk();
    /** The taxonomy the browser builds after a refresh or an edit in the filter block. */
    void setTaxonomy (const FilterDesign& design);

    /** Restricted to the taxonomy; notifies when it differs from the selection. */
    void setSelection (FilterDesign design);
    void updateShownDesign();
    void updateTagStates();
    void setActive (bool shouldBeActive);
    void setWidth (int newWidth);

    juce::ValueTree getState() const;
    void setState (const juce::ValueTree& state);

    void childBoundsChanged (juce::Component*) override;

private:
    void tagStatesChanged();
    /** The user groups of a design text: without factory groups and factory tags. */
    FilterDesign userPartOf (const juce::String& text) const;
    /** What the file keeps of the taxonomy: no factory groups or tags, no unnamed group. */
    FilterDesign userPartOfTaxonomy() const;
    juce::String readDesignFileText() const;

    /** The file's text as this editor last read or wrote it. */
    juce::String knownFileText;
};
