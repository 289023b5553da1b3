#include "BrowserTestHelpers.h"
#include "PaneFixture.h"
#include "support/ColourContrast.h"

// What a user sees of the item pane in either scheme, after the scheme changed while the pane
// existed (the editor sends a look-and-feel change after it selects one): the item's name and
// the section titles read on the browser's ground, and the OK of an edited section shows its
// tick.

using namespace BrowserTests;

namespace
{
struct Scheme
{
    const char* name;
    bool dark;
};

juce::Colour roleOf (bool dark, int role)
{
    return juce::Colour ((dark ? GlobalGuiTheme::darkPalette() : GlobalGuiTheme::lightPalette())[(size_t) role]);
}

/** The component painted over the browser's ground (colour role 9, which the browser's content
    panel fills under the panes). */
juce::Image paintedOnGround (juce::Component& component, juce::Colour ground)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (ground);
    component.paintEntireComponent (g, true);
    return image;
}

/** Pixels of the area that stand out from the colour (contrast ratio at least minimum), on the
    given side of it: lighter or darker. Black text on a dark ground contrasts too, on the wrong
    side for a dark scheme, whose texts are light. */
int pixelsStandingOut (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, double minimum, bool lighter)
{
    const auto luminance = TestSupport::relativeLuminance (colour);
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (TestSupport::contrastRatio (pixel, colour) >= minimum && (TestSupport::relativeLuminance (pixel) > luminance) == lighter)
                ++count;
        }
    return count;
}
} // namespace

class ItemInfoLook : public PaneFixture, public ::testing::WithParamInterface<Scheme>
{
protected:
    /** The other scheme first, with the component following it, then the one of the test, as
        the editor switches (the palette, its listeners, a look-and-feel change): what the
        component shows comes from the change, not from how it was made. */
    void switchToTheScheme (juce::Component& component)
    {
        const bool dark = GetParam().dark;
        for (const bool toDark : { ! dark, dark })
        {
            if (toDark)
                scheme.theme->setDarkScheme();
            else
                scheme.theme->setLightScheme();
            scheme.theme->notifyThemeChanged();
            component.sendLookAndFeelChange();
        }
    }

    SchemeGuard scheme;
};

TEST_P (ItemInfoLook, TheNameAndTheSectionTitlesReadOnTheGround)
{
    const bool dark = GetParam().dark;
    auto& user = addMemorySource ("User", false);
    user.add ("My Groove");
    user.refresh (true);
    search();
    auto* item = shown ("My Groove");
    ASSERT_NE (item, nullptr);
    info.setSelection (item, { item });
    info.setBounds (0, 0, 250, 400);
    switchToTheScheme (info);
    pump();

    const auto ground = roleOf (dark, 9), text = roleOf (dark, 0);
    EXPECT_GE (TestSupport::contrastRatio (text, ground), 3.0) << "the scheme's text reads on its ground";
    // Light texts in the dark scheme, dark ones in the light scheme.
    const bool lighter = TestSupport::relativeLuminance (text) > TestSupport::relativeLuminance (ground);
    EXPECT_EQ (lighter, dark);

    const auto image = paintedOnGround (info, ground);
    EXPECT_EQ (info.nameLabel.findColour (juce::Label::textColourId), text);
    const auto nameArea = info.nameLabel.getBoundsInParent();
    ASSERT_FALSE (nameArea.isEmpty());
    EXPECT_GT (pixelsStandingOut (image, nameArea, ground, 3.0, lighter), 40) << "the name reads on the ground";

    for (auto* header : { &info.tagsHeader, &info.authorHeader, &info.descriptionHeader })
    {
        SCOPED_TRACE (header->title.getText().toStdString());
        EXPECT_EQ (header->title.findColour (juce::Label::textColourId), text);
        const auto headerImage = paintedOnGround (*header, ground);
        EXPECT_GT (pixelsStandingOut (headerImage, header->title.getBounds(), ground, 3.0, lighter), 15) << "the title reads on the ground";
    }
}

TEST_P (ItemInfoLook, TheOkOfAnEditedSectionShowsItsTick)
{
    ItemInfo::Header header ("Tags", true);
    header.setBounds (0, 0, 250, 22);
    header.editButton.onClick();
    ASSERT_TRUE (header.okButton.isVisible());
    ASSERT_TRUE (header.cancelButton.isVisible());
    const bool dark = GetParam().dark;
    switchToTheScheme (header);

    const auto image = paintedOnGround (header, roleOf (dark, 9));
    // Inside each button's frame: the icon against the button's own fill, lighter or darker. An
    // icon in its button's own colour has a contrast of 1; the scheme's red cross on the dark
    // grey of the dark scheme has 2.9.
    for (auto* button : { static_cast<juce::Button*> (&header.okButton), static_cast<juce::Button*> (&header.cancelButton) })
    {
        SCOPED_TRACE (button == &header.okButton ? "OK" : "Cancel");
        const auto inside = button->getBoundsInParent().reduced (3);
        ASSERT_GT (inside.getWidth(), 8);
        const auto fill = TestSupport::mostCommonColour (image, inside);
        const int iconPixels = pixelsStandingOut (image, inside, fill, 2.5, true) + pixelsStandingOut (image, inside, fill, 2.5, false);
        EXPECT_GE (iconPixels, 12) << "the icon stands out from the button";
    }
}

INSTANTIATE_TEST_SUITE_P (Schemes, ItemInfoLook, ::testing::Values (Scheme { "Light", false }, Scheme { "Dark", true }),
                          [] (const auto& test) { return std::string (test.param.name); });
