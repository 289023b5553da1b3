#pragma once

#include "engine/PatternImportMap.h"
#include "gui/DefaultLookAndFeel.h"
#include "gui/Icon.h"
#include "gui/WindowComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class DrumMachine;

/** The pattern-import window of one source product: for each instrument of this product, which
    track of the source's patterns fills it ("None" for no track). OK stores the rows into the
    plug-in's import map of that source; Cancel, the close button and a click outside leave the
    map as it was; "Restore Default" shows the source's default mapping without storing it.

    The rows cover the 17 instruments. The map's global-accent pair ("GA") has no row: OK keeps
    the pair the shown map held, so accents keep importing. Message thread. */
class PatternImportSetup : public WindowComponent
{
public:
    static constexpr int numInstruments = 17;
    static constexpr int noneId = -1;

    struct Row
    {
        juce::ComboBox combo;
        std::unique_ptr<Icon> arrow;
        juce::Label label;
    };

    struct Header
    {
        juce::Label source { {}, "Source" }, destination { {}, "Destination" };
        std::unique_ptr<Icon> document;
    };

    /** Source kind: 0 Kestrune, 1 Mirovan, 2 this product. */
    PatternImportSetup (DrumMachine& plugin, int sourceKind);
    ~PatternImportSetup() override;

    /** Sets the 17 combos from a map (asynchronous change notification). */
    void showMap (const PatternImportMap& map);

    void getContentSize (int& width, int& height) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void buttonClicked (juce::Button* button) override;

    /** The track abbreviations a source kind offers, in combo order; empty for other kinds. */
    static juce::StringArray getSourceTracks (int sourceKind);
    /** The full name of a track abbreviation (exact letter case); empty when unknown. */
    static juce::String getTrackFullName (const juce::String& abbreviation);

    int getSourceKind() const noexcept { return sourceKind; }
    const juce::StringArray& getSourceTracks() const noexcept { return sourceTracks; }
    Row& getRow (int instrument) noexcept { return *rows[(size_t) instrument]; }
    Header& getHeader (int half) noexcept { return headers[(size_t) (half & 1)]; }
    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::TextButton& getRestoreDefaultButton() noexcept { return restoreDefaultButton; }

private:
    void comboChanged (int instrument);
    void storeRows();

    DrumMachine& plugin;
    int sourceKind;
    PatternImportMap& map;
    juce::StringArray sourceTracks;
    std::array<std::unique_ptr<Row>, numInstruments> rows;
    std::array<Header, 2> headers;
    DialogButtonLF buttonLookAndFeel;
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" }, restoreDefaultButton { "Restore Default" };
    /** The global-accent source of the map last shown; empty when it had no such pair. */
    juce::String shownAccentSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternImportSetup)
};
