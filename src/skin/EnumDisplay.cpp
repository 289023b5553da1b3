/*
 * Shows and edits one enumeration parameter described by a skin element. The element constructor
 * places the display, loads its strip, binds the parameter, picks a mode and sizes the display,
 * either from the strip or from the widest item text. Clicks, the wheel and the front slider all
 * end in a parameter write. setValueFromUser wraps that write in a gesture and tells listeners.
 * Paint draws either the current strip frame or the parameter's display text. The display owns the
 * picker and the slider; a picker goes away when it is chosen from or when its front window
 * closes.
 */
#include "skin/EnumDisplay.h"

#include "parameters/EnumParameter.h"
#include "skin/Picker.h"
#include "skin/Skin.h"
#include "skin/SkinValues.h"
#include "skin/WidgetRules.h"

#include <cmath>
#include <utility>

EnumDisplay::EnumDisplay (const juce::String& name) : juce::Component (name)
{
    // Background and shadow start transparent, so paint skips them unless the skin sets these
    // colours.
    setColour (backgroundColourId, juce::Colour (0x00000000));
    setColour (textColourId, juce::Colour (0xffffffff));
    setColour (shadowColourId, juce::Colour (0x00000000));
}

EnumDisplay::EnumDisplay (const juce::ValueTree& element, Skin& skin) : EnumDisplay (SkinValues::getText (element, "name"))
{
    using namespace SkinValues;
    WidgetRules::placeAtElementPosition (*this, element);
    // The strip is loaded before sizing, because the text-based size below is only used when there
    // is no strip image.
    loadImageStrip (element, skin);
    if (element.hasProperty ("mode"))
    {
        const auto modeText = getText (element, "mode");
        // Any other mode text, compared exactly, falls back to comboBox.
        mode = modeText == "CyclicButton" ? Mode::cyclicButton
             : modeText == "VerticalSlider" ? Mode::verticalSlider
                                            : Mode::comboBox;
    }
    // Without a parameter manager nothing is bound, enumParameter stays null, and no item texts
    // are read.
    if (auto* manager = skin.getParameterManager())
        bindParamAttribute (element, *manager);
    // The display has no parent yet, so the container inserts itself later, when the display is
    // added somewhere.
    createContainer (element, *this);

    shadowText = getText (element, "shadow");
    if (element.hasProperty ("justification"))
        justification = parseJustification (getText (element, "justification"));
    const auto fontElement = element.getChildWithName ("font");
    if (fontElement.isValid())
        font = WidgetRules::fontFromElement (skin, fontElement);
    setColourFromAttribute (*this, textColourId, element, "txtCol");
    setColourFromAttribute (*this, backgroundColourId, element, "bkgCol");
    setColourFromAttribute (*this, shadowColourId, element, "shdCol");

    // Copied once: a later change of the items neither resizes the display nor redraws the picker.
    if (enumParameter != nullptr)
        itemTexts = enumParameter->getItems();

    // Example: items 21.3 and 40.2 pixels wide and no shadow text give a width of 41; the height
    // is the font height rounded up. Both sides are capped at maximumPixels.
    if (! strip.hasImage() && enumParameter != nullptr)
    {
        float widest = shadowText.isEmpty() ? 0.0f : std::ceil (font.getStringWidthFloat (shadowText));
        for (const auto& item : itemTexts)
            widest = juce::jmax (widest, std::ceil (font.getStringWidthFloat (item)));
        setSize ((int) juce::jmin ((float) maximumPixels, widest),
                 (int) juce::jmin ((float) maximumPixels, std::ceil (font.getHeight())));
    }
    // A display with no area shows a list placeholder instead.
    if (getWidth() < 1 || getHeight() < 1)
        showPlaceholder (*this, PlaceholderIcons::list());

    if (mode == Mode::comboBox)
    {
        showValues = ! getBool (element, "hideValues");
        tilesInRow = juce::jmin (maximumTilesInRow, getInt (element, "tilesInRow"));
        // A "pickerImg" strip wins over text tiles. Text tiles are only drawn when the display has
        // no strip of its own and the enumeration has items; otherwise openPicker uses the
        // display's strip.
        if (element.hasProperty ("pickerImg"))
            pickerStrip = ImageStrip (skin, element, "pickerImg");
        else if (! strip.hasImage() && ! itemTexts.isEmpty())
            buildPickerStripFromText();
    }
    else if (mode == Mode::verticalSlider)
    {
        // The slider is a child that covers the display and takes its drags.
        frontSlider = std::make_unique<FrontSlider> (*this);
        addAndMakeVisible (*frontSlider);
    }
}

