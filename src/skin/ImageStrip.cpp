/*
 * Loads film strips named by skin elements and draws single frames of them. ImageStrip takes the
 * frame count from the image's entry name and divides the image height among the frames.
 * ImageStripComponent keeps one strip and a current frame. It clamps indexes and proportions into
 * the strip and calls imageStripChanged or frameChanged only when something changed.
 * ImageStrippable builds one strip per named attribute and passes it to its own setImageStrip.
 */
#include "skin/ImageStrip.h"

#include "skin/Skin.h"

#include <cmath>

ImageStrip::ImageStrip (Skin& skin, const juce::ValueTree& element, const juce::Identifier& attribute)
{
    const auto name = element.getProperty (attribute).toString();
    setImage (skin.getImage (name), getFrameCountFromName (name));
}

// Example: "skins\knob_64.png" has its backslash at 5 and its dot at 13, so the base is "knob_64"
// and the count is 64. A dot before the last backslash, or no dot at all, keeps the whole text
// after the backslash.
int ImageStrip::getFrameCountFromName (const juce::String& name)
{
    const auto s = name.lastIndexOfChar ('\\');
    const auto d = name.lastIndexOfChar ('.');
    juce::String base;
    if (s + 1 < d)
        base = name.substring (s + 1, d);
    else if (s < 0)
        base = name;
    else
        base = name.substring (s + 1);

    // "knob_64a" and "knob64" both give 1 here.
    if (base.isEmpty() || ! juce::CharacterFunctions::isDigit (base.getLastCharacter()))
        return 1;
    const auto underscore = base.lastIndexOfChar ('_');
    if (underscore < 0)
        return 1;

    // Leading digits only, saturating at the limit instead of overflowing.
    int count = 0;
    // Only the digits right after the underscore count, so "knob_12x3" gives 12. Because count
    // never passes maximumFrameCount before it is multiplied by ten, the sum stays far inside int
    // range.
    for (auto p = base.getCharPointer() + underscore + 1; p.isDigit();)
        count = juce::jmin (maximumFrameCount, count * 10 + (int) (p.getAndAdvance() - '0'));
    // "knob_0" parses to 0 and still gives one frame.
    return juce::jmax (1, count);
}

// Passing the same image and count returns false before anything is touched.
bool ImageStrip::setImage (const juce::Image& newImage, int count)
{
    if (newImage == image && count == frameCount)
        return false;
    if (newImage.isValid() && count > 0)
    {
        image = newImage;
        frameCount = count;
        frameWidth = image.getWidth();
        // Integer division drops the leftover rows: 130 rows over 64 frames gives 2-row frames. A
        // count above the height gives 0-row frames, and drawFrame then draws nothing.
        frameHeight = image.getHeight() / count;
        return true;
    }
    // Emptying a strip that is already empty reports no change, even when the count passed
    // differs.
    const auto wasEmpty = ! image.isValid() && frameCount == 0;
    image = {};
    frameWidth = frameHeight = frameCount = 0;
    return ! wasEmpty;
}

void ImageStrip::drawFrame (juce::Graphics& g, int frame, int x, int y) const
{
    if (! image.isValid() || frameHeight <= 0)
        return;
    // The frame is clamped, and its band starts frame * frameHeight rows down. For example, frame
    // 3 of 32-row frames starts at row 96.
    frame = juce::jlimit (0, frameCount - 1, frame);
    g.drawImage (image, x, y, frameWidth, frameHeight, 0, frame * frameHeight, frameWidth, frameHeight);
}

//==================================================================================================
ImageStripComponent::~ImageStripComponent()
{
    strip.setImage ({}, 0);
}

bool ImageStripComponent::loadImageStrip (const juce::ValueTree& element, Skin& skin)
{
    static const juce::Identifier img ("img");
    if (! element.hasProperty (img))
        return false;
    const auto name = element.getProperty (img).toString();
    // An attribute whose image and count are unchanged returns false without calling
    // imageStripChanged.
    if (! strip.setImage (skin.getImage (name), ImageStrip::getFrameCountFromName (name)))
        return false;
    // The hook also runs when the new name emptied the strip, and the result is then false.
    imageStripChanged();
    return strip.hasImage();
}

void ImageStripComponent::setImageStrip (const ImageStrip& newStrip)
{
    if (strip.setImage (newStrip.getImage(), newStrip.getFrameCount()))
        imageStripChanged();
}

bool ImageStripComponent::showFrame (int frame)
{
    // No clamping here: callers pass a frame that is already limited.
    if (frame == currentFrame)
        return false;
    currentFrame = frame;
    frameChanged();
    return true;
}

bool ImageStripComponent::setFrame (int index)
{
    // An empty strip limits every index to 0.
    return showFrame (juce::jlimit (0, juce::jmax (0, strip.getFrameCount() - 1), index));
}

bool ImageStripComponent::setFrameFromProportion (float proportion)
{
    int frame = 0;
    if (strip.hasImage())
    {
        const auto p = std::isnan (proportion) ? 0.0f : juce::jlimit (0.0f, 1.0f, proportion);
        // Rounds to the nearest frame. For example, 64 frames at 0.5 gives floor(63 * 0.5 + 0.5) =
        // 32.
        frame = juce::jlimit (0, strip.getFrameCount() - 1,
                              (int) std::floor ((float) (strip.getFrameCount() - 1) * p + 0.5f));
    }
    // The qualified call bypasses any override of setFrame in a derived class.
    return ImageStripComponent::setFrame (frame);
}

void ImageStripComponent::drawFrame (juce::Graphics& g) const
{
    if (! strip.hasImage())
        return;
    const auto shown = (mode == blink && blinkOn) ? blinkFrame : currentFrame;
    // getNumFrames may be an item count or a length that differs from the strip's own frames.
    const auto limited = juce::jlimit (0, juce::jmax (0, juce::jmin (getNumFrames(), strip.getFrameCount()) - 1), shown);
    strip.drawFrame (g, limited);
}

//==================================================================================================
void ImageStrippable::loadImageStrip (Skin& skin, const juce::ValueTree& element, const juce::String& attributeName)
{
    if (element.hasProperty (attributeName))
        setImageStrip (attributeName, ImageStrip (skin, element, attributeName));
}
