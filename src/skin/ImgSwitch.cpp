/*
 * Makes a stepped switch over an integer parameter, shown as one frame of a film strip and worked
 * as a rotary or a linear slider. The slider's range is the parameter's own with step 1. For
 * non-levers, frameForValue and valueForFrame map values onto the span firstFrame ... lastFrame
 * picked by imgFrames. A lever uses the whole strip, less an extra last frame that shows while
 * disabled. The proportion overrides squeeze slider positions into the track left between the
 * borders and half a thumb at each end, as updateTrackMapping sets up.
 */
#include "skin/ImgSwitch.h"

#include "parameters/IntParameter.h"
#include "skin/Skin.h"
#include "skin/SkinValues.h"

#include <cmath>
#include <utility>

ImgSwitch::ImgSwitch (const juce::ValueTree& element, Skin& skin) : juce::Slider (SkinValues::getText (element, "name"))
{
    using namespace SkinValues;
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRange (0.0, 1.0, 0.0);
    setValue (0.0, juce::dontSendNotification);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setWantsKeyboardFocus (false);
    style = rotary;
    repaint();
    if (&getLookAndFeel() != &lookAndFeel)
        setLookAndFeel (&lookAndFeel);

    WidgetRules::placeAtElementPosition (*this, element);
    if (! loadImageStrip (element, skin))
        showPlaceholder (*this, PlaceholderIcons::switchIcon());

    if (element.hasProperty ("style"))
    {
        const auto text = getText (element, "style");
        // Unknown style names fall back to rotary; the style is read before border, which depends
        // on it.
        setStyle (text == "Vertical" ? vertical : (text == "Horizontal" ? horizontal : rotary));
    }
    if (element.hasProperty ("noDrag"))
        noDrag = getBool (element, "noDrag");
    if (element.hasProperty ("imgHasExtraFrame"))
        hasExtraFrame = getBool (element, "imgHasExtraFrame");
    if (element.hasProperty ("thumb"))
    {
        const auto size = getPixels (element, "thumb");
        if (size != thumbSize)
        {
            thumbSize = size;
            if (strip.hasImage())
                updateTrackMapping();
        }
    }
    if (element.hasProperty ("imgFrames"))
    {
        const auto range = parseIntRange (getText (element, "imgFrames"));
        if (range != imgFrames)
        {
            imgFrames = range;
            updateFrameRange();
        }
    }
    if (element.hasProperty ("border"))
    {
        // border is two numbers separated by ';', each clamped to ±maximumPixels; horizontal takes
        // the first as the track's start, and the other styles take the second.
        const auto items = juce::StringArray::fromTokens (getText (element, "border"), ";", "");
        const auto a = juce::jlimit (-maximumPixels, maximumPixels, parseInteger (items[0]));
        const auto b = juce::jlimit (-maximumPixels, maximumPixels, parseInteger (items[1]));
        const auto newStart = style == horizontal ? a : b;
        const auto newEnd = style == horizontal ? b : a;
        if (newStart != borderStart || newEnd != borderEnd)
        {
            borderStart = newStart;
            borderEnd = newEnd;
            if (strip.hasImage())
                updateTrackMapping();
        }
    }
    // Mapped here in any case, since the updates above run only when a value changed.
    if (strip.hasImage())
        updateTrackMapping();

    if (auto* manager = skin.getParameterManager())
        bindParamAttribute (element, *manager);
    createContainer (element, *this);
}

ImgSwitch::~ImgSwitch()
{
    container.reset();
    // The look-and-feel member is detached from the slider base before it is destroyed.
    setLookAndFeel (nullptr);
    lookAndFeelChanged();
}

void ImgSwitch::setStyle (int newStyle)
{
    style = newStyle;
    if (newStyle == rotary)
        setSliderStyle (juce::Slider::RotaryVerticalDrag);
    else if (newStyle == vertical)
        setSliderStyle (juce::Slider::LinearVertical);
    else if (newStyle == horizontal)
        setSliderStyle (juce::Slider::LinearHorizontal);
    repaint();
}

