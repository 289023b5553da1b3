#pragma once

#include "dmeditor/GUILabelLF.h"
#include "engine/InstrumentType.h"

#include <functional>

class PatternEditorComp;

/** One tap pad of the pattern editor's tap mode, with its track caption: the upper zone taps an
    accented step, the lower zone a normal one. The pattern editor owns 18 of them; the
    drum-machine editor places them in the skin's "Tap Buttons Placeholder". */
class PatternEditorTapButton : public juce::Component
{
public:
    PatternEditorTapButton();
    ~PatternEditorTapButton() override;

    void resized() override;

    std::function<void (TAMBOREL::InstrumentType)> onNormalTap, onAccentedTap;
    GUILabelLF labelLookAndFeel;
    PatternEditorComp* owner = nullptr;
    juce::Label label;
    int track = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternEditorTapButton)
};
