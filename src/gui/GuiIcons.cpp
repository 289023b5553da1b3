/*
 * Each icon function parses its embedded SVG text again through createDrawableFromSvg. Every call
 * therefore pays for the parse and returns a separate drawable that the caller owns and may
 * recolour without touching other copies. A function returns null when its data fails to parse or
 * lacks an svg root. Callers such as the theme's constructor dereference the result at once, so
 * they depend on the data being valid.
 */
#include "gui/GuiIcons.h"

#include "gui/GuiDrawing.h"

#include "TamborelData.h"

namespace GuiIcons
{
// The pin and the heart are the two icons the theme keeps and recolours whenever the scheme
// changes.
std::unique_ptr<juce::Drawable> pin() { return createDrawableFromSvg (TamborelData::pin_svg, TamborelData::pin_svgSize); }
std::unique_ptr<juce::Drawable> heart() { return createDrawableFromSvg (TamborelData::heart_svg, TamborelData::heart_svgSize); }
std::unique_ptr<juce::Drawable> folder() { return createDrawableFromSvg (TamborelData::folder_svg, TamborelData::folder_svgSize); }
std::unique_ptr<juce::Drawable> document() { return createDrawableFromSvg (TamborelData::document_svg, TamborelData::document_svgSize); }
std::unique_ptr<juce::Drawable> comboArrow() { return createDrawableFromSvg (TamborelData::comboarrow_svg, TamborelData::comboarrow_svgSize); }
std::unique_ptr<juce::Drawable> goUp() { return createDrawableFromSvg (TamborelData::goup_svg, TamborelData::goup_svgSize); }
std::unique_ptr<juce::Drawable> cross() { return createDrawableFromSvg (TamborelData::cross_svg, TamborelData::cross_svgSize); }
std::unique_ptr<juce::Drawable> dial() { return createDrawableFromSvg (TamborelData::dial_svg, TamborelData::dial_svgSize); }
std::unique_ptr<juce::Drawable> midi() { return createDrawableFromSvg (TamborelData::midi_svg, TamborelData::midi_svgSize); }
std::unique_ptr<juce::Drawable> caretDown() { return createDrawableFromSvg (TamborelData::caretdown_svg, TamborelData::caretdown_svgSize); }
std::unique_ptr<juce::Drawable> caretUp() { return createDrawableFromSvg (TamborelData::caretup_svg, TamborelData::caretup_svgSize); }
std::unique_ptr<juce::Drawable> checkBoxTick() { return createDrawableFromSvg (TamborelData::checkboxtick_svg, TamborelData::checkboxtick_svgSize); }
} // namespace GuiIcons
