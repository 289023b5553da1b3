#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The pixel size an image declares ahead of its pixels, read from its bytes as JUCE's decoders
    read it: the "IHDR" chunk of a PNG, the frame header of a JPEG, the first image descriptor of
    a GIF. A decoder allocates the whole image from that size before it reads one pixel, so the
    size is checked first. */
class ImageHeader
{
public:
    struct Size
    {
        int width = 0;
        int height = 0;
    };

    /** The declared size of the image that starts at the stream's position; nothing when the
        bytes are none of the three formats, the header is cut short or it declares no pixels.
        Leaves the stream somewhere after the header. */
    static std::optional<Size> readSize (juce::InputStream& stream);
};
