#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

class DrumMachine;
class DrumMachineEditor;

/** Loads pattern files and pattern text (paste, drops on the editing area) into the selected
    pattern, converting the sibling products' documents through the plug-in's import maps, and
    then tells the editor (`onLoaded`). A plain member of the drum-machine editor. Message thread.
    Its reading belongs to the pattern-editing work. */
class PatternLoader
{
public:
    PatternLoader (DrumMachineEditor& owner, DrumMachine& plugin);
    ~PatternLoader();

    std::function<void()> onLoaded;
    DrumMachineEditor* editor;
    DrumMachine* plugin;
    juce::ValueTree patternTree;
    /** 0 Kestrune, 1 Mirovan, 2 this product; -1 before the first document. */
    int sourceKind = -1;
    juce::String patternName;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternLoader)
};
