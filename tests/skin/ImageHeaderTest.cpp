// The size an image declares, read from its header as JUCE's decoders read it.

#include <gtest/gtest.h>

#include "skin/ImageHeader.h"
#include "support/SkinFixtures.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
juce::MemoryBlock bytesOf (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (const int value : values)
    {
        const auto byte = (juce::uint8) value;
        block.append (&byte, 1);
    }
    return block;
}

juce::MemoryBlock written (juce::ImageFileFormat&& format, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics (image).fillCheckerBoard (image.getBounds().toFloat(), 3.0f, 3.0f, juce::Colours::red, juce::Colours::blue);
    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (image, out));
    return out.getMemoryBlock();
}

/** A JPEG with a comment segment that holds marker-like bytes, and fill bytes before the next
    marker, inserted after its start-of-image marker. */
juce::MemoryBlock withCommentAndFill (const juce::MemoryBlock& jpeg)
{
    juce::MemoryBlock out (jpeg.getData(), 2);
    out.append (bytesOf ({ 0xff, 0xfe, 0x00, 0x08, 0xff, 0xc0, 0x7f, 0x7f, 0xff, 0xd9 }).getData(), 10);
    out.append (bytesOf ({ 0xff, 0xff, 0xff }).getData(), 3);
    out.append (static_cast<const char*> (jpeg.getData()) + 2, jpeg.getSize() - 2);
    return out;
}

/** A 2 x 1 GIF (four-colour palette) whose logical screen says 50 x 40: the image descriptor's
    size is the image's. Extensions come first: a graphic control block, an empty graphic control
    block (after which JUCE's reader takes the next block as the extension's own: here one that
    reads like the descriptor of a 100 x 100 image), a comment. */
juce::MemoryBlock gifWithExtensions()
{
    juce::MemoryOutputStream out;
    out.write ("GIF89a", 6);
    out << bytesOf ({ 50, 0, 40, 0, 0x81, 0, 0 });
    out << bytesOf ({ 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255 });
    out << bytesOf ({ '!', 0xf9, 4, 0, 0, 0, 0, 0 });
    out << bytesOf ({ '!', 0xf9, 0, 9, ',', 0, 0, 0, 0, 100, 0, 100, 0, 0 });
    out << bytesOf ({ '!', 0xfe, 2, 'h', 'i', 0 });
    out << bytesOf ({ ',', 0, 0, 0, 0, 2, 0, 1, 0, 0 });
    // LZW, minimum code size 2: clear (4), index 1, index 2, end (5), 3-bit codes from the low bit.
    out << bytesOf ({ 2, 2, 0x8c, 0x0a, 0, ';' });
    return out.getMemoryBlock();
}

std::optional<ImageHeader::Size> sizeOf (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    return ImageHeader::readSize (in);
}
} // namespace

TEST (ImageHeader, WholeImagesDeclareTheSizeJuceDecodes)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        int width, height;
    };
    const auto jpeg = written (juce::JPEGImageFormat(), 37, 23);
    const Case cases[] = {
        { "PNG", written (juce::PNGImageFormat(), 13, 7), 13, 7 },
        { "PNG strip", SkinFixtures::pngOf (juce::Image (juce::Image::ARGB, 3, 4000, true)), 3, 4000 },
        { "JPEG", jpeg, 37, 23 },
        { "JPEG with a comment and fill bytes", withCommentAndFill (jpeg), 37, 23 },
        { "GIF with extensions", gifWithExtensions(), 2, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto size = sizeOf (c.bytes);
        ASSERT_TRUE (size.has_value());
        EXPECT_EQ (size->width, c.width);
        EXPECT_EQ (size->height, c.height);

        juce::MemoryInputStream in (c.bytes, false);
        const auto decoded = juce::ImageFileFormat::loadFrom (in);
        ASSERT_TRUE (decoded.isValid());
        EXPECT_EQ (decoded.getWidth(), size->width);
        EXPECT_EQ (decoded.getHeight(), size->height);
    }
}

TEST (ImageHeader, HeadersCutShortOrOfNoImageDeclareNothing)
{
    const auto png = written (juce::PNGImageFormat(), 13, 7);
    const auto jpeg = written (juce::JPEGImageFormat(), 37, 23);
    const auto gif = gifWithExtensions();

    // Up to the last byte of each header: PNG's height, JPEG's width, GIF's descriptor height.
    size_t jpegFrame = 0;
    while (jpegFrame + 1 < jpeg.getSize() && ! (jpeg[jpegFrame] == (char) 0xff && jpeg[jpegFrame + 1] == (char) 0xc0))
        ++jpegFrame;
    const std::pair<const char*, juce::MemoryBlock> cuts[] = {
        { "PNG", juce::MemoryBlock (png.getData(), 23) },
        { "JPEG", juce::MemoryBlock (jpeg.getData(), jpegFrame + 8) },
        { "GIF", juce::MemoryBlock (gif.getData(), gif.getSize() - 9) },
    };
    for (const auto& [name, bytes] : cuts)
        EXPECT_FALSE (sizeOf (bytes).has_value()) << name;

    auto noIhdrFirst = png;
    noIhdrFirst[12] = 'i';
    auto emptyGif = gif;
    emptyGif[6] = emptyGif[7] = 0; // no logical screen width
    const std::pair<const char*, juce::MemoryBlock> others[] = {
        { "text", juce::MemoryBlock ("not an image at all", 19) },
        { "nothing", juce::MemoryBlock() },
        { "PNG whose first chunk is no IHDR", noIhdrFirst },
        { "PNG of no pixels", SkinFixtures::imageDeclaring ("png", 0, 5) },
        { "GIF of no width", emptyGif },
        { "GIF ended before an image", bytesOf ({ 'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0, 0, 0, ';' }) },
        { "JPEG ended before a frame", bytesOf ({ 0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 0x00, 0x00, 0xff, 0xd9 }) },
    };
    for (const auto& [name, bytes] : others)
        EXPECT_FALSE (sizeOf (bytes).has_value()) << name;
}

TEST (ImageHeader, ImagesDeclaringHugeSizesAreReadWithoutDecoding)
{
    for (const char* format : { "png", "jpeg", "gif" })
    {
        const auto size = sizeOf (SkinFixtures::imageDeclaring (format, 60000, 50000));
        ASSERT_TRUE (size.has_value()) << format;
        EXPECT_EQ (size->width, 60000) << format;
        EXPECT_EQ (size->height, 50000) << format;
    }
}
