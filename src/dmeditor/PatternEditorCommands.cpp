#include "dmeditor/PatternEditorComp.h"

#include "dmeditor/DrumMachineEditor.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/Pattern.h"

// The pattern editor's parameter reactions: the pattern fields written into the current pattern,
// the draw modes into the brush, and the track and pattern commands.

namespace
{
juce::SparseSet<int> allTracks()
{
    juce::SparseSet<int> tracks;
    tracks.addRange ({ 0, PatternEditorComp::numTracks });
    return tracks;
}
} // namespace

void PatternEditorComp::parameterChanged (Parameter* parameter)
{
    if (parameter == nullptr || pattern == nullptr)
        return;

    const int index = parameter->getIndex();
    const int value = parameter->getIntValue();
    // Commands act when they become true, also when a quick click's release came before the
    // notice of its press.
    const bool command = parameter->wasSwitchedOn();
    const bool hasSelection = ! trackSelection.isEmpty();
    auto& p = *pattern;

    // A field's notification that carries the value the editor copied from the pattern (or the
    // one written last) changes nothing: a copy made before the pattern changed (a restore from
    // the host's thread, a queued load) would otherwise put the older value back.
    if (index >= firstPatternField && index <= lastPatternField && agreesWithPattern (index, value))
        return;

    // The pattern's setters exchange the clamped value and mark the pattern only when it changed.
    switch (index)
    {
        case 346:
            tracks.velocityMode = value;
            tracks.updateBrush();
            break;
        case 347:
            tracks.articulationMode = value;
            tracks.updateBrush();
            break;
        case 373:
            p.setRate (value);
            updateGridLayout();
            break;
        case 374:
            p.setModifier (value);
            updateGridLayout();
            break;
        case 375:
            p.setShuffle (value);
            break;
        case 376:
            p.setLength (value);
            updateGridLayout();
            break;
        case 377:
            if (p.setNormalVelocity (value))
                updateGridLayout();
            break;
        case 378:
            if (p.setAccentedVelocity (value))
                updateGridLayout();
            break;
        case 379:
            if (p.setGlobalAccentBoost (value))
                updateGridLayout();
            break;
        case 380:
            if (p.setFlamGraceDelay (value))
                updateGridLayout();
            break;
        case 381:
            if (p.setGraceVolume (value))
                updateGridLayout();
            break;
        case 382:
            if (p.setStartVolume (value))
                updateGridLayout();
            break;
        case 383:
            if (p.setEndVolume (value))
                updateGridLayout();
            break;
        case 384:
            if (command && hasSelection)
                copyTracks();
            break;
        case 385:
            if (command && hasSelection)
            {
                pasteTracks();
                updateGridLayout();
            }
            break;
        case 386:
            if (command && hasSelection)
            {
                p.clearTracks (trackSelection);
                updateGridLayout();
            }
            break;
        case 387:
        case 388:
            if (command && hasSelection)
            {
                p.rotateTracks (index == 387 ? -1 : 1, trackSelection);
                updateGridLayout();
            }
            break;
        case 389:
        case 390:
            if (command)
            {
                shiftPattern (index == 389 ? -1 : 1);
                updateGridLayout();
            }
            break;
        case 395:
            if (command)
            {
                p.clearTracks (allTracks());
                updateGridLayout();
            }
            break;
        case 396:
            if (command)
                copyPatternToClipboard();
            break;
        case 397:
            if (command)
                pastePatternFromClipboard();
            break;
        default:
            break;
    }
}

void PatternEditorComp::fieldCopiedFromPattern (int index, int value) noexcept
{
    if (index >= firstPatternField && index <= lastPatternField)
        agreedFieldValues[(size_t) (index - firstPatternField)] = value;
}

bool PatternEditorComp::agreesWithPattern (int index, int value) noexcept
{
    auto& agreed = agreedFieldValues[(size_t) (index - firstPatternField)];
    if (agreed == value)
        return true;
    agreed = value;
    return false;
}

void PatternEditorComp::copyTracks()
{
    clipboardCount = 0;
    if (trackSelection.contains (globalAccentTrack) && pattern != nullptr)
        clipboardTracks[(size_t) clipboardCount++].copyFrom (pattern->globalAccentTrack);
    for (int t = 0; t < globalAccentTrack && pattern != nullptr; ++t)
        if (trackSelection.contains (t))
            clipboardTracks[(size_t) clipboardCount++].copyFrom (pattern->tracks[(size_t) t]);
}

void PatternEditorComp::pasteTracks()
{
    if (pattern == nullptr || trackSelection.isEmpty() || clipboardCount <= 0)
        return;

    int i = 0;
    if (trackSelection.contains (globalAccentTrack))
    {
        // The accent row takes the on bit of clipboard track 0, whatever track that was copied from.
        const auto& source = clipboardTracks[0];
        for (int step = 0; step < Track::maxSteps; ++step)
            pattern->globalAccentTrack.steps[(size_t) step].exchange ((source.getStep (step) & StepOn) != 0 ? 1 : 0);
        i = 1;
    }
    for (int t = 0; t < globalAccentTrack && i < clipboardCount; ++t)
        if (trackSelection.contains (t))
            pattern->tracks[(size_t) t].copyFrom (clipboardTracks[(size_t) i++]);

    // Like a draw, a paste marks the pattern once, after writing.
    pattern->markModified();
}

void PatternEditorComp::shiftPattern (int steps)
{
    if (pattern != nullptr)
        pattern->rotateTracks (steps, allTracks());
}

void PatternEditorComp::copyPatternToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (pattern->toXmlText (true));
}

void PatternEditorComp::pastePatternFromClipboard()
{
    editor->getPatternLoader().loadPatternText (juce::SystemClipboard::getTextFromClipboard());

    // The accent row only knows on and off, but documents keep whatever character stands in it:
    // a pasted row holds 1 for every set step, as the row's own clicks and pastes write.
    if (pattern != nullptr)
        for (auto& step : pattern->globalAccentTrack.steps)
            if (const int word = step.load (std::memory_order_relaxed); word != 0 && word != StepOn)
                step.exchange (StepOn);
}
