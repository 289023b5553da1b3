/*
 * Builds the pattern editor's children and keeps their geometry, scrolling, painting and track
 * selection in step with the current pattern. The constructor hands the two rows to viewports
 * whose scrolling is driven only by the editor's own scroll bar, and registers asynchronous
 * listeners on every pattern parameter it finds, later removed in the destructor. resized derives
 * float areas from the component size and tracksAreaHeight, then updateGridLayout sizes the grids
 * to the pattern length and re-limits the scroll bar, whose position scrollBarMoved copies into
 * both viewports. paintOverChildren draws the outlines, an end marker for short patterns and the
 * highlighted row; selectTrack toggles the selection and passes it on to the randomizer and the
 * knobs.
 */
#include "dmeditor/PatternEditorComp.h"

#include "dmeditor/DrumMachineEditor.h"
#include "engine/DrumMachine.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/InstrumentType.h"
#include "engine/Pattern.h"
#include "gui/ScaledGUI.h"

#include <cmath>

namespace
{
/** "Selected Instrument Strip": a selected instrument track shows its strip. */
constexpr int selectedInstrumentStripIndex = 341;
/** The pattern fields and commands the editor follows, and the draw modes. */
constexpr int firstPatternParameter = 372, lastPatternParameter = 397;
// The draw modes are outside the parameter range above but are listened to as well, because
// parameterChanged feeds them into the brush.
constexpr int drawVelocityModeIndex = 346, drawArticulationModeIndex = 347;

/** Both step rows show 16 columns per view. */
float stepWidthOf (const juce::Component& viewport)
{
    // For example, a viewport 320 pixels wide gives 20 pixels per step.
    return (float) viewport.getWidth() / (float) PatternEditorComp::visibleSteps;
}
} // namespace

// muteSoloGrid is given *parameterManager, which is only valid because parameterManager is
// declared, and so initialised, before muteSoloGrid in the class.
PatternEditorComp::PatternEditorComp (DrumMachineEditor& drumMachineEditor)
    : editor (&drumMachineEditor),
      plugin (&drumMachineEditor.getDrumMachine()),
      parameterManager (&drumMachineEditor.getDrumMachine().getDrumMachineManager()),
      randomizer (drumMachineEditor.getDrumMachine().getDrumMachineManager()),
      muteSoloGrid (*this, *parameterManager)
{
    // A randomization changes the pattern's steps, so the grids are relaid and repainted before
    // the editor's callback, which may be unset, runs.
    randomizer.onChanged = [this] {
        updateGridLayout();
        if (onRandomized)
            onRandomized();
    };

    // Fills the row-to-track tables of the grid, the labels and the mute/solo grid with the
    // unreversed order before anything paints.
    setTracksOrder (false);

    addAndMakeVisible (accentLabel);
    addAndMakeVisible (tracksLabels);
    addAndMakeVisible (muteSoloGrid);
    for (auto [viewport, content] : { std::pair<juce::Viewport*, juce::Component*> { &tracksViewport, &tracks },
                                       std::pair<juce::Viewport*, juce::Component*> { &accentViewport, &accentTrack } })
    {
        // false: the viewport does not delete the row, which is a member of this component.
        viewport->setViewedComponent (content, false);
        viewport->setWantsKeyboardFocus (false);
        // No scroll bars of their own and no scrolling without them: the editor's scroll bar and
        // wheel handling move both rows together.
        viewport->setScrollBarsShown (false, false, false, false);
        addAndMakeVisible (*viewport);
    }
    // The bar stays visible even when the whole pattern fits in the 16 visible steps.
    scrollBar.setAutoHide (false);
    scrollBar.addListener (this);
    scrollBar.setLookAndFeel (&scrollBarLookAndFeel);
    addAndMakeVisible (scrollBar);

    setEnabled (false);

    // Only parameters the manager returns are registered, so registeredParameters lists exactly
    // the ones the destructor must detach from.
    const auto listen = [this] (int index) {
        if (auto* parameter = parameterManager->getParameter (index))
        {
            parameter->addAsyncListener (this);
            registeredParameters.add (parameter);
        }
    };
    // This range also reaches 372 and 391 to 394, which parameterChanged leaves to its default
    // case and so ignores.
    for (int index = firstPatternParameter; index <= lastPatternParameter; ++index)
        listen (index);
    listen (drawVelocityModeIndex);
    listen (drawArticulationModeIndex);

    for (int i = 0; i < numTracks; ++i)
    {
        const auto caption = TAMBOREL::trackAbbreviation (i);
        auto& knob = randomizerKnobs[(size_t) i];
        knob.owner = this;
        knob.track = i;
        knob.label.setText (caption, juce::dontSendNotification);
        // Each knob drives the random-amount parameter of its own track.
        knob.knob.addParameter (parameterManager->getParameter (parameterManager->getRandomAmountParameterIndex (i)));

        auto& pad = tapButtons[(size_t) i];
        pad.owner = this;
        pad.track = i;
        pad.label.setText (caption, juce::dontSendNotification);
        // Tap pads play through the plug-in, the accented pad with its flag set; the repaint shows
        // the change.
        pad.onNormalTap = [this] (TAMBOREL::InstrumentType track) { plugin->pressTapPad (track, false); repaint(); };
        pad.onAccentedTap = [this] (TAMBOREL::InstrumentType track) { plugin->pressTapPad (track, true); repaint(); };
    }
}

