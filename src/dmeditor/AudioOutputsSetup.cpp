/*
 * Builds the audio-outputs window: three tab pages whose rows each pair a source with an output
 * combo and, except the master's, a routing check box, all laid out on juce::Grid. The constructor
 * creates each page's headers and then its rows through addRow, which stores every combo and check
 * box in combos and toggles by source number. comboChanged and toggleClicked write each edit into
 * its parameter straight away. takeSnapshot loads the parameters into the widgets and records
 * them; restoreSnapshot writes the record back and hides the window. updateRoutingToggles
 * dereferences the check box of every source from 1 to 22, so addRow must have run for all of them
 * first.
 */
#include "dmeditor/AudioOutputsSetup.h"

#include "dmeditor/SetupWindowIcons.h"
#include "engine/DrumMachine.h"
#include "engine/InstrumentType.h"
#include "gui/GuiDrawing.h"
#include "parameters/ParameterManager.h"

namespace
{
using GridTrack = juce::Grid::TrackInfo;

// The button row uses rowHeight too: tabsHeight 385 + gap 10 + rowHeight 25 = 420, which fits in
// contentHeight 435.
constexpr int rowHeight = 25;
constexpr int gap = 10;
constexpr int tabsHeight = 385;
constexpr int contentWidth = 722;
constexpr int contentHeight = 435;

/** The five columns every page uses: caption, combo, switch icon, check box, the rest. */
juce::Grid makeGrid (std::initializer_list<int> rowHeights)
{
    juce::Grid grid;
    // Four fixed columns (120 + 110 + 16 + 20 px), ten-pixel gaps between them, and a last column
    // that takes whatever width is left.
    grid.templateColumns = { GridTrack (juce::Grid::Px (120)), GridTrack (juce::Grid::Px (110)), GridTrack (juce::Grid::Px (16)),
                             GridTrack (juce::Grid::Px (20)), GridTrack (juce::Grid::Fr (1)) };
    for (const auto height : rowHeights)
        grid.templateRows.add (GridTrack (juce::Grid::Px (height)));
    grid.columnGap = juce::Grid::Px (gap);
    grid.rowGap = juce::Grid::Px (gap);
    return grid;
}

/** A header row: an empty first cell, then the caption across the other four columns. */
void addHeader (juce::Grid& grid, juce::Label& header, int gridRow)
{
    // Grid lines count from 1 and the end lines are exclusive: columns 2 to 6 cover cells 2 to 5.
    grid.items.add (juce::GridItem (header).withArea (gridRow, 2, gridRow + 1, 6));
}

void placeRow (juce::Grid& grid, AudioOutputsSetup::Page::Row& row, int gridRow)
{
    grid.items.add (juce::GridItem (row.label).withArea (gridRow, 1));
    grid.items.add (juce::GridItem (row.combo).withArea (gridRow, 2));
    // The master's row has neither an icon nor a check box, so those two cells stay empty.
    if (row.switchIcon != nullptr)
        grid.items.add (juce::GridItem (*row.switchIcon).withArea (gridRow, 3));
    if (row.toggle != nullptr)
        grid.items.add (juce::GridItem (*row.toggle).withArea (gridRow, 4));
}

juce::Label* makeHeader (AudioOutputsSetup::Page& page, const juce::String& text, int left)
{
    // page.headers owns the label; the order of these calls gives the indices that the pages'
    // resized() read back as headers[0] and headers[1].
    auto* header = page.headers.add (std::make_unique<juce::Label> (text, text));
    header->setBorderSize (juce::BorderSize<int> (3, left, 2, 0));
    page.addAndMakeVisible (*header);
    return header;
}
} // namespace

//==================================================================================================
// Pages

void AudioOutputsSetup::InstrumentsOuts::resized()
{
    const auto w = getWidth();
    // Each half gets the larger half of an odd width: for w = 721, halfWidth is 361 and the right
    // half starts at 360.
    const int halfWidth = w - w / 2;
    for (int half = 0; half < 2; ++half)
    {
        auto grid = makeGrid ({ rowHeight, rowHeight, rowHeight, rowHeight, rowHeight, rowHeight, rowHeight, rowHeight,
                                rowHeight, rowHeight });
        // OwnedArray returns null for an index out of range, so a layout that runs before the
        // headers exist skips them.
        if (headers[half] != nullptr)
            addHeader (grid, *headers[half], 1);
        // The left half holds instruments 0 to 8 and the right half 9 to 16; grid row 1 is the
        // header, so instrument 9 lands in row 2 of the right half.
        const int first = half == 0 ? 0 : 9;
        const int last = half == 0 ? 9 : numInstruments;
        // The bound on rows.size() covers a resize that happens while the rows are still being
        // added.
        for (int i = first; i < last && i < rows.size(); ++i)
            placeRow (grid, *rows[i], 2 + i - first);
        grid.performLayout ({ half == 0 ? 0 : w / 2, 0, halfWidth, getHeight() });
    }
}

