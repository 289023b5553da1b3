/*
 * Draws a tap pad split into an upper and a lower zone above a caption label, and turns a press in
 * either zone into a callback carrying `track` as an instrument type. resized derives the zones
 * and their indicator bars from the component size, and paint reads the hover position and pressed
 * flags that the mouse handlers set. Hovering also writes `track` into the owner's highlightedRow
 * and repaints the owner; leaving the pad writes -1.
 */
#include "dmeditor/PatternEditorTapButton.h"

#include "dmeditor/PatternEditorComp.h"

#include <cmath>

PatternEditorTapButton::PatternEditorTapButton()
{
    label.setBorderSize ({});
    // The destructor sets this back to nullptr, so the label is left holding no pointer to the
    // look-and-feel member.
    label.setLookAndFeel (&labelLookAndFeel);
    label.setJustificationType (juce::Justification::centred);
    // Mouse events reach this component instead, so a press on the caption lands outside both
    // zones and taps nothing.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

PatternEditorTapButton::~PatternEditorTapButton()
{
    label.setLookAndFeel (nullptr);
}

void PatternEditorTapButton::resized()
{
    const int w = getWidth(), h = getHeight();
    area = { 0, 0, w, h };
    // Example: h = 100 gives labelHeight lround (27.5) = 28 and padHeight 72, so each zone is 36
    // high. With an odd padHeight such as 71, half is 35 and the upper zone gets 36.
    const int labelHeight = juce::jmin ((int) std::lround (0.275 * h), h);
    label.setBounds (0, h - labelHeight, w, labelHeight);
    area.removeFromBottom (labelHeight);

    const int padHeight = h - labelHeight;
    const int half = padHeight / 2;
    lowerZone = { 0, padHeight - half, w, half };
    upperZone = { 0, 0, w, padHeight - half };

    // With padHeight 72 and w 60, the indicators are 14 high, the inset is (60 - 25) / 2 = 17 and
    // the width is 26. One bar sits at the top of the upper zone, the other at the bottom of the
    // lower zone.
    const int indicatorHeight = juce::jmax (0, (int) (0.2 * padHeight));
    const int inset = (w - (int) (0.42 * w)) / 2;
    const int indicatorWidth = juce::jmax (0, w - 2 * inset);
    upperIndicator = { inset, 0, indicatorWidth, indicatorHeight };
    lowerIndicator = { inset, padHeight - indicatorHeight, indicatorWidth, indicatorHeight };
}

void PatternEditorTapButton::paint (juce::Graphics& g)
{
    // Only the zone under the mouse is filled; the (-1, -1) set on exit lies in neither zone.
    g.setColour (findColour (PatternEditorComp::labelHoverColourId));
    if (upperZone.contains (mousePosition))
        g.fillRect (upperZone);
    if (lowerZone.contains (mousePosition))
        g.fillRect (lowerZone);

    const auto step = findColour (PatternEditorComp::stepColourId);
    // The global-accent track has one kind of step: its upper indicator is no accent colour.
    const auto upper = track == PatternEditorComp::numTracks - 1 ? step : findColour (PatternEditorComp::accentedStepColourId);
    // A pressed zone shows its indicator in red until mouseUp clears the flag.
    g.setColour (upperPressed ? juce::Colour (0xffff0000) : upper);
    g.fillRect (upperIndicator);
    g.setColour (lowerPressed ? juce::Colour (0xffff0000) : step);
    g.fillRect (lowerIndicator);

    g.setColour (findColour (PatternEditorComp::lineColourId));
    // The border surrounds the pad only, with the label excluded, and its thickness is 2.5% of the
    // full height.
    g.drawRect (area.toFloat(), 0.025f * (float) getHeight());
}

void PatternEditorTapButton::mouseDown (const juce::MouseEvent& e)
{
    // The zones do not overlap, so at most one flag is set and at most one callback fires per
    // press.
    upperPressed = upperZone.contains (e.getPosition());
    lowerPressed = lowerZone.contains (e.getPosition());
    repaint();
    if (lowerPressed && onNormalTap)
        onNormalTap ((TAMBOREL::InstrumentType) track);
    if (upperPressed && onAccentedTap)
        onAccentedTap ((TAMBOREL::InstrumentType) track);
}

void PatternEditorTapButton::mouseUp (const juce::MouseEvent&)
{
    upperPressed = lowerPressed = false;
    repaint();
}

void PatternEditorTapButton::mouseMove (const juce::MouseEvent& e)
{
    // Each move writes the row again, so the owner highlights this track while the mouse moves
    // over it.
    highlightOwnerRow (track);
    mousePosition = e.getPosition();
    repaint();
}

void PatternEditorTapButton::mouseExit (const juce::MouseEvent&)
{
    highlightOwnerRow (-1);
    mousePosition = { -1, -1 };
    repaint();
}

void PatternEditorTapButton::lookAndFeelChanged()
{
    label.setColour (juce::Label::textColourId, findColour (PatternEditorComp::lineColourId));
}

void PatternEditorTapButton::highlightOwnerRow (const int row)
{
    // Without an owner, hovering highlights nothing.
    if (owner == nullptr)
        return;
    owner->highlightedRow = row;
    owner->repaint();
}
