#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The process-wide colour scheme: 30 colours by index in a Light and a Dark palette, chosen by
    name when a skin is applied, and the pin and heart icons that follow it. Reached only through
    a juce::SharedResourcePointer; message thread (or under the message-manager lock). */
class GlobalGuiTheme
{
public:
    /** Told after the palette has changed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void themeChanged() = 0;
    };

    static constexpr int numColours = 30;

    GlobalGuiTheme();
    ~GlobalGuiTheme();

    /** Write a palette and recolour the icons; neither notifies. */
    void setLightScheme();
    void setDarkScheme();

    /** Tells every listener, the last added first; a listener may remove itself meanwhile. */
    void notifyThemeChanged();

    /** The editor's rule after a skin is applied: the same name (ignoring case) changes nothing;
        otherwise the name is recorded, and empty, "." or "Light" switch to Light, "Dark" to Dark,
        each with a notification; other names change nothing else. */
    void selectScheme (const juce::String& name);

    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }
    bool hasListener (Listener* listener) const { return listeners.contains (listener); }

    static const std::array<juce::uint32, numColours>& lightPalette();
    static const std::array<juce::uint32, numColours>& darkPalette();

    std::array<juce::Colour, numColours> colours;
    std::unique_ptr<juce::Drawable> pinIcon;
    std::unique_ptr<juce::Drawable> pinIconTinted;
    std::unique_ptr<juce::Drawable> heartIcon;
    std::unique_ptr<juce::Drawable> heartIconTinted;
    juce::Colour pinIconColour { 0xff000000 };
    juce::Colour tintColour { 0xff000000 };
    juce::String schemeName;

private:
    void applyPalette (const std::array<juce::uint32, numColours>& palette);

    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalGuiTheme)
};
