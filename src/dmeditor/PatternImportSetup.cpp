/*
 * Builds a dialog of 17 rows, one per instrument, and edits the plug-in's pattern-import map for
 * one source kind. Each row pairs a combo of the source's track names with an arrow and the
 * instrument's name. The constructor fills the combos, and showMap then selects each row from a
 * map; comboChanged recolours rows set to None. OK runs storeRows, which rebuilds the map from the
 * combos plus the remembered global-accent source, and then hides the window; Restore Default only
 * shows a default map. resized lays the rows out in two grid halves above a button row.
 */
#include "dmeditor/PatternImportSetup.h"

#include "dmeditor/SetupWindowIcons.h"
#include "engine/DrumMachine.h"
#include "engine/InstrumentType.h"
#include "gui/GuiDrawing.h"

namespace
{
using GridTrack = juce::Grid::TrackInfo;

// The same height serves the header row, every instrument row and the button row.
constexpr int rowHeight = 25;
constexpr int gap = 10;
// The instrument grids start this far below the top of the content, under the header row.
constexpr int rowsTop = 32;
// The map key of the global accent, which has no row of its own.
const juce::String accentTrack ("GA");

// Fixed pixel columns followed by one flexible column that takes the remaining width. For { 135,
// 16, 135 }, the fixed parts and the three gaps use 316 px, and the last column gets the rest of
// the half.
juce::Grid makeGrid (std::initializer_list<int> columns, int numRows)
{
    juce::Grid grid;
    for (const auto width : columns)
        grid.templateColumns.add (GridTrack (juce::Grid::Px (width)));
    grid.templateColumns.add (GridTrack (juce::Grid::Fr (1)));
    for (int i = 0; i < numRows; ++i)
        grid.templateRows.add (GridTrack (juce::Grid::Px (rowHeight)));
    grid.columnGap = juce::Grid::Px (gap);
    grid.rowGap = juce::Grid::Px (gap);
    return grid;
}
} // namespace

// A track's combo id is its 1-based position in this list. Kind 0 offers 11 tracks, kind 1 offers
// 7 and kind 2 offers 17.
juce::StringArray PatternImportSetup::getSourceTracks (int kind)
{
    switch (kind)
    {
        case 0: return { "BD", "SD", "RS", "CP", "LT", "MT", "HT", "CH", "OH", "CR", "RD" };
        case 1: return { "BD", "SD", "LT", "HT", "CH", "OH", "CY" };
        case 2: return { "BD", "LG", "SD", "RS", "CP", "LC", "MC", "HC", "LT", "MT", "HT", "CH", "OH", "CY", "CL", "MA", "CB" };
        default: return {};
    }
}

// A linear search with exact-case comparison; an abbreviation missing from the table gives an
// empty name.
juce::String PatternImportSetup::getTrackFullName (const juce::String& abbreviation)
{
    static const char* const names[][2] = {
        { "BD", "Bass Drum" }, { "LG", "Laser Gun" },    { "SD", "Snare Drum" },    { "RS", "Rim Shot" },
        { "CP", "Hand Clap" }, { "LC", "Low Conga" },    { "MC", "Mid Conga" },     { "HC", "Hi Conga" },
        { "LT", "Low Tom" },   { "MT", "Mid Tom" },      { "HT", "Hi Tom" },        { "CH", "Closed Hi Hat" },
        { "OH", "Open Hi Hat" }, { "CY", "Cymbal" },     { "CL", "Claves" },        { "MA", "Maracas" },
        { "CB", "Cow Bell" },  { "RD", "Ride" },         { "CR", "Crash" },
    };
    for (const auto& entry : names)
        if (abbreviation == entry[0])
            return entry[1];
    return {};
}

