/*
 * Draws a MIDI keyboard from image keys on top of JUCE's MidiKeyboardComponent. The constructor
 * assigns the element's children to consecutive notes starting at firstKey, and each key loads its
 * strip and neighbour counts. Mouse callbacks and the timer both route through setKeyDown.
 * setKeyDown stores a key's down flag and asks every key in range to recompute its frame, because
 * a key's frame encodes its neighbours' states. JUCE's note drawing is replaced by each image
 * key's current frame at its own position.
 */
#include "skin/ImgKeyboard.h"

#include "parameters/ParameterManager.h"
#include "skin/Skin.h"
#include "skin/SkinValues.h"

ImgKeyboard::Key::~Key() = default;

// The frame is a binary number built from right neighbours, farthest to nearest, then left
// neighbours, nearest to farthest. The key's own press adds halfFrames. For example, with left =
// right = 1, 8 frames, only note+1 down and the key itself down: bits go 1, then 2, and adding 4
// gives frame 6.
bool ImgKeyboard::Key::updateFrame (const ImgKeyboard& keyboard, int changedNote)
{
    if (! strip.hasImage() || changedNote < note - left || changedNote > note + right)
        return false;

    // Each neighbour doubles the count, so with many neighbours the count saturates at the
    // strip's frame count: every combination beyond the strip shows its last frame.
    const auto frames = strip.getFrameCount();
    juce::int64 bits = 0;
    const auto addBit = [&] (int neighbour)
    {
        // Neighbours outside 0..127 count as up.
        const bool isDown = juce::isPositiveAndBelow (neighbour, 128) && keyboard.keys[(size_t) neighbour].down;
        bits = juce::jmin ((juce::int64) frames, bits * 2 + (isDown ? 1 : 0));
    };
    for (int n = note + right; n > note; --n)
        addBit (n);
    for (int n = note - 1; n >= note - left; --n)
        addBit (n);
    if (down)
        bits += halfFrames;

    // A saturated count plus halfFrames can pass the strip, and it is clamped here. For example, 8
    // plus 4 gives frame 7 of 8.
    const auto frame = (int) juce::jlimit ((juce::int64) 0, (juce::int64) frames - 1, bits);
    showFrame (frame);
    return true;
}

//==================================================================================================
juce::MidiKeyboardState& ImgKeyboard::stateFor (Skin& skin, juce::MidiKeyboardState& fallback)
{
    if (auto* manager = skin.getParameterManager())
        return manager->getKeyboardState();
    return fallback;
}

// OwnState is the first base, so ownState is built before MidiKeyboardComponent receives it as a
// fallback.
ImgKeyboard::ImgKeyboard (const juce::ValueTree& element, Skin& skin)
    : juce::MidiKeyboardComponent (stateFor (skin, ownState), juce::KeyboardComponentBase::horizontalKeyboard)
{
    using namespace SkinValues;
    // The same choice is repeated so timerCallback reads the state that JUCE's keyboard plays.
    state = &stateFor (skin, ownState);
    for (int i = 0; i < 128; ++i)
        keys[(size_t) i].note = i;
    // Removes JUCE's computer-key-to-note mappings.
    clearKeyMappings();
    // Keys without images and the separators are not drawn; nor are the scroll buttons or JUCE's
    // own shadow along the top.
    for (auto id : { (int) whiteNoteColourId, (int) keySeparatorLineColourId, (int) upDownButtonBackgroundColourId,
                     (int) shadowColourId })
        setColour (id, juce::Colour (0x00ffffff));

    setBounds (getPixels (element, "x"), getPixels (element, "y"), juce::jmax (0, getPixels (element, "w")),
               juce::jmax (0, getPixels (element, "h")));

    const auto lastKey = element.hasProperty ("lastKey") ? juce::jlimit (0, 127, getInt (element, "lastKey")) : 127;
    const auto first = element.hasProperty ("firstKey") ? juce::jlimit (0, 127, getInt (element, "firstKey")) : 0;
    // JUCE's keyboard needs its range in order.
    setAvailableRange (juce::jmin (first, lastKey), juce::jmax (first, lastKey));

    // Children are assigned to notes upward from firstKey, even when lastKey is lower. Children
    // past note 127 are ignored.
    int note = first;
    for (const auto& child : element)
    {
        if (note > 127)
            break;
        auto& key = keys[(size_t) note++];
        key.position = { getPixels (child, "x"), getPixels (child, "y") };
        key.loadImageStrip (child, skin);
        key.right = juce::jlimit (0, maximumNeighbours, getInt (child, "right"));
        key.left = juce::jlimit (0, maximumNeighbours, getInt (child, "left"));
        // The upper half of the strip holds the pressed frames. For example, 8 frames gives 4.
        key.halfFrames = key.strip.getFrameCount() / 2;
    }

    // The lowest white and lowest black note in range decide the black key length. For example, a
    // 60-row black frame over a 100-row white frame gives 0.6.
    int firstWhite = -1, firstBlack = -1;
    for (int n = getRangeStart(); n <= getRangeEnd(); ++n)
    {
        auto& firstOfKind = juce::MidiMessage::isMidiNoteBlack (n) ? firstBlack : firstWhite;
        if (firstOfKind < 0)
            firstOfKind = n;
    }
    if (firstWhite >= 0 && firstBlack >= 0)
    {
        const auto& white = keys[(size_t) firstWhite].strip;
        const auto& black = keys[(size_t) firstBlack].strip;
        if (white.hasImage() && black.hasImage() && white.getFrameHeight() > 0)
            // JUCE takes a proportion of the key length; a black key longer than the white is a whole key.
            setBlackNoteLengthProportion (juce::jlimit (0.0f, 1.0f, (float) black.getFrameHeight() / (float) white.getFrameHeight()));
    }

    shadow = ImageStrip (skin, element, "blackKeyShadow");
    shadowOffset = { getPixels (element, "blackKeyShadowOfsX"), getPixels (element, "blackKeyShadowOfsY") };
    // Passing each key's own note always falls inside its neighbourhood, so every image key gets
    // its first frame.
    for (auto& key : keys)
        key.updateFrame (*this, key.note);
}

