#include "dmeditor/VUMeterComp.h"

#include "skin/ImgAnim.h"

#include <cmath>

VUMeterComp::VUMeterComp()
{
    setVisible (false);
    setInterceptsMouseClicks (false, false);
}

VUMeterComp::~VUMeterComp() = default;

void VUMeterComp::setLeds (const juce::Array<ImgAnim*>& newLeds)
{
    // The LEDs held so far belong to the skin of the last binding, which may be gone by now: a
    // refused list must not leave the meter driving them.
    clearLeds();
    if (newLeds.isEmpty() || newLeds.contains (nullptr))
        return;
    const int frames = newLeds.getFirst()->getNumFrames();
    for (auto* led : newLeds)
        if (led->getNumFrames() != frames)
            return;
    leds = newLeds;
    update();
}

void VUMeterComp::update()
{
    if (leds.isEmpty())
        return;
    const int n = leds.getFirst()->getNumFrames();
    const int count = leds.size();
    // A level outside 0..1 (or not a number) would ask for steps the LEDs do not have.
    const float shown = std::isnan (level) ? 0.0f : juce::jlimit (0.0f, 1.0f, level);
    const int steps = (int) std::ceil ((float) (n - 1) * (float) count * shown);

    for (int i = 0; i < count; ++i)
    {
        auto* led = leds.getUnchecked (i);
        const int remaining = steps - i * (n - 1);
        int frame = remaining < 0 ? 0 : juce::jmin (n - 1, remaining);
        frame = juce::jlimit (0, juce::jmax (0, led->getNumFrames() - 1), frame);
        if (led->getFrame() != frame)
            led->setFrame (frame);
    }
}

bool VUMeterComp::setLevel (float newLevel)
{
    if (std::isnan (newLevel))
        newLevel = 0.0f;
    newLevel = juce::jlimit (0.0f, 1.0f, newLevel);
    if (newLevel == level)
        return false;
    level = newLevel;
    update();
    return true;
}
