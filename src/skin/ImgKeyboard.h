#pragma once

#include "skin/ImageStrip.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <memory>

class Skin;

namespace ImgKeyboardDetail
{
/** The keyboard state a keyboard plays when its skin has no parameter manager. */
struct OwnState
{
    juce::MidiKeyboardState ownState;
};
} // namespace ImgKeyboardDetail

/** An on-screen piano keyboard whose keys are film strips from the skin, playing the parameter
    manager's keyboard state through JUCE's keyboard handling. Each key shows the frame that
    matches its own state and the states of a number of neighbours, so a skin can draw the shade
    a pressed key casts beside it; an optional strip shadows every black key. */
class ImgKeyboard : private ImgKeyboardDetail::OwnState,
                    public juce::MidiKeyboardComponent
{
public:
    /** One key: its strip, its neighbour counts and where it is drawn. Drawn by the keyboard. */
    class Key : public ImageStripComponent
    {
    public:
        ~Key() override;

        /** Recomputes the frame after the note changed; false when the key has no image or does
            not look at that note. */
        bool updateFrame (const ImgKeyboard& keyboard, int changedNote);

        int note = 0;
        bool down = false;
        int left = 0;
        int right = 0;
        int halfFrames = 0;
        juce::Point<int> position;
    };

    /** A key looks at no more neighbours than this on either side. */
    static constexpr int maximumNeighbours = 127;

    ImgKeyboard (const juce::ValueTree& element, Skin& skin);
    ~ImgKeyboard() override;

    /** Shows the key pressed or released and updates the keys that look at it. */
    void setKeyDown (int note, bool isDown);

    const Key& getKey (int note) const { return keys[(size_t) juce::jlimit (0, 127, note)]; }
    int getMouseNote() const noexcept { return mouseNote; }
    const ImageStrip& getShadow() const noexcept { return shadow; }

    void paintOverChildren (juce::Graphics&) override;
    juce::Range<float> getKeyPosition (int midiNoteNumber, float keyWidth) const override;
    void drawWhiteNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;
    bool mouseDownOnKey (int midiNoteNumber, const juce::MouseEvent&) override;
    bool mouseDraggedToKey (int midiNoteNumber, const juce::MouseEvent&) override;
    void mouseUpOnKey (int midiNoteNumber, const juce::MouseEvent&) override;
    void timerCallback() override;

private:
    static juce::MidiKeyboardState& stateFor (Skin& skin, juce::MidiKeyboardState& fallback);
    /** Draws an image key's frame; false for a key without image. */
    bool drawImageKey (int note, juce::Graphics& g) const;

    std::array<Key, 128> keys;
    juce::MidiKeyboardState* state = nullptr;
    int mouseNote = -1;
    ImageStrip shadow;
    juce::Point<int> shadowOffset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgKeyboard)
};
