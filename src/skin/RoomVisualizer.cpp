/*
 * Draws a top view of a room with four movable dots and keeps it in step with parameters. Room
 * lives inside its own viewport, which the outer component fills. The outer resized sets a base
 * pixel size, and Room::updateSize turns that size, the room dimensions and the zoom into Room's
 * bounds and the dots' pixel positions. Parameter changes reach the updateFromParameter methods,
 * which store values and then reposition or repaint. Hovering picks the dot under the mouse and
 * dragging moves it on screen only; mouseUp then converts its pixels back into room units and
 * writes its x and y parameters.
 */
#include "skin/RoomVisualizer.h"

#include "parameters/ParameterManager.h"
#include "skin/Skin.h"
#include "skin/SkinValues.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace
{
/** Six significant digits without trailing zeros, as a default C++ stream writes a number. */
juce::String defaultNumberText (float number)
{
    std::ostringstream stream;
    // The classic locale keeps a point as the decimal separator whatever the global locale is:
    // 90.5 gives "90.5" and 1234567 gives "1.23457e+06".
    stream.imbue (std::locale::classic());
    stream << number;
    return stream.str();
}

/** The colour brightened as JUCE brightens by 0.4: each channel c to 255 - (255 - c) / 1.4. */
juce::Colour brighter (juce::Colour c)
{
    // 0.71428573 is 1 / 1.4, so the green 0xff008000 with channels 0, 128, 0 becomes 72, 164, 72.
    const auto channel = [] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) * 0.71428573f); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

/** A room side of one pixel has no span to divide a position by. */
float fractionAlong (float position, int pixels)
{
    // Example: position 50 in 101 pixels gives 0.5.
    return pixels >= 2 ? position / (float) (pixels - 1) : 0.0f;
}
} // namespace

//==================================================================================================
RoomVisualizer::Room::Object::Object (Room& r, const juce::String& name, bool speaker, int justification)
    : room (r), label (name), isSpeaker (speaker), labelJustification (justification)
{
}

void RoomVisualizer::Room::Object::bind (Parameter* x, Parameter* y, Parameter* a)
{
    xParameter = x;
    yParameter = y;
    angleParameter = a;
    // Null parameters are skipped, which leaves that coordinate or angle at its initial 0.
    for (auto* parameter : { x, y, a })
        if (parameter != nullptr)
            addParameter (parameter);
}

void RoomVisualizer::Room::Object::updateFromParameter (Parameter* parameter)
{
    bool moved = false;
    // The x and y checks are not exclusive, so one parameter bound to both axes updates both
    // values before a single repositioning.
    if (parameter == xParameter)
    {
        xValue = parameter->getValue();
        moved = true;
    }
    if (parameter == yParameter)
    {
        yValue = parameter->getValue();
        moved = true;
    }
    if (moved)
        updatePosition();
    if (parameter == angleParameter)
    {
        // A speaker's angle is stored turned by 180 degrees, so its line points the opposite way
        // from a microphone with the same parameter value. labelText takes the turn off again: 30
        // is stored as 210 and shown as 30.
        angle = parameter->getValue() + (isSpeaker ? 180.0f : 0.0f);
        room.repaint();
    }
}

void RoomVisualizer::Room::Object::updatePosition()
{
    // Example: a room 10 units wide drawn 101 pixels wide puts xValue 2.5 at pixel 25. The y axis
    // is flipped, so yValue 0 lies on the bottom row and 2.5 of a length of 10 lands at 75. A room
    // size of 0 gives a non-finite value, which becomes 0.
    const auto px = xValue / room.roomWidth * (float) (room.getWidth() - 1);
    const auto py = (1.0f - yValue / room.roomLength) * (float) (room.getHeight() - 1);
    setPosition (std::isfinite (px) ? px : 0.0f, std::isfinite (py) ? py : 0.0f);
}

void RoomVisualizer::Room::Object::setPosition (float px, float py)
{
    // A room with no area keeps the previous position.
    if (room.getWidth() < 1 || room.getHeight() < 1)
        return;
    px = juce::jlimit (0.0f, (float) (room.getWidth() - 1), px);
    py = juce::jlimit (0.0f, (float) (room.getHeight() - 1), py);
    // A repaint happens only when the clamped position actually changes.
    if (px != posX || py != posY)
    {
        posX = px;
        posY = py;
        room.repaint();
    }
}

