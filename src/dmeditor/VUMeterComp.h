#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ImgAnim;

/** A level meter made of LED animations that live in the skin: it is never shown itself and only
    sets the LEDs' frames, filling the first LED through all its frames before the second starts.
    A frame is set only when it differs, so an unchanged level repaints nothing. Message thread. */
class VUMeterComp : public juce::Component
{
public:
    VUMeterComp();
    ~VUMeterComp() override;

    /** Takes the LEDs in fill order and shows the level. An empty list, a null entry or LEDs of
        different frame counts are refused and leave the meter without LEDs: it shows nothing. */
    void setLeds (const juce::Array<ImgAnim*>& newLeds);
    /** Lets go of the LEDs (their skin is about to go): the meter shows nothing until the next
        setLeds. */
    void clearLeds() noexcept { leds.clearQuick(); }
    /** Shows the level on the LEDs. */
    void update();
    /** Sets the level when it differs (anything but a number in 0..1 counts as its nearer end,
        not a number as 0) and updates; true when it changed. */
    bool setLevel (float newLevel);

    const juce::Array<ImgAnim*>& getLeds() const noexcept { return leds; }

    /** The shown level: 0 empty, 1 full. */
    float level = 0.0f;

private:
    juce::Array<ImgAnim*> leds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeterComp)
};