ImgKeyboard::~ImgKeyboard() = default;

void ImgKeyboard::setKeyDown (int note, bool isDown)
{
    // Notes outside 0..127, such as a mouseNote of -1, and unchanged states change nothing. The
    // whole component is still repainted below.
    if (juce::isPositiveAndBelow (note, 128) && keys[(size_t) note].down != isDown)
    {
        keys[(size_t) note].down = isDown;
        // Only keys in the available range are recomputed. A key outside the range keeps its old
        // frame.
        for (int n = getRangeStart(); n <= getRangeEnd(); ++n)
        {
            auto& key = keys[(size_t) n];
            if (key.updateFrame (*this, note))
                repaint (key.position.x, key.position.y, key.strip.getFrameWidth(), key.strip.getFrameHeight());
        }
    }
    repaint();
}

bool ImgKeyboard::mouseDownOnKey (int note, const juce::MouseEvent&)
{
    setKeyDown (note, true);
    mouseNote = note;
    // Returning true lets JUCE's keyboard go on to play the note in the state.
    return true;
}

bool ImgKeyboard::mouseDraggedToKey (int note, const juce::MouseEvent&)
{
    // Releases the key the drag left before pressing the new one.
    setKeyDown (mouseNote, false);
    setKeyDown (note, true);
    mouseNote = note;
    return true;
}

void ImgKeyboard::mouseUpOnKey (int note, const juce::MouseEvent&)
{
    setKeyDown (note, false);
    mouseNote = -1;
}

void ImgKeyboard::timerCallback()
{
    for (int n = getRangeStart(); n <= getRangeEnd(); ++n)
    {
        // Notes switched on in the state from elsewhere, such as MIDI input, show as pressed keys.
        const auto on = state->isNoteOnForChannels (getMidiChannelsToDisplay(), n);
        if (on != keys[(size_t) n].down)
            setKeyDown (n, on);
    }
    juce::MidiKeyboardComponent::timerCallback();
}

juce::Range<float> ImgKeyboard::getKeyPosition (int note, float targetKeyWidth) const
{
    if (juce::isPositiveAndBelow (note, 128))
    {
        const auto& key = keys[(size_t) note];
        if (key.strip.hasImage())
            return { (float) key.position.x, (float) key.position.x + (float) juce::jmax (0, key.strip.getFrameWidth()) };
    }
    return juce::MidiKeyboardComponent::getKeyPosition (note, targetKeyWidth);
}

bool ImgKeyboard::drawImageKey (int note, juce::Graphics& g) const
{
    if (! juce::isPositiveAndBelow (note, 128) || ! keys[(size_t) note].strip.hasImage())
        return false;
    const auto& key = keys[(size_t) note];
    // JUCE draws images with the current colour's alpha, so an opaque colour draws the frame at
    // full opacity.
    g.setColour (juce::Colour (0xffffffff));
    key.strip.drawFrame (g, key.currentFrame, key.position.x, key.position.y);
    return true;
}

void ImgKeyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                 juce::Colour lineColour, juce::Colour textColour)
{
    // The isDown and isOver flags are not needed for image keys, because the frame already encodes
    // the key's state.
    if (! drawImageKey (note, g))
        juce::MidiKeyboardComponent::drawWhiteNote (note, g, area, isDown, isOver, lineColour, textColour);
}

void ImgKeyboard::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                 juce::Colour noteFillColour)
{
    if (! drawImageKey (note, g))
        juce::MidiKeyboardComponent::drawBlackNote (note, g, area, isDown, isOver, noteFillColour);
}

void ImgKeyboard::paintOverChildren (juce::Graphics& g)
{
    if (! shadow.hasImage())
        return;
    for (int n = getRangeStart(); n <= getRangeEnd(); ++n)
    {
        int k = -1;
        // The five black keys of an octave (pitch classes 1, 3, 6, 8 and 10) take shadow frame
        // pairs: 2k while up, 2k + 1 while down. For example, note 66 gives k = 2 and frame 4 or
        // 5.
        switch (n % 12)
        {
            case 1: k = 0; break;
            case 3: k = 1; break;
            case 6: k = 2; break;
            case 8: k = 3; break;
            case 10: k = 4; break;
            default: break;
        }
        if (k < 0)
            continue;
        // Only the x position follows the key; every shadow shares the same y offset. drawFrame
        // clamps frames, so a short strip repeats its last frame.
        shadow.drawFrame (g, 2 * k + (keys[(size_t) n].down ? 1 : 0),
                          juce::roundToInt (getKeyStartPosition (n)) + shadowOffset.x, shadowOffset.y);
    }
}
