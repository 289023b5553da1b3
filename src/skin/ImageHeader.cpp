#include "skin/ImageHeader.h"

#include <cstring>

namespace
{
using Size = ImageHeader::Size;

bool readBytes (juce::InputStream& in, juce::uint8* bytes, int count)
{
    return in.read (bytes, count) == count;
}

std::optional<Size> sizeOf (juce::uint32 width, juce::uint32 height)
{
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return std::nullopt;
    return Size { (int) width, (int) height };
}

/** After the 8-byte signature: libpng takes the size from "IHDR", which must come first. */
std::optional<Size> readPng (juce::InputStream& in)
{
    juce::uint8 chunk[16];
    if (! readBytes (in, chunk, 16) || std::memcmp (chunk + 4, "IHDR", 4) != 0)
        return std::nullopt;
    return sizeOf (juce::ByteOrder::bigEndianInt (chunk + 8), juce::ByteOrder::bigEndianInt (chunk + 12));
}

bool isFrameHeader (int marker)
{
    // SOF0-SOF15 but DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

/** After the start-of-image marker and the 0xff that begins the next one: the markers in turn,
    as libjpeg's reader walks them (bytes between markers skipped), up to the frame header that
    holds the size. */
std::optional<Size> readJpeg (juce::InputStream& in)
{
    for (bool atMarker = true;; atMarker = false)
    {
        juce::uint8 byte = 0xff;
        if (! atMarker && ! readBytes (in, &byte, 1))
            return std::nullopt;
        if (byte != 0xff)
            continue;

        do
            if (! readBytes (in, &byte, 1))
                return std::nullopt;
        while (byte == 0xff);

        const int marker = byte;
        if (marker == 0x00 || marker == 0x01 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7))
            continue; // no length follows
        if (marker == 0xd9 || marker == 0xda)
            return std::nullopt; // the image ends or its data starts before any frame header

        juce::uint8 lengthBytes[2];
        if (! readBytes (in, lengthBytes, 2))
            return std::nullopt;
        const int length = juce::ByteOrder::bigEndianShort (lengthBytes);
        if (length < 2)
            return std::nullopt;

        if (isFrameHeader (marker))
        {
            juce::uint8 frame[5]; // precision, height, width
            if (length < 2 + 5 || ! readBytes (in, frame, 5))
                return std::nullopt;
            return sizeOf (juce::ByteOrder::bigEndianShort (frame + 3), juce::ByteOrder::bigEndianShort (frame + 1));
        }

        const auto before = in.getPosition();
        in.skipNextBytes (length - 2);
        if (in.getPosition() != before + length - 2)
            return std::nullopt;
    }
}

/** One data block: its length byte and that many bytes. Gives the length, or -1 when cut short. */
int skipGifBlockOf (juce::InputStream& in)
{
    juce::uint8 count = 0;
    if (! readBytes (in, &count, 1))
        return -1;
    const auto before = in.getPosition();
    in.skipNextBytes (count);
    return in.getPosition() == before + count ? (int) count : -1;
}

bool skipGifBlock (juce::InputStream& in)
{
    return skipGifBlockOf (in) >= 0;
}

/** Data blocks up to and with the empty one that ends them. */
bool skipGifSubBlocks (juce::InputStream& in)
{
    for (;;)
    {
        const int count = skipGifBlockOf (in);
        if (count <= 0)
            return count == 0;
    }
}

/** After "GIF87a" or "GIF89a": JUCE's reader makes the image the size of the first image
    descriptor, after the global palette and any extensions. */
std::optional<Size> readGif (juce::InputStream& in)
{
    juce::uint8 screen[7]; // width, height, flags, background, aspect
    if (! readBytes (in, screen, 7) || juce::ByteOrder::littleEndianShort (screen) == 0
        || juce::ByteOrder::littleEndianShort (screen + 2) == 0)
        return std::nullopt;

    if ((screen[4] & 0x80) != 0)
    {
        const int paletteBytes = 3 * (2 << (screen[4] & 7));
        const auto before = in.getPosition();
        in.skipNextBytes (paletteBytes);
        if (in.getPosition() != before + paletteBytes)
            return std::nullopt;
    }

    for (;;)
    {
        juce::uint8 introducer = 0;
        if (! readBytes (in, &introducer, 1) || introducer == ';')
            return std::nullopt;

        if (introducer == '!')
        {
            // JUCE's reader takes the graphic control block whole, even an empty one, before it
            // skips blocks up to the empty one that ends the extension.
            juce::uint8 label = 0;
            if (! readBytes (in, &label, 1))
                return std::nullopt;
            if (label == 0xf9 && ! skipGifBlock (in))
                return std::nullopt;
            if (! skipGifSubBlocks (in))
                return std::nullopt;
        }
        else if (introducer == ',')
        {
            juce::uint8 descriptor[9]; // left, top, width, height, flags
            if (! readBytes (in, descriptor, 9))
                return std::nullopt;
            return sizeOf (juce::ByteOrder::littleEndianShort (descriptor + 4),
                           juce::ByteOrder::littleEndianShort (descriptor + 6));
        }
    }
}
} // namespace

std::optional<ImageHeader::Size> ImageHeader::readSize (juce::InputStream& in)
{
    juce::uint8 start[8];
    if (! readBytes (in, start, 3))
        return std::nullopt;

    if (start[0] == 0xff && start[1] == 0xd8 && start[2] == 0xff)
        return readJpeg (in);

    if (! readBytes (in, start + 3, 3))
        return std::nullopt;
    if (std::memcmp (start, "GIF87a", 6) == 0 || std::memcmp (start, "GIF89a", 6) == 0)
        return readGif (in);

    const juce::uint8 pngSignature[8] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    if (readBytes (in, start + 6, 2) && std::memcmp (start, pngSignature, 8) == 0)
        return readPng (in);
    return std::nullopt;
}
