/*
 * Makes a linear fader that draws only its thumb image, horizontally or vertically, and edits an
 * integer, on/off or continuous parameter. parameterAdded decides the mode. Integer and on/off
 * parameters give the slider their own range with step 1 and set integerMode, so valueChanged
 * writes integer values; anything else writes normalised values. Frame operations map onto the
 * value range, by whole values in integer mode or by pixels of track length otherwise. Presses
 * reach the slider only when mouseDown accepts them.
 */
#include "skin/ImgSlider.h"

#include "parameters/BoolParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "skin/Skin.h"
#include "skin/SkinValues.h"

#include <cmath>
#include <utility>

void ImgSlider::LF::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int, int, float sliderPos, float, float,
                                           const juce::Slider::SliderStyle sliderStyle, juce::Slider&)
{
    const auto& image = slider.thumbImage;
    if (! image.isValid() || g.getClipBounds().isEmpty())
        return;
    // Example: a vertical thumb 20 pixels tall has radius 10, so at slider position 150 it is
    // drawn from y 140, centred on the position.
    const auto r = getSliderThumbRadius (slider);
    // A position that is not a number (an empty range) draws at the track's start.
    const auto p = std::isfinite (sliderPos) ? (int) juce::jlimit (-1.0e6f, 1.0e6f, sliderPos) : 0;
    if (sliderStyle == juce::Slider::LinearHorizontal)
        g.drawImageAt (image, p - r, y);
    else if (sliderStyle == juce::Slider::LinearVertical)
        g.drawImageAt (image, x, p - r);
}

int ImgSlider::LF::getSliderThumbRadius (juce::Slider&)
{
    const auto& image = slider.thumbImage;
    if (! image.isValid())
        return 0;
    // Half the thumb along the track: its width when horizontal, its height when vertical.
    return (slider.style == 1 ? image.getWidth() : image.getHeight()) / 2;
}

//==================================================================================================
ImgSlider::ImgSlider (const juce::ValueTree& element, Skin& skin) : juce::Slider (SkinValues::getText (element, "name"))
{
    using namespace SkinValues;
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRange (0.0, 1.0, 0.0);
    setValue (0.0, juce::dontSendNotification);
    setWantsKeyboardFocus (false);
    style = 0;
    repaint();

    // Without dragOnly a press jumps the thumb to the mouse; with it the thumb moves only by
    // dragging.
    setSliderSnapsToMousePosition (! getBool (element, "dragOnly"));

    const auto thumb = skin.getImage (getText (element, "thumb"));
    if (thumb != thumbImage)
    {
        thumbImage = thumb;
        lookAndFeelChanged();
        repaint();
    }
    if (element.hasProperty ("style"))
        setStyle (getText (element, "style") == "Horizontal" ? 1 : 0);

    WidgetRules::placeAtElementPosition (*this, element);
    // Across the track the size is the thumb's; along it, the element's w or h, floored at 0; a
    // zero side shows the placeholder.
    if (style == 1)
        setSize (juce::jmax (0, getPixels (element, "w")), thumbImage.isValid() ? thumbImage.getHeight() : 0);
    else
        setSize (thumbImage.isValid() ? thumbImage.getWidth() : 0, juce::jmax (0, getPixels (element, "h")));
    if (getWidth() < 1 || getHeight() < 1)
        showPlaceholder (*this, PlaceholderIcons::slider());

    if (auto* manager = skin.getParameterManager())
        bindParamAttribute (element, *manager);
    if (&getLookAndFeel() != &lookAndFeel)
        setLookAndFeel (&lookAndFeel);
    createContainer (element, *this);
}

ImgSlider::~ImgSlider()
{
    container.reset();
    // Detaches the look-and-feel member, which is destroyed right after this body, from the slider
    // base.
    setLookAndFeel (nullptr);
    lookAndFeelChanged();
}

void ImgSlider::setStyle (int newStyle)
{
    style = newStyle;
    if (newStyle == 0)
        setSliderStyle (juce::Slider::LinearVertical);
    else if (newStyle == 1)
        setSliderStyle (juce::Slider::LinearHorizontal);
    repaint();
}

