/*
 * Builds the shared font set from typefaces loaded out of embedded data, and maps any requested
 * font to one of those faces. The typefaces are initialised before the fonts built from them,
 * following the order of declaration. textFont and buttonFont start as copies of regularFont.
 */
#include "gui/GuiFonts.h"

#include "TamborelData.h"

namespace
{
juce::Typeface::Ptr embedded (const char* data, int size)
{
    // The typeface is made from the bytes in memory rather than looked up among installed fonts.
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

GuiFonts::GuiFonts()
    : sansTypeface (embedded (TamborelData::DejaVuSans_ttf, TamborelData::DejaVuSans_ttfSize)),
      sansBoldTypeface (embedded (TamborelData::DejaVuSansBold_ttf, TamborelData::DejaVuSansBold_ttfSize)),
      sansObliqueTypeface (embedded (TamborelData::DejaVuSansOblique_ttf, TamborelData::DejaVuSansOblique_ttfSize)),
      sansBoldObliqueTypeface (embedded (TamborelData::DejaVuSansBoldOblique_ttf, TamborelData::DejaVuSansBoldOblique_ttfSize)),
      classicTypeface (embedded (TamborelData::DejaVuSansCondensedBold_ttf, TamborelData::DejaVuSansCondensedBold_ttfSize)),
      monospacedTypeface (embedded (TamborelData::DejaVuSansMono_ttf, TamborelData::DejaVuSansMono_ttfSize)),
      regularFont (sansTypeface),
      boldFont (sansBoldTypeface),
      classicFont (classicTypeface),
      textFont (regularFont),
      buttonFont (regularFont)
{
}

// Clearing the singleton pointer lets a later getInstance, after JUCE's shutdown has deleted this
// set, build a fresh one.
GuiFonts::~GuiFonts() { clearSingletonInstance(); }

JUCE_IMPLEMENT_SINGLETON (GuiFonts)

const GuiFonts& GuiFonts::get() { return *getInstance(); }

juce::Typeface::Ptr GuiFonts::typefaceFor (const juce::Font& font) const
{
    // The monospaced test comes first, so a bold or italic monospaced font still gets the single
    // monospaced face.
    if (font.getTypefaceName() == juce::Font::getDefaultMonospacedFontName())
        return monospacedTypeface;
    // Either the bold flag or a style name containing Bold counts, so a style of "Bold Italic"
    // picks the bold oblique face.
    const bool bold = font.isBold() || font.getTypefaceStyle().containsIgnoreCase ("Bold");
    if (font.isItalic())
        return bold ? sansBoldObliqueTypeface : sansObliqueTypeface;
    return bold ? sansBoldTypeface : sansTypeface;
}
