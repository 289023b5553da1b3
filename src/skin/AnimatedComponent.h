#pragma once

#include <juce_events/juce_events.h>

/** A frame holder driven by a timer, so code can flash a frame for a moment (then restore the
    frame it had) or blink between the current frame and another, and step frame by frame,
    without knowing the widget's kind. Message thread only. */
class AnimatedComponent : public juce::Timer
{
public:
    enum Mode
    {
        none = 0,
        flash = 1,
        blink = 2,
    };

    AnimatedComponent() = default;
    ~AnimatedComponent() override;

    /** Flash: stop, then show flashRestoreFrame again. Blink: flip blinkOn and tell the widget.
        Otherwise the timer stops. */
    void timerCallback() override;

    /** Frame floor(getNumFrames() * proportion + 0.5) in single precision, not clamped here. */
    virtual bool setFrameFromProportion (float proportion);
    /** Shows that frame; true when the shown frame changed. */
    virtual bool setFrame (int) { return false; }
    virtual int getFrame() const { return 0; }
    virtual int getNumFrames() const { return 0; }
    /** The current frame - 1 kept within 0 ... frames - 1. */
    virtual int getPreviousFrame() const;
    /** The current frame + 1 kept within 0 ... frames - 1. */
    virtual int getNextFrame() const;
    virtual int getStepDownFrame() const { return getPreviousFrame(); }
    virtual int getStepUpFrame() const { return getNextFrame(); }
    /** Called after every flip of blinkOn; widgets repaint. */
    virtual void blinkToggled() {}

    /** (Re)starts the timer with that period (at least 1 ms). Set the mode and its fields first. */
    void startAnimation (int periodMs);
    /** When the timer runs: stops it and sets the mode to none. */
    void stopAnimation();

    /** Shows the frame for one period, then the frame shown before (a flash started during
        another keeps the first saved frame). */
    void flashFrame (int frame, int periodMs);
    /** Alternates between the current frame and frameToAlternate every period, while not
        animating otherwise. */
    void startBlinking (int frameToAlternate, int periodMs);
    /** Ends a blink; the widget shows its current frame again. */
    void stopBlinking();

    /** The time the animation was last started (millisecond counter). */
    juce::uint32 getAnimationStartTime() const noexcept { return startTime; }

    int mode = none;
    int flashRestoreFrame = 0;
    int blinkFrame = 0;
    bool blinkOn = false;

private:
    juce::uint32 startTime = 0;
};