EnumDisplay::~EnumDisplay()
{
    // The container goes first, so this control is released while the picker and the slider still
    // exist.
    container.reset();
    picker.reset();
    frontSlider.reset();
}

void EnumDisplay::buildPickerStripFromText()
{
    // Sides are 64-bit so the area test cannot overflow. Example: a 60×18 display, a 15-pixel font
    // and 5 items give a 75×90 strip of 6750 pixels.
    const auto width = (juce::int64) getWidth() + (juce::int64) font.getHeight();
    const auto height = (juce::int64) itemTexts.size() * getHeight();
    if (width < 1 || height < 1 || width > maximumPickerStripSide || height > maximumPickerStripSide
        || width * height > maximumPickerStripPixels)
        return;

    juce::Image image (juce::Image::ARGB, (int) width, (int) height, true);
    juce::Graphics g (image);
    // The background is forced opaque so every tile is opaque.
    g.fillAll (findColour (backgroundColourId).withAlpha (1.0f));
    g.setColour (findColour (textColourId));
    g.setFont (font);
    for (int i = 0; i < itemTexts.size(); ++i)
        g.drawText (itemTexts[i], juce::Rectangle<int> (0, i * getHeight(), (int) width, getHeight()), justification, false);
    // One frame per item, so tile i stands for item i.
    pickerStrip.setImage (image, itemTexts.size());
}

void EnumDisplay::setValueFromUser (int index, bool closePicker)
{
    // Without a bound parameter, only the listeners are told.
    if (auto* parameter = getFirstParameter())
    {
        parameter->beginChangeGesture();
        parameter->setIntValue (index, true);
        parameter->endChangeGesture();
    }
    notifyListeners();
    if (closePicker)
        picker.reset();
}

void EnumDisplay::openPicker()
{
    // The picker strip is preferred; the display's own strip is the fallback.
    const auto& tiles = pickerStrip.hasImage() ? pickerStrip : strip;
    // A strip without frames has no tiles and no rows to size a picker by.
    if (! tiles.hasImage() || tiles.getFrameCount() < 1)
        return;
    // A new picker replaces any open one.
    picker = std::make_unique<Picker> (*this, tiles, tileBorder, tilesInRow, showValues);
    // The picker is only shown when a front window stack is found for this display.
    if (auto* stack = FrontWindow::findFor (this))
        stack->showWindow (*this, picker.get(), this, juce::Justification (0x24), juce::Justification (0x24), {},
                           FrontWindow::transient);
}

void EnumDisplay::mouseDown (const juce::MouseEvent& e)
{
    // Only left-button presses that do not belong to the editor are taken.
    if (! e.mods.isLeftButtonDown() || WidgetRules::belongsToEditor (e))
        return;
    if (mode == Mode::cyclicButton)
    {
        // An enumeration without items has no next item.
        if (enumParameter != nullptr && enumParameter->getItems().size() > 0)
        {
            const auto count = enumParameter->getItems().size();
            // The index wraps into 0..count-1 even from a negative value. Example with 3 items: 2
            // gives 0, and -5 gives 2.
            setValueFromUser (((enumParameter->getIntValue() + 1) % count + count) % count, false);
        }
        return;
    }
    openPicker();
}

void EnumDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Ignored while a button is held, while a picker is open, with no parameter, or for a purely
    // horizontal wheel.
    if (e.mods.isAnyMouseButtonDown() || picker != nullptr || getFirstParameter() == nullptr || wheel.deltaY == 0.0f)
        return;
    const auto current = getFirstParameter()->getIntValue();
    // Wheel up, a positive deltaY, goes to the previous index and wheel down to the next; neither
    // wraps here.
    setValueFromUser (wheel.deltaY > 0.0f ? current - 1 : current + 1, false);
}

void EnumDisplay::paint (juce::Graphics& g)
{
    // A strip image takes precedence over text.
    if (strip.hasImage())
    {
        drawFrame (g);
        return;
    }
    const auto bounds = getLocalBounds().toFloat();
    const auto background = findColour (backgroundColourId);
    if (! background.isTransparent())
        g.fillAll (background);
    g.setFont (font);
    const auto shadow = findColour (shadowColourId);
    if (! shadow.isTransparent())
    {
        g.setColour (shadow);
        // The shadow text is drawn first, in the same bounds, so the value text covers it; only
        // the value text gets an ellipsis when too long.
        g.drawText (shadowText, bounds, justification, false);
    }
    if (auto* parameter = getFirstParameter())
    {
        g.setColour (findColour (textColourId));
        g.drawText (parameter->getDisplayText(), bounds, justification, true);
    }
}

