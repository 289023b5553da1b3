#pragma once

#include "engine/DrumMachine.h"

#include <memory>

class TamborelCore;
class TamborelParameterManager;

/** The product: Tamborel 2. Supplies what the drum-machine layer leaves open: its parameter
    manager, its audio core with the product's voices, its editor, its identity texts, the
    embedded factory state, the default MIDI drum map and the kit-wide parameters (the chokes). */
class Tamborel : public DrumMachine
{
public:
    /** The default drum map: 28 notes, every instrument on at least one. */
    static const DrumMap::Assignment defaultDrumMap[28];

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

    void parameterChanged (Parameter* parameter) override { DrumMachine::parameterChanged (parameter); }
    void createContentSources() override { DrumMachine::createContentSources(); }
    std::unique_ptr<PluginEditorInterface> createEditor() override;
    const char* getFactoryStateData() override;
    int getFactoryStateSize() override;
    BasePluginCore* getCore() override;
    /** The three choke switches: Hi Hat, Conga and Toms. */
    juce::Range<int> getKitWideParameterRange() override { return { 76, 79 }; }

    TamborelCore& getTamborelCore() const noexcept { return *core; }
    TamborelParameterManager& getTamborelParameterManager() const noexcept { return *tamborelManager; }

private:
    TamborelParameterManager* tamborelManager = nullptr;
    std::unique_ptr<TamborelCore> core;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tamborel)
};
