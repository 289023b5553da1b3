#pragma once

#include "skin/ChangeGesture.h"
#include "skin/ContainedComponent.h"
#include "skin/ImageStrip.h"
#include "skin/ParameterController.h"
#include "skin/WidgetIcon.h"

/** The push button and on/off switch of the editor surface, drawn as one frame of a film strip.
    Bound to a bool parameter it is a toggle (each click flips it) or a momentary button (on while
    held); unbound it is a command button found by name. Every change of the parameter made by the
    mouse lies inside one change gesture. */
class ImgButton : public juce::Button,
                  public ImageStripComponent,
                  public ParameterController,
                  public ContainedComponent,
                  public WidgetIcon
{
public:
    ImgButton (const juce::ValueTree& element, Skin& skin);
    /** A momentary button still held by the mouse lets its parameter go, and the gesture of the
        press ends. */
    ~ImgButton() override;

    /** Chooses and shows the frame for the button's state. */
    void updateFrame();
    /** Frames follow the mouse and enabled state (0 normal, 1 over, 2 disabled, 3 pressed) and the
        click comes on release. */
    void useMouseStateFrames();

    void mouseEnter (const juce::MouseEvent&) override { updateFrame(); }
    void mouseExit (const juce::MouseEvent&) override { updateFrame(); }
    void enablementChanged() override { updateFrame(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    using juce::Button::clicked;
    void clicked (const juce::ModifierKeys&) override;
    void paintButton (juce::Graphics& g, bool, bool) override { drawFrame (g); }
    void buttonStateChanged() override;

    void blinkToggled() override { repaint(); }
    void frameChanged() override { repaint(); }
    void imageStripChanged() override;

    bool acceptsParameter (Parameter*) override;
    void updateFromParameter (Parameter*) override;

    /** For a button that does not toggle: the frame shown while it is up (the next one while it
        is held). Set by code, followed by updateFrame. */
    int frameOffset = 0;
    bool lastDown = false;
    bool mouseStateFrames = false;

private:
    /** Whether the last press was the button's; only then do its drag and release reach it. */
    bool pressAccepted = false;
    /** Whether the press held now has switched the button on already (a button that does not
        toggle): coming back down within it is no new press. */
    bool pressSwitchedOn = false;
    ChangeGesture gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgButton)
};
