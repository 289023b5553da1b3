/*
 * Keeps the browser's tag taxonomy, which is the factory design merged with the groups of a user
 * design file, and a selection design named State that is restricted to it; one FilterComp shows
 * both. Clicks on tags and operators come back through tagStatesChanged and become the new
 * selection. Changes to the taxonomy restrict the selection, rebuild the shown rows and reapply
 * the tag states. knownFileText holds the file text last read or written, so a save first notices
 * and merges what another instance wrote. The selection and the active flag round-trip through a
 * ValueTree.
 */
#include "browser/FiltersEditor.h"

#include "core/BasePlugin.h"
#include "core/XmlDocumentReader.h"

namespace
{
const juce::Identifier stateType ("FiltersEditor");
const juce::Identifier activeProperty ("active");
} // namespace

FiltersEditor::FiltersEditor (const juce::File& userDesignFile)
    : designFile (userDesignFile)
{
    selection.name = "State";
    loadDesignFile();

    filterComp.onTagStatesChanged = [this] { tagStatesChanged(); };
    filterComp.onOperatorChanged = [this] { tagStatesChanged(); };
    filterComp.groupsEditable = true;
    filterComp.updateRows();
    // Marks stay hidden and no tag is mixed or locked: in this editor a tag is either selected or
    // not.
    filterComp.setTagStates (true, false, {}, {}, {});
    filterComp.showOperators = true;
    filterComp.updateRows();
    filterComp.menusEnabled = true;
    addAndMakeVisible (filterComp);
}

FiltersEditor::~FiltersEditor() = default;

void FiltersEditor::setFactoryDesign (const FilterDesign& design)
{
    // An unchanged factory design skips the reload. A new one is also handed to the FilterComp so
    // rows tell factory groups apart, and the file is read again because the user part is taken
    // relative to the factory design.
    if (design.equals (factoryDesign))
        return;
    factoryDesign = design;
    filterComp.readOnlyDesign = design;
    loadDesignFile();
}

void FiltersEditor::loadDesignFile()
{
    knownFileText = readDesignFileText();
    userDesign = userPartOf (knownFileText);

    auto combined = factoryDesign;
    combined.merge (userDesign);
    // The selection, the states and the rows are only touched when the merge differs from the
    // current taxonomy.
    if (! taxonomy.equals (combined))
    {
        taxonomy = combined;
        setSelection (selection.restrictedTo (taxonomy));
        updateTagStates();
        updateShownDesign();
    }

    if (onDesignLoaded != nullptr)
        onDesignLoaded();
    // Runs even when nothing changed; updateShownDesign rebuilds rows only when the shown design
    // differs.
    updateShownDesign();
}

bool FiltersEditor::saveDesignFile()
{
    if (reloadUserDesignIfChangedOnDisk())
    {
        // Groups another instance added since: their tags leave the unnamed group (tags nobody
        // had placed), then the groups join as a user file's groups do.
        auto merged = taxonomy;
        for (const auto& group : userDesign.groups)
            if (merged.findGroup (group.name) == nullptr)
                if (auto* unnamed = merged.findGroup ({}))
                    for (const auto& tag : group.tags)
                        unnamed->tags.removeString (tag);
        merged.merge (userDesign);
        // An unnamed group emptied by this is dropped.
        if (auto* unnamed = merged.findGroup ({}); unnamed != nullptr && unnamed->tags.isEmpty())
            merged.removeGroupsNamed (juce::StringArray (juce::String()));
        if (! merged.equals (taxonomy))
        {
            taxonomy = merged;
            setSelection (selection.restrictedTo (taxonomy));
            updateShownDesign();
            updateTagStates();
        }
    }

    // Only the user part is written. On failure false is returned and knownFileText is kept, so
    // the next save still compares against the old file.
    const auto xml = writeFilterDesign (userPartOfTaxonomy()).createXml();
    if (xml == nullptr || ! BasePlugin::writeXmlFile (*xml, designFile))
        return false;

    // What this editor wrote is what the file holds now.
    knownFileText = readDesignFileText();
    userDesign = userPartOf (knownFileText);
    return true;
}

FilterDesign FiltersEditor::userPartOfTaxonomy() const
{
    auto user = taxonomy;
    // Factory tags are removed from every group, then the factory groups and the unnamed group go,
    // so the file holds only groups and tags the factory design lacks.
    user.removeTags (factoryDesign.getAllTags());
    user.removeGroupsNamed (factoryDesign.getGroupNames());
    user.removeGroupsNamed (juce::StringArray (juce::String()));
    return user;
}

