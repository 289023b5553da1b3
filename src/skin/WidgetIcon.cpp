/*
 * Installs a placeholder drawing as a child of a widget. One macro turns each embedded placeholder
 * SVG into a fresh drawable.
 */
#include "skin/WidgetIcon.h"

#include "gui/GuiDrawing.h"

#include "TamborelData.h"

void WidgetIcon::showPlaceholderIcon (std::unique_ptr<juce::Drawable>& iconSlot, juce::Component* widget,
                                      std::unique_ptr<juce::Drawable> drawable, int defaultWidth, int defaultHeight)
{
    if (widget == nullptr || drawable == nullptr)
        return;
    iconSlot = std::move (drawable);
    // Sizing comes before fitting so the icon fits the final bounds. For example, a 0 x 40 widget
    // with defaults 60 x 60 becomes 60 x 40, and a square icon is scaled to 40 x 40 at its top
    // left.
    widget->setSize (widget->getWidth() < 1 ? defaultWidth : widget->getWidth(),
                     widget->getHeight() < 1 ? defaultHeight : widget->getHeight());
    iconSlot->setTransformToFit (widget->getLocalBounds().toFloat(),
                                 juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop));
    // Clicks belong to the widget, not to its picture.
    iconSlot->setInterceptsMouseClicks (false, false);
    widget->addAndMakeVisible (*iconSlot);
}

namespace PlaceholderIcons
{
// Each use defines a function that parses the named embedded data, with its byte size, into a new
// drawable.
#define TAMBOREL_ICON(function, data) \
    std::unique_ptr<juce::Drawable> function() { return createDrawableFromSvg (TamborelData::data, TamborelData::data##Size); }
TAMBOREL_ICON (knob, placeholderknob_svg)
TAMBOREL_ICON (slider, placeholderslider_svg)
TAMBOREL_ICON (button, placeholderbutton_svg)
TAMBOREL_ICON (switchIcon, placeholderswitch_svg)
TAMBOREL_ICON (animation, placeholderanim_svg)
TAMBOREL_ICON (include, placeholderinclude_svg)
TAMBOREL_ICON (arrowLeft, arrowleft_svg)
TAMBOREL_ICON (arrowRight, arrowright_svg)
TAMBOREL_ICON (list, placeholderlist_svg)
TAMBOREL_ICON (mixer, placeholdermixer_svg)
#undef TAMBOREL_ICON
} // namespace PlaceholderIcons