bool EnumDisplay::setFrame (int index)
{
    // With a parameter bound, frames are parameter values.
    if (auto* parameter = getFirstParameter())
    {
        parameter->setIntValue (index, true);
        return true;
    }
    return ImageStripComponent::setFrame (index);
}

int EnumDisplay::getFrame() const
{
    if (auto* parameter = getFirstParameter())
        return parameter->getIntValue();
    return ImageStripComponent::getFrame();
}

int EnumDisplay::getNumFrames() const
{
    // The item count wins over the strip's frame count.
    if (enumParameter != nullptr)
        return enumParameter->getItems().size();
    return ImageStripComponent::getNumFrames();
}

void EnumDisplay::imageStripChanged()
{
    // A strip sets the display to one frame's size.
    if (strip.hasImage())
        setSize (strip.getFrameWidth(), strip.getFrameHeight());
    repaint();
}

bool EnumDisplay::acceptsParameter (Parameter* parameter)
{
    return dynamic_cast<EnumParameter*> (parameter) != nullptr;
}

void EnumDisplay::parameterAdded (Parameter* parameter)
{
    enumParameter = dynamic_cast<EnumParameter*> (parameter);
}

void EnumDisplay::updateFromParameter (Parameter* parameter)
{
    const auto frames = strip.getFrameCount();
    // The value is clamped to the frames. Example: 4 frames and value 7 show frame 3; an empty
    // strip shows frame 0.
    showFrame (frames > 0 ? juce::jlimit (0, frames - 1, parameter->getIntValue()) : 0);
    repaint();
}

void EnumDisplay::frontWindowClosed (juce::Component* window, juce::Component*)
{
    // Only the closing of this display's own picker deletes it.
    if (window != nullptr && window == picker.get())
        picker.reset();
}

//==================================================================================================
EnumDisplay::FrontSlider::FrontSlider (EnumDisplay& display)
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox), owner (display)
{
    setWantsKeyboardFocus (false);
    // The slider binds the owner's first parameter and only takes its value when it accepts it.
    if (auto* parameter = owner.getFirstParameter())
        if (addParameter (parameter))
            updateFromParameter (parameter);
}

EnumDisplay::FrontSlider::~FrontSlider() = default;

void EnumDisplay::FrontSlider::parameterAdded (Parameter* parameter)
{
    if (auto* integer = dynamic_cast<IntParameter*> (parameter))
    {
        // JUCE's slider divides by its range: a one-item enumeration still gets a step to move in.
        const auto low = integer->getMinimum();
        // Example: an enumeration from 0 to 0 gets the range 0 to 1.
        const auto high = juce::jmax (integer->getMaximum(), low + 1);
        setRange (low, high, 1.0);
    }
}

void EnumDisplay::FrontSlider::updateFromParameter (Parameter* parameter)
{
    setValue (parameter->getIntValue(), juce::dontSendNotification);
}

void EnumDisplay::FrontSlider::coverOwner()
{
    // The slider always covers its parent's whole area.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void EnumDisplay::FrontSlider::parentHierarchyChanged() { coverOwner(); }
void EnumDisplay::FrontSlider::parentSizeChanged() { coverOwner(); }

void EnumDisplay::FrontSlider::mouseDown (const juce::MouseEvent& e)
{
    // A press that belongs to the editor is not passed on, and its drag and release are then
    // dropped too.
    pressAccepted = ! WidgetRules::belongsToEditor (e);
    if (pressAccepted)
        juce::Slider::mouseDown (e);
}

void EnumDisplay::FrontSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (pressAccepted && isEnabled())
        juce::Slider::mouseDrag (e);
}

void EnumDisplay::FrontSlider::mouseUp (const juce::MouseEvent& e)
{
    // Clears the flag and passes the release on only when the press was taken.
    if (std::exchange (pressAccepted, false))
        juce::Slider::mouseUp (e);
}

// The drag runs inside one change gesture on the bound parameter.
void EnumDisplay::FrontSlider::startedDragging() { gesture.begin (getFirstParameter()); }
void EnumDisplay::FrontSlider::stoppedDragging() { gesture.end(); }

void EnumDisplay::FrontSlider::valueChanged()
{
    if (auto* parameter = getFirstParameter())
        parameter->setIntValue ((int) getValue(), true);
    // Listeners are told even when no parameter is bound.
    owner.notifyListeners();
}
