/*
 * Exercises the screenshot helpers: compare with its per-channel tolerance, matchesReference with
 * the files it reads and writes under a reference folder and the shared output folder, the size
 * and background of render, and checks of one picture name run from two threads at once. Most test
 * images are a gradient with a known red shift on the first pixels, so each expected worst
 * difference is exact. File-writing tests get their own temporary reference folder and a unique
 * name, and set the update variable themselves so its outside value cannot change the outcome.
 */
#include <gtest/gtest.h>

#include "support/PluginTestFixtures.h"
#include "support/ScreenshotCompare.h"

#include <atomic>
#include <cstdlib>
#include <thread>

// The screenshot machinery itself: what passes, what fails, and what it writes.

namespace
{
// At 100 × 100 the largest red, green and blue values are all 198, so the uint8 casts never wrap.
juce::Image gradient (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 2), (juce::uint8) (y * 2), (juce::uint8) (x + y)));
    return image;
}

/** Adds d to the red channel of the first n pixels (row by row), staying inside 0..255. */
juce::Image shifted (const juce::Image& source, int n, int d)
{
    auto image = source.createCopy();
    for (int i = 0; i < n; ++i)
    {
        // Pixels are taken row by row, so n may exceed one row; in a 100-wide image pixel 150 is
        // (50, 1).
        const int x = i % image.getWidth(), y = i / image.getWidth();
        const auto c = image.getPixelAt (x, y);
        // When adding d would pass 255 the shift goes down instead, so the red difference is still
        // exactly d.
        const int red = c.getRed() + d <= 255 ? c.getRed() + d : c.getRed() - d;
        image.setPixelAt (x, y, juce::Colour ((juce::uint8) red, c.getGreen(), c.getBlue(), c.getAlpha()));
    }
    return image;
}

/** Sets or clears the update switch for the test's life. */
struct UpdateSwitch
{
    explicit UpdateSwitch (bool on)
    {
        if (on)
            setenv ("TAMBOREL_UPDATE_REFERENCE_IMAGES", "1", 1);
        else
            unsetenv ("TAMBOREL_UPDATE_REFERENCE_IMAGES");
    }
    // Clears the variable on exit whichever way it was set, so a later scope or test starts with
    // updates off.
    ~UpdateSwitch() { unsetenv ("TAMBOREL_UPDATE_REFERENCE_IMAGES"); }
};

/** A reference folder of its own and a picture name no other test uses; the renders written
    under that name go when it does. */
struct MachineryCase
{
    // Render and difference files go to the shared output folder rather than the temporary root,
    // so they are removed here by name.
    ~MachineryCase()
    {
        for (const char* suffix : { ".png", "-difference.png" })
            Screenshots::outputFolder().getChildFile (name + suffix).deleteFile();
    }

    // Members initialise in declaration order, so root must stay above references, which is built
    // from root.folder.
    PluginTests::TemporaryRoot root;
    const juce::File references = root.folder.getChildFile ("reference");
    const juce::String name = "machinery-" + juce::Uuid().toString();
};
} // namespace

TEST (ScreenshotCompare, TheToleranceCountsPixelsWithinAndCapsTheWorstOne)
{
    const Screenshots::Tolerance tolerance; // 2 per channel on 99.5 %, none beyond 64
    const auto reference = gradient (100, 100); // 10000 pixels: 50 may stray beyond 2
    struct Case
    {
        const char* what;
        int pixels, difference;
        bool passes;
    };
    const Case cases[] = {
        { "identical", 0, 0, true },
        { "every pixel off by 2", 10000, 2, true },
        { "50 pixels off by 3", 50, 3, true },
        { "51 pixels off by 3", 51, 3, false },
        { "one pixel off by 64", 1, 64, true },
        { "one pixel off by 65", 1, 65, false },
    };
    for (const auto& c : cases)
    {
        const auto result = Screenshots::compare (shifted (reference, c.pixels, c.difference), reference, tolerance);
        EXPECT_EQ (result.passes (tolerance), c.passes) << c.what << ": " << result.describe (tolerance);
        // worstDifference is the largest channel difference found, here the red shift alone,
        // whether or not the comparison passes.
        EXPECT_EQ (result.worstDifference, c.difference) << c.what;
    }

    EXPECT_FALSE (Screenshots::compare (gradient (100, 99), reference, tolerance).passes (tolerance)) << "another size";
    // Images of different sizes, and two empty images, do not pass.
    EXPECT_FALSE (Screenshots::compare (juce::Image(), juce::Image(), tolerance).passes (tolerance)) << "nothing";

    // A change of transparency alone is a difference too.
    auto faded = reference.createCopy();
    faded.setPixelAt (3, 3, faded.getPixelAt (3, 3).withAlpha ((juce::uint8) 100));
    // The gradient is opaque, so alpha going from 255 to 100 counts as a difference of 155.
    EXPECT_EQ (Screenshots::compare (faded, reference, tolerance).worstDifference, 155);
}

