#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The process-wide GUI scale: everything the framework lays over the skin (alerts, popups,
    tooltips, in-editor windows, popup menus) is sized in reference units and magnified by this
    one factor, so it matches the skin that is shown. Message thread only. */
class ScaledGUI : public juce::DeletedAtShutdown
{
public:
    /** The one instance, created with a factor of 1 on first use. */
    static ScaledGUI& getInstance();

    ~ScaledGUI() override;

    /** Sets the factor for a main panel of that width drawn for that reference width. A width or
        reference of zero (or a result that is not a finite positive number) would leave nothing
        to divide by, so the previous factor stays. */
    void setFromPanelWidth (int panelWidth, int referenceWidth);

    /** Gives the component a uniform scale transform by the factor about its origin; its bounds
        stay in reference units. */
    static void applyScale (juce::Component& component);

    /** Makes the component cover area (in its parent's coordinates) while its own coordinates
        stay in reference units: the bounds become area / scale, rounded outward, and the
        transform the factor. */
    static void setScaledBounds (juce::Component& component, juce::Rectangle<int> area);

    /** A component that lets a popup menu open at a skin widget with the editor's magnification:
        it sits on top of the enclosing editor over the target's area, never takes a click, and
        lives only while the menu is being launched. */
    class PopupMenuTargetComponent : public juce::Component
    {
    public:
        explicit PopupMenuTargetComponent (juce::Component* target);
    };

    float scale = 1.0f;

private:
    ScaledGUI() = default;

    static ScaledGUI* instance;

    JUCE_DECLARE_NON_COPYABLE (ScaledGUI)
};
