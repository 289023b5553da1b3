/*
 * Checks the product's default look-and-feel and its slider variant in two ways: by what its
 * methods return, and by rendering its drawing into images. In the images, GuiTest::boundsOfPixels
 * finds the box of dark or painted pixels, which is then compared with an expected rectangle. Each
 * test builds its own look-and-feel. A component given one through setLookAndFeel hands it back
 * with setLookAndFeel (nullptr) before the test ends. The scheme test alone touches shared state,
 * the GlobalGuiTheme held through a SharedResourcePointer, and selects the Light scheme again at
 * its end.
 */
#include <gtest/gtest.h>

#include "GuiTestHelpers.h"
#include "gui/DefaultLookAndFeel.h"
#include "gui/GuiDrawing.h"
#include "gui/GuiFonts.h"
#include "gui/ScaledGUI.h"

using GuiTest::render;

// The same 24 px button gets two font heights: 17.6 is 0.8 of 22, and 19.2 is 0.8 of the full 24.
// So with a visible outline the font follows a height two pixels smaller than without one.
TEST (DefaultLookAndFeel, ButtonFontLeavesRoomForAVisibleOutline)
{
    DefaultLookAndFeel lookAndFeel;
    juce::TextButton button ("Save");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (80, 24);
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 24).getHeight(), 17.6f);
    // A fully transparent outline colour must count as no outline, giving the larger font.
    button.setColour (GuiColourIds::buttonOutlineOff, juce::Colour (0x00000000));
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 24).getHeight(), 19.2f);
    button.setLookAndFeel (nullptr);
}

// The fitting width is the text's width in the button font for that height, rounded up, plus 20.
// For example, text 61.3 px wide gives 62 + 20 = 82.
TEST (DefaultLookAndFeel, WidthToFitAddsTheTwoMargins)
{
    DefaultLookAndFeel lookAndFeel;
    juce::TextButton button ("Overwrite");
    button.setLookAndFeel (&lookAndFeel);
    // Rounded up here so that a fractional text width still compares equal to the integer width
    // the look-and-feel returns.
    const auto textWidth = (int) std::ceil (lookAndFeel.getTextButtonFont (button, 20).getStringWidthFloat ("Overwrite"));
    EXPECT_GT (textWidth, 0);
    EXPECT_EQ (lookAndFeel.getTextButtonWidthToFitText (button, 20), textWidth + 20);
    button.setLookAndFeel (nullptr);
}

// The fill is red at half alpha, yet an enabled button's centre pixel must come out fully opaque
// and a disabled one's at 128. The red channel must stay above 200 in both.
TEST (DefaultLookAndFeel, DisabledButtonsDrawAtHalfAlphaEnabledOnesOpaque)
{
    DefaultLookAndFeel lookAndFeel;
    for (const bool enabled : { true, false })
    {
        juce::TextButton button;
        button.setLookAndFeel (&lookAndFeel);
        button.setSize (100, 24);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0x80ff0000));
        // The outline is made transparent so that the sampled pixel reflects only the fill.
        button.setColour (GuiColourIds::buttonOutlineOff, juce::Colour (0x00000000));
        button.setEnabled (enabled);
        const auto image = render (button);
        // (50, 12) is the centre of the 100 by 24 button.
        const auto pixel = image.getPixelAt (50, 12);
        EXPECT_EQ (pixel.getAlpha(), enabled ? 255 : 128) << "enabled " << enabled;
        EXPECT_GT (pixel.getRed(), 200);
        button.setLookAndFeel (nullptr);
    }
}