juce::String RoomVisualizer::Room::Object::positionText() const
{
    // Two decimals each, joined by a multiplication sign.
    return juce::String (xValue, 2) + juce::String::charToString (0xd7) + juce::String (yValue, 2);
}

juce::String RoomVisualizer::Room::Object::labelText() const
{
    // Three lines: the name, the position, and the angle as the parameter gave it, followed by a
    // degree sign.
    return label + "\n" + positionText() + "\n" + defaultNumberText (isSpeaker ? angle - 180.0f : angle)
         + juce::String::charToString (0xb0);
}

//==================================================================================================
RoomVisualizer::Room::Room (RoomVisualizer& visualizer, const juce::ValueTree& element, const ParameterManager* manager)
    : owner (visualizer),
      mic1 (*this, "M1", false, juce::Justification::topRight),
      mic2 (*this, "M2", false, juce::Justification::topLeft),
      spk1 (*this, "S1", true, juce::Justification::bottomRight),
      spk2 (*this, "S2", true, juce::Justification::bottomLeft)
{
    const auto find = [&] (const char* attribute) -> Parameter*
    {
        // A missing manager or a missing attribute leaves that role unbound.
        if (manager == nullptr || ! element.hasProperty (attribute))
            return nullptr;
        return manager->findParameterByName (SkinValues::getText (element, attribute));
    };
    roomWidthParameter = find ("roomWidthParam");
    roomLengthParameter = find ("roomLengthParam");
    mic1.bind (find ("mic1XParam"), find ("mic1YParam"), find ("mic1AngleParam"));
    mic2.bind (find ("mic2XParam"), find ("mic2YParam"), find ("mic2AngleParam"));
    spk1.bind (find ("spk1XParam"), find ("spk1YParam"), find ("spk1AngleParam"));
    spk2.bind (find ("spk2XParam"), find ("spk2YParam"), find ("spk2AngleParam"));

    zoom = 1.0f;
    // Ten levels, 1, 2, 4 and so on up to 512; the wheel never leaves this range.
    for (float level = 1.0f; level <= 512.0f; level *= 2.0f)
        zoomLevels.add (level);

    // Passing false keeps the viewport from deleting the room, which is a member of the
    // visualizer. Both scroll bars are shown at all times.
    viewport.setViewedComponent (this, false);
    viewport.setScrollBarsShown (true, true, false, false);
    viewport.getVerticalScrollBar().setAutoHide (false);
    viewport.getHorizontalScrollBar().setAutoHide (false);
    viewport.setWantsKeyboardFocus (false);
    // By default a drag anywhere scrolls; mouseDown switches this off while a dot is held.
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);

    for (auto* parameter : { roomWidthParameter, roomLengthParameter })
        if (parameter != nullptr)
            addParameter (parameter);

    const std::pair<const char*, juce::Colour> colours[] = {
        { "mic1Col", juce::Colour (0xff008000) }, { "mic2Col", brighter (juce::Colour (0xff008000)) },
        { "spk1Col", juce::Colour (0xffff0000) }, { "spk2Col", brighter (juce::Colour (0xffff0000)) },
    };
    // The table follows the same order as objects, so index i pairs each object with its attribute
    // name and default colour.
    for (size_t i = 0; i < objects.size(); ++i)
        objects[i]->colour = element.hasProperty (colours[i].first)
                                 ? SkinValues::parseColour (SkinValues::getText (element, colours[i].first))
                                 : colours[i].second;
}

RoomVisualizer::Room::~Room()
{
    // Detaches the room before the viewport member is destroyed, so the viewport no longer refers
    // to it.
    viewport.setViewedComponent (nullptr, false);
}

int RoomVisualizer::Room::pixelsFor (float roomSize) const
{
    // Parameters and zoom can ask for any size; a room view needs no more than a few million pixels.
    const auto pixels = (float) baseSize * 0.01f * roomSize * zoom;
    // Example: base size 292, room size 10 and zoom 2 give 292 * 0.01 * 10 * 2 = 58.4, so 58
    // pixels. The result is clamped to 4194304, and anything non-finite gives 0.
    return std::isfinite (pixels) ? juce::roundToInt (juce::jlimit (0.0f, (float) (1 << 22), pixels)) : 0;
}

