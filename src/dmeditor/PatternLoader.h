#pragma once

#include "gui/AlertWindow.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

class DrumMachine;
class DrumMachineEditor;
class Pattern;

/** Loads pattern files and pattern text (paste, drops on the editing area) into the selected
    pattern, converting the sibling products' documents through the plug-in's import maps; then
    the scene is marked and the host told as for a pattern the browser loads, and the editor is
    told (`onLoaded`). A plain member of the drum-machine editor. Message thread.

    A file is read into a pattern of its own first: one that does not read as a pattern (no XML,
    no "Pattern" root, an empty or missing file) leaves the selected pattern as it was and is
    named in an OK alert. Text that is no pattern document is ignored without a message: the
    clipboard holds whatever the user copied last. */
class PatternLoader : private Orvo::AlertWindow::Caller
{
public:
    PatternLoader (DrumMachineEditor& owner, DrumMachine& plugin);
    ~PatternLoader() override;

    /** This product's files (and the older single-pattern form) are read as they are, the
        siblings' converted and named after the file; other extensions load nothing. */
    void loadPatternFile (const juce::File& file);
    /** Clipboard text: only a document that begins with the exact XML declaration and holds a
        "Pattern" with the "Tracks" of one of the three products (8, 12 or 18 tracks). */
    void loadPatternText (const juce::String& text);
    /** Converts `patternTree` from `sourceKind` and loads it under `patternName`. */
    void importConvertedPattern();
    /** The selected pattern copies it; nothing when no pattern is selected. */
    void applyPattern (Pattern& pattern);

    /** The alert naming a file that did not load; null when none is open. */
    Orvo::AlertWindow* getFailureAlert() const noexcept { return failureAlert.get(); }

    std::function<void()> onLoaded;
    DrumMachineEditor* editor;
    DrumMachine* plugin;
    juce::ValueTree patternTree;
    /** 0 Kestrune, 1 Mirovan, 2 this product; -1 before the first document. */
    int sourceKind = -1;
    juce::String patternName;

    static constexpr const char* xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

private:
    void alertClosed (Orvo::AlertWindow* alert, int result) override;
    void showFailure (const juce::File& file);

    std::unique_ptr<Orvo::AlertWindow> failureAlert;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternLoader)
};
