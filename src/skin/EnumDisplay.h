#pragma once

#include "gui/FrontWindow.h"
#include "skin/ChangeGesture.h"
#include "skin/ContainedComponent.h"
#include "skin/ImageStrip.h"
#include "skin/ParameterController.h"
#include "skin/WidgetIcon.h"

#include <memory>

class EnumParameter;
class Picker;
class Skin;

/** Shows the current item of an enumeration, as a frame of a film strip or as the item's text in
    a skin font, and lets the user choose another: a click opens a tile picker ("ComboBox"), steps
    to the next item ("CyclicButton"), or an invisible slider over the display turns vertical drags
    into items ("VerticalSlider"). The wheel steps through the items in the first two modes. */
class EnumDisplay : public juce::Component,
                    public ImageStripComponent,
                    public ParameterController,
                    public FrontWindow::Callback,
                    public ContainedComponent,
                    public WidgetIcon
{
public:
    enum ColourIds
    {
        backgroundColourId = (int) 0xf0009000,
        textColourId = (int) 0xf0009001,
        shadowColourId = (int) 0xf0009002,
    };

    enum class Mode
    {
        comboBox,
        cyclicButton,
        verticalSlider,
    };

    /** The invisible slider over a "VerticalSlider" display: a vertical drag moves the bound
        parameter through its items in whole steps, inside one gesture. */
    class FrontSlider : public juce::Slider,
                        public ParameterController
    {
    public:
        explicit FrontSlider (EnumDisplay& owner);
        ~FrontSlider() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void parentHierarchyChanged() override;
        void parentSizeChanged() override;
        void paint (juce::Graphics&) override {}

        void startedDragging() override;
        void stoppedDragging() override;
        void valueChanged() override;

        void updateFromParameter (Parameter*) override;
        void parameterAdded (Parameter*) override;

    private:
        void coverOwner();

        EnumDisplay& owner;
        /** Whether the last press was the slider's; only then do its drag and release reach it. */
        bool pressAccepted = false;
        ChangeGesture gesture;
    };

    /** Sides of a picker strip drawn from item texts are limited to this many pixels, and its
        area to maximumPickerStripPixels: the item count and the font height come from outside
        (a parameter definition and a skin), and the strip is one image. A strip that would be
        larger is not drawn, and the picker falls back to the display's own strip. */
    static constexpr int maximumPickerStripSide = 8192;
    static constexpr int maximumPickerStripPixels = 1 << 22;
    /** Tiles per picker row from a description are limited to this. */
    static constexpr int maximumTilesInRow = 256;

    explicit EnumDisplay (const juce::String& name);
    EnumDisplay (const juce::ValueTree& element, Skin& skin);
    ~EnumDisplay() override;

    /** The user chose an item: the first bound parameter takes it inside a gesture, the listeners
        are told, and with closePicker the open picker is deleted. */
    void setValueFromUser (int index, bool closePicker);

    Picker* getPicker() const noexcept { return picker.get(); }
    FrontSlider* getFrontSlider() const noexcept { return frontSlider.get(); }
    EnumParameter* getEnumParameter() const noexcept { return enumParameter; }
    const ImageStrip& getPickerStrip() const noexcept { return pickerStrip; }
    Mode getMode() const noexcept { return mode; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void colourChanged() override { repaint(); }

    bool setFrame (int index) override;
    int getFrame() const override;
    int getNumFrames() const override;
    void imageStripChanged() override;
    void frameChanged() override { repaint(); }

    bool acceptsParameter (Parameter*) override;
    void updateFromParameter (Parameter*) override;
    void parameterAdded (Parameter*) override;

    void frontWindowClosed (juce::Component* window, juce::Component* cause) override;

    int tilesInRow = 0;
    const int tileBorder = 1;
    bool showValues = true;
    juce::String shadowText;
    juce::Justification justification { 33 };
    juce::Font font { juce::Font::getDefaultMonospacedFontName(), 15.0f, juce::Font::plain };

private:
    /** One frame per item, each item's text drawn in a row of the display's height. */
    void buildPickerStripFromText();
    void openPicker();

    std::unique_ptr<Picker> picker;
    std::unique_ptr<FrontSlider> frontSlider;
    Mode mode = Mode::comboBox;
    EnumParameter* enumParameter = nullptr;
    juce::StringArray itemTexts;
    ImageStrip pickerStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnumDisplay)
};