void AudioOutputsSetup::TriggerOuts::resized()
{
    // One header row plus the three trigger rows.
    auto grid = makeGrid ({ rowHeight, rowHeight, rowHeight, rowHeight });
    if (headers[0] != nullptr)
        addHeader (grid, *headers[0], 1);
    for (int i = 0; i < rows.size(); ++i)
        placeRow (grid, *rows[i], 2 + i);
    grid.performLayout (getLocalBounds());
}

AudioOutputsSetup::MasterBusesOuts::MasterBusesOuts()
{
    separator.insets = juce::BorderSize<int> (5, 0, 5, 0);
    addAndMakeVisible (separator);
}

void AudioOutputsSetup::MasterBusesOuts::resized()
{
    // Row 1 holds the master, the 11 px row 2 the separator, row 3 the header, and rows 4 and 5
    // the buses (rows[i] goes to 3 + i).
    auto grid = makeGrid ({ rowHeight, 11, rowHeight, rowHeight, rowHeight });
    if (rows.size() > 0)
        placeRow (grid, *rows[0], 1);
    // The separator spans all five columns of grid row 2.
    grid.items.add (juce::GridItem (separator).withArea (2, 1, 3, 6));
    if (headers[0] != nullptr)
        addHeader (grid, *headers[0], 3);
    for (int i = 1; i < rows.size(); ++i)
        placeRow (grid, *rows[i], 3 + i);
    grid.performLayout (getLocalBounds());
}

//==================================================================================================
// The window

AudioOutputsSetup::AudioOutputsSetup (DrumMachine& owner) : plugin (owner), manager (owner.getParameterManager())
{
    setTitle ("Audio Outputs Setup");
    topMargin = leftMargin = bottomMargin = rightMargin = 0;

    tabs.setTabBarDepth (25);
    tabs.setIndent (10);
    tabs.setOutline (0);
    tabs.setColour (juce::TabbedComponent::backgroundColourId, juce::Colour (0xff000000));
    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0x00000000));
    const auto tabColour = theme->colours[9];
    tabs.addTab ("Instruments", tabColour, &instrumentsPage, false);
    tabs.addTab ("Triggers", tabColour, &triggersPage, false);
    tabs.addTab ("Master / Buses", tabColour, &masterBusesPage, false);
    addAndMakeVisible (tabs);

    // Two identical headers, one for each half of the instruments page.
    makeHeader (instrumentsPage, "to Bus / Master", 90);
    makeHeader (instrumentsPage, "to Bus / Master", 90);
    makeHeader (triggersPage, "to Bus / Master", 90);
    makeHeader (masterBusesPage, "to Master", 130);

    // addRow files each combo under its source number, so the order in which pages are filled does
    // not matter.
    addRow (masterBusesPage, 0, "Master Out");
    for (int bus = 0; bus < 2; ++bus)
        addRow (masterBusesPage, firstBusSource + bus, "Bus " + juce::String (bus + 1));
    for (int trigger = 0; trigger < 3; ++trigger)
        addRow (triggersPage, firstTriggerSource + trigger, "Trigger " + juce::String (trigger + 1));
    for (int instrument = 0; instrument < numInstruments; ++instrument)
        addRow (instrumentsPage, firstInstrumentSource + instrument, TAMBOREL::instrumentTypeName (instrument));

    for (auto* button : { &okButton, &cancelButton })
    {
        button->setLookAndFeel (&buttonLookAndFeel);
        button->addListener (this);
        addAndMakeVisible (*button);
    }
    okButton.setWantsKeyboardFocus (false);
    cancelButton.setWantsKeyboardFocus (false);
    // The close button hides the window first (the frame's own reaction), then undoes the edits.
    getCloseButton().onClick = [this] { restoreSnapshot(); };
    // The window starts hidden; the editor shows it and then calls takeSnapshot.
    setVisible (false);
}

