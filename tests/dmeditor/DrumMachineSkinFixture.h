#pragma once

#include "dmeditor/DrumMachineEditor.h"
#include "support/SkinFixtures.h"

#include <memory>

/** A skin of every element name the drum-machine editor binds, laid out simply, for the editor's
    tests while no product package is at hand: the names are generated from the editor's own
    lists (instrument abbreviations and names, effect names, buses and slots, LED numbers, key
    names), each widget with a small film strip of its own. Elements can be left out or given
    another type to show that the binding survives a skin that lacks them. */
namespace DrumMachineSkin
{
struct Options
{
    /** The GUI scale the package is drawn for: 1 is 1290 pixels wide, 2 is 2580. */
    int scale = 1;
    /** Names left out of the description. */
    juce::StringArray omitted;
    /** Names whose widget becomes a plain ImgAnim (another type than the binding asks for). */
    juce::StringArray retyped;
};

/** Every name the binding looks up, with the widget type it asks for ("Panel", "ImgButton",
    "ImgAnim", "ImgKnob", "ImgSwitch", "PresetNameDisplay", "TextDisplay"). */
juce::StringPairArray elementTypes();

/** Builds the skin and its main panel and installs them in the editor (as a loaded skin is). */
void apply (DrumMachineEditor& editor, const Options& options = {});

/** The description text (for a look at what the fixture holds). */
juce::String describe (const Options& options);
} // namespace DrumMachineSkin