// The arrow is the box of dark pixels in the 100 by 20 drawing. It must lie inside the 8 px square
// from x 86 to 94 and y 6 to 14, and be at least 4 px wide, so a misplaced or shrunken arrow
// fails.
TEST (DefaultLookAndFeel, ComboArrowSitsInTheInsetSquareAtTheRight)
{
    DefaultLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.setSize (100, 20);
    const auto image = render (100, 20, [&] (juce::Graphics& g) { lookAndFeel.drawComboBox (g, 100, 20, false, 0, 0, 0, 0, box); });
    const auto arrow = GuiTest::boundsOfPixels (image, GuiTest::isDark);
    ASSERT_FALSE (arrow.isEmpty());
    EXPECT_TRUE (juce::Rectangle<int> (86, 6, 8, 8).contains (arrow)) << arrow.toString();
    EXPECT_GE (arrow.getWidth(), 4) << "fitted into (87, 7, 6, 6)";
    box.setLookAndFeel (nullptr);
}

// With no standard height, a separator row is 50 by 11 and its line is one pixel high at y 5, from
// x 5 to 45. When a standard height is given, the row is half of it, so 30 gives 15.
TEST (DefaultLookAndFeel, SeparatorRowIsElevenHighWithItsLineAtFive)
{
    DefaultLookAndFeel lookAndFeel;
    int width = 0, height = 0;
    lookAndFeel.getIdealPopupMenuItemSize ({}, true, 0, width, height);
    EXPECT_EQ (width, 50);
    EXPECT_EQ (height, 11);
    lookAndFeel.getIdealPopupMenuItemSize ({}, true, 30, width, height);
    EXPECT_EQ (height, 15) << "half a given standard height";

    const auto image = render (50, 11, [&] (juce::Graphics& g)
    {
        // The third argument marks the item as a separator; it is drawn over the whole 50 by 11
        // row.
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 50, 11 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    });
    EXPECT_EQ (GuiTest::boundsOfPixels (image, GuiTest::isPainted), juce::Rectangle<int> (5, 5, 40, 1));

    // A text item with no standard height is 24 high. Its width is the popup font's width of the
    // text, rounded up, plus 2.5 times that height, that is, text + 60.
    lookAndFeel.getIdealPopupMenuItemSize ("Item", false, 0, width, height);
    EXPECT_EQ (height, 24);
    const auto textWidth = std::ceil (lookAndFeel.getPopupMenuFont().getStringWidthFloat ("Item"));
    EXPECT_EQ (width, (int) (textWidth + 2.5f * 24.0f));
}

// Rows up to 450 px wide draw only the name; from 451 px the size and date appear as well.
TEST (DefaultLookAndFeel, WideFileRowsAlsoShowSizeAndDate)
{
    DefaultLookAndFeel lookAndFeel;
    juce::TimeSliceThread thread ("file list");
    // The list serves only as the component argument drawFileBrowserRow needs, carrying the
    // look-and-feel.
    juce::DirectoryContentsList contents (nullptr, thread);
    juce::FileListComponent list (contents);
    list.setLookAndFeel (&lookAndFeel);
    for (const auto& [width, showsDetails] : { std::pair { 450, false }, { 451, true } })
    {
        const auto image = render (width, 20, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawFileBrowserRow (g, width, 20, {}, "a.xml", nullptr, "12 KB", "1 Jan 2026", false, false, 0, list);
        });
        // Only pixels from x 250 to the right edge are searched, so the short name "a.xml" at the
        // left is not counted as details.
        const auto details = GuiTest::boundsOfPixels (image.getClippedImage ({ 250, 0, width - 250, 20 }), GuiTest::isPainted);
        EXPECT_EQ (! details.isEmpty(), showsDetails) << width;
    }
    list.setLookAndFeel (nullptr);
}

