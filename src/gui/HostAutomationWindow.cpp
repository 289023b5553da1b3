/*
 * Shows which parameters are mapped to host automation slots and to MIDI controllers, in a grid of
 * columns that scrolls sideways. collectEntries merges both maps by parameter name into one list
 * and runs once, at construction. The list puts entries with a slot first, by slot number, and the
 * rest by controller number. Container sizes the inner List to as many columns as the entries need
 * at the rows that fit. List then paints names, IDs and CC numbers column by column in that order.
 */
#include "gui/HostAutomationWindow.h"

#include "core/BasePlugin.h"
#include "gui/GuiDrawing.h"
#include "gui/GuiFonts.h"

#include <map>

HostAutomationWindow::HostAutomationWindow (BasePlugin& owner) : plugin (owner)
{
    addAndMakeVisible (container);
    collectEntries();
}

void HostAutomationWindow::collectEntries()
{
    // Keying by name turns a parameter found in both maps into a single entry, and iteration
    // yields names in sorted order before the stable sort.
    std::map<juce::String, Entry> byName;
    if (plugin.usesHostAutomationMap())
    {
        const auto map = plugin.createHostAutomationMapTree();
        for (const auto& slot : map)
            if (slot.hasType ("Slot"))
            {
                const auto name = slot.getProperty ("param").toString();
                // -1 marks that no controller is known yet. A missing index property reads as
                // empty text and therefore as 0.
                byName[name] = { name, slot.getProperty ("index").toString().getIntValue(), -1 };
            }
    }
    // When no XML comes back, the MIDI part is skipped and only the automation slots are shown.
    if (const auto xml = plugin.getMidiControlMap().createXml())
    {
        const auto map = juce::ValueTree::fromXml (*xml);
        for (const auto& assign : map)
            if (assign.hasType ("assign"))
            {
                const auto name = assign.getProperty ("param").toString();
                const auto controller = assign.getProperty ("CC").toString().getIntValue();
                const auto found = byName.find (name);
                if (found != byName.end())
                    found->second.controller = controller;
                else
                    byName[name] = { name, -1, controller };
            }
    }

    entries.clear();
    for (const auto& [name, entry] : byName)
        entries.add (entry);
    // The sort is stable, so ties keep name order: two controller-only entries on CC 7 stay
    // alphabetical. An entry with slot 2 and no CC comes before one with CC 1 and no slot.
    std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
    {
        const auto aSlot = a.slot != -1, bSlot = b.slot != -1;
        if (aSlot != bSlot)
            return aSlot;
        return aSlot ? a.slot < b.slot : a.controller < b.controller;
    });
    // Laying out again makes the list's width match the new number of entries.
    container.resized();
}

void HostAutomationWindow::resized()
{
    WindowComponent::resized();
    container.setBounds (getContentArea());
}

//==============================================================================
HostAutomationWindow::Container::Container (const juce::Array<Entry>& shown) : entries (shown), list (shown)
{
    viewport.setScrollBarsShown (false, true);
    viewport.setWantsKeyboardFocus (false);
    viewport.setViewedComponent (&list, false);
    addAndMakeVisible (viewport);
}

void HostAutomationWindow::Container::resized()
{
    // The viewport is inset by 5 on the left, right and top, with none at the bottom. jmax keeps
    // the sizes from going negative in a tiny window.
    viewport.setBounds (5, 5, juce::jmax (getWidth() - 10, 0), juce::jmax (getHeight() - 5, 0));
    const auto height = viewport.getHeight();
    const auto rows = rowsPerColumn (height);
    // This is a ceiling division: 25 entries at 10 rows give 3 columns.
    const auto columns = (entries.size() + rows - 1) / rows;
    // The list is exactly as tall as the viewport and grows only in width, so the horizontal
    // scroll bar is the only one needed.
    list.setSize (juce::jmax (0, columnWidth * columns), height);
}

void HostAutomationWindow::Container::paint (juce::Graphics& g)
{
    fillRoundedRectangle (g, getLocalBounds(), 4.0f, stateAlpha (*this, theme->colours[23]));
}

void HostAutomationWindow::Container::List::paint (juce::Graphics& g)
{
    g.setColour (theme->colours[28]);
    // Dividers start at one column width, so none is drawn at the left edge.
    for (int x = columnWidth; x < getWidth(); x += columnWidth)
        g.fillRect (x, 0, 1, getHeight());

    g.setFont (GuiFonts::get().regularFont.withHeight (13.3f));
    g.setColour (theme->colours[0]);
    const auto rows = rowsPerColumn (getHeight());
    // Entries are drawn in sorted order, filling each column from the top before moving right.
    // This uses the same rows per column that resized used for the width.
    int x0 = 0, y = 0, row = 0;
    for (const auto& entry : entries)
    {
        // Each row has the name 195 px wide at +5, the ID at +200 and the CC at +250; a value of
        // -1 leaves its cell blank.
        g.drawText (entry.name, x0 + 5, y, 195, rowHeight, juce::Justification::centredLeft, false);
        if (entry.slot != -1)
            g.drawText ("ID:" + juce::String (entry.slot), x0 + 200, y, 50, rowHeight, juce::Justification::centredLeft, false);
        if (entry.controller != -1)
            g.drawText ("CC:" + juce::String (entry.controller), x0 + 250, y, 50, rowHeight,
                        juce::Justification::centredLeft, false);
        y += rowHeight;
        if (++row == rows)
        {
            row = 0;
            y = 0;
            x0 += columnWidth;
        }
    }
}
