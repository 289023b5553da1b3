// The browser's "ContentBrowser" state element.

#include "browser/ContentBrowser.h"

#include <cmath>

namespace
{
// The element's type and property names: getState writes these and setState reads the same ones,
// so a property saved under another name reads back as missing and takes its fallback.
const juce::Identifier stateType ("ContentBrowser");
const juce::Identifier nameProperty ("name");
const juce::Identifier leftPaneProperty ("leftPane");
const juce::Identifier rightPaneProperty ("rightPane");
const juce::Identifier sourcesExpandedProperty ("sourcesExpanded");
const juce::Identifier filtersExpandedProperty ("filtersExpanded");
const juce::Identifier tagsExpandedProperty ("tagsExpanded");
const juce::Identifier authorExpandedProperty ("authorExpanded");
const juce::Identifier descExpandedProperty ("descExpanded");
const juce::Identifier searchProperty ("search");
const juce::Identifier pinnedProperty ("pinned");
const juce::Identifier favoriteProperty ("favorite");

/** Written as "1" and "0", so the XML holds those texts. */
juce::var boolText (bool value) { return value ? "1" : "0"; }

/** Reads a bool as the framework's XML does: a number's value, "true"/"yes" in any case; a
    missing property gives the fallback. */
bool readBool (const juce::ValueTree& state, const juce::Identifier& property, bool fallback)
{
    // A missing property gives the fallback, while a present but empty text reads as false.
    if (! state.hasProperty (property))
        return fallback;
    // Trimmed first, so " yes " reads as true and " 0 " as false.
    const auto text = state.getProperty (property).toString().trim();
    if (text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes"))
        return true;
    if (text.equalsIgnoreCase ("false") || text.equalsIgnoreCase ("no") || text.isEmpty())
        return false;
    // Any other text reads as an integer: "2" and "-1" give true, "0" gives false, and a text with
    // no leading digits reads 0, so false.
    return text.getLargeIntValue() != 0;
}

/** A width property within the pane limits: read as a number ("1e12" is huge, "abc" and "nan"
    read as 0), clamped before it becomes an int. */
int readWidth (const juce::var& value, int minimum, int maximum)
{
    // A non-finite number is turned away here, because jlimit is not relied on for such values; it
    // yields the minimum.
    const auto number = value.toString().trim().getDoubleValue();
    if (! std::isfinite (number))
        return minimum;
    // Clamped as a double before the cast, so a huge value cannot overflow the int: with limits
    // 100 and 400, "1e12" gives 400 and "-5" gives 100.
    return (int) juce::jlimit ((double) minimum, (double) maximum, number);
}

// The toggle is set only when it differs, so a header already in the wanted state sends no
// notification.
void setExpanded (PaneBlockHeader& header, bool expanded)
{
    // With notification: the block shows or hides with its header.
    if (header.arrow.getToggleState() != expanded)
        header.arrow.setToggleState (expanded, juce::sendNotificationSync);
}
} // namespace

// The non-const aliases are used only to read header toggle states; nothing is changed through
// them.
juce::ValueTree ContentBrowser::getState() const
{
    auto& self = const_cast<ContentBrowser&> (*this);
    auto& info = self.itemInfo;
    auto& panel = *self.contentPanel;

    // Widths are written as numbers and the expanded flags as "1"/"0" texts, which readWidth and
    // readBool accept back.
    juce::ValueTree state (stateType);
    state.setProperty (nameProperty, browserName, nullptr);
    state.setProperty (leftPaneProperty, leftPaneWidth, nullptr);
    state.setProperty (rightPaneProperty, rightPaneWidth, nullptr);
    state.setProperty (sourcesExpandedProperty, boolText (panel.sourcesHeader.arrow.getToggleState()), nullptr);
    state.setProperty (filtersExpandedProperty, boolText (panel.filterHeader.arrow.getToggleState()), nullptr);
    state.setProperty (tagsExpandedProperty, boolText (info.tagsHeader.arrow.getToggleState()), nullptr);
    state.setProperty (authorExpandedProperty, boolText (info.authorHeader.arrow.getToggleState()), nullptr);
    state.setProperty (descExpandedProperty, boolText (info.descriptionHeader.arrow.getToggleState()), nullptr);
    // Search, pinned and favorite are written only when set, so setState reads their absence as an
    // empty search and toggles off.
    if (searchInput.getText().isNotEmpty())
        state.setProperty (searchProperty, searchInput.getText(), nullptr);
    if (pinnedToggle.getToggleState())
        state.setProperty (pinnedProperty, boolText (true), nullptr);
    if (favouriteToggle.getToggleState())
        state.setProperty (favoriteProperty, boolText (true), nullptr);

    // The sources and filters elements follow as children; setState looks them up by the names
    // "SourcesManager" and "FiltersEditor".
    state.appendChild (sourcesManager.getState(), nullptr);
    state.appendChild (filtersEditor.getState(), nullptr);
    return state;
}

// Ignores an invalid element, one of another type, or one whose name differs from browserName, so
// each browser takes only its own element.
void ContentBrowser::setState (const juce::ValueTree& state)
{
    if (! state.isValid() || ! state.hasType (stateType) || state.getProperty (nameProperty).toString() != browserName)
        return;

    // The search box notifies only when its text changes, and then searches.
    const auto searchText = state.getProperty (searchProperty).toString();
    if (searchText != searchInput.getText())
        searchInput.setText (searchText, true);
    // Set without notification: the refresh below runs the search with their new states.
    pinnedToggle.setToggleState (readBool (state, pinnedProperty, false), juce::dontSendNotification);
    favouriteToggle.setToggleState (readBool (state, favoriteProperty, false), juce::dontSendNotification);

    const auto sources = state.getChildWithName ("SourcesManager");
    if (sources.isValid())
        sourcesManager.setState (sources);
    const auto filters = state.getChildWithName ("FiltersEditor");
    if (filters.isValid())
    {
        filtersEditor.setState (filters);
        // Synced with a synchronous notification before the refresh below, whose search reads
        // filtersEditor.active.
        contentPanel->filterHeader.activityButton.setToggleState (filtersEditor.active, juce::sendNotificationSync);
    }

    // Runs after the sources and filters are restored, so the taxonomy, selection and results
    // reflect them.
    refresh();

    // A missing width property keeps the current width.
    if (state.hasProperty (leftPaneProperty))
        leftPaneWidth = readWidth (state.getProperty (leftPaneProperty), minPaneWidth, maxPaneWidth);
    if (state.hasProperty (rightPaneProperty))
        rightPaneWidth = readWidth (state.getProperty (rightPaneProperty), minPaneWidth, maxPaneWidth);

    // A missing expanded property means expanded; resized then lays out the new widths and blocks.
    setExpanded (contentPanel->sourcesHeader, readBool (state, sourcesExpandedProperty, true));
    setExpanded (contentPanel->filterHeader, readBool (state, filtersExpandedProperty, true));
    setExpanded (itemInfo.tagsHeader, readBool (state, tagsExpandedProperty, true));
    setExpanded (itemInfo.authorHeader, readBool (state, authorExpandedProperty, true));
    setExpanded (itemInfo.descriptionHeader, readBool (state, descExpandedProperty, true));
    resized();
}

// Setting the name changes which state element setState accepts from then on.
void ContentBrowser::setName (const juce::String& newName)
{
    // Only the name the state element is matched by: the component name and title stay.
    browserName = newName;
}
