#pragma once

#include "SkinLayout.h"

/** The first skin: one panel with every kind of parameter-bound widget, each bound to a real
    parameter of a fitting kind (master bus, processing quality, pattern settings), every
    decoration, the settings and preset widgets of the editor, and a second description that the
    main one includes. Designed at the base editor's width, 1200. */
class ShowcaseLayout : public SkinLayout
{
public:
    juce::String getName() const override { return "showcase"; }
    int getBaseWidth() const override { return 1200; }
    juce::String getSkinName() const override { return "Showcase"; }
    void build (SkinWriter& writer) const override;

    /** The name of the included description (without ".orvogui"). */
    static constexpr const char* includedDescription = "ShowcaseDrums";
};
