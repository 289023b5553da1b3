#pragma once

#include "PanelBuilder.h"

/** The showcase's film strips and pictures, drawn once and shared by the widgets that use them
    (each member is the entry name). */
struct ShowcaseStrips
{
    explicit ShowcaseStrips (SkinWriter& writer);

    juce::String knobLarge, knobMedium, knobSmall;
    juce::String presetPrevious, presetNext, presetSave, settings;
    juce::String toggleLimiter, toggleSoftClip, toggleMidiOut, toggleFollow, momentaryRandom;
    juce::String lampAccent, lampGreen, meter;
    juce::String faderThumbVertical, faderThumbHorizontal;
    juce::String qualitySwitch, qualityTiles, lookAheadStrip, scaleRateStrip;
    juce::String leverVertical, leverHorizontal;
    juce::String patternDigits, mixerBar, mixerIndicator;
    juce::String whiteKeyUpper, whiteKeyBoth, whiteKeyLower, blackKey, blackKeyShadow;
    juce::String pictures[4];
};

/** Reports an error when a caption of a decoration (drawn by the label look-and-feel: bold
    DejaVu at 16 px, condensed to 93.5 %, kerning -0.06, in a box 120 px wide) would not fit. */
void checkCaption (PanelBuilder&, const juce::String& caption);

/** Widgets with what the background draws for them, at (x, y) in skin units. */
void numericDisplay (PanelBuilder&, const juce::String& name, const juce::String& parameter, juce::Point<float> at,
                     const juce::String& unit, const juce::String& caption, bool continuous = false);
void labelledKnob (PanelBuilder&, const juce::String& name, const juce::String& parameter, const juce::String& strip,
                   juce::Point<float> at, const juce::String& caption);
void toggleWithLamp (PanelBuilder&, const juce::String& name, const juce::String& parameter, const juce::String& strip,
                     const juce::String& lampStrip, juce::Point<float> at);
void verticalFader (PanelBuilder&, const juce::String& name, const juce::String& parameter, const ShowcaseStrips&,
                    juce::Point<float> at, const juce::String& caption);
void horizontalFader (PanelBuilder&, const juce::String& name, const juce::String& parameter, const ShowcaseStrips&,
                      juce::Point<float> at, const juce::String& caption);
void comboBox (PanelBuilder&, const juce::String& name, const juce::String& parameter, const ShowcaseStrips&,
               juce::Point<float> at, const juce::String& caption);
void cyclicButton (PanelBuilder&, const juce::String& name, const juce::String& parameter, const ShowcaseStrips&,
                   juce::Point<float> at, const juce::String& caption);
void verticalSliderChoice (PanelBuilder&, const juce::String& name, const juce::String& parameter, const ShowcaseStrips&,
                           juce::Point<float> at, const juce::String& caption);
void leverSwitches (PanelBuilder&, const ShowcaseStrips&);
void patternNameAndNumber (PanelBuilder&, const ShowcaseStrips&);
void volumeMixer (PanelBuilder&, const ShowcaseStrips&);
void grooveRoom (PanelBuilder&);
void randomAmount (PanelBuilder&, const ShowcaseStrips&);

/** The panel of the included description: the keyboard and the instrument pictures. */
std::unique_ptr<juce::XmlElement> buildDrumsPanel (SkinWriter&, const ShowcaseStrips&, float width, float height);

/** The texts of the parameters the showcase shows in strips (they follow the parameter
    definitions; the skin test checks they still match). */
namespace ShowcaseTexts
{
juce::StringArray quality();   ///< "Processing Quality"
juce::StringArray lookAhead(); ///< "Master MB Comp L.Ahead"
juce::StringArray scaleRate(); ///< "Pattern Scale Rate"
} // namespace ShowcaseTexts
