/*
 * Draws the columns beside the step grid and handles the mouse in them: the track-name labels, the
 * global-accent label and a two-column mute/solo grid. Each maps the pointer's y to a row with
 * rowAt and then through rowTracks to a track. Painting reads the owner's trackSelection, font,
 * margin and sizes. Clicking a label asks the owner to select that track. Clicking a mute or solo
 * cell toggles it through the parameter manager, and dragging copies the new value along the
 * column. The grid listens to the mute and solo parameters so it repaints on their changes, and
 * until resized gives a positive row height or cell width every lookup returns -1.
 */
#include "dmeditor/PatternEditorComp.h"

#include "engine/DrumMachineParameterManager.h"
#include "engine/InstrumentType.h"

#include <cmath>

// The track labels, the global-accent label and the mute/solo grid.

namespace
{
/** The row under y, from floor: -1 above or below the rows or while there is no height. */
int rowAt (float y, float rowHeight)
{
    // The negated test also rejects a NaN height. Example: with rows 20 high, y = 45 gives floor
    // (2.25), which is row 2, and y = -5 gives floor (-0.25) = -1, so a point just above the grid
    // is not taken for row 0.
    if (! (rowHeight > 0.0f))
        return -1;
    const float row = std::floor (y / rowHeight);
    // Rows at or past numRows also give -1.
    return row >= 0.0f && row < (float) PatternEditorComp::numRows ? (int) row : -1;
}
} // namespace

//==================================================================================================
// TracksLabels

int PatternEditorComp::TracksLabels::trackAt (float y) const noexcept
{
    const int row = rowAt (y, rowHeight);
    // The -1 passes through untouched, so rowTracks is only indexed with a real row.
    return row < 0 ? -1 : rowTracks[(size_t) row];
}

void PatternEditorComp::TracksLabels::resized()
{
    // Every row gets the same share of the height, and trackAt divides y by it.
    rowHeight = (float) getHeight() / (float) numRows;
}

void PatternEditorComp::TracksLabels::mouseMove (const juce::MouseEvent& event)
{
    hoveredTrack = trackAt (event.position.y);
    repaint();
}

void PatternEditorComp::TracksLabels::mouseExit (const juce::MouseEvent&)
{
    // Clearing the hover lets paint drop the highlight once the pointer has left.
    hoveredTrack = -1;
    repaint();
}

void PatternEditorComp::TracksLabels::mouseDown (const juce::MouseEvent& event)
{
    const int track = trackAt (event.position.y);
    if (track >= 0)
        owner->selectTrack (track, ! event.mods.isCtrlDown());
    repaint();
}

void PatternEditorComp::TracksLabels::paint (juce::Graphics& g)
{
    const auto& o = *owner;
    // R is this component's row height and r is the owner's: the fills use R, while the separators
    // and text use r.
    const float R = rowHeight, r = o.rowHeight, m = o.margin, fH = o.fontHeight;
    const float width = (float) getWidth();

    g.fillAll (findColour (labelColourId));
    g.setColour (findColour (labelSelectedColourId));
    for (int i = 0; i < numRows; ++i)
        if (o.trackSelection.contains (rowTracks[(size_t) i]))
            g.fillRect (juce::Rectangle<float> (0.0f, (float) i * R, width, R));
    // The hover fill goes over the selection fill and uses the selected-hover colour when the
    // hovered track is selected.
    if (hoveredTrack >= 0 && hoveredTrack < numRows)
    {
        g.setColour (findColour (o.trackSelection.contains (hoveredTrack) ? labelSelectedHoverColourId : labelHoverColourId));
        // rowTracks is indexed with the track here to find its row, as the step grid's paint does
        // for its cursor.
        g.fillRect (juce::Rectangle<float> (0.0f, (float) rowTracks[(size_t) hoveredTrack] * R, width, R));
    }

    g.setColour (findColour (lineColourId));
    // Separators m thick sit centred on each inner row boundary k * r.
    for (int k = 1; k < numRows; ++k)
        g.fillRect (juce::Rectangle<float> (0.0f, (float) k * r - m / 2.0f, width, m));

    g.setFont (o.getTrackNameFont());
    const auto normal = findColour (labelTextColourId), selected = findColour (labelSelectedTextColourId);
    for (int i = 0; i < numRows; ++i)
    {
        const int track = rowTracks[(size_t) i];
        g.setColour (o.trackSelection.contains (track) ? selected : normal);
        // The box reaches fH - 1 above and below the row and is inset 0.3 fH on each side, so the
        // right-justified name stays centred on its row even with a font taller than the row.
        g.drawText (TAMBOREL::trackName (track).toUpperCase(),
                    juce::Rectangle<float> (0.3f * fH, (float) i * r - (fH - 1.0f), juce::jmax (0.0f, width - 0.6f * fH),
                                            juce::jmax (0.0f, r + 2.0f * (fH - 1.0f))),
                    juce::Justification::centredRight, false);
    }
}