// JUCE's own file chooser, shown where the desktop has none, is laid out here: its file-name box,
// the only place to type a new file's name, must show, with its "file:" label, inside the area
// the browser keeps beside its preview and clear of the list above it.
TEST (DefaultLookAndFeel, FileBrowserLayoutGivesTheNameBoxAndItsLabelARowBelowTheList)
{
    // A temporary file name turned into a directory gives the browser a real, empty folder to
    // show; the folder is deleted at the end.
    DefaultLookAndFeel lookAndFeel;
    const auto folder = juce::File::createTempFile ("browser");
    ASSERT_TRUE (folder.createDirectory());
    using Flags = juce::FileBrowserComponent::FileChooserFlags;
    struct Case
    {
        int width, height;
        int flags;
        bool withPreview;
    };
    // The cases are save and open modes at a usual size, a cramped 300 by 160 save dialog, a wide
    // open dialog with a preview, and a wide one allowing multiple selection.
    const Case cases[] = {
        { 598, 408, Flags::saveMode | Flags::canSelectFiles, false },
        { 598, 408, Flags::openMode | Flags::canSelectFiles, false },
        { 300, 160, Flags::saveMode | Flags::canSelectFiles, false },
        { 900, 500, Flags::openMode | Flags::canSelectFiles, true },
        { 900, 500, Flags::openMode | Flags::canSelectFiles | Flags::canSelectMultipleItems, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + ", flags " + juce::String (c.flags)
                      + (c.withPreview ? ", preview" : ""));
        // This preview does nothing; only its presence matters, because the area checked then
        // leaves out its width plus 4.
        struct Preview : juce::FilePreviewComponent
        {
            void selectedFileChanged (const juce::File&) override {}
        } preview;
        juce::FileBrowserComponent browser (c.flags, folder, nullptr, c.withPreview ? &preview : nullptr);
        browser.setLookAndFeel (&lookAndFeel);
        browser.setSize (c.width, c.height);

        juce::TextEditor* nameBox = nullptr;
        juce::Label* label = nullptr;
        juce::ComboBox* pathBox = nullptr;
        juce::Component* list = nullptr;
        // The browser's direct children are told apart by type: a text editor is the name box, a
        // combo box the path box, and a directory display the list.
        for (auto* child : browser.getChildren())
        {
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
                nameBox = editor;
            else if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                pathBox = box;
            else if (dynamic_cast<juce::DirectoryContentsDisplayComponent*> (child) != nullptr)
                list = child;
        }
        ASSERT_NE (nameBox, nullptr);
        ASSERT_NE (pathBox, nullptr);
        ASSERT_NE (list, nullptr);
        // A second pass is needed because the label is recognised by being attached to the name
        // box, which has to be found first.
        for (auto* child : browser.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child); l != nullptr && l->getAttachedComponent() == nameBox)
                label = l;
        ASSERT_NE (label, nullptr) << "the browser's label of the name box";

        // With a preview, the name box and its label must stay in the part left of the preview and
        // its 4 px gap.
        const auto area = c.withPreview ? browser.getLocalBounds().withTrimmedRight (preview.getWidth() + 4)
                                        : browser.getLocalBounds();
        const auto box = nameBox->getBounds();
        // The name box must take at least half the area's width, be at least 20 high, lie inside
        // the area, sit below a list that keeps some height, and not overlap the path box.
        EXPECT_GE (box.getWidth(), area.getWidth() / 2) << box.toString();
        EXPECT_GE (box.getHeight(), 20) << box.toString();
        EXPECT_TRUE (area.contains (box)) << box.toString() << " in " << area.toString();
        EXPECT_TRUE (nameBox->isVisible());
        EXPECT_GT (list->getHeight(), 0) << list->getBounds().toString();
        EXPECT_GE (box.getY(), list->getBottom()) << "below the list " << list->getBounds().toString();
        EXPECT_FALSE (box.intersects (pathBox->getBounds()));

        const auto labelBounds = label->getBounds();
        EXPECT_TRUE (label->isVisible());
        EXPECT_FALSE (labelBounds.isEmpty());
        EXPECT_TRUE (area.contains (labelBounds)) << labelBounds.toString();
        // The label must sit wholly left of the box and keep clear of the list. Its text must
        // measure at least 1 px wide, so a label that is there but shows nothing fails.
        EXPECT_LE (labelBounds.getRight(), box.getX()) << "left of the box";
        EXPECT_GE (label->getFont().getStringWidthFloat (label->getText()), 1.0f);
        EXPECT_FALSE (labelBounds.intersects (list->getBounds()));
        browser.setLookAndFeel (nullptr);
    }
    folder.deleteRecursively();
}

