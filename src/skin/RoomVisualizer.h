#pragma once

#include "skin/ParameterController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class ParameterManager;
class Skin;

/** A top view of a rectangular room with two microphones and two speakers, all from parameters
    named in its element: dots with a direction line and a label each. Dragging a dot moves it
    (its x and y parameters are written on release), the wheel zooms in powers of two around the
    mouse, and dragging the empty room scrolls a zoomed view. Angles are shown, never edited. */
class RoomVisualizer : public juce::Component
{
public:
    /** The zoomed drawing of the room, the viewed component of the visualizer's viewport. */
    class Room : public juce::Component,
                 public ParameterController
    {
    public:
        /** A microphone or a speaker: binds its own x, y and angle parameters. Drawn and
            hit-tested by the room. */
        class Object : public ParameterController
        {
        public:
            Object (Room& room, const juce::String& label, bool isSpeaker, int labelJustification);

            void bind (Parameter* x, Parameter* y, Parameter* angleParameter);
            void updateFromParameter (Parameter*) override;
            /** Places the dot from the values and the room's size. */
            void updatePosition();
            /** Stores the dot's centre clamped into the room (only when the room has an area). */
            void setPosition (float px, float py);
            /** "3.50×2.25" */
            juce::String positionText() const;
            juce::String labelText() const;

            Room& room;
            const juce::String label;
            Parameter* xParameter = nullptr;
            Parameter* yParameter = nullptr;
            Parameter* angleParameter = nullptr;
            const bool isSpeaker;
            const int labelJustification;
            float posX = 0.0f, posY = 0.0f;
            float xValue = 0.0f, yValue = 0.0f;
            float angle = 0.0f;
            juce::Colour colour;
        };

        Room (RoomVisualizer& owner, const juce::ValueTree& element, const ParameterManager* manager);
        ~Room() override;

        void updateSize();
        void setZoom (float newZoom, juce::Point<int> mouse);
        float getZoom() const noexcept { return zoom; }
        int getBaseSize() const noexcept { return baseSize; }
        Object* getActiveObject() const noexcept { return activeObject; }
        /** mic1, mic2, spk1, spk2. */
        Object& getObject (int index) noexcept { return *objects[(size_t) index]; }

        void mouseMove (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        juce::MouseCursor getMouseCursor() override;
        void paint (juce::Graphics&) override;
        void resized() override;

        void updateFromParameter (Parameter*) override;

        juce::Viewport viewport;

    private:
        friend class RoomVisualizer;

        /** The room's size in pixels at a zoom: 0 ... 2^22 each way. */
        int pixelsFor (float roomSize) const;

        RoomVisualizer& owner;
        Parameter* roomWidthParameter = nullptr;
        Parameter* roomLengthParameter = nullptr;
        Object mic1, mic2, spk1, spk2;
        std::array<Object*, 4> objects { &mic1, &mic2, &spk1, &spk2 };
        int baseSize = 0;
        float zoom = 1.0f;
        float roomWidth = 0.0f, roomLength = 0.0f;
        float diagonal = 0.0f;
        bool mouseInside = false;
        juce::Array<float> zoomLevels;
        juce::Point<int> pressPoint;
        juce::Point<float> pressObjectPosition;
        bool pressed = false;
        Object* activeObject = nullptr;
        juce::Time lastWheelTime;
    };

    RoomVisualizer (const juce::ValueTree& element, Skin& skin);
    ~RoomVisualizer() override;

    void resized() override;

    Room& getRoom() noexcept { return room; }

private:
    Room room;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoomVisualizer)
};