//==================================================================================================
// GlobalAccentLabel

void PatternEditorComp::GlobalAccentLabel::mouseDown (const juce::MouseEvent& event)
{
    // The whole label is one target: any click selects the global-accent track, and Ctrl again
    // passes false.
    owner->selectTrack (globalAccentTrack, ! event.mods.isCtrlDown());
    repaint();
}

void PatternEditorComp::GlobalAccentLabel::paint (juce::Graphics& g)
{
    const auto& o = *owner;
    const bool selected = o.trackSelection.contains (globalAccentTrack);
    const float fH = o.fontHeight, r = o.rowHeight;
    // isMouseOver (true) also counts children. Hover and selection together pick one of four
    // backgrounds.
    if (isMouseOver (true))
        g.fillAll (findColour (selected ? labelSelectedHoverColourId : labelHoverColourId));
    else
        g.fillAll (findColour (selected ? labelSelectedColourId : labelColourId));
    g.setColour (findColour (selected ? labelSelectedTextColourId : labelTextColourId));
    g.setFont (o.getTrackNameFont());
    // The box starts 1 - fH above the top and is r + 2 fH - 2 high, which centres the name on a
    // row of the owner's row height.
    g.drawText (TAMBOREL::trackName (globalAccentTrack).toUpperCase(),
                juce::Rectangle<float> (0.3f * fH, 1.0f - fH, juce::jmax (0.0f, (float) getWidth() - 0.6f * fH),
                                        juce::jmax (0.0f, r + 2.0f * fH - 2.0f)),
                juce::Justification::centredRight, false);
}

//==================================================================================================
// MuteAndSoloGrid

PatternEditorComp::MuteAndSoloGrid::MuteAndSoloGrid (PatternEditorComp& editorComp, DrumMachineParameterManager& manager)
    : owner (&editorComp), parameterManager (&manager)
{
    // The index ranges from the first to the last instrument's Mute and Solo (with whatever lies
    // between them): every notification repaints.
    const auto listenRange = [this] (int first, int last) {
        // jmin and jmax make the loop work whichever index is larger. The registered list keeps a
        // parameter from getting a second listener when the mute and solo ranges overlap.
        for (int index = juce::jmin (first, last); index <= juce::jmax (first, last); ++index)
            if (auto* parameter = parameterManager->getParameter (index); parameter != nullptr && ! registered.contains (parameter))
            {
                // An index with no parameter is skipped, and registered remembers exactly which
                // ones the destructor must detach.
                parameter->addAsyncListener (this);
                registered.add (parameter);
            }
    };
    // Example: if the mutes of rows 0 and numRows - 1 had indices 100 and 116, every index from
    // 100 to 116 would be listened to.
    listenRange (manager.getMuteParameterIndex (0), manager.getMuteParameterIndex (numRows - 1));
    listenRange (manager.getSoloParameterIndex (0), manager.getSoloParameterIndex (numRows - 1));
}

PatternEditorComp::MuteAndSoloGrid::~MuteAndSoloGrid()
{
    // Each parameter registered in the constructor is detached, so no later notification reaches
    // this grid.
    for (auto* parameter : registered)
        parameter->removeAsyncListener (this);
}

void PatternEditorComp::MuteAndSoloGrid::resized()
{
    // Two equal columns: mute on the left and solo on the right.
    cellWidth = (float) getWidth() / 2.0f;
    rowHeight = (float) getHeight() / (float) numRows;
}

juce::Point<int> PatternEditorComp::MuteAndSoloGrid::cellAt (juce::Point<float> position) const noexcept
{
    if (! (cellWidth > 0.0f))
        return { -1, -1 };
    const float column = std::floor (position.x / cellWidth);
    // The column is floored and kept only if it is 0 or 1. The row comes from rowAt, so either
    // coordinate can be -1 on its own.
    return { column >= 0.0f && column < 2.0f ? (int) column : -1, rowAt (position.y, rowHeight) };
}

Parameter* PatternEditorComp::MuteAndSoloGrid::parameterAt (juce::Point<int> cell) const
{
    // Any cell outside two columns by numRows gives null, which callers use to ignore hover,
    // clicks and drags off the grid.
    if (cell.x < 0 || cell.x > 1 || cell.y < 0 || cell.y >= numRows)
        return nullptr;
    // The row goes through rowTracks to a track; column 0 then picks that track's mute parameter
    // and column 1 its solo parameter.
    const int track = rowTracks[(size_t) cell.y];
    return parameterManager->getParameter (cell.x == 0 ? parameterManager->getMuteParameterIndex (track)
                                                       : parameterManager->getSoloParameterIndex (track));
}