void RoomVisualizer::Room::updateSize()
{
    // New bounds call resized only when the size changes, and resized calls back here with the
    // same size, so the recursion stops there.
    setBounds (0, 0, pixelsFor (roomWidth), pixelsFor (roomLength));
    for (auto* object : objects)
        object->updatePosition();
    repaint();
}

void RoomVisualizer::Room::resized()
{
    // Direction lines are drawn this long, enough to cross the whole room from any dot.
    diagonal = std::sqrt ((float) getWidth() * (float) getWidth() + (float) getHeight() * (float) getHeight());
    updateSize();
}

void RoomVisualizer::Room::updateFromParameter (Parameter* parameter)
{
    if (parameter == roomWidthParameter)
        roomWidth = parameter->getValue();
    if (parameter == roomLengthParameter)
        roomLength = parameter->getValue();
    // Any change resizes the room and re-places every dot, because dot positions depend on the
    // room's dimensions.
    updateSize();
}

void RoomVisualizer::Room::setZoom (float newZoom, juce::Point<int> mouse)
{
    if (newZoom == zoom)
        return;
    // Keeps the room point under the mouse in place. With the mouse at x 50 of a 101-pixel room
    // and the view at 0, the fraction is 0.5. After doubling to 201 pixels that point is at 100,
    // and the view moves to 100 - 50 = 50.
    const auto fx = juce::jlimit (0.0f, 1.0f, fractionAlong ((float) mouse.x, getWidth()));
    const auto fy = juce::jlimit (0.0f, 1.0f, fractionAlong ((float) mouse.y, getHeight()));
    const auto view = viewport.getViewPosition();
    zoom = newZoom;
    updateSize();
    viewport.setViewPosition (juce::roundToInt ((float) (getWidth() - 1) * fx - (float) (mouse.x - view.x)),
                              juce::roundToInt ((float) (getHeight() - 1) * fy - (float) (mouse.y - view.y)));
}

void RoomVisualizer::Room::paint (juce::Graphics& g)
{
    // A white background; each dot is a 10-pixel circle centred on its position.
    g.fillAll (juce::Colour (0xffffffff));
    for (auto* object : objects)
    {
        g.setColour (object->colour);
        g.fillEllipse (object->posX - 5.0f, object->posY - 5.0f, 10.0f, 10.0f);
        // 0.017453294 is pi / 180. Angle 0 points up, and angles turn clockwise because y grows
        // downwards.
        const auto radians = object->angle * 0.017453294f;
        g.drawLine (object->posX, object->posY, object->posX + std::sin (radians) * diagonal,
                    object->posY - std::cos (radians) * diagonal, 1.0f);

        // The label column is as wide as the position line and three font lines high.
        const auto width = (int) std::ceil (g.getCurrentFont().getStringWidthFloat (object->positionText()));
        const auto blockHeight = (int) (3.0f * g.getCurrentFont().getHeight());
        const auto x = juce::roundToInt (object->posX);
        const auto y = juce::roundToInt (object->posY);
        // With the left flag (mic2, spk2) the text starts to the right of the dot; otherwise it
        // ends to the left of it. Speakers' labels hang below the dot and microphones' labels sit
        // above it.
        const bool toTheRight = (object->labelJustification & juce::Justification::left) != 0;
        g.drawMultiLineText (object->labelText(), toTheRight ? x + 10 : x - width - 10,
                             object->isSpeaker ? y + 5 : y + 5 - blockHeight, width,
                             juce::Justification (object->labelJustification).getOnlyHorizontalFlags());
    }
}

void RoomVisualizer::Room::mouseMove (const juce::MouseEvent& e)
{
    // While the button is held, the dot picked before the press stays the one being dragged, even
    // after the pointer leaves its square.
    if (pressed)
        return;
    activeObject = nullptr;
    const auto at = e.getPosition();
    // The hit area is the 10 by 10 square around each centre; where dots overlap, the first in the
    // order mic1, mic2, spk1, spk2 wins.
    for (auto* object : objects)
        if (object->posX - 5.0f <= (float) at.x && (float) at.x < object->posX + 5.0f && object->posY - 5.0f <= (float) at.y
            && (float) at.y < object->posY + 5.0f && getWidth() > 0 && getHeight() > 0)
        {
            activeObject = object;
            break;
        }
    updateMouseCursor();
}

