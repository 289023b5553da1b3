#pragma once

#include "core/BasePlugin.h"

#include <memory>

class TamborelCore;

/** The product: Tamborel 2. Supplies the identity texts, the core, the output layout rule and,
    until the drum-machine layer arrives, a block processing that outputs silence and no MIDI. */
class Tamborel : public BasePlugin
{
public:
    Tamborel();
    ~Tamborel() override;

    // Identity
    juce::String getProductName() const override { return "Tamborel 2"; }
    juce::String getProductCode() const override { return "TB"; }
    juce::String getShortProductName() const override { return "Tamborel2"; }
    juce::String getCategory() const override { return "Drum Machine"; }
    juce::String getVersion() const override { return "2.0.3"; }
    juce::String getReleaseVersion() const override { return "2.0.3"; }
    juce::String getProductPage() const override { return "https://www.orvogroup.com/tamborel2"; }
    juce::String getYear() const override { return "2023"; }
    juce::String getBuildDate() const override { return "2024-10-23"; }
    juce::String getBuildId() const override { return "45A2ACC8"; }
    juce::String getBranch() const override { return "master"; }

    bool hasMainPresetKind() override { return false; }
    bool usesHostAutomationMap() override { return true; }
    bool willAssignHostSlot (int, Parameter*, bool) override { return true; }
    /** The sequencer's notes go out as MIDI, and every wrapper describes a MIDI output. */
    bool producesMidi() override { return true; }
    bool isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layout) override;
    BasePluginCore* getCore() override;

    /** Audio thread: silence on every output and no MIDI out, until the engine renders. */
    void processBlock (ProcessContext& context) override;

private:
    std::unique_ptr<TamborelCore> core;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tamborel)
};
