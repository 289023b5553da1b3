#pragma once

#include "gui/FrontWindow.h"
#include "parameters/Parameter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class BasePlugin;

/** The plug-in's long-lived editor: created once per plug-in instance, shown by each editor
    window the host opens and hidden when it closes. Until skins can be read it shows a plain
    notice that no skin is loaded; the framework talks to it only through this interface.
    Its dialogs, popups and tooltips are windows of its front-window stack. */
class BasePluginEditor : public juce::Component,
                         public juce::Timer,
                         public Parameter::Listener,
                         public FrontWindow
{
public:
    /** A skin as the pair of its theme and its name. */
    struct SkinPair
    {
        juce::String theme;
        juce::String name;
    };

    static constexpr int defaultWidth = 800;
    static constexpr int defaultHeight = 600;
    static constexpr int timerPeriodMs = 25;

    explicit BasePluginEditor (BasePlugin& plugin);
    ~BasePluginEditor() override;

    /** Second set-up step, run by the plug-in right after creating the editor. */
    virtual void initialise();

    /** Message thread: the editor's reaction to a parameter change. */
    virtual void handleParameterChange (Parameter* parameter);

    void timerCallback() override;

    void requestSkin (const juce::String& theme, const juce::String& name, bool confirmAfterwards, bool restoring);
    /** Loads the wanted skin; with asynchronous false at once, on the calling thread. Returns
        whether a skin is now loaded. */
    bool loadRequestedSkin (bool asynchronous);
    SkinPair getCurrentSkin() const;
    SkinPair getWantedSkin() const;
    bool isSkinLoaded() const;

    /** The editor's system scale, limited to 1..4. */
    void onSystemScaleChanged (float scale);
    float getSystemScale() const noexcept { return systemScale; }

    /** The skin packages one folder below the application-data folder's "Skins" folder or
        directly in it. */
    juce::Array<juce::File> scanSkins() const;

    static juce::String getStateElementName() { return "Editor"; }
    /** A new "Editor" element, or null; the caller owns it. */
    virtual std::unique_ptr<juce::XmlElement> createStateXml (int editorFlags);
    virtual void restoreState (const juce::XmlElement& element);

    /** Set once by the first editor window that shows this editor. */
    bool wasShownOnce() const noexcept { return shownOnce; }
    void setShownOnce() noexcept { shownOnce = true; }

    /** Passes host-display changes to the processor; empty until the plug-in sets it. */
    std::function<void (const juce::AudioProcessorListener::ChangeDetails&)> hostDisplayCallback;

    void paint (juce::Graphics& g) override;

    // Both bases answer "contains": a point (the component) and a window (the stack).
    using juce::Component::contains;
    using FrontWindow::contains;

    // What the value tooltip of a parameter shows and where it sits against its widget.
    virtual juce::String getTooltipText (Parameter& parameter) { return parameter.getDisplayText(); }
    virtual juce::Colour getTooltipBackgroundColour() { return juce::Colour (0xff000000); }
    virtual juce::Colour getTooltipTextColour() { return juce::Colour (0xffffffff); }
    virtual juce::Colour getTooltipOutlineColour() { return juce::Colour (0xff808080); }
    virtual juce::Justification getTooltipJustification (int /*parameterIndex*/) { return juce::Justification::centredTop; }
    virtual juce::Point<int> getTooltipOffset (int /*parameterIndex*/) { return {}; }

    // Parameter::Listener, asynchronous: delivered on the message thread.
    void parameterChanged (Parameter* parameter) override { handleParameterChange (parameter); }

protected:
    BasePlugin& plugin;

private:
    juce::CriticalSection skinLock;
    SkinPair currentSkin;
    SkinPair wantedSkin;
    bool shownOnce = false;
    float systemScale = 1.0f;
    juce::String notice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BasePluginEditor)
};
