/*
 * Declares the product editor as a DrumMachineEditor whose overrides return constant layout and
 * theme values. Only the constructor, the destructor and createLogo are defined in the .cpp; every
 * other override is inline.
 */
#pragma once

#include "dmeditor/DrumMachineEditor.h"

/* A forward declaration is enough because the constructor only takes a reference. */
class Tamborel;

/** The product's editor, created once per plug-in instance by Tamborel::createEditor: the drum
    machine's editor with the product's look (reference width, theme colours and values, logo). */
class TamborelEditor : public DrumMachineEditor
{
public:
    explicit TamborelEditor (Tamborel& editedPlugin);
    ~TamborelEditor() override;

    int getReferenceWidth() override { return 1290; }
    std::unique_ptr<juce::Drawable> createLogo() override;

    /* The over colours here and on the octave buttons, 0xffdccf9e, differ slightly from the accent
       0xffdcce9e set in the constructor. */
    juce::Colour getFxSwapIconColour() override { return juce::Colour (0xffafb3b3); }
    juce::Colour getFxSwapIconOverColour() override { return juce::Colour (0xffdccf9e); }
    juce::Point<float> getFxChainMarkerOffset() override { return { 2.0f, -2.0f }; }
    /* Compared with the normal marker offset (2, -2), this one moves the marker 23 to the right
       and 23 down. */
    juce::Point<float> getFxChainMarkerOffsetAlt() override { return { 25.0f, 21.0f }; }
    juce::Colour getNaturalNoteLabelColour() override { return juce::Colour (0xffcacac6); }
    juce::Colour getSharpNoteLabelColour() override { return juce::Colour (0xffcacac6); }
    juce::Colour getOctaveButtonIconColour() override { return juce::Colour (0xffafb3b3); }
    juce::Colour getOctaveButtonIconOverColour() override { return juce::Colour (0xffdccf9e); }
    juce::Point<float> getOctaveButtonGap() override { return { 5.0f, 0.0f }; }
    juce::Point<float> getLowOctaveLabelOffset() override { return { -20.0f, 0.0f }; }
    juce::Point<float> getHighOctaveLabelOffset() override { return { 5.0f, 0.0f }; }
    float getPatternEditorFontHeight() override { return 12.0f; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamborelEditor)
};
