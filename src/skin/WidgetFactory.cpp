// The widget factory: one element becomes one component, chosen by its tag (exact case).

#include "skin/Skin.h"

#include "skin/EnumDisplay.h"
#include "skin/ImgAnim.h"
#include "skin/ImgButton.h"
#include "skin/ImgKeyboard.h"
#include "skin/ImgKnob.h"
#include "skin/ImgMixer.h"
#include "skin/ImgPictureDisplay.h"
#include "skin/ImgSlider.h"
#include "skin/ImgSwitch.h"
#include "skin/Include.h"
#include "skin/NumericDisplay.h"
#include "skin/Panel.h"
#include "skin/PresetNameDisplay.h"
#include "skin/RoomVisualizer.h"
#include "skin/StandardWidgets.h"

namespace
{
using Builder = juce::Component* (*) (const juce::ValueTree&, Skin&);

template <typename Widget>
juce::Component* make (const juce::ValueTree& element, Skin& skin)
{
    return new Widget (element, skin);
}

/** The tags of the widgets built with the skin, in the order they are compared. A null builder
    would be a tag whose widget is made elsewhere and not yet available: such an element builds
    nothing, as an unknown tag does. */
const std::pair<const char*, Builder> skinWidgets[] = {
    { "Panel", make<Panel> },
    { "EnumDisplay", make<EnumDisplay> },
    { "ImgAnim", make<ImgAnim> },
    { "ImgButton", make<ImgButton> },
    { "ImgKeyboard", make<ImgKeyboard> },
    { "ImgKnob", make<ImgKnob> },
    { "ImgMixer", make<ImgMixer> },
    { "ImgPictureDisplay", make<ImgPictureDisplay> },
    { "ImgSwitch", make<ImgSwitch> },
    { "ImgSlider", make<ImgSlider> },
    { "NumericDisplay", make<NumericDisplay> },
    { "PresetNameDisplay", make<PresetNameDisplay> },
    { "TextDisplay", make<TextDisplay> },
    { "Include", make<Include> },
    { "RoomVisualizer", make<RoomVisualizer> },
};
} // namespace

juce::Component* Skin::buildComponent (const juce::ValueTree& element)
{
    const auto type = element.getType().toString();
    for (const auto& [tag, builder] : skinWidgets)
        if (type == tag)
            return builder != nullptr ? builder (element, *this) : nullptr;
    return StandardWidgets::build (element);
}
