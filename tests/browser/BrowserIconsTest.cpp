/*
 * Checks every browser icon. Its SVG text must have the expected view box and parse into a
 * drawable, paint only black over enough of that box, and leave no black once black is replaced.
 */
#include "browser/BrowserIcons.h"
#include "gui/GuiDrawing.h"

#include <gtest/gtest.h>

namespace
{
// One icon: the name getSvgText looks up, the factory that must return a drawable, and the
// expected view box size.
struct IconCase
{
    const char* name;
    std::unique_ptr<juce::Drawable> (*make)();
    int viewWidth, viewHeight;
};

const IconCase icons[] = {
    { "angleDown", BrowserIcons::angleDown, 320, 512 },   { "angleRight", BrowserIcons::angleRight, 256, 512 },
    { "switchOn", BrowserIcons::switchOn, 576, 512 },     { "switchOff", BrowserIcons::switchOff, 576, 512 },
    { "cross", BrowserIcons::cross, 320, 512 },           { "factory", BrowserIcons::factory, 512, 512 },
    { "person", BrowserIcons::person, 448, 512 },         { "asterisk", BrowserIcons::asterisk, 448, 512 },
    { "prohibition", BrowserIcons::prohibition, 512, 512 }, { "trash", BrowserIcons::trash, 448, 512 },
    { "check", BrowserIcons::check, 512, 512 },           { "pencil", BrowserIcons::pencil, 512, 512 },
    { "grip", BrowserIcons::grip, 128, 512 },
};
} // namespace

// Every icon is an SVG document of its view box drawn in black only, so recolouring from black
// reaches every pixel.
TEST (BrowserIconsTest, EachIconIsABlackDrawingInItsViewBox)
{
    // The table must list as many icons as BrowserIcons names, so a new icon without a row fails
    // here.
    ASSERT_EQ (BrowserIcons::getIconNames().size(), (int) std::size (icons));
    for (const auto& icon : icons)
    {
        SCOPED_TRACE (icon.name);
        const auto text = BrowserIcons::getSvgText (icon.name);
        const auto svg = juce::parseXML (text);
        ASSERT_NE (svg, nullptr);
        EXPECT_TRUE (svg->hasTagName ("svg"));
        EXPECT_EQ (svg->getStringAttribute ("viewBox"), "0 0 " + juce::String (icon.viewWidth) + " " + juce::String (icon.viewHeight));

        // The test draws its own drawable made from the checked text, and only asks the factory
        // whether it returns one.
        const auto drawable = createDrawableFromSvg (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
        ASSERT_NE (drawable, nullptr);
        ASSERT_NE (icon.make(), nullptr);

        // Drawn 1:1 into its view box, the shape stays inside it and covers a fair part of it.
        juce::Image image (juce::Image::ARGB, icon.viewWidth, icon.viewHeight, true);
        {
            juce::Graphics g (image);
            drawable->drawWithin (g, { 0.0f, 0.0f, (float) icon.viewWidth, (float) icon.viewHeight },
                                  juce::RectanglePlacement::stretchToFit, 1.0f);
        }
        int painted = 0, coloured = 0;
        // Every second pixel in both directions is sampled, a quarter of the image.
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
            {
                const auto c = image.getPixelAt (x, y);
                if (c.getAlpha() == 0)
                    continue;
                ++painted;
                // Any non-zero colour channel in a painted sample counts as colour other than
                // black.
                coloured += (c.getRed() | c.getGreen() | c.getBlue()) != 0 ? 1 : 0;
            }
        EXPECT_EQ (coloured, 0);
        // More than a tenth of the samples must be painted. For example, 512 x 512 gives 65536
        // samples and needs more than 6553.
        EXPECT_GT (painted, icon.viewWidth * icon.viewHeight / 4 / 10);

        // Recoloured from black, no black is left.
        auto copy = drawable->createCopy();
        // Black becomes opaque green, so any fully opaque sample with green below 128 is black
        // that the replacement missed.
        copy->replaceColour (juce::Colours::black, juce::Colour (0xff00ff00));
        juce::Image recoloured (juce::Image::ARGB, icon.viewWidth, icon.viewHeight, true);
        {
            juce::Graphics g (recoloured);
            copy->drawWithin (g, { 0.0f, 0.0f, (float) icon.viewWidth, (float) icon.viewHeight },
                              juce::RectanglePlacement::stretchToFit, 1.0f);
        }
        int black = 0;
        for (int y = 0; y < recoloured.getHeight(); y += 2)
            for (int x = 0; x < recoloured.getWidth(); x += 2)
                if (const auto c = recoloured.getPixelAt (x, y); c.getAlpha() == 255 && c.getGreen() < 128)
                    ++black;
        EXPECT_EQ (black, 0);
    }
    // An unknown name yields empty text.
    EXPECT_TRUE (BrowserIcons::getSvgText ("missing").isEmpty());
}