juce::MouseCursor RoomVisualizer::Room::getMouseCursor()
{
    if (! mouseInside)
        return juce::MouseCursor::NormalCursor;
    // Over a dot the cursor is a crosshair for moving it; elsewhere it is a hand for scrolling.
    return activeObject != nullptr ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::DraggingHandCursor;
}

void RoomVisualizer::Room::mouseEnter (const juce::MouseEvent&)
{
    mouseInside = true;
    updateMouseCursor();
}

void RoomVisualizer::Room::mouseExit (const juce::MouseEvent&)
{
    mouseInside = false;
    updateMouseCursor();
}

void RoomVisualizer::Room::mouseDown (const juce::MouseEvent& e)
{
    pressed = true;
    pressPoint = e.getPosition();
    if (activeObject != nullptr)
    {
        pressObjectPosition = { activeObject->posX, activeObject->posY };
        // Holding a dot stops the viewport from scrolling on drag, so the drag moves only the dot;
        // a press on empty room keeps scrolling on.
        viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
    }
    else
    {
        viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    }
}

void RoomVisualizer::Room::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressed || activeObject == nullptr)
        return;
    const auto moved = (e.getPosition() - pressPoint).toFloat();
    // The offset from the press point is added to the dot's starting centre, and setPosition
    // clamps the result into the room.
    activeObject->setPosition (pressObjectPosition.x + moved.x, pressObjectPosition.y + moved.y);
}

void RoomVisualizer::Room::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    // A dragged dot writes its parameters only here, rounded to hundredths of a room unit: posX 25
    // in a 101-pixel room 10 units wide gives 2.5.
    if (auto* object = activeObject)
    {
        // An axis one pixel long has no position along it to write.
        if (object->xParameter != nullptr && getWidth() >= 2)
            object->xParameter->setValue (
                (float) juce::roundToInt (object->posX / (float) (getWidth() - 1) * roomWidth * 100.0f) * 0.01f, true);
        if (object->yParameter != nullptr && getHeight() >= 2)
            object->yParameter->setValue (
                (float) juce::roundToInt ((1.0f - object->posY / (float) (getHeight() - 1)) * roomLength * 100.0f) * 0.01f, true);
    }
    // Scrolling on drag is restored for the next press.
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
}

void RoomVisualizer::Room::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A wheel event with the same time as the last handled one is ignored, so each event moves the
    // zoom at most one level.
    if (e.eventTime == lastWheelTime)
        return;
    lastWheelTime = e.eventTime;
    auto level = zoom;
    // Up moves to the smallest level above the current zoom, and down (a zero delta included) to
    // the largest level below it. At 512 going up or at 1 going down nothing is found, and setZoom
    // returns at once because the zoom is unchanged.
    if (wheel.deltaY > 0.0f)
    {
        for (auto candidate : zoomLevels)
            if (candidate > zoom)
            {
                level = candidate;
                break;
            }
    }
    else
    {
        for (int i = zoomLevels.size(); --i >= 0;)
            if (zoomLevels[i] < zoom)
            {
                level = zoomLevels[i];
                break;
            }
    }
    setZoom (level, e.getPosition());
}

//==================================================================================================
RoomVisualizer::RoomVisualizer (const juce::ValueTree& element, Skin& skin)
    : juce::Component (SkinValues::getText (element, "name")), room (*this, element, skin.getParameterManager())
{
    // Only the viewport is a child of the visualizer; the room is the viewport's viewed component.
    addAndMakeVisible (room.viewport);
    using namespace SkinValues;
    setTopLeftPosition (getPixels (element, "x"), getPixels (element, "y"));
    // Negative sizes from the element become 0.
    setSize (juce::jmax (0, getPixels (element, "w")), juce::jmax (0, getPixels (element, "h")));
}

RoomVisualizer::~RoomVisualizer() = default;

void RoomVisualizer::resized()
{
    room.viewport.setBounds (getLocalBounds());
    // The base size is the larger side minus one scroll bar: 300 by 200 with 8-pixel bars gives
    // 292, so a room 100 units long fills 292 pixels at zoom 1.
    const auto newBaseSize = juce::jmax (getWidth(), getHeight()) - room.viewport.getScrollBarThickness();
    // The room is resized only when the base size actually changes.
    if (newBaseSize != room.baseSize)
    {
        room.baseSize = newBaseSize;
        room.updateSize();
    }
}
