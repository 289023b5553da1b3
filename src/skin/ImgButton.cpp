#include "skin/ImgButton.h"

#include "parameters/BoolParameter.h"
#include "skin/Skin.h"
#include "skin/SkinValues.h"
#include "skin/WidgetRules.h"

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
    pressSwitchedOn = false;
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
    if (! pressAccepted)
        return;
    // The release still belongs to the press: JUCE flashes a click it never painted pressed down
    // again, which is no second press.
    const juce::Component::SafePointer<ImgButton> alive (this);
    juce::Button::mouseUp (e);
    if (alive == nullptr)
        return;
    pressAccepted = false;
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
        auto down = getState() == juce::Button::buttonDown;
        // One press switches on once. JUCE's state follows the pointer (a report handled late may
        // name a place the pointer has left) and flashes a release that was never painted: while
        // the mouse holds the button, leaving it lets go and coming back only shows it down.
        if (down && ! lastDown && pressAccepted && pressSwitchedOn)
            down = false;
        if (down != lastDown)
        {
            lastDown = down;
            pressSwitchedOn = pressSwitchedOn || (down && pressAccepted);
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
