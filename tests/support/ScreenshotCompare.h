#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

/** Screenshot tests: a render of a component is written as PNG into the build tree and compared
    with a reference image kept in the source tree, within a stated tolerance. On a mismatch a
    difference image is written beside the render. With TAMBOREL_UPDATE_REFERENCE_IMAGES=1 in
    the environment the render replaces the reference instead and the comparison passes (look at
    the new images before committing them: tests/gui/README.md). */
namespace Screenshots
{
/** How far a render may stray from its reference: at least fractionWithin of the pixels have
    every channel (alpha, red, green, blue) within channelDifference, and no channel of any pixel
    differs by more than maximumDifference. */
struct Tolerance
{
    int channelDifference = 2;
    double fractionWithin = 0.995;
    int maximumDifference = 64;
};

struct Comparison
{
    bool sameSize = false;
    juce::int64 pixels = 0;
    /** Pixels with a channel beyond channelDifference. */
    juce::int64 pixelsBeyond = 0;
    /** The largest difference of any channel of any pixel. */
    int worstDifference = 0;
    juce::Point<int> worstPixel;

    double fractionWithin() const { return pixels > 0 ? 1.0 - (double) pixelsBeyond / (double) pixels : 0.0; }
    bool passes (const Tolerance& tolerance) const;
    juce::String describe (const Tolerance& tolerance) const;
};

/** Compares two images pixel by pixel (different sizes never pass). */
Comparison compare (const juce::Image& actual, const juce::Image& expected, const Tolerance& tolerance);

/** The expected image darkened, with the pixels beyond the tolerance in red (beyond the
    maximum in yellow); the actual image where the sizes differ. */
juce::Image differenceImage (const juce::Image& actual, const juce::Image& expected, const Tolerance& tolerance);

/** The component and its children painted at the scale over opaque black, so every pixel of the
    render is opaque and survives a PNG round trip exactly. */
juce::Image render (juce::Component& component, float scale = 1.0f);

/** Where renders and difference images go: "test-screenshots" in the build tree (the folder
    TAMBOREL_BUILD_DIR names, else the working folder). */
juce::File outputFolder();

/** Whether the environment asks for the references to be rewritten. */
bool updatingReferences();

/** Writes the render as <name>.png into the output folder and compares it with
    <referenceFolder>/<name>.png. Fails when the reference is missing or differs beyond the
    tolerance, then writing <name>-difference.png. When updating, writes the render over the
    reference and succeeds. */
::testing::AssertionResult matchesReference (const juce::Image& render, const juce::File& referenceFolder,
                                              const juce::String& name, const Tolerance& tolerance);
} // namespace Screenshots