void PatternEditorComp::MuteAndSoloGrid::mouseMove (const juce::MouseEvent& event)
{
    hoverCell = cellAt (event.position);
    repaint();
}

void PatternEditorComp::MuteAndSoloGrid::mouseExit (const juce::MouseEvent&)
{
    hoverCell = { -1, -1 };
    repaint();
}

void PatternEditorComp::MuteAndSoloGrid::mouseDown (const juce::MouseEvent& event)
{
    hoverCell = cellAt (event.position);
    // pressCell is reset first, so a press off the grid leaves dragging disabled.
    pressCell = { -1, -1 };
    auto* parameter = parameterAt (hoverCell);
    if (parameter == nullptr)
        return;
    const int track = rowTracks[(size_t) hoverCell.y];
    // The Ctrl state is passed to toggleMute or toggleSolo.
    if (hoverCell.x == 0)
        parameterManager->toggleMute (track, event.mods.isCtrlDown());
    else
        parameterManager->toggleSolo (track, event.mods.isCtrlDown());
    pressCell = hoverCell;
    // dragValue is read after the toggle, so a drag copies the clicked cell's resulting state to
    // the cells it passes.
    dragValue = parameter->getBoolValue();
}

void PatternEditorComp::MuteAndSoloGrid::mouseDrag (const juce::MouseEvent& event)
{
    // Only a press that toggled a cell starts a drag.
    if (pressCell.x < 0)
        return;
    hoverCell = cellAt (event.position);
    // Rows beyond the grid count as its first or last row.
    const float rawRow = rowHeight > 0.0f ? std::floor (event.position.y / rowHeight) : (float) pressCell.y;
    const int row = (int) juce::jlimit (0.0f, (float) (numRows - 1), rawRow);
    // Every row from the pressed row to the pointer's row is written in the pressed column, so a
    // fast drag that skips rows still covers them. Example: pressed row 3 and pointer row 7 set
    // rows 3 to 7; moving back to row 5 writes rows 3 to 5 again and leaves rows 6 and 7 as they
    // are.
    for (int i = juce::jmin (pressCell.y, row); i <= juce::jmax (pressCell.y, row); ++i)
        if (auto* parameter = parameterAt ({ pressCell.x, i }))
            parameter->setBoolValue (dragValue, true);
    repaint();
}

void PatternEditorComp::MuteAndSoloGrid::paint (juce::Graphics& g)
{
    const auto& o = *owner;
    const float cw = cellWidth, R = rowHeight, m = o.margin, fH = o.fontHeight;
    const auto on = findColour (muteSoloOnColourId);

    g.setColour (on);
    // Cells whose parameter is on are filled with the on colour.
    for (int i = 0; i < numRows; ++i)
        for (int column = 0; column < 2; ++column)
            if (auto* parameter = parameterAt ({ column, i }); parameter != nullptr && parameter->getBoolValue())
                g.fillRect (juce::Rectangle<float> ((float) column * cw, (float) i * R, cw, R));

    if (auto* hovered = parameterAt (hoverCell))
    {
        // A hovered cell that is on is darkened to 5/7 of each colour channel with the same alpha;
        // for example, a channel of 210 becomes 150. A hovered cell that is off gets the label
        // hover colour instead.
        if (hovered->getBoolValue())
            g.setColour (juce::Colour ((juce::uint8) (on.getRed() * 5 / 7), (juce::uint8) (on.getGreen() * 5 / 7),
                                       (juce::uint8) (on.getBlue() * 5 / 7), on.getAlpha()));
        else
            g.setColour (findColour (labelHoverColourId));
        g.fillRect (juce::Rectangle<float> ((float) hoverCell.x * cw, (float) hoverCell.y * R, cw, R));
    }

    g.setColour (findColour (labelTextColourId));
    g.setFont (o.font.withHeight (juce::jmax (0.0f, fH)));
    for (int i = 0; i < numRows; ++i)
    {
        // Each letter box is inset 0.3 fH inside its cell and reaches fH - 1 past the row's top
        // and bottom, which keeps the letter vertically centred.
        const juce::Rectangle<float> box (0.3f * fH, (float) i * R + 1.0f - fH, juce::jmax (0.0f, cw - 0.6f * fH),
                                          juce::jmax (0.0f, R + 2.0f * fH - 2.0f));
        g.drawText ("M", box, juce::Justification::centred, true);
        g.drawText ("S", box.translated (cw, 0.0f), juce::Justification::centred, true);
    }
    // The row separators and the one vertical line between the columns are drawn last, over the
    // fills and letters, in the text colour.
    for (int k = 1; k < numRows; ++k)
        g.fillRect (juce::Rectangle<float> (0.0f, (float) k * R - m / 2.0f, (float) getWidth(), m));
    g.fillRect (juce::Rectangle<float> (cw - m / 2.0f, 0.0f, m, (float) getHeight()));
}
