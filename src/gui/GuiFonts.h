#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The typefaces that travel inside the library and the fonts built from them, made on first use
    and shared by every editor of the process. Nothing the framework draws depends on the machine's
    fonts: DejaVu Sans (Book, Bold, Oblique and Bold Oblique), DejaVu Sans Condensed Bold for the
    classic face and DejaVu Sans Mono for JUCE's monospaced face are all embedded.

    The set lives while JUCE does: JUCE's shutdown, which comes when a plug-in's last instance goes,
    deletes it together with JUCE's own font caches, so the faces and the glyphs they loaded are
    gone before the library's leak checks run as it unloads. A later instance makes it again. */
class GuiFonts : private juce::DeletedAtShutdown
{
public:
    ~GuiFonts() override;

    juce::Typeface::Ptr sansTypeface;
    juce::Typeface::Ptr sansBoldTypeface;
    juce::Typeface::Ptr sansObliqueTypeface;
    juce::Typeface::Ptr sansBoldObliqueTypeface;
    juce::Typeface::Ptr classicTypeface;
    juce::Typeface::Ptr monospacedTypeface;

    juce::Font regularFont; // DejaVu Sans
    juce::Font boldFont;    // DejaVu Sans Bold
    juce::Font classicFont; // the classic face, used through its typeface object only
    juce::Font textFont;    // a copy of regularFont for dialog, tooltip and label texts
    juce::Font buttonFont;  // a copy of regularFont for button texts

    /** The set of the running JUCE; thread-safe to reach (skins are built on their loading thread).
        Keep the reference no longer than the JUCE session it came from. */
    static const GuiFonts& get();

    /** The embedded face that stands for a font of any name: the monospaced face for JUCE's
        "<Monospaced>", the oblique faces for an italic font (bold or not), the bold face for a
        bold font, DejaVu Sans for everything else. */
    juce::Typeface::Ptr typefaceFor (const juce::Font& font) const;

private:
    GuiFonts();

    JUCE_DECLARE_SINGLETON (GuiFonts, false)
    JUCE_DECLARE_NON_COPYABLE (GuiFonts)
};

/** Shared measures of the framework's windows and menus. */
namespace GuiConstants
{
/** A check mark in a 448 x 512 box, as SVG path data. */
inline constexpr const char* tickPathData = "M416 96 L448 128 L160 448 L0 288 L32 256 L160 384 Z";
/** Insets of separator lines: 5 on every side. */
inline juce::BorderSize<int> separatorInsets() { return juce::BorderSize<int> (5); }
/** A popup menu's separator row: top inset + bottom inset + 1. */
inline constexpr int separatorItemHeight = 5 + 5 + 1;
inline constexpr juce::uint32 transparent = 0x00000000;
/** The parameter popup: 8 + 2 x (8 + 95) wide, with black text. */
inline constexpr int parameterPopupWidth = 8 + 2 * (8 + 95);
inline constexpr juce::uint32 parameterPopupTextColour = 0xff000000;
} // namespace GuiConstants
