/*
 * Builds a new drawable for articulation icon 0 to 3 from the embedded SVG data and returns null
 * for any other number.
 */
#include "dmeditor/PatternEditorIcons.h"

#include "gui/GuiDrawing.h"

#include "TamborelData.h"

namespace PatternEditorIcons
{
std::unique_ptr<juce::Drawable> articulation (int index)
{
    // The case order matches articulationBits in the step grid, which fills icons[i] from
    // articulation (i).
    switch (index)
    {
        case 0: return createDrawableFromSvg (TamborelData::articulationflam_svg, TamborelData::articulationflam_svgSize);
        case 1: return createDrawableFromSvg (TamborelData::articulationsubstep2_svg, TamborelData::articulationsubstep2_svgSize);
        case 2: return createDrawableFromSvg (TamborelData::articulationsubstep3_svg, TamborelData::articulationsubstep3_svgSize);
        case 3: return createDrawableFromSvg (TamborelData::articulationsubstep4_svg, TamborelData::articulationsubstep4_svgSize);
        default: return nullptr;
    }
}
} // namespace PatternEditorIcons