TEST (ScreenshotCompare, AMismatchWritesTheRenderAndADifferenceImageAndAnUpdateRewritesTheReference)
{
    const MachineryCase machinery;
    const auto& references = machinery.references;
    const auto& name = machinery.name;
    const auto reference = gradient (40, 30);
    const Screenshots::Tolerance tolerance;

    {
        // With updates off a missing reference fails, and the message names the variable that
        // would create it.
        UpdateSwitch off (false);
        const auto missing = Screenshots::matchesReference (reference, references, name, tolerance);
        EXPECT_FALSE (missing) << "no reference yet";
        EXPECT_NE (juce::String (missing.message()).indexOf ("TAMBOREL_UPDATE_REFERENCE_IMAGES=1"), -1);
    }
    {
        // With updates on the render is written as the reference and the check passes.
        UpdateSwitch on (true);
        EXPECT_TRUE (Screenshots::matchesReference (reference, references, name, tolerance));
        EXPECT_TRUE (references.getChildFile (name + ".png").existsAsFile());
    }

    UpdateSwitch off (false);
    // The check writes its render to the output folder; a passing check writes no difference
    // image.
    EXPECT_TRUE (Screenshots::matchesReference (reference, references, name, tolerance)) << "a PNG gives back what it got";
    const auto renderFile = Screenshots::outputFolder().getChildFile (name + ".png");
    const auto differenceFile = Screenshots::outputFolder().getChildFile (name + "-difference.png");
    EXPECT_TRUE (renderFile.existsAsFile());
    EXPECT_FALSE (differenceFile.existsAsFile());

    // Pixel (0, 0) gets red 0 + 100 = 100, beyond the 64 maximum, so the comparison fails although
    // only one pixel differs.
    const auto changed = shifted (reference, 1, 100);
    const auto result = Screenshots::matchesReference (changed, references, name, tolerance);
    EXPECT_FALSE (result);
    ASSERT_TRUE (differenceFile.existsAsFile());
    const auto difference = juce::ImageFileFormat::loadFrom (differenceFile);
    ASSERT_EQ (difference.getBounds(), reference.getBounds());
    EXPECT_EQ (difference.getPixelAt (0, 0), juce::Colours::yellow) << "beyond the maximum";
    EXPECT_LT (difference.getPixelAt (5, 5).getBrightness(), 0.3f) << "the rest is the reference, darkened";

    // The reference stays what it was; the render holds the new picture.
    const auto kept = juce::ImageFileFormat::loadFrom (references.getChildFile (name + ".png"));
    EXPECT_EQ (kept.getPixelAt (0, 0), reference.getPixelAt (0, 0));
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (renderFile).getPixelAt (0, 0), changed.getPixelAt (0, 0));
}

TEST (ScreenshotCompare, ARenderIsOpaqueAndScaled)
{
    juce::Component component;
    component.setSize (30, 20);
    const auto image = Screenshots::render (component, 2.0f);
    EXPECT_EQ (image.getWidth(), 60);
    EXPECT_EQ (image.getHeight(), 40);
    // Pixel (59, 39) is the last one of the 60 × 40 image, so the whole doubled area is rendered.
    EXPECT_EQ (image.getPixelAt (59, 39), juce::Colours::black) << "unpainted areas are opaque black";
}

TEST (ScreenshotCompare, ComparisonsOfOneNameAtOnceEachJudgeTheirOwnRender)
{
    // Two instances of a test (two processes under ctest) may render a picture of the same name
    // at once: neither may read the other's half-written file, nor take it for its own.
    const MachineryCase machinery;
    const auto& references = machinery.references;
    const auto& name = machinery.name;
    const auto reference = gradient (120, 90);
    const Screenshots::Tolerance tolerance;
    {
        UpdateSwitch on (true);
        ASSERT_TRUE (Screenshots::matchesReference (reference, references, name, tolerance));
    }
    UpdateSwitch off (false);

    // One thread's render matches the reference and the other's does not, so a check that read the
    // other thread's render file would show up in one of the two counters.
    const auto changed = shifted (reference, 1, 100);
    std::atomic<int> matchingFailed { 0 }, changedPassed { 0 };
    const auto compareRepeatedly = [&] (const juce::Image& render, std::atomic<int>& wrong, bool shouldMatch)
    {
        for (int i = 0; i < 40; ++i)
            if ((bool) Screenshots::matchesReference (render, references, name, tolerance) != shouldMatch)
                ++wrong;
    };
    std::thread a ([&] { compareRepeatedly (reference, matchingFailed, true); });
    std::thread b ([&] { compareRepeatedly (changed, changedPassed, false); });
    a.join();
    b.join();
    EXPECT_EQ (matchingFailed.load(), 0);
    EXPECT_EQ (changedPassed.load(), 0);
}

TEST (ScreenshotCompare, AnEmptyRenderFailsWithoutWritingAnything)
{
    const MachineryCase machinery;
    UpdateSwitch off (false);
    // {} is the default tolerance; an empty image fails before any file is written, and the
    // message says so.
    const auto result = Screenshots::matchesReference (juce::Image(), machinery.references, machinery.name, {});
    EXPECT_FALSE (result);
    EXPECT_NE (juce::String (result.message()).indexOf ("empty"), -1) << result.message();
    EXPECT_FALSE (Screenshots::outputFolder().getChildFile (machinery.name + ".png").existsAsFile());
}
