#pragma once

#include "content/Preset.h"
#include "engine/PatternBank.h"

/** A scene: the values of every presettable parameter of the drum machine together with the whole
    48-pattern bank of the sequencer. The bank travels in the preset's `ExtraData` element as the
    bank's own document ("Sequencer"), so a scene file is an ordinary preset document that the
    preset readers of other kinds can still list.

    The Int Seq flag follows the scene's value of "Int Seq" whenever the values are read with the
    drum machine's parameter manager; the scene browser lists a scene's patterns only when it is set. */
class ScenePreset : public Preset
{
public:
    static constexpr const char* bankName = "Sequencer";

    /** No values, 48 empty patterns, Int Seq flag 0. */
    ScenePreset();
    /** Read from a file (header only reads no patterns); named after the file. */
    ScenePreset (const juce::File& file, ParameterManager* manager, bool headerOnly);
    /** Read from a stream, then named with the given name. */
    ScenePreset (juce::InputStream& stream, const juce::String& presetName, ParameterManager* manager, bool headerOnly);
    ~ScenePreset() override;

    /** The bank of the first child named exactly "Sequencer"; without one the bank stays. */
    void readExtraData (const juce::XmlElement& extraData, ParameterManager* manager) override;
    /** Appends the bank's document, so a scene always writes `ExtraData`. */
    void writeExtraData (juce::XmlElement& extraData, ParameterManager* manager) const override;
    /** With the drum machine's manager only: the flag from the first stored value of Int Seq
        ("true", "1", "on", "yes" in any letter case set it; any other text clears it). */
    void valuesLoaded (ParameterManager* manager) override;

    PatternBank& getBank() noexcept { return bank; }
    const PatternBank& getBank() const noexcept { return bank; }

    bool isIntSeqOn() const noexcept { return intSeq != 0; }
    void setIntSeq (bool on) noexcept { intSeq = on ? 1 : 0; }

private:
    PatternBank bank { bankName };
    int intSeq = 0;

    JUCE_LEAK_DETECTOR (ScenePreset)
};
