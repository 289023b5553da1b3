/*
 * Each function parses one SVG array embedded in TamborelData through createDrawableFromSvg, so
 * every call returns a new drawable that the caller owns.
 */
#include "dmeditor/SetupWindowIcons.h"

#include "gui/GuiDrawing.h"

#include "TamborelData.h"

namespace SetupWindowIcons
{
std::unique_ptr<juce::Drawable> routingSwitch()
{
    return createDrawableFromSvg (TamborelData::routingswitch_svg, TamborelData::routingswitch_svgSize);
}

std::unique_ptr<juce::Drawable> importArrow()
{
    return createDrawableFromSvg (TamborelData::importarrow_svg, TamborelData::importarrow_svgSize);
}

std::unique_ptr<juce::Drawable> importDocument()
{
    return createDrawableFromSvg (TamborelData::importdocument_svg, TamborelData::importdocument_svgSize);
}
} // namespace SetupWindowIcons
