#pragma once

#include "skin/AnimatedComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Skin;

/** A film strip: one image in which all frames of a widget are stacked top to bottom, each as
    wide as the image; the frame count is written into the image's entry name ("knob_64.png"). */
class ImageStrip
{
public:
    ImageStrip() = default;
    /** The strip the element's attribute names (an absent attribute or image gives an empty one). */
    ImageStrip (Skin& skin, const juce::ValueTree& element, const juce::Identifier& attribute);
    virtual ~ImageStrip() = default;

    ImageStrip (const ImageStrip&) = default;
    ImageStrip& operator= (const ImageStrip&) = default;

    /** The number after the last "_" of the base name when the base name ends in a digit (at
        least 1, at most maximumFrameCount), else 1. Only "\" separates folders. */
    static int getFrameCountFromName (const juce::String& entryName);

    /** Sets image and count; a null image or a count below 1 empties the strip. Whether anything
        changed. */
    bool setImage (const juce::Image& newImage, int count);

    bool hasImage() const noexcept { return image.isValid(); }
    const juce::Image& getImage() const noexcept { return image; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }
    int getFrameCount() const noexcept { return frameCount; }

    /** Draws frame i (expected within the strip) unscaled with its top-left corner at (x, y). */
    void drawFrame (juce::Graphics& g, int frame, int x = 0, int y = 0) const;

    /** Names cannot ask for more frames than this: far more than any image has rows for, and no
        loop or table is ever sized by the count. */
    static constexpr int maximumFrameCount = 1 << 20;

private:
    juce::Image image;
    int frameWidth = 0;
    int frameHeight = 0;
    int frameCount = 0;
};

/** A widget whose frames are the frames of one film strip, read from its element's "img". */
class ImageStripComponent : public AnimatedComponent
{
public:
    ~ImageStripComponent() override;

    /** Loads the strip from "img"; true when the strip changed and now has an image. */
    bool loadImageStrip (const juce::ValueTree& element, Skin& skin);

    /** Clamps the index to the strip; true when the current frame changed. */
    bool setFrame (int index) override;
    /** Clamps the proportion to 0..1 (NaN counts as 0) and shows the nearest frame. */
    bool setFrameFromProportion (float proportion) override;
    int getFrame() const override { return currentFrame; }
    int getNumFrames() const override { return strip.getFrameCount(); }

    /** Draws the frame to show (the blink frame while blinking on) at the origin, limited to
        both getNumFrames() and the strip's own frames. */
    void drawFrame (juce::Graphics& g) const;

    /** Replaces the strip (for code that gives a widget its frames) and tells imageStripChanged. */
    void setImageStrip (const ImageStrip& newStrip);

    /** The strip was loaded or replaced. */
    virtual void imageStripChanged() {}
    /** currentFrame changed. */
    virtual void frameChanged() {}

    ImageStrip strip;
    int currentFrame = 0;

protected:
    /** Stores the frame (already limited) and tells frameChanged; false when it is the same. */
    bool showFrame (int frame);
};

/** A widget that takes several named strips from its element. */
class ImageStrippable
{
public:
    virtual ~ImageStrippable() = default;
    virtual void setImageStrip (const juce::String& attributeName, const ImageStrip& strip) = 0;

    /** When the element has the attribute, builds its strip and hands it over. */
    void loadImageStrip (Skin& skin, const juce::ValueTree& element, const juce::String& attributeName);
};
