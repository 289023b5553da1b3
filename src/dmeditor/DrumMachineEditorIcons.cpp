/*
 * Builds each editor icon and the product logo as a new drawable by passing the embedded SVG data
 * and its byte count from TamborelData to createDrawableFromSvg. productLogoSize returns that byte
 * count, not the 640 x 160 drawing size.
 */
#include "dmeditor/DrumMachineEditorIcons.h"

#include "gui/GuiDrawing.h"

#include "TamborelData.h"

namespace DrumMachineEditorIcons
{
std::unique_ptr<juce::Drawable> exchangeArrows()
{
    return createDrawableFromSvg (TamborelData::exchangearrows_svg, TamborelData::exchangearrows_svgSize);
}

std::unique_ptr<juce::Drawable> chevronLeft()
{
    return createDrawableFromSvg (TamborelData::chevronleft_svg, TamborelData::chevronleft_svgSize);
}

std::unique_ptr<juce::Drawable> chevronRight()
{
    return createDrawableFromSvg (TamborelData::chevronright_svg, TamborelData::chevronright_svgSize);
}

std::unique_ptr<juce::Drawable> productLogo()
{
    return createDrawableFromSvg (TamborelData::tamborellogo_svg, TamborelData::tamborellogo_svgSize);
}

int productLogoSize()
{
    return TamborelData::tamborellogo_svgSize;
}
} // namespace DrumMachineEditorIcons
