#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <functional>
#include <memory>

/** The Standalone's main window: JUCE's own, whose Audio/MIDI Settings look for devices anew.

    JUCE's device manager asks each device type for its devices once, at start-up, and a type
    chosen later opens the first device of that old list. A JACK server started after the
    Standalone was therefore never offered: choosing JACK opened nothing ("<< none >>"), however
    often it was chosen, until a restart. Here every device type looks again when the settings
    open and when a type is chosen in them, before JUCE opens its device. */
class StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

    /** Opens the Audio/MIDI Settings with every device type's list made anew. */
    void showAudioSettings();

    /** Every device type of the manager looks for its devices again. */
    static void rescanDevices (juce::AudioDeviceManager& devices);

    /** JUCE's layout, with the device notice in rows of its own above the content. */
    void resized() override;
    /** JUCE's border around the content, with the device notice's rows above it while it shows:
        the window grows by them and the editor keeps its size and all of its face. */
    juce::BorderSize<int> getContentComponentBorder() override;

private:
    /** Opens the audio device the settings name again while it could not be opened at start-up
        (a JACK server that started or answered late): JUCE tries once and stays on its fallback.
        Bounded; it stops once the device opens or the user chooses another, and when it gives up
        the window says so. While it looks, libjack's complaints that no server answers are kept
        off the terminal (five lines each second). */
    class SavedDeviceRetry : private juce::Timer
    {
    public:
        explicit SavedDeviceRetry (StandaloneWindow& window);
        ~SavedDeviceRetry() override;

        /** How many times it looks for the device, once a second. */
        static constexpr int attempts = 60;
        /** How many times at most it opens the device once listed: each time that fails, JUCE
            opens its fallback anew (a listed device that stays busy is not tried for a minute). */
        static constexpr int openings = 3;

    private:
        void timerCallback() override;
        /** Whether the device manager's device is the one the settings name. */
        bool savedDeviceIsOpen() const;
        /** Whether the user chose another device in the settings since: another type, or another
            device of the saved type. The saved type chosen again while its server is away names
            no device: that is still waiting for the saved one. */
        bool userChoseAnotherDevice() const;
        /** What the window tells when the search gives up: the device it missed, why (the minute
            passed, or the device was listed but did not open in as many tries as allowed), and
            what plays now. */
        juce::String giveUpText() const;
        void stop();

        StandaloneWindow& window;
        std::unique_ptr<juce::XmlElement> savedSetup;
        int attemptsLeft = attempts;
        int openingsLeft = openings;
        bool looking = false;
    };

    /** A line above the window's content that tells what became of the saved audio device, until
        the user dismisses it with its button (which calls onDismiss). */
    class DeviceNotice : public juce::Component
    {
    public:
        DeviceNotice (const juce::String& text, std::function<void()> onDismiss);

        /** Its height: two lines of text. */
        static constexpr int height = 44;

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        juce::Label text;
        juce::TextButton dismiss;
    };

    /** Shows the notice above the content; the window grows by its rows (the editor stays its
        size) and gives them back when it is dismissed. */
    void showDeviceNotice (const juce::String& text);
    /** Sizes the window around content of the size given, with the notice's rows while it shows. */
    void fitAroundContent (juce::Rectangle<int> contentSize);

    /** The Options button: JUCE's menu, whose settings item opens showAudioSettings. */
    void buttonClicked (juce::Button*) override;
    /** The device-type list of each settings dialog of this window's devices rescans before a
        chosen type is opened. */
    void rescanBeforeTypeChoices();

    std::unique_ptr<DeviceNotice> deviceNotice;
    // After JUCE's window, whose construction opens the device first.
    SavedDeviceRetry savedDeviceRetry { *this };

    JUCE_DECLARE_NON_COPYABLE (StandaloneWindow)
};
