#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class BasePlugin;
class WrapperCallGate;

/** The processor the plug-in format wrappers create and talk to: it owns the product object,
    runs its set-up steps in their fixed order, publishes the host-automation slots as host
    parameters and forwards processing, state and editor requests to it. Its host calls
    (construction, preparation, release, state) are where the plug-in's calls into the wrapper
    may be made; the WrapperCallGate it gives the plug-in keeps the rule. */
class PluginAudioProcessor : public juce::AudioProcessor
{
public:
    /** The host parameter of one host-automation slot: host parameter k serves slot k.
        It carries an identifier of its own ("slot001" … "slot512"): LV2 names every parameter by
        its identifier, and the bare list positions JUCE falls back to collide once made into
        LV2 names ("1", "10" and "100" all become "_0"), which would leave LV2 hosts 112 of the
        512 slots. Zero-padded, the names sort in slot order for hosts that list them by name. */
    class PluginAudioProcessorParameter : public juce::AudioProcessorParameterWithID
    {
    public:
        PluginAudioProcessorParameter (BasePlugin& plugin, int slot, bool isLogicHost);

        float getValue() const override;
        void setValue (float newValue) override;
        float getDefaultValue() const override;
        juce::String getName (int maximumStringLength) const override;
        juce::String getLabel() const override { return {}; }
        juce::String getText (float value, int maximumStringLength) const override;
        float getValueForText (const juce::String&) const override { return 0.0f; }
        bool isMetaParameter() const override;
        // As a plain host parameter: automatable, not inverted, generic.
        bool isAutomatable() const override;
        bool isOrientationInverted() const override;
        Category getCategory() const override;

    private:
        /** Outside the slots answers -1. */
        int getSlot() const;

        BasePlugin& plugin;
        const bool isLogicHost;
    };

    /** The hosts' processor. The hook, when given, runs on the new plug-in before it sets up: a
        test gives it data folders of its own there (where it finds skins and content). */
    explicit PluginAudioProcessor (const std::function<void (BasePlugin&)>& beforeSetUp = nullptr);
    ~PluginAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    /** The one program is whatever the plug-in holds. Hosts list it by its name (VST3's program
        list, the preset the LV2 build writes into the bundle's manifest); the name is fixed, as
        the manifest is written once and could not follow the scenes loaded. */
    const juce::String getProgramName (int index) override { return index == 0 ? "Default" : juce::String(); }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    /** Hosts change the number of outputs one bus at a time, within the accepted layouts. */
    bool canAddBus (bool isInput) const override;
    bool canRemoveBus (bool isInput) const override;

    BasePlugin& getPlugin() const noexcept { return *plugin; }

private:
    void createHostParameters();

    std::unique_ptr<BasePlugin> plugin;
    std::unique_ptr<WrapperCallGate> wrapperCalls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginAudioProcessor)
};