void ImgSlider::mouseDown (const juce::MouseEvent& e)
{
    pressAccepted = ! WidgetRules::belongsToEditor (e);
    if (pressAccepted)
        juce::Slider::mouseDown (e);
}

void ImgSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (pressAccepted && isEnabled())
        juce::Slider::mouseDrag (e);
}

void ImgSlider::mouseUp (const juce::MouseEvent& e)
{
    if (std::exchange (pressAccepted, false))
        juce::Slider::mouseUp (e);
}

void ImgSlider::paint (juce::Graphics& g)
{
    if (thumbImage.isValid())
        juce::Slider::paint (g);
}

void ImgSlider::valueChanged()
{
    auto* parameter = getFirstParameter();
    if (parameter == nullptr)
        return;
    // Example: an integer parameter ranging 0 ... 7 at slider value 3 is set to 3; a continuous
    // one gets the 0 ... 1 value as its normalised value.
    if (integerMode)
        parameter->setIntValue ((int) getValue(), true);
    else
        parameter->setNormalisedValue ((float) getValue(), true);
    notifyListeners();
}

bool ImgSlider::acceptsParameter (Parameter* parameter)
{
    return dynamic_cast<FloatParameter*> (parameter) != nullptr || dynamic_cast<IntParameter*> (parameter) != nullptr
           || dynamic_cast<BoolParameter*> (parameter) != nullptr;
}

void ImgSlider::parameterAdded (Parameter* parameter)
{
    if (auto* integer = dynamic_cast<IntParameter*> (parameter))
    {
        const auto low = integer->getMinimum(), high = integer->getMaximum();
        // A range of one value gives the slider a range of one step, so it never divides by zero.
        setRange ((double) low, (double) juce::jmax (high, low + 1), 1.0);
        integerMode = true;
    }
    else if (dynamic_cast<BoolParameter*> (parameter) != nullptr)
    {
        // On/off parameters get two whole steps, 0 and 1.
        setRange (0.0, 1.0, 1.0);
        integerMode = true;
    }
    else
        integerMode = false;
}

void ImgSlider::updateFromParameter (Parameter* parameter)
{
    if (integerMode)
        setValue ((double) parameter->getIntValue(), juce::dontSendNotification);
    else
    {
        // The silent set skips valueChanged, so nothing is written back; a non-finite normalised
        // value shows as 0.
        const auto normalised = parameter->getNormalisedValue();
        setValue (std::isfinite (normalised) ? (double) normalised : 0.0, juce::dontSendNotification);
    }
}

int ImgSlider::getNumFrames() const
{
    if (integerMode)
        return (int) (getMaximum() - getMinimum()) + 1;
    // Otherwise there is one frame per pixel of track length, and at least 1.
    return juce::jmax (1, style == 1 ? getWidth() : getHeight());
}

int ImgSlider::getFrame() const
{
    if (integerMode)
        return (int) getValue();
    const auto range = getMaximum() - getMinimum();
    if (! (range > 0.0))
        return 0;
    // Example: 101 pixels give 101 frames, and value 0.5 in 0 ... 1 is frame 50.
    return WidgetRules::roundToFrame ((double) (getNumFrames() - 1) * (getValue() - getMinimum()) / range);
}

bool ImgSlider::setFrame (int frame)
{
    double value = getMinimum();
    if (integerMode)
        value = (double) frame;
    else if (getNumFrames() > 1)
        value = (double) frame / (double) (getNumFrames() - 1) * (getMaximum() - getMinimum()) + getMinimum();
    // One frame: the minimum (nothing to divide by).
    setValue (value, juce::dontSendNotification);
    // The parameter is set from a queued valueChanged, which the safe pointer drops if the slider
    // is gone before it runs.
    juce::Component::SafePointer<ImgSlider> self (this);
    juce::MessageManager::callAsync ([self] {
        if (self != nullptr)
            self->valueChanged();
    });
    return true;
}
