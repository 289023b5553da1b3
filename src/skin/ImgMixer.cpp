/*
 * Builds a row of film-strip bars, one per bound parameter, with optional indicator strips along
 * the bottom, all spread across the mixer's width over an optional background. An invisible
 * vertical slider spans the row. The mixer listens to the slider's mouse events, reads the
 * slider's value as the mouse height and finds the bar under the mouse from the x position. It
 * then writes that value to the bar's parameter. Parameter changes come back through
 * updateFromParameter, which moves the bar and indicator frames. growToContent and layoutBars run
 * again whenever the background or a strip changes.
 */
#include "skin/ImgMixer.h"

#include "parameters/Parameter.h"
#include "skin/ImgAnim.h"
#include "skin/Skin.h"
#include "skin/SkinValues.h"
#include "skin/WidgetRules.h"

#include <cmath>

ImgMixer::ImgMixer (const juce::ValueTree& element, Skin& skin) : juce::Component (SkinValues::getText (element, "name"))
{
    using namespace SkinValues;
    slider.setRange (0.0, 1.0);
    slider.setValue (0.0, juce::dontSendNotification);
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // Ctrl and Alt are the mixer's own modifiers: JUCE's slider would switch to relative dragging
    // with them, so the slider would no longer give the mouse's height.
    slider.setVelocityModeParameters (1.0, 1, 0.0, false);
    slider.setLookAndFeel (&sliderLF);
    // The mixer gets the slider's presses and drags as a mouse listener, so its own handlers run
    // for events on the slider.
    slider.addMouseListener (this, false);
    addAndMakeVisible (slider);
    setReadOnly (false);

    setTopLeftPosition (getPixels (element, "x"), getPixels (element, "y"));
    // A valid background sizes the mixer through setBackground; without one, the element's w and
    // h, floored at 0, are used.
    if (! setBackground (skin.getImage (getText (element, "background"))))
        setSize (juce::jmax (0, getPixels (element, "w")), juce::jmax (0, getPixels (element, "h")));

    if (element.hasProperty ("thumb"))
    {
        // MasterSliderLF reads the thumb size, so a changed size tells the slider its look
        // changed.
        const auto newThumb = juce::jlimit (0, maximumPixels, getInt (element, "thumb"));
        if (newThumb != thumb)
        {
            thumb = newThumb;
            slider.sendLookAndFeelChange();
        }
    }
    if (element.hasProperty ("borderGaps"))
    {
        const auto gaps = getBool (element, "borderGaps");
        if (gaps != borderGaps)
        {
            borderGaps = gaps;
            layoutBars();
        }
    }
    if (element.hasProperty ("readOnly"))
        setReadOnly (getBool (element, "readOnly"));

    loadImageStrip (skin, element, "slider");
    loadImageStrip (skin, element, "display");

    if (auto* manager = skin.getParameterManager())
        bindParametersChild (element.getChildWithName ("parameters"), *manager);
    for (int i = 0; i < getNumParameters(); ++i)
    {
        // One bar per bound parameter, named Bar0, Bar1 and so on; each shares the slider strip,
        // lets clicks pass, and gets an indicator when the display strip loaded.
        auto* bar = bars.add (std::make_unique<ImgAnim> ("Bar" + juce::String (i)));
        bar->setImageStrip (sliderStrip);
        bar->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (bar);
        if (hasDisplays)
            addDisplay();
    }

    growToContent();
    layoutBars();
    // Bars and indicators are added after the slider, so it is raised again to stay on top and
    // take the mouse.
    slider.toFront (false);
    for (int i = 0; i < getNumParameters(); ++i)
        setBarValue (i, getParameters()[i]->getNormalisedValue());

    // The placeholder shows only when there is neither a background nor a bar with an image to
    // draw.
    if (! background.isValid() && (bars.isEmpty() || ! sliderStrip.hasImage()))
        showPlaceholder (*this, PlaceholderIcons::mixer(), 100, 100);

    createContainer (element, *this);
}

ImgMixer::~ImgMixer()
{
    // The container is released first; then the slider is detached from the mixer as a listener
    // and from sliderLF, before the members are destroyed.
    container.reset();
    slider.removeMouseListener (this);
    slider.setLookAndFeel (nullptr);
}

