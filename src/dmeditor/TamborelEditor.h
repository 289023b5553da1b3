#pragma once

#include "dmeditor/DrumMachineEditor.h"

class Tamborel;

/** The product's editor, created once per plug-in instance by Tamborel::createEditor. */
class TamborelEditor : public DrumMachineEditor
{
public:
    explicit TamborelEditor (Tamborel& editedPlugin);
    ~TamborelEditor() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamborelEditor)
};
