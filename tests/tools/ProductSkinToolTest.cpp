// The product skin as the skin tool draws it: refused at scales that are not whole multiples of
// its design width, and its text checks: below 9 px or wider than the box is an error.

#include <gtest/gtest.h>

#include "ProductSkinWriter.h"
#include "SkinTool.h"

namespace
{
juce::File fontsFolder() { return juce::File (TAMBOREL_SOURCE_DIR).getChildFile ("src/resources/fonts"); }
} // namespace

// 1935 is 1.5 times 1290, so it must be refused, while 1290 and 2580 (one and two times) are
// drawn; for a drawn width the first entry is the main description, whose Panel width equals the
// requested width.
TEST (ProductSkinTool, DrawsAtWholeMultiplesOfItsWidthOnly)
{
    const struct
    {
        int width;
        bool drawn;
    } cases[] = { { 1290, true }, { 2580, true }, { 1935, false } };
    for (const auto& c : cases)
    {
        const auto skin = SkinTool::draw ("product", c.width, fontsFolder());
        // A width counts as drawn exactly when no error was reported; the errors are printed when
        // this expectation fails.
        EXPECT_EQ (skin.errors.isEmpty(), c.drawn) << c.width << ": " << skin.errors.joinIntoString ("; ");
        if (! c.drawn)
            continue;
        ASSERT_FALSE (skin.entries.empty());
        EXPECT_EQ (skin.entries.front().name, "Tamborel.orvogui");
        const auto description = juce::parseXML (skin.entries.front().data.toString());
        ASSERT_NE (description, nullptr);
        EXPECT_EQ (description->getChildByName ("Panel")->getIntAttribute ("w"), c.width);
    }
}

// 8.9 px fails on height alone and a 20-wide box fails on width alone; in the two-line cases only
// the long second line overflows 60, so the cases expect each line to be measured against the box
// separately.
TEST (ProductSkinTool, TextBelowNinePixelsOrWiderThanItsBoxIsAnError)
{
    const SkinFonts fonts (fontsFolder());
    ASSERT_TRUE (fonts.isComplete());
    const struct
    {
        const char* text;
        float height, width;
        bool error;
    } cases[] = { { "Level", 9.0f, 60.0f, false },
                  { "Level", 8.9f, 60.0f, true },
                  { "Level", 9.5f, 20.0f, true },
                  { "Decay\nRelease", 9.5f, 60.0f, false },
                  { "Decay\nA much longer second line", 9.5f, 60.0f, true } };
    for (const auto& c : cases)
    {
        // A fresh writer per case, so one case's errors cannot carry into the next case's check.
        SkinWriter output (fonts, 1.0f);
        ProductSkin::SkinWriter writer (output, 1);
        writer.checkText ("test", c.text, c.height, c.width, true);
        EXPECT_EQ (! output.getErrors().isEmpty(), c.error) << c.text << " at " << c.height << " in " << c.width;
    }
}