AudioOutputsSetup::~AudioOutputsSetup()
{
    // Detaches both buttons from buttonLookAndFeel before the members are destroyed, so neither
    // keeps a pointer to it.
    okButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

void AudioOutputsSetup::addRow (Page& page, int source, const juce::String& caption)
{
    // page.rows owns the row through a pointer, so the row's address, and with it the pointers
    // stored in combos and toggles, stays valid as more rows are added.
    auto* row = page.rows.add (std::make_unique<Page::Row>());
    row->label.setText (caption, juce::dontSendNotification);
    row->label.setBorderSize (juce::BorderSize<int> (3, 10, 2, 0));
    page.addAndMakeVisible (row->label);

    // ComboBox reserves id 0 for "nothing selected", so disabledId stands for parameter value 0,
    // and ids 1 to 16 equal the parameter values.
    row->combo.addItem ("Disabled", disabledId);
    for (int output = 1; output <= 16; ++output)
        row->combo.addItem ("Output " + juce::String (output), output);
    // The captured source lets one handler serve every combo.
    row->combo.onChange = [this, source] { comboChanged (source); };
    page.addAndMakeVisible (row->combo);
    combos[(size_t) source] = &row->combo;

    // Only the master has no routing parameter, so toggles[0] stays null.
    if (routingParameterOf (source) < 0)
        return;
    row->switchIcon = std::make_unique<Icon> (SetupWindowIcons::routingSwitch(), juce::Colour (0xff000000));
    page.addAndMakeVisible (*row->switchIcon);
    row->toggle = std::make_unique<CheckBox> (juce::String());
    row->toggle->onClick = [this, source] { toggleClicked (source); };
    page.addAndMakeVisible (*row->toggle);
    toggles[(size_t) source] = row->toggle.get();
}

int AudioOutputsSetup::routingParameterOf (int source) noexcept
{
    // For example, source 6 (the first instrument) maps to 560, source 4 to 553, and source 2 to
    // 551.
    if (source >= firstInstrumentSource && source < numSources)
        return 560 + source - firstInstrumentSource;
    if (source >= firstTriggerSource && source < firstInstrumentSource)
        return 552 + source - firstTriggerSource;
    if (source >= firstBusSource && source < firstTriggerSource)
        return 550 + source - firstBusSource;
    return -1;
}

int AudioOutputsSetup::getParameter (int index) const
{
    auto* parameter = manager.getParameter (index);
    // A missing parameter reads as 0, which is the same as having no output.
    return parameter != nullptr ? parameter->getIntValue() : 0;
}

void AudioOutputsSetup::setParameter (int index, int value)
{
    if (auto* parameter = manager.getParameter (index))
        parameter->setIntValue (value, true);
}

//==================================================================================================
// Reactions

void AudioOutputsSetup::comboChanged (int source)
{
    // addRow set this pointer for every source before any onChange can run.
    auto& combo = *combos[(size_t) source];
    const auto id = combo.getSelectedId();
    // An empty selection (id 0) has no output to write.
    if (id != 0)
        setParameter (outputParameterOf (source), id == disabledId ? 0 : id);
    // Taking a source's output away forces its routing back on, so the check boxes must be
    // refreshed after every output change.
    updateRoutingToggles();
    combo.setColour (juce::ComboBox::textColourId, theme->colours[id == disabledId ? 14 : 0]);
}

void AudioOutputsSetup::toggleClicked (int source)
{
    // The check box has already switched state when onClick runs.
    if (auto* toggle = toggles[(size_t) source])
        setParameter (routingParameterOf (source), toggle->getToggleState() ? 1 : 0);
}

void AudioOutputsSetup::updateRoutingToggles()
{
    // Instruments, triggers, then buses.
    for (const auto range : { juce::Range<int> (firstInstrumentSource, numSources),
                              juce::Range<int> (firstTriggerSource, firstInstrumentSource),
                              juce::Range<int> (firstBusSource, firstTriggerSource) })
        for (int source = range.getStart(); source < range.getEnd(); ++source)
        {
            auto* toggle = toggles[(size_t) source];
            const auto routing = routingParameterOf (source);
            const bool hasOutput = getParameter (outputParameterOf (source)) != 0;
            // A source without its own output always feeds its bus or the master: its routing is
            // set to 1 and the user cannot change it.
            toggle->setEnabled (hasOutput);
            if (! hasOutput)
                setParameter (routing, 1);
            // This reads the parameter back, so it also shows the value that the line above may
            // just have forced.
            toggle->setToggleState (getParameter (routing) != 0, juce::dontSendNotification);
        }
}

void AudioOutputsSetup::takeSnapshot()
{
    for (int source = 0; source < numSources; ++source)
    {
        const auto value = getParameter (outputParameterOf (source));
        // sendNotificationAsync makes any onChange this raises run later from the message loop, so
        // comboChanged (which writes the same value and sets the text colour) runs after this
        // method, not inside it.
        combos[(size_t) source]->setSelectedId (value == 0 ? disabledId : value, juce::sendNotificationAsync);
    }
    for (int source = 0; source < numSources; ++source)
        snapshotIds[(size_t) source] = combos[(size_t) source]->getSelectedId();
    for (const auto range : { juce::Range<int> (firstInstrumentSource, numSources),
                              juce::Range<int> (firstTriggerSource, firstInstrumentSource),
                              juce::Range<int> (firstBusSource, firstTriggerSource) })
        for (int source = range.getStart(); source < range.getEnd(); ++source)
        {
            // Routing is recorded before updateRoutingToggles can force some of it to 1, so Cancel
            // restores the values from before that.
            const bool on = getParameter (routingParameterOf (source)) != 0;
            toggles[(size_t) source]->setToggleState (on, juce::dontSendNotification);
            snapshotRouting[(size_t) source] = on;
        }
    updateRoutingToggles();
}

void AudioOutputsSetup::restoreSnapshot()
{
    for (int source = 0; source < numSources; ++source)
    {
        const auto id = snapshotIds[(size_t) source];
        // Each output write may force routing parameters to 1 through updateRoutingToggles; the
        // loop below then overwrites them with the recorded routing.
        setParameter (outputParameterOf (source), id == disabledId ? 0 : id);
        updateRoutingToggles();
    }
    for (const auto range : { juce::Range<int> (firstInstrumentSource, numSources),
                              juce::Range<int> (firstTriggerSource, firstInstrumentSource),
                              juce::Range<int> (firstBusSource, firstTriggerSource) })
        for (int source = range.getStart(); source < range.getEnd(); ++source)
            setParameter (routingParameterOf (source), snapshotRouting[(size_t) source] ? 1 : 0);
    // Cancel and the close button both end with the window hidden.
    setVisible (false);
}

void AudioOutputsSetup::buttonClicked (juce::Button* button)
{
    // OK only hides the window: every edit is already in its parameter.
    if (button == &okButton)
        setVisible (false);
    else if (button == &cancelButton)
        restoreSnapshot();
    else
        WindowComponent::buttonClicked (button);
}

//==================================================================================================
// Layout

void AudioOutputsSetup::getContentSize (int& width, int& height)
{
    // A fixed size that the window frame places around the content.
    width = contentWidth;
    height = contentHeight;
}

void AudioOutputsSetup::resized()
{
    WindowComponent::resized();
    const auto content = getContentArea();
    // The tabs take the top 385 px of the content area, and the button row sits a gap below them.
    tabs.setBounds (content.getX(), content.getY(), content.getWidth(), tabsHeight);

    juce::Grid row;
    row.templateRows = { GridTrack (juce::Grid::Px (rowHeight)) };
    // Each button is as wide as the look and feel needs to fit its text at row height.
    const auto widthOf = [] (juce::TextButton& button)
    { return button.getLookAndFeel().getTextButtonWidthToFitText (button, rowHeight); };
    // A 20 px spacer and a flexible filler push Cancel and then OK to the right edge.
    row.templateColumns = { GridTrack (juce::Grid::Px (20)), GridTrack (juce::Grid::Fr (1)),
                            GridTrack (juce::Grid::Px (widthOf (cancelButton))), GridTrack (juce::Grid::Px (widthOf (okButton))) };
    row.columnGap = juce::Grid::Px (gap);
    row.items = { juce::GridItem(), juce::GridItem(), juce::GridItem (cancelButton), juce::GridItem (okButton) };
    // The row is inset 15 px on each side, with its width clamped at 0 for a narrow window, and
    // starts at content y + 385 + 10.
    row.performLayout ({ content.getX() + 15, content.getY() + tabsHeight + gap, juce::jmax (0, content.getWidth() - 30),
                         rowHeight });
}

void AudioOutputsSetup::lookAndFeelChanged()
{
    WindowComponent::lookAndFeelChanged();
    // The base class runs first, then the OK button takes its dialog colours from the current
    // theme.
    setDialogButtonColours (okButton, *theme);
}