// `map` refers to the plug-in's own map for this kind, so storeRows changes the plug-in's map
// directly.
PatternImportSetup::PatternImportSetup (DrumMachine& owner, int kind)
    : plugin (owner), sourceKind (kind), map (owner.getPatternImportMap (kind)), sourceTracks (getSourceTracks (kind))
{
    for (int i = 0; i < numInstruments; ++i)
    {
        auto row = std::make_unique<Row>();
        row->combo.addItem ("None", noneId);
        // Ids stay tied to list positions even when a track without a full name is skipped, so
        // storeRows can index sourceTracks with id - 1. noneId (-1) matches no position.
        for (int position = 1; position <= sourceTracks.size(); ++position)
            if (const auto name = getTrackFullName (sourceTracks[position - 1]); name.isNotEmpty())
                row->combo.addItem (name, position);
        // Each combo reports its own row index.
        row->combo.onChange = [this, i] { comboChanged (i); };
        // The label names the destination instrument i by its full name.
        row->label.setText (getTrackFullName (TAMBOREL::instrumentTypeAbbreviation (i)), juce::dontSendNotification);
        row->label.setBorderSize (juce::BorderSize<int> (3, 0, 2, 0));
        row->arrow = std::make_unique<Icon> (SetupWindowIcons::importArrow(), juce::Colour (0xff000000));
        addAndMakeVisible (row->combo);
        addAndMakeVisible (*row->arrow);
        addAndMakeVisible (row->label);
        rows[(size_t) i] = std::move (row);
    }
    for (auto& header : headers)
    {
        header.document = std::make_unique<Icon> (SetupWindowIcons::importDocument(), juce::Colour (0xff000000));
        for (auto* label : { &header.source, &header.destination })
        {
            label->setBorderSize (juce::BorderSize<int> (3, 0, 2, 0));
            addAndMakeVisible (*label);
        }
        addAndMakeVisible (*header.document);
    }

    setTitle ("Pattern Import Setup From " + patternSourceProductName (kind));

    for (auto* button : { &okButton, &cancelButton, &restoreDefaultButton })
    {
        button->setLookAndFeel (&buttonLookAndFeel);
        button->addListener (this);
        addAndMakeVisible (*button);
    }
    okButton.setWantsKeyboardFocus (false);

    // Notifications are asynchronous, so comboChanged colours the rows after the constructor has
    // finished.
    showMap (map);

    topMargin = leftMargin = bottomMargin = rightMargin = 15;
    // Laid out again now that the margins are set.
    resized();
}

PatternImportSetup::~PatternImportSetup()
{
    for (auto* button : { &okButton, &cancelButton, &restoreDefaultButton })
        button->setLookAndFeel (nullptr);
}

void PatternImportSetup::showMap (const PatternImportMap& shown)
{
    const auto& entries = shown.getEntries();
    // Kept so that storeRows can write the accent pair back, since no combo holds it.
    shownAccentSource = entries.containsKey (accentTrack) ? shown.getSourceFor (accentTrack) : juce::String();
    for (int i = 0; i < numInstruments; ++i)
    {
        const auto destination = TAMBOREL::instrumentTypeAbbreviation (i);
        int id = noneId;
        // A source outside the list gives 0: no selection.
        if (entries.containsKey (destination))
            id = sourceTracks.indexOf (shown.getSourceFor (destination)) + 1;
        // Example for kind 1: a map pair SD→SD gives indexOf 1 and id 2, the second item.
        rows[(size_t) i]->combo.setSelectedId (id, juce::sendNotificationAsync);
    }
}

void PatternImportSetup::comboChanged (int instrument)
{
    auto& row = *rows[(size_t) instrument];
    // A None row gets a different text colour from the theme palette and a disabled label.
    const bool none = row.combo.getSelectedId() == noneId;
    row.combo.setColour (juce::ComboBox::textColourId, theme->colours[none ? 14 : 0]);
    row.label.setEnabled (! none);
}

void PatternImportSetup::storeRows()
{
    // Keys compare ignoring case. Rows left at None, or at a source that did not match, write no
    // pair, so the map loses those destinations.
    juce::StringPairArray pairs (true);
    // Imports convert only the tracks the map names: without this pair every import after an OK
    // would lose its accents.
    if (shownAccentSource.isNotEmpty())
        pairs.set (accentTrack, shownAccentSource);
    for (int i = 0; i < numInstruments; ++i)
    {
        const auto id = rows[(size_t) i]->combo.getSelectedId();
        // The range check excludes both noneId and the 0 of an unmatched source.
        if (id >= 1 && id <= sourceTracks.size())
            pairs.set (TAMBOREL::instrumentTypeAbbreviation (i), sourceTracks[id - 1]);
    }
    // The pairs replace every entry of the map.
    map.setEntries (pairs);
}