// In a 400 by 400 parent, a mouse at (300, 300) puts the tip's right edge 10 px to its left and
// its top 12 px above it, 24 high. A mouse at (100, 100) puts the tip 10 px right and 6 px below,
// at (110, 106).
TEST (DefaultLookAndFeel, TooltipsStayBesideTheMouseAndAreCutToTheParent)
{
    DefaultLookAndFeel lookAndFeel;
    const juce::Rectangle<int> parent (0, 0, 400, 400);
    const auto lowerRight = lookAndFeel.getTooltipBounds ("Level", { 300, 300 }, parent);
    EXPECT_EQ (lowerRight.getRight(), 290) << "left of the mouse";
    EXPECT_EQ (lowerRight.getY(), 288) << "12 px above it at scale 1";
    EXPECT_EQ (lowerRight.getHeight(), 24);

    const auto upperLeft = lookAndFeel.getTooltipBounds ("Level", { 100, 100 }, parent);
    EXPECT_EQ (upperLeft.getPosition(), juce::Point<int> (110, 106));

    // The mouse at y 390 lies below a parent that ends at 380. The tip runs from 378 to 380, so
    // its height is cut to 2 px rather than the tip being moved up.
    const auto cut = lookAndFeel.getTooltipBounds ("Level", { 5, 390 }, { 0, 0, 400, 380 });
    EXPECT_EQ (cut.getY(), 378);
    EXPECT_EQ (cut.getBottom(), 380) << "cut to the parent, not moved";
}

TEST (DefaultLookAndFeel, SchemeChangesReachEveryLiveLookAndFeel)
{
    // Every holder of the pointer shares this theme, so the scheme chosen here is the one the four
    // look-and-feels are expected to follow.
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    theme->selectScheme ("Light");
    DefaultLookAndFeel plain;
    ContentBrowserLAF browser;
    DialogLabelLF labels;
    DialogButtonLF buttons;
    const std::vector<juce::LookAndFeel*> all { &plain, &browser, &labels, &buttons };
    for (auto* lookAndFeel : all)
        EXPECT_EQ (lookAndFeel->findColour (juce::Label::textColourId).getARGB(), 0xff000000u);
    // All four look-and-feels, built before the switch, must pick up the Dark colours. The
    // DrawableButton background is the exception and is asserted at one fixed value.
    theme->selectScheme ("Dark");
    for (auto* lookAndFeel : all)
    {
        EXPECT_EQ (lookAndFeel->findColour (juce::Label::textColourId).getARGB(), 0xffbbbbbbu);
        EXPECT_EQ (lookAndFeel->findColour (juce::TextEditor::highlightedTextColourId).getARGB(), 0xff000000u);
        EXPECT_EQ (lookAndFeel->findColour (GuiColourIds::textEditorBackgroundReadOnly).getAlpha(), 0);
        EXPECT_EQ (lookAndFeel->findColour (juce::DrawableButton::backgroundColourId).getARGB(), 0xfff0f0f0u) << "fixed";
    }
    // Selected again so that later tests in the same process see the Light scheme.
    theme->selectScheme ("Light");
}

