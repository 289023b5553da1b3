#include "skin/ImgButton.h"

#include "parameters/BoolParameter.h"
#include "skin/Skin.h"
#include "skin/SkinValues.h"
#include "skin/WidgetRules.h"

#include <utility>

ImgButton::ImgButton (const juce::ValueTree& element, Skin& skin) : juce::Button (element.getProperty ("name").toString())
{
    setWantsKeyboardFocus (false);
    setClickingTogglesState (SkinValues::getBool (element, "toggle"));
    setTriggeredOnMouseDown (SkinValues::getBool (element, "clickOnPress"));
    WidgetRules::placeAtElementPosition (*this, element);
    if (! loadImageStrip (element, skin))
        showPlaceholder (*this, PlaceholderIcons::button());
    if (auto* manager = skin.getParameterManager())
        bindParamAttribute (element, *manager);
    createContainer (element, *this);
}

ImgButton::~ImgButton()
{
    // Gone with its editor or skin while held: nobody else would ever release it.
    if (pressAccepted && ! getClickingTogglesState() && lastDown)
        if (auto* parameter = getFirstParameter())
            parameter->setBoolValue (false, true);
    gesture.end();
    container.reset();
}

void ImgButton::useMouseStateFrames()
{
    mouseStateFrames = true;
    setTriggeredOnMouseDown (false);
    updateFrame();
}

void ImgButton::updateFrame()
{
    const auto n = strip.getFrameCount();
    const auto disabled = ! isEnabled();
    const auto down = getState() == juce::Button::buttonDown;
    int frame = 0;
    if (mouseStateFrames)
    {
        if (disabled)
            frame = 2;
        else if (down)
            frame = 3;
        else if (getToggleState())
            frame = isMouseOver() ? 3 : 1;
        else
            frame = isMouseOver() ? 1 : 0;
    }
    else if (disabled)
        frame = 0;
    else if (getClickingTogglesState())
    {
        if (n > 2)
            frame = (getToggleState() ? 2 : 0) + (isMouseOver() && isMouseButtonDown() ? 1 : 0);
        else
            frame = getToggleState() ? 1 : 0;
    }
    else
        frame = frameOffset + (down ? 1 : 0);

    showFrame (juce::jlimit (0, juce::jmax (0, n - 1), frame));
}

void ImgButton::mouseDown (const juce::MouseEvent& e)
{
    pressAccepted = ! WidgetRules::belongsToEditor (e);
    if (! pressAccepted)
        return;
    gesture.begin (getFirstParameter());
    juce::Button::mouseDown (e);
    updateFrame();
}

void ImgButton::mouseDrag (const juce::MouseEvent& e)
{
    if (pressAccepted)
        juce::Button::mouseDrag (e);
}

void ImgButton::mouseUp (const juce::MouseEvent& e)
{
    if (! std::exchange (pressAccepted, false))
        return;
    juce::Button::mouseUp (e);
    gesture.end();
    updateFrame();
}

void ImgButton::clicked (const juce::ModifierKeys&)
{
    if (! getClickingTogglesState())
        return;
    if (auto* parameter = getFirstParameter())
        parameter->setBoolValue (getToggleState(), true);
    notifyListeners();
    updateFrame();
}

void ImgButton::buttonStateChanged()
{
    if (! getClickingTogglesState())
    {
        const auto down = getState() == juce::Button::buttonDown;
        if (down != lastDown)
        {
            lastDown = down;
            if (auto* parameter = getFirstParameter())
                parameter->setBoolValue (down, true);
            notifyListeners();
        }
    }
    updateFrame();
}

void ImgButton::imageStripChanged()
{
    if (strip.hasImage())
        setSize (strip.getFrameWidth(), strip.getFrameHeight());
    repaint();
}

bool ImgButton::acceptsParameter (Parameter* parameter)
{
    return dynamic_cast<BoolParameter*> (parameter) != nullptr;
}

void ImgButton::updateFromParameter (Parameter* parameter)
{
    if (getClickingTogglesState())
        setToggleState (parameter->getBoolValue(), juce::dontSendNotification);
    else
        setState (parameter->getBoolValue() ? juce::Button::buttonDown : juce::Button::buttonNormal);
    updateFrame();
}