void PatternImportSetup::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        storeRows();
        // The window is hidden rather than deleted.
        setVisible (false);
    }
    else if (button == &cancelButton)
        setVisible (false);
    else if (button == &restoreDefaultButton)
        showMap (PatternImportMap (plugin.getProductCode(), patternSourceProductCode (sourceKind)));
    else
        WindowComponent::buttonClicked (button);
}

void PatternImportSetup::getContentSize (int& width, int& height)
{
    width = 622;
    height = 382;
}

void PatternImportSetup::resized()
{
    WindowComponent::resized();
    const auto content = getContentArea();
    // There is nothing to lay out while the content area is empty.
    if (content.isEmpty())
        return;
    const int x = content.getX(), y = content.getY(), w = content.getWidth(), h = content.getHeight();
    // The half width is rounded up. With w = 622 both halves are 311 wide; with w = 621 the right
    // half starts at x + 310 and is 311 wide.
    const int halfWidth = w - w / 2;

    for (int half = 0; half < 2; ++half)
    {
        const int left = half == 0 ? x : x + w / 2;
        auto& header = headers[(size_t) half];
        // A 30 px blank, the document icon, the Source and Destination captions, and then a
        // flexible filler.
        auto top = makeGrid ({ 30, 16, 85, 90 }, 1);
        top.items = { juce::GridItem(), juce::GridItem (*header.document), juce::GridItem (header.source),
                      juce::GridItem (header.destination), juce::GridItem() };
        top.performLayout ({ left, y, halfWidth, rowHeight });

        auto grid = makeGrid ({ 135, 16, 135 }, 10);
        // Rows 0 to 8 go to the left half and rows 9 to 16 to the right; the ten-row grid leaves
        // the rest empty.
        const int first = half == 0 ? 0 : 9;
        const int last = half == 0 ? 9 : numInstruments;
        for (int i = first; i < last; ++i)
        {
            auto& row = *rows[(size_t) i];
            const int gridRow = 1 + i - first;
            grid.items.add (juce::GridItem (row.combo).withArea (gridRow, 1));
            grid.items.add (juce::GridItem (*row.arrow).withArea (gridRow, 2));
            grid.items.add (juce::GridItem (row.label).withArea (gridRow, 3));
        }
        // The height is clamped so that a small content area never gives a negative height.
        grid.performLayout ({ left, y + rowsTop, halfWidth, juce::jmax (0, h - rowsTop) });
    }

    // Each button is as wide as its text needs at row height.
    const auto widthOf = [] (juce::TextButton& button)
    { return button.getLookAndFeel().getTextButtonWidthToFitText (button, rowHeight); };
    juce::Grid buttons;
    buttons.templateRows = { GridTrack (juce::Grid::Px (rowHeight)) };
    // The flexible column puts Restore Default at the left edge and pushes Cancel and OK to the
    // right.
    buttons.templateColumns = { GridTrack (juce::Grid::Px (widthOf (restoreDefaultButton))), GridTrack (juce::Grid::Fr (1)),
                                GridTrack (juce::Grid::Px (widthOf (cancelButton))), GridTrack (juce::Grid::Px (widthOf (okButton))) };
    buttons.columnGap = juce::Grid::Px (gap);
    buttons.items = { juce::GridItem (restoreDefaultButton), juce::GridItem(), juce::GridItem (cancelButton),
                      juce::GridItem (okButton) };
    buttons.performLayout ({ x, y + h - rowHeight, w, rowHeight });
}

void PatternImportSetup::lookAndFeelChanged()
{
    WindowComponent::lookAndFeelChanged();
    // The OK button takes the dialog button colours of the theme after the base class has applied
    // its own changes.
    setDialogButtonColours (okButton, *theme);
}