PatternEditorComp::~PatternEditorComp()
{
    // Before any member goes: a pending notification must find no listener.
    for (auto* parameter : registeredParameters)
        parameter->removeAsyncListener (this);
    // The bar is detached from the look-and-feel object it was pointed at.
    scrollBar.removeListener (this);
    scrollBar.setLookAndFeel (nullptr);
}

//==================================================================================================
// Pattern facts

int PatternEditorComp::getLength() const noexcept
{
    // A stored length outside 1..Track::maxSteps is clamped, so the grid width is never zero or
    // negative.
    return pattern != nullptr ? juce::jlimit (1, Track::maxSteps, pattern->length.load (std::memory_order_relaxed)) : visibleSteps;
}

std::pair<int, int> PatternEditorComp::getBeatAndBar() const noexcept
{
    if (pattern == nullptr)
        return { 4, 16 };
    // Rate and modifier are stored as the parameters give them; only the five rates have lines.
    const int rate = juce::jlimit (0, 4, pattern->rate.load (std::memory_order_relaxed));
    const bool triplet = pattern->modifier.load (std::memory_order_relaxed) == 2;
    // Modifier 2 means triplet; any other value counts as straight. Rate 0 straight gives beat 16,
    // bar 64; rate 2 straight gives 4 and 16; rate 1 triplet gives 12 and 48; rate 4 has no beat
    // lines and bars every 4 (straight) or 6 (triplet) steps.
    const int beat = rate == 4 ? 0 : (triplet ? 24 : 16) >> rate;
    const int bar = (triplet ? 96 : 64) >> rate;
    return { beat, bar };
}

float PatternEditorComp::getTrackNameWidth() const noexcept
{
    // 0.6 font heights are kept back for the label's side insets, and a tiny label gives zero
    // rather than a negative width.
    return juce::jmax (0.0f, labelsArea.getWidth() - 0.6f * fontHeight);
}