void ImgMixer::growToContent()
{
    // Summed in 64 bits and limited like any skin size: the bar count and frame sizes come from
    // outside.
    const auto n = (juce::int64) getNumParameters();
    // Example: 4 parameters with a 20-pixel slider frame and a 16-pixel indicator frame need 80
    // pixels, and the height must hold a slider frame above an indicator frame.
    const auto barsWidth = n * juce::jmax (sliderStrip.getFrameWidth(), displayStrip.getFrameWidth());
    const auto width = juce::jmax ((juce::int64) getWidth(), (juce::int64) background.getWidth(), barsWidth);
    const auto height = juce::jmax ((juce::int64) getHeight(), (juce::int64) background.getHeight(),
                                    (juce::int64) sliderStrip.getFrameHeight() + displayStrip.getFrameHeight());
    const auto limit = (juce::int64) SkinValues::maximumPixels;
    // With nothing to size by, the bounds stay as they are; otherwise each side is capped at
    // maximumPixels.
    if (width > 0 && height > 0)
    {
        setBounds (getX(), getY(), (int) juce::jmin (limit, width), (int) juce::jmin (limit, height));
        resized();
    }
}

bool ImgMixer::setBackground (const juce::Image& image)
{
    // An equal image only repaints; a new empty image clears the background without shrinking the
    // mixer.
    if (image != background)
    {
        background = image;
        if (background.isValid())
        {
            growToContent();
            layoutBars();
        }
    }
    repaint();
    return background.isValid();
}

void ImgMixer::setReadOnly (bool shouldBeReadOnly)
{
    // Nothing changes when the slider's visibility already matches the request.
    if (slider.isVisible() == ! shouldBeReadOnly)
        return;
    slider.setVisible (! shouldBeReadOnly);
    setInterceptsMouseClicks (! shouldBeReadOnly, ! shouldBeReadOnly);
}

void ImgMixer::addDisplay()
{
    auto* display = displays.add (std::make_unique<ImgAnim> ("Display" + juce::String (displays.size())));
    display->setImageStrip (displayStrip);
    display->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (display);
    // Each new indicator is added above the slider, so the slider is raised again.
    slider.toFront (false);
}

void ImgMixer::setImageStrip (const juce::String& attributeName, const ImageStrip& strip)
{
    bool changed = false;
    if (attributeName == "slider")
    {
        changed = sliderStrip.setImage (strip.getImage(), strip.getFrameCount());
        if (changed)
            for (auto* bar : bars)
                bar->setImageStrip (sliderStrip);
    }
    else if (attributeName == "display")
    {
        changed = displayStrip.setImage (strip.getImage(), strip.getFrameCount());
        if (changed)
        {
            // An empty display strip removes every indicator; a loaded one adds indicators up to
            // one per parameter and hands all of them the new strip.
            hasDisplays = displayStrip.hasImage();
            if (hasDisplays)
            {
                while (displays.size() < getNumParameters())
                    addDisplay();
                for (auto* display : displays)
                    display->setImageStrip (displayStrip);
            }
            else
            {
                displays.clear();
            }
        }
    }
    // Only a strip that really changed resizes the mixer and lays out the row again.
    if (changed)
    {
        growToContent();
        layoutBars();
    }
}

void ImgMixer::resized()
{
    // The slider keeps its position and spans the full width; its height is one slider frame when
    // there is a strip, otherwise the mixer's height.
    slider.setBounds (slider.getX(), slider.getY(), getWidth(),
                      sliderStrip.hasImage() ? sliderStrip.getFrameHeight() : getHeight());
    layoutBars();
}

void ImgMixer::layoutBars()
{
    const auto place = [this] (juce::OwnedArray<ImgAnim>& items, int itemWidth, int y)
    {
        const auto n = items.size();
        // A single item keeps its current position, since spreading needs two.
        if (n < 2)
            return;
        // Example: 3 bars of 20 pixels in 100 pixels leave 40 spare. With border gaps the gap is
        // 10 and the bars sit at 10, 40 and 70; without them the gap is 20 and the bars sit at 0,
        // 40 and 80.
        const auto spare = (double) getWidth() - (double) n * itemWidth;
        const auto gap = borderGaps ? spare / (n + 1) : spare / (n - 1);
        for (int i = 0; i < n; ++i)
            items[i]->setTopLeftPosition ((int) std::round ((borderGaps ? gap : 0.0) + i * (itemWidth + gap)), y);
    };
    place (bars, sliderStrip.getFrameWidth(), 0);
    if (hasDisplays)
        place (displays, displayStrip.getFrameWidth(), getHeight() - displayStrip.getFrameHeight());
}