bool FiltersEditor::hasUnsavedUserGroups() const
{
    auto held = userDesign;
    // The unnamed group is dropped here too, as userPartOfTaxonomy never holds it.
    held.removeGroupsNamed (juce::StringArray (juce::String()));
    return ! userPartOfTaxonomy().equals (held);
}

bool FiltersEditor::reloadUserDesignIfChangedOnDisk()
{
    const auto text = readDesignFileText();
    // A file that becomes unreadable reads as empty, and it counts as changed when the known text
    // was not empty.
    if (text == knownFileText)
        return false;
    knownFileText = text;
    userDesign = userPartOf (text);
    return true;
}

FilterDesign FiltersEditor::userPartOf (const juce::String& text) const
{
    auto design = readFilterDesignText (text);
    design.removeGroupsNamed (factoryDesign.getGroupNames());
    design.removeTags (factoryDesign.getAllTags());
    return design;
}

juce::String FiltersEditor::readDesignFileText() const
{
    // A missing or unreadable file reads as an empty text, and so does one too long for the
    // reader, which is not read at all (UTF-16 with its byte-order mark decodes as well).
    return XmlDocumentReader::readFileText (designFile);
}

void FiltersEditor::setTaxonomy (const FilterDesign& design)
{
    if (taxonomy.equals (design))
        return;
    taxonomy = design;
    setSelection (selection.restrictedTo (taxonomy));
    updateShownDesign();
    updateTagStates();
}

void FiltersEditor::setSelection (FilterDesign design)
{
    // The name is restored after copying, so the selection stays named State whatever the incoming
    // design is called; listeners hear only of real changes.
    design.restrictTo (taxonomy);
    if (design.equals (selection))
        return;
    const auto name = selection.name;
    selection = design;
    selection.name = name;
    if (onSelectionChanged != nullptr)
        onSelectionChanged();
}

void FiltersEditor::updateShownDesign()
{
    auto shown = taxonomy;
    // The shown design takes each group's operator from the selection's group of the same name, so
    // the Any/All buttons show the selection's choice.
    for (auto& group : shown.groups)
        if (const auto* selected = selection.findGroup (group.name))
            group.tagsOperator = selected->tagsOperator;

    // Rows are rebuilt only on a difference, since rebuilding replaces every row and tag button.
    if (! filterComp.design.equals (shown))
    {
        filterComp.design = shown;
        filterComp.rebuildRows();
    }
}

void FiltersEditor::updateTagStates()
{
    // Every selected tag is On.
    filterComp.setTagStates (true, false, selection.getAllTags(), {}, {});
}

void FiltersEditor::tagStatesChanged()
{
    // The operator buttons write into filterComp.design directly, so an operator change is picked
    // up here too: the shown design, kept to the On tags, becomes the selection.
    auto clicked = filterComp.design;
    clicked.keepOnlyTags (filterComp.onTags, false);
    clicked.name = selection.name;
    setSelection (clicked);
}

void FiltersEditor::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;
    active = shouldBeActive;
    // Listeners hear of the switch through onSelectionChanged.
    filterComp.setEnabled (active);
    if (onSelectionChanged != nullptr)
        onSelectionChanged();
}

void FiltersEditor::setWidth (int newWidth)
{
    width = newWidth;
    filterComp.width = newWidth;
    filterComp.layoutRows();
    // The editor's height follows the FilterComp's bottom; childBoundsChanged keeps it that way
    // when the FilterComp resizes itself.
    setBounds (getX(), getY(), width, filterComp.getBottom());
}

void FiltersEditor::childBoundsChanged (juce::Component* child)
{
    if (child == &filterComp)
        setBounds (getX(), getY(), width, filterComp.getBottom());
}

juce::ValueTree FiltersEditor::getState() const
{
    juce::ValueTree state (stateType);
    state.setProperty (activeProperty, active, nullptr);
    state.appendChild (writeFilterDesign (selection), nullptr);
    return state;
}

void FiltersEditor::setState (const juce::ValueTree& state)
{
    if (! state.hasType (stateType))
        return;

    // Only the first Filter child named like the selection is read.
    for (const auto& child : state)
        if (child.hasType ("Filter") && child.getProperty ("name").toString() == selection.name)
        {
            setSelection (readFilterDesign (child));
            updateShownDesign();
            updateTagStates();
            break;
        }

    const auto activeValue = state.getProperty (activeProperty);
    // A state without the property leaves the editor active.
    setActive (activeValue.isVoid() ? true : (bool) activeValue);
}
