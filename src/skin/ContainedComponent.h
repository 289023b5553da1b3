#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A widget that a description may wrap in a decoration (a frame, a scale, a label) given by the
    element's child "Container". The decoration is a component of its own that, once the widget
    has a parent, takes the widget's place there, holds the widget as its child and follows the
    widget's position, size and visibility. */
class ContainedComponent
{
public:
    /** The decoration around one control. It puts itself into the control's parent when the
        control first gets one; a position given to the control afterwards is read as a position
        in that parent and the decoration moves (asynchronously) so the control ends up there. */
    class Container : public juce::Component,
                      public juce::ComponentListener,
                      public juce::AsyncUpdater
    {
    public:
        explicit Container (juce::Component& control);
        ~Container() override;

        juce::Component& getControl() const noexcept { return control; }

        /** The room around the control (top, left, bottom, right). */
        virtual juce::BorderSize<int> getInsets() const { return {}; }
        /** Recomputes the insets and places the decoration's children for the control's size. */
        virtual void updateLayout() {}
        /** Draws the decoration in the container's own coordinates. */
        virtual void paintDecoration (juce::Graphics&) {}
        /** Shows the decoration's label exactly when its text is not empty. */
        virtual void updateLabelVisibility() {}

        /** Places the container so the control sits at that position of the parent. */
        void moveToControlPosition (juce::Point<int> position);

        void paint (juce::Graphics& g) override { paintDecoration (g); }
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
        void componentVisibilityChanged (juce::Component&) override;
        void componentParentHierarchyChanged (juce::Component&) override;
        void handleAsyncUpdate() override;

    private:
        juce::Component& control;
        juce::Point<int> pendingPosition;
        bool inserted = false;

        JUCE_DECLARE_NON_COPYABLE (Container)
    };

    ContainedComponent() = default;
    /** Deletes the container. Widgets reset `container` first in their own destructors, so the
        control is released while it is still whole. */
    virtual ~ContainedComponent();

    /** Builds the decoration named by the "type" of the element's first child "Container"
        ("LinearScale", "CircularScale", "Label" or "Frame", exactly) around the control,
        replacing an earlier one; any other case builds nothing. */
    void createContainer (const juce::ValueTree& element, juce::Component& control);

    std::unique_ptr<Container> container;

    JUCE_DECLARE_NON_COPYABLE (ContainedComponent)
};
