/*
 * Renders components to images, compares them with reference PNGs channel by channel, and writes
 * renders and difference images for inspection. matchesReference drives the flow: it encodes the
 * render once and writes it to the output folder. Then it either overwrites the reference, when
 * the environment asks, or decodes that same encoding and compares it with the loaded reference
 * through compare and Comparison::passes. On a failure it writes a difference image and a message
 * from describe. Files are replaced through a temporary file and a rename.
 */
#include "support/ScreenshotCompare.h"

#include <cmath>
#include <cstdlib>

namespace Screenshots
{
namespace
{
// Takes the largest absolute difference over the four channels, so a pixel with one channel off by
// 10 and the rest equal scores 10; a pixel counts as close only when every channel is.
int channelDifference (juce::PixelARGB a, juce::PixelARGB b)
{
    const auto d = [] (juce::uint8 x, juce::uint8 y) { return std::abs ((int) x - (int) y); };
    return juce::jmax (juce::jmax (d (a.getAlpha(), b.getAlpha()), d (a.getRed(), b.getRed())),
                       juce::jmax (d (a.getGreen(), b.getGreen()), d (a.getBlue(), b.getBlue())));
}

/** Unpremultiplied ARGB, the form a PNG stores and a read gives back. */
juce::PixelARGB pixelAt (const juce::Image::BitmapData& data, int x, int y)
{
    // Reading through Colour gives unpremultiplied channels whatever the image's pixel format, so
    // a rendered image and a decoded PNG are compared in the same form.
    return data.getPixelColour (x, y).getPixelARGB();
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    // An empty block marks failure; writeFile refuses it, so a failed encoding never produces or
    // replaces a file.
    juce::MemoryOutputStream stream;
    // The PNG writer aborts the process on an image without pixels: refuse it here.
    if (! image.isValid() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        return {};
    return stream.getMemoryBlock();
}

/** Replaces the file whole by a rename, so that another process writing or reading a picture of
    the same name at the same time never meets a half-written one. */
bool writeFile (const juce::MemoryBlock& data, const juce::File& file)
{
    // Without this check, a failed encoding would replace an existing render or reference with an
    // empty file.
    if (data.isEmpty())
        return false;
    // The output or reference folder may not exist yet; the result is not checked, because the
    // write below fails if the folder is still missing.
    file.getParentDirectory().createDirectory();
    // The temporary file is made beside the target, so the final overwrite is a rename within one
    // folder.
    juce::TemporaryFile temporary (file);
    return temporary.getFile().replaceWithData (data.getData(), data.getSize()) && temporary.overwriteTargetFileWithTemporary();
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    return writeFile (encodePng (image), file);
}
} // namespace

bool Comparison::passes (const Tolerance& tolerance) const
{
    // Counted in whole pixels, so a fraction such as 99.5 % of 10000 allows exactly 50.
    const auto allowedBeyond = (juce::int64) std::floor ((1.0 - tolerance.fractionWithin) * (double) pixels + 1.0e-6);
    // The small epsilon keeps a product such as 0.005 × 10000, which may come out just under 50 in
    // floating point, from flooring to 49. Zero pixels never pass, and one pixel over
    // maximumDifference fails however few pixels are beyond channelDifference.
    return sameSize && pixels > 0 && pixelsBeyond <= allowedBeyond && worstDifference <= tolerance.maximumDifference;
}

juce::String Comparison::describe (const Tolerance& tolerance) const
{
    // A size mismatch leaves no pixel counts worth reporting, so only that is said.
    if (! sameSize)
        return "the sizes differ";
    // Percentages are printed to three decimals, so a requirement of 99.5 % reads 99.500 and a
    // near miss such as 99.490 stays distinguishable from it.
    return juce::String (fractionWithin() * 100.0, 3) + " % of " + juce::String (pixels) + " pixels within "
           + juce::String (tolerance.channelDifference) + " (needed " + juce::String (tolerance.fractionWithin * 100.0, 3)
           + " %), largest difference " + juce::String (worstDifference) + " at (" + juce::String (worstPixel.x) + ", "
           + juce::String (worstPixel.y) + ") (allowed " + juce::String (tolerance.maximumDifference) + ")";
}

Comparison compare (const juce::Image& actual, const juce::Image& expected, const Tolerance& tolerance)
{
    Comparison result;
    // An invalid image on either side counts as a size mismatch, so an empty render or an
    // unreadable reference gives a Comparison with zero pixels that never passes.
    result.sameSize = actual.isValid() && expected.isValid() && actual.getBounds() == expected.getBounds();
    if (! result.sameSize)
        return result;

    const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto d = channelDifference (pixelAt (a, x, y), pixelAt (e, x, y));
            ++result.pixels;
            if (d > tolerance.channelDifference)
                ++result.pixelsBeyond;
            // Only a strictly larger difference replaces the worst, so worstPixel is the first
            // pixel in row order with the largest difference.
            if (d > result.worstDifference)
            {
                result.worstDifference = d;
                result.worstPixel = { x, y };
            }
        }
    return result;
}

juce::Image differenceImage (const juce::Image& actual, const juce::Image& expected, const Tolerance& tolerance)
{
    // With mismatched sizes there is no per-pixel map, so a copy of the actual image is returned,
    // or an invalid image when there is none, which writePng then declines to write.
    if (! actual.isValid() || ! expected.isValid() || actual.getBounds() != expected.getBounds())
        return actual.isValid() ? actual.createCopy() : juce::Image();

    // Not cleared, since every pixel is set in the loop below.
    juce::Image out (juce::Image::ARGB, actual.getWidth(), actual.getHeight(), false);
    const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData o (out, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto expectedPixel = e.getPixelColour (x, y);
            const auto d = channelDifference (pixelAt (a, x, y), expectedPixel.getPixelARGB());
            juce::Colour shown;
            // Above maximumDifference the pixel is yellow; between the two thresholds it is red
            // growing with the difference, e.g. d = 20 gives red 168, capped at 255 from d = 64;
            // within tolerance it is the expected pixel made opaque and taken a quarter of the way
            // from black, so matching areas stay recognisable but dim.
            if (d > tolerance.maximumDifference)
                shown = juce::Colours::yellow;
            else if (d > tolerance.channelDifference)
                shown = juce::Colour ((juce::uint8) juce::jmin (255, 128 + 2 * d), 0, 0);
            else
                shown = juce::Colours::black.interpolatedWith (expectedPixel.withAlpha (1.0f), 0.25f);
            o.setPixelColour (x, y, shown);
        }
    return out;
}

juce::Image render (juce::Component& component, float scale)
{
    const auto width = juce::roundToInt ((float) component.getWidth() * scale);
    const auto height = juce::roundToInt ((float) component.getHeight() * scale);
    // jmax(1, …) keeps a zero-size component from giving an invalid image, which encodePng would
    // refuse.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    // The scale maps component coordinates to image pixels, e.g. a 200 × 100 component at scale 2
    // fills a 400 × 200 image.
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

juce::File outputFolder()
{
    // An unset or empty variable falls back to the current working folder.
    const auto* buildDir = std::getenv ("TAMBOREL_BUILD_DIR");
    const auto base = buildDir != nullptr && *buildDir != 0 ? juce::File (buildDir)
                                                           : juce::File::getCurrentWorkingDirectory();
    return base.getChildFile ("test-screenshots");
}

bool updatingReferences()
{
    const auto* value = std::getenv ("TAMBOREL_UPDATE_REFERENCE_IMAGES");
    // Only the value 1, with surrounding whitespace ignored, turns updating on; any other value
    // leaves the comparison in force.
    return value != nullptr && juce::String (value).trim() == "1";
}

::testing::AssertionResult matchesReference (const juce::Image& render, const juce::File& referenceFolder,
                                              const juce::String& name, const Tolerance& tolerance)
{
    const auto renderFile = outputFolder().getChildFile (name + ".png");
    const auto differenceFile = outputFolder().getChildFile (name + "-difference.png");
    const auto referenceFile = referenceFolder.getChildFile (name + ".png");
    // The difference image from an earlier run is removed first, so a leftover one never suggests
    // a current failure.
    differenceFile.deleteFile();
    if (! render.isValid())
        return ::testing::AssertionFailure() << name << ": the render is empty";
    // Encoded once: the same bytes go to the render file, to the reference when updating, and are
    // decoded for the comparison.
    const auto encoded = encodePng (render);
    if (! writeFile (encoded, renderFile))
        return ::testing::AssertionFailure() << "cannot write " << renderFile.getFullPathName();

    // When updating, success follows from the write alone; no comparison is made.
    if (updatingReferences())
    {
        if (! writeFile (encoded, referenceFile))
            return ::testing::AssertionFailure() << "cannot write " << referenceFile.getFullPathName();
        return ::testing::AssertionSuccess() << "reference rewritten: " << referenceFile.getFullPathName();
    }

    // loadFrom gives an invalid image for a missing or unreadable file, which is reported together
    // with how to create the reference.
    const auto reference = juce::ImageFileFormat::loadFrom (referenceFile);
    if (! reference.isValid())
        return ::testing::AssertionFailure() << "no reference image " << referenceFile.getFullPathName()
                                             << " (render: " << renderFile.getFullPathName()
                                             << "); TAMBOREL_UPDATE_REFERENCE_IMAGES=1 writes it";

    // The render as a PNG gives it back: compare what was written, as the reference was (from
    // memory: the file may already hold another instance's render of the same name).
    const auto written = juce::ImageFileFormat::loadFrom (encoded.getData(), encoded.getSize());
    const auto result = compare (written, reference, tolerance);
    if (result.passes (tolerance))
        return ::testing::AssertionSuccess();

    // Whether the difference image was written is not checked; the message names its path either
    // way.
    writePng (differenceImage (written, reference, tolerance), differenceFile);
    return ::testing::AssertionFailure() << name << ": " << result.describe (tolerance) << " (render "
                                         << written.getWidth() << " x " << written.getHeight() << ", reference "
                                         << reference.getWidth() << " x " << reference.getHeight() << "); render "
                                         << renderFile.getFullPathName() << ", difference "
                                         << differenceFile.getFullPathName();
}
} // namespace Screenshots