juce::Font PatternEditorComp::getTrackNameFont() const
{
    // The names are drawn without ellipsis, so a name wider than the column loses its last
    // letters ("BASS DRU"). The column's width and the text's height are the layout's; only the
    // letters' width is ours to choose: one narrowing for all names keeps the column even.
    const auto nameFont = font.withHeight (juce::jmax (0.0f, fontHeight));
    float widest = 0.0f;
    for (int track = 0; track < numTracks; ++track)
        widest = juce::jmax (widest, nameFont.getStringWidthFloat (TAMBOREL::trackName (track).toUpperCase()));
    const float room = getTrackNameWidth();
    // The second test also returns the plain font when the widths are zero or not a number.
    if (widest <= room || ! (widest > 0.0f))
        return nameFont;
    // Narrower than half its width a name is no longer read: below that it is cut as before.
    // The small allowance keeps rounding in the width sums from costing the last letter.
    const float narrowing = juce::jmax (0.5f, 0.998f * room / widest);
    // For example, room 100 and widest 125 give a scale of 0.7984; widest 250 would give 0.3992,
    // held at 0.5.
    return nameFont.withHorizontalScale (nameFont.getHorizontalScale() * narrowing);
}

//==================================================================================================
// Layout and scrolling

void PatternEditorComp::resized()
{
    // T is the height the drum-machine editor wrote into tracksAreaHeight before asking for a
    // layout.
    const float W = (float) getWidth(), H = (float) getHeight();
    const float s = ScaledGUI::getInstance().scale;
    const float T = tracksAreaHeight;

    fontHeight = editor->getPatternEditorFontHeight() * s;
    margin = 0.004f * H;
    beatLineWidth = 0.009f * H;
    barLineWidth = 0.0135f * H;
    const float g = 12.0f * s;

    // A placeholder too small for the grid gives empty areas, never negative sizes.
    const float A = juce::jmax (0.0f, W - 2.0f * margin);
    const float labelWidth = 0.12f * A;
    // Eighteen rows share the height: the accent row and the 17 instrument rows, with a gap g
    // between them.
    rowHeight = juce::jmax (0.0f, (T - 2.0f * margin - g) / 18.0f);
    // Horizontally: label column, gap, mute/solo column two rows wide, gap, then the grid. With W
    // 1000, H 500, T 400 and scale 1, rowHeight is 21.33, G 809.8 and stepWidth 50.6.
    const float G = juce::jmax (0.0f, A - labelWidth - 2.0f * rowHeight - 2.0f * g);
    stepWidth = G / 16.0f;

    const float xm = labelWidth + margin + g;
    const float xg = xm + 2.0f * rowHeight + g;
    const float yg = margin + rowHeight + g;
    accentLabelArea = { margin, margin, labelWidth, rowHeight };
    labelsArea = { margin, yg, labelWidth, 17.0f * rowHeight };
    accentArea = { xg, margin, G, rowHeight };
    tracksArea = { xg, yg, G, 17.0f * rowHeight };
    muteSoloArea = { xm, yg, 2.0f * rowHeight, 17.0f * rowHeight };

    // The scroll bar spans the grid's width, close to the component's bottom edge.
    const int barX = juce::roundToInt (xg);
    const int barY = juce::jmax (0, juce::roundToInt (H - 1.2f * g));
    scrollBar.setBounds (barX, barY, juce::jmax (0, juce::roundToInt (xg + G) - barX),
                         juce::jmax (0, juce::roundToInt (H - 1.2f * g + g) - barY));

    tracksLabels.setBounds (labelsArea.getSmallestIntegerContainer());
    accentLabel.setBounds (accentLabelArea.getSmallestIntegerContainer());
    muteSoloGrid.setBounds (muteSoloArea.getSmallestIntegerContainer());
    accentViewport.setBounds (accentArea.getSmallestIntegerContainer());
    tracksViewport.setBounds (tracksArea.getSmallestIntegerContainer());

    // A new step width changes every pixel position in the grids and the scroll range.
    updateGridLayout();
}

