/*
 * Tests the shared GUI theme and the embedded fonts by what they produce. The theme checks cover
 * palette entries per scheme, listener counts and order, and icons redrawn in palette colours. The
 * font checks cover typeface lookup by name through DefaultLookAndFeel and the glyph outlines JUCE
 * then lays out. Tests that touch the instance shared through SharedResourcePointer leave it in
 * the light scheme, because later tests in the same process reach that same object. Tests that
 * install the look-and-feel as JUCE's default remove it and clear the typeface cache at the end,
 * so no face resolved through it stays cached for other tests.
 */
#include <gtest/gtest.h>

#include "gui/DefaultLookAndFeel.h"
#include "gui/GlobalGuiTheme.h"
#include "gui/GuiFonts.h"
#include "skin/StandardWidgets.h"

namespace
{
// Counts themeChanged calls only, so a test can compare how many notifications a sequence of
// scheme selections produced.
struct CountingListener : GlobalGuiTheme::Listener
{
    void themeChanged() override { ++calls; }
    int calls = 0;
};

/** Whether some pixel of the drawable, drawn on transparent, has exactly this colour. */
bool drawsInColour (const juce::Drawable& drawable, juce::Colour colour)
{
    // The third argument clears the image to transparent, so any matching pixel comes from the
    // drawable. The comparison is exact, so antialiased edge pixels with blended alpha do not
    // match an opaque colour; only a fully covered area does.
    juce::Image image (juce::Image::ARGB, 32, 32, true);
    {
        // The Graphics lives in its own block so it is gone before the pixels are read back.
        juce::Graphics g (image);
        // centred placement scales the drawable to fit the 32 by 32 area while keeping its
        // proportions, at full opacity.
        drawable.drawWithin (g, { 0.0f, 0.0f, 32.0f, 32.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    // Scans all 1024 pixels row by row and stops at the first exact match.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (image.getPixelAt (x, y) == colour)
                return true;
    return false;
}
} // namespace

// Compares a sample of palette indices with fixed ARGB values in both schemes. Index 4 has the
// same value in light and dark, so that entry is expected not to change with the scheme.
TEST (GlobalGuiTheme, PalettesHoldTheirColoursByIndex)
{
    // The shared instance. It is switched back to light at the end, because a fresh instance
    // starts with the light values (see the "Blue" case below) and other tests read this one.
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    struct Case
    {
        int index;
        juce::uint32 light, dark;
    };
    // Each case is an index with its light and its dark ARGB value.
    const Case cases[] = {
        { 0, 0xff000000, 0xffbbbbbb }, { 4, 0xfff25e0d, 0xfff25e0d },  { 9, 0xffc9c9c9, 0xff5e5e5e },
        { 27, 0xfff2af0d, 0xffb6730a }, { 29, 0xff7d7d7d, 0xff878787 }, { 12, 0xffffffff, 0xff494949 },
    };
    // Both schemes are set for every case, so each case's result does not depend on the scheme the
    // previous case left behind.
    for (const auto& c : cases)
    {
        theme->setLightScheme();
        EXPECT_EQ (theme->colours[(size_t) c.index].getARGB(), c.light) << "Light " << c.index;
        theme->setDarkScheme();
        EXPECT_EQ (theme->colours[(size_t) c.index].getARGB(), c.dark) << "Dark " << c.index;
    }
    theme->setLightScheme();
}

// Selects scheme names in order on a fresh instance. Going by the cases, "dark", "LIGHT" and
// "Dark" each count as a change, so names match without regard to case. Selecting the current
// scheme again does not notify. An unknown name such as "Blue" notifies nothing and keeps the
// colours, yet still becomes schemeName.
TEST (GlobalGuiTheme, SchemeNamesNotifyOnlyOnARealChange)
{
    struct Case
    {
        juce::StringArray names;
        int notifications;
        juce::uint32 colour0;
    };
    // Each case gives the names selected in order, the listener calls expected and the ARGB of
    // colours[0] after the last name. In every case schemeName is expected to equal the last name,
    // known or not.
    const Case cases[] = {
        { { "dark", "LIGHT", "Dark" }, 3, 0xffbbbbbb },
        { { "Dark", "Dark" }, 1, 0xffbbbbbb },
        { { "Blue" }, 0, 0xff000000 },
        { { "Blue", "Light" }, 1, 0xff000000 },
        { { "Dark", "Blue" }, 1, 0xffbbbbbb },
        { { "Dark", "." }, 2, 0xff000000 },
        { { "" }, 0, 0xff000000 }, // the first empty name is the name it starts with
    };
    for (const auto& c : cases)
    {
        // A separate, unshared instance per case, so every case starts from the same scheme and
        // with no other listeners.
        GlobalGuiTheme theme;
        CountingListener listener;
        theme.addListener (&listener);
        for (const auto& name : c.names)
            theme.selectScheme (name);
        EXPECT_EQ (listener.calls, c.notifications) << c.names.joinIntoString (", ");
        EXPECT_EQ (theme.colours[0].getARGB(), c.colour0) << c.names.joinIntoString (", ");
        EXPECT_EQ (theme.schemeName, c.names[c.names.size() - 1]);
        // Removed before the listener and the theme go out of scope at the end of the iteration.
        theme.removeListener (&listener);
    }
}

// Going light and then dark makes the dark switch a change from light before the icons are
// checked.
TEST (GlobalGuiTheme, IconsFollowThePalette)
{
    GlobalGuiTheme theme;
    theme.setLightScheme();
    theme.setDarkScheme();
    // The dark pin colour equals palette entry 0 in dark, 0xffbbbbbb. The tinted pin uses
    // 0xff878787, the dark value of entry 29 in the palette test.
    EXPECT_EQ (theme.pinIconColour.getARGB(), 0xffbbbbbbu);
    EXPECT_TRUE (drawsInColour (*theme.pinIcon, juce::Colour (0xffbbbbbb)));
    EXPECT_TRUE (drawsInColour (*theme.pinIconTinted, juce::Colour (0xff878787)));
    theme.setLightScheme();

    // In light both follow the light palette: the pin takes entry 0 (0xff000000), and the tint
    // takes entry 29 (0xff7d7d7d).
    EXPECT_EQ (theme.pinIconColour.getARGB(), 0xff000000u);
    EXPECT_EQ (theme.tintColour.getARGB(), 0xff7d7d7du);
    EXPECT_TRUE (drawsInColour (*theme.pinIcon, juce::Colour (0xff000000)));
    // No pixel keeps the dark colour, so the drawable itself was redrawn and not only the colour
    // member.
    EXPECT_FALSE (drawsInColour (*theme.pinIcon, juce::Colour (0xffbbbbbb)));
    EXPECT_TRUE (drawsInColour (*theme.pinIconTinted, juce::Colour (0xff7d7d7d)));
    EXPECT_TRUE (drawsInColour (*theme.heartIconTinted, juce::Colour (0xff7d7d7d)));
    EXPECT_TRUE (drawsInColour (*theme.heartIcon, juce::Colour (0xffff0000))) << "the plain heart stays red";
    // Only the tinted heart takes the tint; its red is gone.
    EXPECT_FALSE (drawsInColour (*theme.heartIconTinted, juce::Colour (0xffff0000)));
}

// Listeners are notified newest first, a second add of the same listener is ignored, and a
// listener may remove itself from inside themeChanged without the remaining ones being skipped.
TEST (GlobalGuiTheme, ListenersAreCalledLastFirstAndMayRemoveThemselves)
{
    GlobalGuiTheme theme;
    std::vector<int> order;
    struct Recording : GlobalGuiTheme::Listener
    {
        // leaves makes the listener remove itself during its own notification.
        Recording (GlobalGuiTheme& t, std::vector<int>& o, int i, bool leave) : theme (t), order (o), id (i), leaves (leave) {}
        void themeChanged() override
        {
            order.push_back (id);
            if (leaves)
                theme.removeListener (this);
        }
        GlobalGuiTheme& theme;
        std::vector<int>& order;
        int id;
        bool leaves;
    };
    Recording first (theme, order, 1, false), second (theme, order, 2, true), third (theme, order, 3, false);
    for (auto* listener : { &first, &second, &third })
        theme.addListener (listener);
    // If this were stored twice, the first run would record 1 twice.
    theme.addListener (&first); // already there: not twice

    theme.notifyThemeChanged();
    // The reverse of the order of adding. Listener 2 removes itself while being called, and
    // listener 1 is still reached after it.
    EXPECT_EQ (order, (std::vector<int> { 3, 2, 1 }));
    order.clear();
    theme.notifyThemeChanged();
    // Listener 2 is gone for good after removing itself.
    EXPECT_EQ (order, (std::vector<int> { 3, 1 }));
    // The remaining listeners leave before they are destroyed. The theme was declared first, so it
    // outlives them and would otherwise keep their pointers.
    theme.removeListener (&first);
    theme.removeListener (&third);
}

// Two SharedResourcePointers give the same object, so a scheme chosen through one shows through
// the other. The test ends on Light for the tests that follow.
TEST (GlobalGuiTheme, IsOneSharedInstance)
{
    juce::SharedResourcePointer<GlobalGuiTheme> a, b;
    EXPECT_EQ (&*a, &*b);
    a->selectScheme ("Dark");
    EXPECT_EQ (b->colours[0].getARGB(), 0xffbbbbbbu);
    a->selectScheme ("Light");
}

// GuiFonts::get loads four embedded faces once and builds its named fonts on them.
// DefaultLookAndFeel resolves plain font names to the sans face, including Tahoma, JUCE's default
// sans name and an unknown name. Bold resolves to the bold face and JUCE's default monospaced name
// to the mono face.
TEST (GuiFonts, EmbeddedFacesStandForEveryName)
{
    const auto& fonts = GuiFonts::get();
    ASSERT_NE (fonts.sansTypeface, nullptr);
    ASSERT_NE (fonts.sansBoldTypeface, nullptr);
    ASSERT_NE (fonts.classicTypeface, nullptr);
    ASSERT_NE (fonts.monospacedTypeface, nullptr);
    EXPECT_EQ (fonts.sansTypeface->getName(), "DejaVu Sans");
    EXPECT_EQ (fonts.sansBoldTypeface->getStyle(), "Bold");
    EXPECT_EQ (fonts.classicTypeface->getStyle(), "Condensed Bold");
    EXPECT_EQ (fonts.monospacedTypeface->getName(), "DejaVu Sans Mono");
    // get returns the same object on every call.
    EXPECT_EQ (&GuiFonts::get(), &fonts) << "made once";
    EXPECT_FLOAT_EQ (fonts.regularFont.getHeight(), 14.0f) << "JUCE's default height";
    EXPECT_EQ (fonts.textFont.getTypefacePtr(), fonts.sansTypeface);
    EXPECT_EQ (fonts.buttonFont.getTypefacePtr(), fonts.sansTypeface);
    EXPECT_EQ (fonts.classicFont.getTypefacePtr(), fonts.classicTypeface);

    DefaultLookAndFeel lookAndFeel;
    struct Case
    {
        juce::Font font;
        juce::Typeface::Ptr face;
    };
    const Case cases[] = {
        { juce::Font ("Tahoma", 14.0f, juce::Font::plain), fonts.sansTypeface },
        { juce::Font ("Tahoma", 14.0f, juce::Font::bold), fonts.sansBoldTypeface },
        { juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain), fonts.sansTypeface },
        { juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain), fonts.monospacedTypeface },
        { juce::Font ("No Such Face", 14.0f, juce::Font::plain), fonts.sansTypeface },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (c.font), c.face) << c.font.getTypefaceName();
}

TEST (GuiFonts, TextIsDrawnWithTheEmbeddedFaceAsJucesDefault)
{
    // With the look-and-feel as JUCE's default, a font asked for by any name is drawn with the
    // embedded face: the same glyph outlines as DejaVu Sans itself.
    DefaultLookAndFeel lookAndFeel;
    // Installing the look-and-feel as the default and then clearing the cache makes the next font
    // lookups go through getTypefaceForFont, not through faces cached earlier.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    juce::Typeface::clearTypefaceCache();
    juce::Font tahoma ("Tahoma", 20.0f, juce::Font::plain);
    juce::GlyphArrangement viaName, viaFace;
    viaName.addLineOfText (tahoma, "Tamborel", 0.0f, 20.0f);
    viaFace.addLineOfText (GuiFonts::get().regularFont.withHeight (20.0f), "Tamborel", 0.0f, 20.0f);
    // Equal bounding boxes over all glyphs (-1 means to the end, true includes whitespace) show
    // that the Tahoma request was drawn with the embedded regular face.
    EXPECT_EQ (viaName.getBoundingBox (0, -1, true), viaFace.getBoundingBox (0, -1, true));
    // The default is removed while lookAndFeel is still alive, and the cache is cleared again so
    // no face resolved through it stays behind.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

TEST (GuiFonts, ItalicTextIsDrawnWithTheObliqueFaces)
{
    // The popup's slot label and skin labels with italic="true" ask for italic fonts: they are
    // drawn with DejaVu's oblique faces, bold ones with the bold oblique face.
    DefaultLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    juce::Typeface::clearTypefaceCache();
    const auto& fonts = GuiFonts::get();
    // Builds a Label from skin XML with italic="true", so its font comes from the skin code rather
    // than from this test.
    std::unique_ptr<juce::Component> skinLabel (
        StandardWidgets::build (juce::ValueTree::fromXml ("<Label name=\"L\" text=\"x\" italic=\"true\"/>")));
    auto* label = dynamic_cast<juce::Label*> (skinLabel.get());
    ASSERT_NE (label, nullptr);

    struct Case
    {
        const char* what;
        juce::Font font;
        const char* style;
    };
    const Case cases[] = {
        { "italic by name", juce::Font ("Tahoma", 14.0f, juce::Font::italic), "Oblique" },
        { "bold italic by name", juce::Font ("Tahoma", 14.0f, juce::Font::bold | juce::Font::italic), "Bold Oblique" },
        { "the regular font italicised", fonts.regularFont.italicised(), "Oblique" },
        { "the bold font italicised", fonts.boldFont.italicised(), "Bold Oblique" },
        { "a skin label with italic=\"true\"", label->getFont(), "Oblique" },
        { "upright", juce::Font ("Tahoma", 14.0f, juce::Font::plain), "Book" },
        { "bold", juce::Font ("Tahoma", 14.0f, juce::Font::bold), "Bold" },
    };
    for (const auto& c : cases)
    {
        // The face for each font must be DejaVu Sans, with a style that depends on the bold and
        // italic flags.
        const auto face = lookAndFeel.getTypefaceForFont (c.font);
        ASSERT_NE (face, nullptr) << c.what;
        EXPECT_EQ (face->getName(), "DejaVu Sans") << c.what;
        EXPECT_EQ (face->getStyle(), juce::String (c.style)) << c.what;
    }

    // Drawn as JUCE draws it, the italic text leans: its glyphs are not the upright ones.
    juce::GlyphArrangement upright, italic;
    upright.addLineOfText (fonts.regularFont.withHeight (40.0f), "lll", 0.0f, 40.0f);
    italic.addLineOfText (fonts.regularFont.withHeight (40.0f).italicised(), "lll", 0.0f, 40.0f);
    juce::Path uprightOutline, italicOutline;
    upright.createPath (uprightOutline);
    italic.createPath (italicOutline);
    // An upright "l" is a bar as wide as its stroke; the oblique one leans over several pixels.
    EXPECT_GT (italicOutline.getBounds().getWidth() - uprightOutline.getBounds().getWidth(), 4.0f);

    // The same clean-up as in the test above: no default look-and-feel and no cached faces after
    // this test.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}