void ImgSwitch::updateTrackMapping()
{
    if (! strip.hasImage())
        return;
    const auto length = (double) (style == horizontal ? strip.getFrameWidth() : strip.getFrameHeight());
    const auto h = (double) (thumbSize / 2);
    // Example: a frame 100 long, borders 10 and 10, thumb 20 (half 10): usable 60, trackOffset
    // 0.2, trackScale 1/0.6, so the track covers 0.2 ... 0.8 of the length.
    const auto usable = length - (double) borderEnd - h - ((double) borderStart + h);
    // Only a track longer than nothing maps presses; otherwise the plain slider's identity.
    if (length > 0.0 && usable > 0.0)
    {
        trackOffset = ((double) borderStart + h) / length;
        trackScale = 1.0 / ((length - (double) borderEnd - h) / length - trackOffset);
    }
    else
    {
        trackOffset = 0.0;
        trackScale = 1.0;
    }
    lookAndFeelChanged();
}

void ImgSwitch::updateFrameRange()
{
    const auto n = strip.getFrameCount();
    // Equal start and end select the whole strip. Otherwise the imgFrames start and end, counted
    // from 1, become indices clamped to the strip, and the last never precedes the first.
    if (imgFrames.getStart() == imgFrames.getEnd())
    {
        firstFrame = 0;
        lastFrame = n < 2 ? 0 : n - 1;
    }
    else
    {
        const auto top = juce::jmax (0, n - 1);
        // Example: start 3 and end 6 on 8 frames give firstFrame 2 and lastFrame 5.
        firstFrame = juce::jlimit (0, top, imgFrames.getStart() - 1);
        lastFrame = juce::jmax (firstFrame, juce::jlimit (0, top, imgFrames.getEnd() - 1));
    }
    updateFrame();
}

int ImgSwitch::frameForValue (double value) const
{
    const auto low = getMinimum(), high = getMaximum();
    // A range of one value shows its first frame.
    if (! (high > low))
        return firstFrame;
    const auto v = juce::jlimit (low, high, value);
    // Example: range 0 ... 3 over frames 2 ... 5: value 1 gives frame 3; values outside the range
    // are clamped first.
    return WidgetRules::roundToFrame ((v - low) / (high - low) * (double) (lastFrame - firstFrame) + (double) firstFrame);
}

int ImgSwitch::valueForFrame (int frame) const
{
    const auto low = getMinimum(), high = getMaximum();
    if (lastFrame == firstFrame)
        return WidgetRules::roundToFrame (low);
    // The inverse: with the same range and frames, frame 4 gives share 2/3 and value 2.
    const auto share = (float) (frame - firstFrame) / (float) (lastFrame - firstFrame);
    return WidgetRules::roundToFrame ((double) share * (high - low) + low);
}

void ImgSwitch::updateFrame()
{
    const auto n = strip.getFrameCount();
    const auto top = juce::jmax (0, n - 1);
    // Switches that are not levers show their value's frame inside the imgFrames span.
    if (! isLever())
    {
        showFrame (juce::jlimit (0, top, frameForValue (getValue())));
        return;
    }
    // A lever with an extra frame shows that last frame while disabled.
    if (hasExtraFrame && ! isEnabled())
    {
        ImageStripComponent::setFrame (top);
        return;
    }
    // Example: 5 frames with an extra one leave frames 0 ... 3 for values, and the value at a
    // third of the range shows frame 1.
    const auto e = hasExtraFrame ? n - 2 : n - 1;
    const auto low = getMinimum(), high = getMaximum();
    const auto proportion = high > low ? (getValue() - low) / (high - low) : 0.0;
    showFrame (juce::jlimit (0, top, WidgetRules::roundToFrame (proportion * (double) e)));
}

void ImgSwitch::mouseDown (const juce::MouseEvent& e)
{
    pressAccepted = ! WidgetRules::belongsToEditor (e);
    if (pressAccepted)
        juce::Slider::mouseDown (e);
}

void ImgSwitch::mouseDrag (const juce::MouseEvent& e)
{
    // A lever with noDrag ignores drags; its press and release still reach the slider.
    if (isLever() && noDrag)
        return;
    if (pressAccepted && isEnabled())
        juce::Slider::mouseDrag (e);
}