// The label variant gives any label 14, and the button variant gives button text 14.5. The button
// variant's label font still follows the label's height: 0.8 × (40 − 2) = 30.4.
TEST (DefaultLookAndFeel, VariantsChangeOnlyTheirFonts)
{
    DialogLabelLF labels;
    DialogButtonLF buttons;
    juce::Label label;
    label.setSize (100, 40);
    juce::TextButton button;
    EXPECT_FLOAT_EQ (labels.getLabelFont (label).getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (buttons.getTextButtonFont (button, 40).getHeight(), 14.5f);
    EXPECT_FLOAT_EQ (buttons.getLabelFont (label).getHeight(), 0.8f * 38.0f) << "label height less the border of 1 + 1";
}

// Arrow 0 points up within a 13-unit square; 1, 2 and 3 are quarter turns pointing right, down and
// left. The up arrow's 1.6 gap above its tip becomes a 1.6 gap from the right, the bottom and the
// left, so the far edge lands at 13 − 1.6 = 11.4.
TEST (DefaultLookAndFeel, ArrowsAreTheUpArrowTurned)
{
    DefaultLookAndFeel lookAndFeel;
    const auto up = lookAndFeel.getArrow (0).getBounds();
    EXPECT_FLOAT_EQ (up.getX(), 1.75f);
    EXPECT_FLOAT_EQ (up.getY(), 1.6f);
    EXPECT_FLOAT_EQ (up.getRight(), 11.25f);
    EXPECT_FLOAT_EQ (up.getBottom(), 11.0f);
    const auto right = lookAndFeel.getArrow (1).getBounds();
    EXPECT_FLOAT_EQ (right.getRight(), 13.0f - 1.6f) << "the tip points right";
    const auto down = lookAndFeel.getArrow (2).getBounds();
    EXPECT_FLOAT_EQ (down.getBottom(), 13.0f - 1.6f);
    const auto left = lookAndFeel.getArrow (3).getBounds();
    EXPECT_FLOAT_EQ (left.getX(), 1.6f);
}

// Both thumbs are drawn at 50 in a 100 by 20 area. The single thumb is 8 wide, centred there. The
// two-value style draws a thumb for the minimum and one for the maximum, together spanning 43 to
// 57.
TEST (DefaultSliderLAF, ThumbsSitAtTheirPositions)
{
    DefaultSliderLAF lookAndFeel;
    struct Case
    {
        juce::Slider::SliderStyle style;
        float position, minimum, maximum;
        int firstPainted, lastPainted;
    };
    const Case cases[] = {
        { juce::Slider::LinearHorizontal, 50.0f, 0.0f, 0.0f, 46, 53 },   // (46, 0, 8, 20): x 46 to 54
        { juce::Slider::TwoValueHorizontal, 0.0f, 50.0f, 50.0f, 43, 57 }, // 43..51 and 50..58: they meet
    };
    for (const auto& c : cases)
    {
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        slider.setSize (100, 20);
        const auto image = render (100, 20, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawLinearSliderThumb (g, 0, 0, 100, 20, c.position, c.minimum, c.maximum, c.style, slider);
        });
        const auto painted = GuiTest::boundsOfPixels (image, GuiTest::isPainted);
        EXPECT_EQ (painted.getX(), c.firstPainted) << c.style;
        EXPECT_EQ (painted.getRight() - 1, c.lastPainted) << c.style;
    }
}

// A transparent button colour suppresses the thumb entirely. A vertical slider's background is
// still a horizontal bar: 6 px high, centred on y 50, across the full 20 px width.
TEST (DefaultSliderLAF, TransparentButtonColourDrawsNoThumbAndTheBarStaysHorizontal)
{
    DefaultSliderLAF lookAndFeel;
    lookAndFeel.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    const auto thumb = render (20, 20, [&] (juce::Graphics& g) { DefaultSliderLAF::drawSliderThumb (lookAndFeel, g, 2, 2, 8, 16); });
    EXPECT_TRUE (GuiTest::boundsOfPixels (thumb, GuiTest::isPainted).isEmpty());

    juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    const auto bar = render (20, 100, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawLinearSliderBackground (g, 0, 0, 20, 100, 50.0f, 0.0f, 100.0f, juce::Slider::LinearVertical, vertical);
    });
    EXPECT_EQ (GuiTest::boundsOfPixels (bar, GuiTest::isPainted), juce::Rectangle<int> (0, 47, 20, 6));
    EXPECT_EQ (lookAndFeel.getSliderThumbRadius (vertical), 10);
}