void PatternEditorComp::updateGridLayout()
{
    // Counts relayouts for the editor's tests only.
    ++layoutCount;
    const int L = getLength();

    tracks.stepWidth = stepWidthOf (tracksViewport);
    tracks.rowHeight = (float) tracksViewport.getHeight() / (float) numRows;
    // The content is as wide as the whole pattern, so 32 steps at 50.6 pixels give 1619 pixels
    // behind a 16-step viewport.
    tracks.setSize ((int) ((float) L * tracks.stepWidth), tracksViewport.getHeight());

    accentTrack.stepWidth = stepWidthOf (accentViewport);
    accentTrack.setSize ((int) ((float) L * accentTrack.stepWidth), accentViewport.getHeight());

    // The current start is kept across relayouts but clamped, so shortening a 64-step pattern to
    // 16 moves the view back to 0.
    const double startBefore = scrollBar.getCurrentRangeStart();
    const double upper = juce::jmax (0.0, (double) L * (double) stepWidth);
    scrollBar.setRangeLimits (0.0, upper, juce::dontSendNotification);
    scrollBar.setCurrentRange (0.0, (double) visibleSteps * (double) stepWidth, juce::dontSendNotification);
    const double visibleSize = scrollBar.getCurrentRangeSize();
    scrollBar.setCurrentRangeStart (juce::jmax (0.0, juce::jmin (startBefore, upper - visibleSize)), juce::dontSendNotification);
    scrollBar.setSingleStepSize (stepWidth);

    // Notifications were suppressed above, so the viewports are moved here to the clamped start.
    scrollBarMoved (&scrollBar, scrollBar.getCurrentRangeStart());
    repaint();
}

void PatternEditorComp::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    // Both rows always show the same steps.
    const int x = juce::roundToInt (newRangeStart);
    tracksViewport.setViewPosition (x, 0);
    accentViewport.setViewPosition (x, 0);
}

void PatternEditorComp::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (event.originalComponent != &tracks && event.originalComponent != &accentTrack)
        return;
    if (wheel.deltaY == 0.0f)
        return;
    // A positive deltaY (wheel up) scrolls one step to the left; the asynchronous notification
    // later calls scrollBarMoved.
    const double step = wheel.deltaY > 0.0f ? -stepWidth : stepWidth;
    scrollBar.setCurrentRangeStart (scrollBar.getCurrentRangeStart() + step, juce::sendNotificationAsync);
}

void PatternEditorComp::setTracksOrder (bool reversed)
{
    tracksOrderReversed = reversed;
    for (int row = 0; row < numRows; ++row)
    {
        // Reversed, row 0 shows track 16 and row 16 track 0; the same table goes to all three row
        // components.
        const int track = reversed ? numRows - 1 - row : row;
        tracks.rowTracks[(size_t) row] = track;
        tracksLabels.rowTracks[(size_t) row] = track;
        muteSoloGrid.rowTracks[(size_t) row] = track;
    }
    repaint();
}

//==================================================================================================
// Painting

void PatternEditorComp::paint (juce::Graphics& g)
{
    // A fully transparent background is not filled: the skin shows through.
    const auto background = findColour (backgroundColourId);
    if (! background.isTransparent())
        g.fillAll (background);
}

void PatternEditorComp::paintOverChildren (juce::Graphics& g)
{
    const float m = margin;
    g.setColour (findColour (lineColourId));
    // Each area gets a frame one margin thick, drawn just outside it.
    for (const auto& area : { accentLabelArea, accentArea, labelsArea, tracksArea, muteSoloArea })
        g.drawRect (area.expanded (m), m);

    const int L = getLength();
    // A pattern shorter than the view gets a beat-width line at its last step's edge, for example
    // at 12 step widths for length 12.
    if (pattern != nullptr && L < visibleSteps)
        for (const auto& area : { tracksArea, accentArea })
            g.fillRect (juce::Rectangle<float> ((float) L * stepWidth + area.getX() - beatLineWidth / 2.0f, area.getY(),
                                                beatLineWidth, area.getHeight()));

    // highlightedRow holds a track number, 0 to 17; anything else draws no highlight.
    if (highlightedRow < 0 || highlightedRow > globalAccentTrack)
        return;
    g.setColour (findColour (rowHighlightColourId));
    // The highlight stops at the pattern's end or at the visible 16 steps, whichever is first.
    const float w = juce::jmax (0.0f, (float) juce::jmin (L, visibleSteps) * stepWidth);
    if (highlightedRow == globalAccentTrack)
    {
        g.fillRect (juce::Rectangle<float> (accentArea.getX(), accentArea.getY(), w, accentArea.getHeight()));
        g.fillRect (accentLabelArea);
        return;
    }
    // Turns the track number into a display row the same way setTracksOrder does.
    const int row = tracksOrderReversed ? numRows - 1 - highlightedRow : highlightedRow;
    const float r = rowHeight, y = (float) row * r;
    g.fillRect (juce::Rectangle<float> (tracksArea.getX(), tracksArea.getY() + y, w, r));
    g.fillRect (juce::Rectangle<float> (labelsArea.getX(), labelsArea.getY() + y, labelsArea.getWidth(), r));
    g.fillRect (juce::Rectangle<float> (muteSoloArea.getX(), muteSoloArea.getY() + y, muteSoloArea.getWidth(), r));
}