void ImgSwitch::mouseUp (const juce::MouseEvent& e)
{
    if (std::exchange (pressAccepted, false))
        juce::Slider::mouseUp (e);
}

void ImgSwitch::enablementChanged()
{
    // Only a strip with an extra frame looks different when disabled.
    if (! hasExtraFrame)
        return;
    updateFrame();
    repaint();
}

void ImgSwitch::valueChanged()
{
    updateFrame();
    if (auto* parameter = getFirstParameter())
    {
        // The whole-number slider value is written as the parameter's integer value.
        parameter->setIntValue ((int) getValue(), true);
        notifyListeners();
    }
}

double ImgSwitch::proportionOfLengthToValue (double proportion)
{
    const auto low = getMinimum(), high = getMaximum();
    const auto p = std::isfinite (proportion) ? proportion : 0.0;
    // Example with the mapping above and range 0 ... 4: the middle of the length, 0.5, gives (0.5
    // - 0.2) / 0.6 × 4 = 2. Positions in the borders clamp to the ends, and a non-finite
    // proportion counts as 0.
    return juce::jlimit (low, high, low + (p - trackOffset) * trackScale * (high - low));
}

double ImgSwitch::valueToProportionOfLength (double value)
{
    const auto low = getMinimum(), high = getMaximum();
    if (! (high > low))
        return trackOffset;
    // The inverse: value 2 there gives 0.3 + 0.2 = 0.5; an empty range sits at the track's start.
    return (value - low) / ((high - low) * trackScale) + trackOffset;
}

int ImgSwitch::getPreviousFrame() const
{
    // Levers and single-frame spans step through the whole strip; others stay inside firstFrame
    // ... lastFrame.
    if (isLever() || firstFrame == lastFrame)
        return juce::jlimit (0, juce::jmax (0, getNumFrames() - 1), getFrame() - 1);
    return juce::jlimit (firstFrame, lastFrame, getFrame() - 1);
}

int ImgSwitch::getNextFrame() const
{
    if (isLever() || firstFrame == lastFrame)
        return juce::jlimit (0, juce::jmax (0, getNumFrames() - 1), getFrame() + 1);
    return juce::jlimit (firstFrame, lastFrame, getFrame() + 1);
}

int ImgSwitch::getStepDownFrame() const
{
    if (isLever() || firstFrame == lastFrame)
        return getPreviousFrame();
    // Steps by one value rather than one frame: frame to value, minus 1, back to frame, with
    // frameForValue clamping to the range.
    return frameForValue ((double) valueForFrame (getFrame()) - 1.0);
}

int ImgSwitch::getStepUpFrame() const
{
    if (isLever() || firstFrame == lastFrame)
        return getNextFrame();
    return frameForValue ((double) valueForFrame (getFrame()) + 1.0);
}

void ImgSwitch::imageStripChanged()
{
    if (strip.hasImage())
        setSize (strip.getFrameWidth(), strip.getFrameHeight());
    // A new strip can change the track length and the frame count, so both mappings are redone;
    // updateFrameRange also picks the frame again.
    updateTrackMapping();
    updateFrameRange();
    repaint();
}

bool ImgSwitch::acceptsParameter (Parameter* parameter)
{
    return dynamic_cast<IntParameter*> (parameter) != nullptr;
}

void ImgSwitch::parameterAdded (Parameter* parameter)
{
    if (auto* integer = dynamic_cast<IntParameter*> (parameter))
    {
        const auto low = integer->getMinimum(), high = integer->getMaximum();
        // A range of one value still gets a step, so the slider never divides by zero; the frame
        // mapping shows its first frame.
        setRange ((double) low, (double) juce::jmax (high, low + 1), 1.0);
    }
}

void ImgSwitch::updateFromParameter (Parameter* parameter)
{
    // Set silently, so valueChanged does not write the value back; the frame is refreshed here
    // instead.
    setValue ((double) parameter->getIntValue(), juce::dontSendNotification);
    updateFrame();
}
