#pragma once

#include "gui/WindowComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BasePlugin;

/** The read-only summary of every parameter in a host-automation slot or on a MIDI controller,
    in columns of 20 px rows that scroll sideways; built from the plug-in's two maps when it
    opens. The settings menu shows it as a transient front window. Message thread. */
class HostAutomationWindow : public WindowComponent
{
public:
    struct Entry
    {
        juce::String name;
        int slot = -1;       // 1-based, as the map document stores it; -1 for none
        int controller = -1; // 0-127; -1 for none
    };

    class Container : public juce::Component
    {
    public:
        class List : public juce::Component
        {
        public:
            explicit List (const juce::Array<Entry>& shown) : entries (shown) {}
            void paint (juce::Graphics&) override;

        private:
            juce::SharedResourcePointer<GlobalGuiTheme> theme;
            const juce::Array<Entry>& entries;
        };

        explicit Container (const juce::Array<Entry>& entries);
        void resized() override;
        void paint (juce::Graphics&) override;

        juce::Viewport& getViewport() noexcept { return viewport; }
        List& getList() noexcept { return list; }

    private:
        juce::SharedResourcePointer<GlobalGuiTheme> theme;
        const juce::Array<Entry>& entries;
        juce::Viewport viewport;
        List list;
    };

    explicit HostAutomationWindow (BasePlugin& plugin);

    const juce::Array<Entry>& getEntries() const noexcept { return entries; }
    Container& getContainer() noexcept { return container; }
    void resized() override;

    static constexpr int rowHeight = 20;
    static constexpr int columnWidth = 300;
    /** Rows per column for a list of that height: at least one, so a very small window still
        has somewhere to put its entries. */
    static int rowsPerColumn (int listHeight) noexcept { return juce::jmax (1, listHeight / rowHeight); }

private:
    void collectEntries();

    BasePlugin& plugin;
    juce::Array<Entry> entries;
    Container container { entries };
};