void ImgMixer::setBarValue (int index, float proportion)
{
    // An index outside the bars, such as -1 from updateFromParameter for an unbound parameter,
    // changes nothing.
    if (auto* bar = bars[index])
        bar->setFrameFromProportion (proportion);
    if (hasDisplays)
        if (auto* display = displays[index])
            display->setFrameFromProportion (proportion);
}

void ImgMixer::setParameterValue (int index, float value)
{
    auto* parameter = getParameters()[index];
    if (parameter == nullptr)
        return;
    gesture.begin (parameter);
    parameter->setNormalisedValue (value, true);
}

void ImgMixer::updateFromParameter (Parameter* parameter)
{
    setBarValue (getParameters().indexOf (parameter), parameter->getNormalisedValue());
}

int ImgMixer::barAt (const juce::MouseEvent& e)
{
    const auto n = getNumParameters();
    const auto x = e.getEventRelativeTo (this).position.x;
    const auto w = (float) juce::jmax (1, getWidth());
    // Example: 4 bars, width 200 and x 130 give trunc(2.6) = 2. Presses beyond either edge are
    // clamped to the end bars, and the width is at least 1 so nothing divides by zero.
    return juce::jlimit (0, n - 1, (int) std::trunc ((float) n * x / w));
}

void ImgMixer::mouseDown (const juce::MouseEvent& e)
{
    if (WidgetRules::belongsToEditor (e))
        return;
    // A new stroke sweeps until Ctrl is held during a drag.
    sweeping = true;
    if (getNumParameters() == 0)
        return;
    lastBar = barAt (e);
    // Alt takes the pressed bar's current value and keeps it for the whole stroke; otherwise the
    // slider's value, the mouse height, is used.
    dragValue = e.mods.isAltDown() ? getParameters()[lastBar]->getNormalisedValue() : (float) slider.getValue();
    setParameterValue (lastBar, dragValue);
}

void ImgMixer::mouseDrag (const juce::MouseEvent& e)
{
    if (WidgetRules::belongsToEditor (e) || getNumParameters() == 0)
        return;
    // Holding Ctrl stops sweeping for the rest of the stroke and keeps writing the mouse height to
    // the bar of the last event.
    if (e.mods.isCtrlDown())
    {
        sweeping = false;
        if (lastBar >= 0)
            setParameterValue (lastBar, (float) slider.getValue());
    }
    if (! sweeping)
        return;
    const auto current = barAt (e);
    if (! e.mods.isAltDown())
        dragValue = (float) slider.getValue();
    // Every bar between the previous event's and this one, so a quick stroke leaves no gaps.
    const auto from = lastBar >= 0 ? lastBar : current;
    // Example: going from bar 1 to bar 4 writes bars 1, 2, 3 and 4, going from 4 to 1 writes them
    // in reverse, and staying on one bar writes it once.
    const auto step = current >= from ? 1 : -1;
    for (int bar = from;; bar += step)
    {
        setParameterValue (bar, dragValue);
        if (bar == current)
            break;
    }
    lastBar = current;
}

void ImgMixer::mouseUp (const juce::MouseEvent&)
{
    // Forgets the bar, so the next press starts fresh, and ends the last parameter's gesture.
    lastBar = -1;
    gesture.end();
}

void ImgMixer::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
}

bool ImgMixer::setFrame (int frame)
{
    if (bars.isEmpty())
        return false;
    // The first bar's strip decides the proportion, and every bar and indicator shows it; no
    // parameter changes.
    const auto& strip = bars[0]->strip;
    const auto frames = strip.getFrameCount();
    // Example: 11 frames and frame 5 give 0.5.
    const auto proportion = strip.hasImage() && frames > 1
                                ? (float) juce::jlimit (0, frames - 1, frame) / (float) (frames - 1)
                                : 0.0f;
    for (auto* bar : bars)
        bar->setFrameFromProportion (proportion);
    if (hasDisplays)
        for (auto* display : displays)
            display->setFrameFromProportion (proportion);
    return true;
}

int ImgMixer::getFrame() const
{
    // Frame queries report the first bar; an empty mixer reports frame 0 and 0 frames.
    return bars.isEmpty() ? 0 : bars[0]->getFrame();
}

int ImgMixer::getNumFrames() const
{
    return bars.isEmpty() ? 0 : bars[0]->getNumFrames();
}
