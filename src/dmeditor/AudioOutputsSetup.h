#pragma once

#include "gui/CheckBox.h"
#include "gui/DefaultLookAndFeel.h"
#include "gui/HorizontalLine.h"
#include "gui/Icon.h"
#include "gui/WindowComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class DrumMachine;
class ParameterManager;

/** The audio-outputs window: routes each sound source of the drum machine (master bus, the two
    effect buses, three triggers, 17 instruments) to one of 16 stereo outputs or to none, and
    says for each source with an output of its own whether it still feeds its bus or the master.
    Every choice is written into its parameter at once; Cancel and the close button write back the
    values of the moment the window was opened (its snapshot), OK keeps them.

    It does not listen to the parameters: what changes elsewhere while it is open shows the next
    time it opens. Message thread. */
class AudioOutputsSetup : public WindowComponent
{
public:
    /** Sources in parameter order: 0 master, 1-2 buses, 3-5 triggers, 6-22 instruments. */
    static constexpr int numSources = 23;
    static constexpr int firstBusSource = 1;
    static constexpr int firstTriggerSource = 3;
    static constexpr int firstInstrumentSource = 6;
    static constexpr int numInstruments = 17;
    static constexpr int firstOutputParameter = 500;
    /** The combo item standing for parameter value 0. */
    static constexpr int disabledId = -1;

    /** A page of the tabs; it owns the widgets of its rows. */
    class Page : public juce::Component
    {
    public:
        struct Row
        {
            juce::Label label;
            juce::ComboBox combo;
            std::unique_ptr<Icon> switchIcon;
            std::unique_ptr<CheckBox> toggle;
        };

        juce::OwnedArray<Row> rows;
        juce::OwnedArray<juce::Label> headers;
    };

    class InstrumentsOuts : public Page
    {
    public:
        void resized() override;
    };

    class TriggerOuts : public Page
    {
    public:
        void resized() override;
    };

    class MasterBusesOuts : public Page
    {
    public:
        MasterBusesOuts();
        void resized() override;
        HorizontalLine separator;
    };

    class Tabs : public juce::TabbedComponent
    {
    public:
        Tabs() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop) {}
    };

    explicit AudioOutputsSetup (DrumMachine& plugin);
    ~AudioOutputsSetup() override;

    /** Shows the parameters' values and records them for Cancel; the editor calls it each time
        it has shown the window. */
    void takeSnapshot();
    /** Writes the recorded values back and hides the window. */
    void restoreSnapshot();
    /** Enables each routing check box exactly when its source has an output (a source without
        one is first switched back to its bus or the master) and shows the parameter's state. */
    void updateRoutingToggles();

    void getContentSize (int& width, int& height) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void buttonClicked (juce::Button* button) override;

    /** The routing-enabled parameter of a source; -1 for the master. */
    static int routingParameterOf (int source) noexcept;
    static int outputParameterOf (int source) noexcept { return firstOutputParameter + source; }
    /** The source's combo and check box (null for the master's). */
    juce::ComboBox& getOutputCombo (int source) { return *combos[(size_t) source]; }
    CheckBox* getRoutingToggle (int source) { return toggles[(size_t) source]; }
    Tabs& getTabs() noexcept { return tabs; }
    InstrumentsOuts& getInstrumentsPage() noexcept { return instrumentsPage; }
    TriggerOuts& getTriggersPage() noexcept { return triggersPage; }
    MasterBusesOuts& getMasterBusesPage() noexcept { return masterBusesPage; }
    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

private:
    void addRow (Page& page, int source, const juce::String& caption);
    void comboChanged (int source);
    void toggleClicked (int source);
    void setParameter (int index, int value);
    int getParameter (int index) const;

    DrumMachine& plugin;
    ParameterManager& manager;
    Tabs tabs;
    InstrumentsOuts instrumentsPage;
    TriggerOuts triggersPage;
    MasterBusesOuts masterBusesPage;
    std::array<juce::ComboBox*, numSources> combos {};
    std::array<CheckBox*, numSources> toggles {};
    DialogButtonLF buttonLookAndFeel;
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };

    std::array<int, numSources> snapshotIds {};
    std::array<bool, numSources> snapshotRouting {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioOutputsSetup)
};
