/*
 * Builds a passive film-strip widget from a skin element. It is placed at the element's position,
 * given its strip or a placeholder icon, bound to a parameter when the skin has a manager, then
 * wrapped in its container.
 */
#include "skin/ImgAnim.h"

#include "parameters/Parameter.h"
#include "skin/Skin.h"
#include "skin/WidgetRules.h"

ImgAnim::ImgAnim (const juce::String& name) : juce::Component (name) {}

ImgAnim::ImgAnim (const juce::ValueTree& element, Skin& skin) : ImgAnim (element.getProperty ("name").toString())
{
    WidgetRules::placeAtElementPosition (*this, element);
    if (! loadImageStrip (element, skin))
        showPlaceholder (*this, PlaceholderIcons::animation());
    if (auto* manager = skin.getParameterManager())
        bindParamAttribute (element, *manager);
    createContainer (element, *this);
}

ImgAnim::~ImgAnim()
{
    container.reset();
}

void ImgAnim::imageStripChanged()
{
    // An emptied strip keeps the last size.
    if (strip.hasImage())
        setSize (strip.getFrameWidth(), strip.getFrameHeight());
    repaint();
}

void ImgAnim::updateFromParameter (Parameter* parameter)
{
    // Parameters of any kind work, since only the normalised value is used.
    setFrameFromProportion (parameter->getNormalisedValue());
}
