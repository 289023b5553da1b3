/*
 * Gives the drum machine editor this product's look. The constructor overwrites a run of
 * look-and-feel colour ids with the product's colours, and createLogo hands back the product logo
 * drawable.
 */
#include "dmeditor/TamborelEditor.h"

#include "dmeditor/DrumMachineEditorIcons.h"
#include "engine/Tamborel.h"

TamborelEditor::TamborelEditor (Tamborel& editedPlugin)
    : DrumMachineEditor (editedPlugin)
{
    // The product's colours over the drum machine's, in id order; the copies read the values
    // just set.
    auto& laf = getLookAndFeel();
    // An alpha of zero, so anything drawn with this id is fully transparent.
    laf.setColour (0xff00a000, juce::Colour (0x00000000));
    laf.setColour (0xff00a001, juce::Colour (0xff242626));
    laf.setColour (0xff00a002, juce::Colour (0xff242626));
    laf.setColour (0xff00a003, juce::Colour (0xff8a8574));
    laf.setColour (0xff00a004, juce::Colour (0xffdcce9e));
    laf.setColour (0xff00a005, juce::Colour (0x30dcce9e));
    laf.setColour (0xff00a006, juce::Colour (0xff8a8574));
    // Takes 0xff242626, the value stored under 0xff00a001 just above.
    laf.setColour (0xff00a007, laf.findColour (0xff00a001));
    laf.setColour (0xff00a008, juce::Colour (0xff846f61));
    laf.setColour (0xff00a009, juce::Colour (0xff464646));
    laf.setColour (0xff00a00a, laf.findColour (0xff00a001));
    // Takes 0xffdcce9e, the value stored under 0xff00a004.
    laf.setColour (0xff00a00b, laf.findColour (0xff00a004));
    laf.setColour (0xff00a00c, juce::Colour (0xff884130));
    laf.setColour (0xff00a00d, juce::Colour (0xff884130));
    laf.setColour (0xff00a00e, juce::Colour (0xff4e0f00));
    laf.setColour (0xff00a00f, juce::Colour (0xfff9a042));
    // Ids 0xff00a010 and 0xff00a011 are skipped, so they keep whatever the look and feel already
    // holds.
    laf.setColour (0xff00a012, juce::Colour (0x80ff0000));
}

TamborelEditor::~TamborelEditor() = default;

std::unique_ptr<juce::Drawable> TamborelEditor::createLogo()
{
    return DrumMachineEditorIcons::productLogo();
}