void PatternEditorComp::lookAndFeelChanged()
{
    // While the editor is built and while it is taken apart, the look above defines none of the
    // pattern editor's colours: the scroll bar keeps those it has.
    for (const auto id : { lineColourId, labelHoverColourId })
        if (! isColourSpecified (id) && ! getLookAndFeel().isColourSpecified (id))
            return;
    // The editor's line and hover colours become the scroll bar's outline and thumb colours.
    scrollBarLookAndFeel.setColour (scrollBarOutlineColourId, findColour (lineColourId));
    scrollBarLookAndFeel.setColour (scrollBarThumbColourId, findColour (labelHoverColourId));
    scrollBar.repaint();
}

void PatternEditorComp::ScrollBarLF::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int, int y, int, int height,
                                                    bool, int thumbStart, int thumbSize, bool mouseOver, bool mouseDown)
{
    // Only the thumb; the track behind it stays unpainted.
    const juce::Rectangle<float> thumb ((float) thumbStart, (float) y, (float) thumbSize, (float) height);
    // The thumb is filled only on an enabled bar under the mouse or pressed; otherwise only its
    // outline shows.
    if (bar.isEnabled() && (mouseOver || mouseDown))
    {
        g.setColour (findColour (scrollBarThumbColourId));
        g.fillRect (thumb);
    }
    g.setColour (findColour (scrollBarOutlineColourId));
    g.drawRect (thumb, owner->margin);
}

//==================================================================================================
// Track selection

void PatternEditorComp::selectTrack (int track, bool exclusive)
{
    // Tracks 0 to 16 are instruments and 17 is the global-accent row; any other number is ignored.
    if (track < 0 || track > globalAccentTrack)
        return;

    int selected = 0;
    for (int t = 0; t < numTracks; ++t)
        selected += trackSelection.contains (t) ? 1 : 0;

    // Exclusive on the sole selected track keeps it, so the toggle below deselects it: {3} clicked
    // on 3 becomes empty, while {3, 5} clicked on 3 becomes {3}.
    if (exclusive && ! (selected == 1 && trackSelection.contains (track)))
        trackSelection.clear();

    if (trackSelection.contains (track))
        trackSelection.removeRange ({ track, track + 1 });
    else
        trackSelection.addRange ({ track, track + 1 });

    // The randomizer keeps its own copy, so every change must be passed on here.
    randomizer.trackSelection = trackSelection;

    // With nothing selected every knob works; otherwise only the selected tracks' knobs do.
    for (int t = 0; t < numTracks; ++t)
        randomizerKnobs[(size_t) t].setEnabled (trackSelection.isEmpty() || trackSelection.contains (t));

    repaint();
    if (onTrackSelectionChanged)
        onTrackSelectionChanged();

    // Only an instrument track that ends up selected switches the shown instrument strip;
    // deselecting or the accent row leaves it as it is.
    if (track < globalAccentTrack && trackSelection.contains (track))
        parameterManager->setIntValue (selectedInstrumentStripIndex, track);
}
