#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A box with a background colour, four border bands in a border colour and an optional header
    text written on one band: the base of the skin's panels and the decoration of a "Frame"
    container. */
class FrameComponent : public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x01001f00,
        borderColourId = 0x01001f01,
        textColourId = 0x01001f02,
    };

    FrameComponent();
    /** Reads "name", "header", "hdrPos", "hdrJust", "border", "bkgCol", "borderCol" and "textCol";
        absent attributes keep the initial values. */
    explicit FrameComponent (const juce::ValueTree& element);

    void paint (juce::Graphics&) override;

    virtual bool hasHeader() const { return header.isNotEmpty(); }
    virtual int getHeaderHeight() const { return 20; }
    virtual int getHeaderTextIndent() const { return 4; }

    /** Insets = border, with the header's side raised to the header height when there is a
        header on one of the four sides. Call after changing border, header or hdrPos. */
    void updateInsets();

    /** A colour of the component, else of its look-and-feel, else the frame's own default. */
    juce::Colour getFrameColour (int colourId) const;

    juce::BorderSize<int> insets;
    juce::BorderSize<int> border;
    juce::String header;
    /** The band that carries the header, as justification flags: 1 left, 2 right, 8 top,
        16 bottom; anything else means no header band. */
    int hdrPos = 8;
    int hdrJust = 1;
    /** Whether paint fills the background colour; panels clear it while they show an image. */
    bool fillsBackground = true;

private:
    void paintHeader (juce::Graphics&);
};
