/*
 * Turns a film-strip image into a rotary control whose slider value is fixed to 0 ... 1 and is the
 * bound continuous parameter's normalised value. A vertical drag moves the slider. valueChanged
 * then picks the strip frame from that value and pushes the value to the parameter.
 * updateFromParameter goes the other way without notification, so a parameter change is never
 * written back. Presses reach the slider only when mouseDown accepts them, and a gesture on the
 * parameter brackets each drag.
 */
#include "skin/ImgKnob.h"

#include "parameters/FloatParameter.h"
#include "skin/Skin.h"
#include "skin/WidgetRules.h"

#include <utility>

ImgKnob::ImgKnob (const juce::String& name) : juce::Slider (name)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRange (0.0, 1.0, 0.0);
    setValue (0.0, juce::dontSendNotification);
    setWantsKeyboardFocus (false);
}

// Placement comes first, then the strip or a placeholder icon, then the parameter binding (only
// when the skin has a parameter manager), and the container last.
ImgKnob::ImgKnob (const juce::ValueTree& element, Skin& skin) : ImgKnob (element.getProperty ("name").toString())
{
    WidgetRules::placeAtElementPosition (*this, element);
    if (! loadImageStrip (element, skin))
        showPlaceholder (*this, PlaceholderIcons::knob());
    if (auto* manager = skin.getParameterManager())
        bindParamAttribute (element, *manager);
    createContainer (element, *this);
}

ImgKnob::~ImgKnob()
{
    // Released in the body, while every base and member of the knob still exists.
    container.reset();
}

void ImgKnob::mouseDown (const juce::MouseEvent& e)
{
    pressAccepted = ! WidgetRules::belongsToEditor (e);
    if (pressAccepted)
        juce::Slider::mouseDown (e);
}

void ImgKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (pressAccepted && isEnabled())
        juce::Slider::mouseDrag (e);
}

void ImgKnob::mouseUp (const juce::MouseEvent& e)
{
    // Clears the flag for the next press, and forwards the release only if the press was
    // forwarded.
    if (std::exchange (pressAccepted, false))
        juce::Slider::mouseUp (e);
}

void ImgKnob::updateFrameFromValue()
{
    const auto range = getMaximum() - getMinimum();
    // An empty range shows frame proportion 0; otherwise the value's share of the range is used,
    // so value 0.25 in 0 ... 1 gives 0.25.
    ImageStripComponent::setFrameFromProportion (range > 0.0 ? (float) ((getValue() - getMinimum()) / range) : 0.0f);
}

void ImgKnob::valueChanged()
{
    updateFrameFromValue();
    if (auto* parameter = getFirstParameter())
    {
        parameter->setNormalisedValue ((float) getValue(), true);
        notifyListeners();
    }
}

bool ImgKnob::setFrame (int frame)
{
    double value = 0.0;
    // With 5 frames, frame 3 gives 0.75, and frame 9 is clamped to 4, giving 1; no image or a
    // single frame keeps 0.
    if (strip.hasImage() && strip.getFrameCount() > 1)
        value = (double) juce::jlimit (0, strip.getFrameCount() - 1, frame) / (double) (strip.getFrameCount() - 1);
    // The knob moves now; its frame and the parameter follow on a later turn of the message loop
    // (JUCE's asynchronous notification would call valueChanged at once).
    setValue (value, juce::dontSendNotification);
    // The safe pointer drops the queued call if the knob is deleted before it runs.
    juce::Component::SafePointer<ImgKnob> self (this);
    juce::MessageManager::callAsync ([self] {
        if (self != nullptr)
            self->valueChanged();
    });
    return true;
}

int ImgKnob::getStepDownFrame() const
{
    const auto n = getNumFrames();
    // Steps by a tenth of the frame count, truncated: 64 frames step by 6, and fewer than 10
    // frames step by 0; the result stays inside the strip.
    return juce::jlimit (0, juce::jmax (0, n - 1), getFrame() - (int) ((double) n * 0.1));
}

int ImgKnob::getStepUpFrame() const
{
    const auto n = getNumFrames();
    return juce::jlimit (0, juce::jmax (0, n - 1), getFrame() + (int) ((double) n * 0.1));
}

void ImgKnob::imageStripChanged()
{
    if (strip.hasImage())
        setSize (strip.getFrameWidth(), strip.getFrameHeight());
    repaint();
}

bool ImgKnob::acceptsParameter (Parameter* parameter)
{
    return dynamic_cast<FloatParameter*> (parameter) != nullptr;
}

void ImgKnob::updateFromParameter (Parameter* parameter)
{
    const auto normalised = parameter->getNormalisedValue();
    // A non-finite normalised value shows as 0.
    setValue (std::isfinite (normalised) ? (double) normalised : 0.0, juce::dontSendNotification);
    // The frame is set here because the silent setValue skips valueChanged, which also keeps the
    // value from being written back to the parameter.
    updateFrameFromValue();
}
