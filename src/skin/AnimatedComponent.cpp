/*
 * Runs one timer for two animations chosen by mode: a flash shows a frame for one period and then
 * restores the saved one, and a blink flips blinkOn each period for the widget to redraw. The
 * frame methods default to a widget with no frames, so the stepping helpers clamp into whatever
 * range the widget reports, down to 0.
 */
#include "skin/AnimatedComponent.h"

#include <cmath>

AnimatedComponent::~AnimatedComponent()
{
    stopTimer();
}

void AnimatedComponent::timerCallback()
{
    switch (mode)
    {
        case flash:
            // stopAnimation sets the mode to none, so the next flashFrame saves the frame it
            // finds.
            stopAnimation();
            setFrame (flashRestoreFrame);
            break;
        case blink:
            blinkOn = ! blinkOn;
            blinkToggled();
            break;
        default:
            stopTimer();
            break;
    }
}

bool AnimatedComponent::setFrameFromProportion (float proportion)
{
    // A proportion that is not a number shows the first frame; the float-to-int conversion of
    // NaN or of a value beyond int is undefined.
    const auto product = (float) getNumFrames() * (std::isnan (proportion) ? 0.0f : proportion) + 0.5f;
    // Kept within about plus or minus 2e9 before the cast to int; e.g. 10 frames at 0.96 gives
    // 10.1, floor 10, one past the last frame, left to setFrame.
    const auto limited = juce::jlimit (-2.0e9f, 2.0e9f, product);
    return setFrame ((int) std::floor (limited));
}

int AnimatedComponent::getPreviousFrame() const
{
    const auto f = getFrame() - 1, n = getNumFrames();
    // e.g. frame 0 of 5 gives 0, frame 9 of 5 gives 4, and with no frames the result is 0.
    return f < 0 ? 0 : (f < n ? f : juce::jmax (0, n - 1));
}

int AnimatedComponent::getNextFrame() const
{
    const auto f = getFrame() + 1, n = getNumFrames();
    // Frame 4 of 5 stays 4; with no frames n - 1 is -1 and jmax keeps 0.
    return f < 0 ? 0 : juce::jmax (0, juce::jmin (f, n - 1));
}

void AnimatedComponent::startAnimation (int periodMs)
{
    startTime = juce::Time::getMillisecondCounter();
    startTimer (juce::jmax (1, periodMs));
}

void AnimatedComponent::stopAnimation()
{
    if (! isTimerRunning())
        return;
    stopTimer();
    mode = none;
}

void AnimatedComponent::flashFrame (int frame, int periodMs)
{
    // During a blink the saved frame is not updated either.
    if (mode == none)
        flashRestoreFrame = getFrame();
    setFrame (frame);
    mode = flash;
    startAnimation (periodMs);
}

void AnimatedComponent::startBlinking (int frameToAlternate, int periodMs)
{
    // A running flash or blink is never replaced by a blink.
    if (mode != none)
        return;
    mode = blink;
    blinkOn = false;
    blinkFrame = frameToAlternate;
    startAnimation (periodMs);
}

void AnimatedComponent::stopBlinking()
{
    stopAnimation();
    // The widget is told once more after the timer stops, even when no blink was running.
    blinkToggled();
}
