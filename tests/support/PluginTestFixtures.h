#pragma once

#include "core/BasePlugin.h"
#include "core/BasePluginCore.h"
#include "parameters/ParameterManager.h"
#include "support/SilentProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace PluginTests
{
/** A core that counts what the plug-in hands it. */
class CountingCore : public BasePluginCore
{
public:
    explicit CountingCore (ParameterManager& manager) : BasePluginCore (&manager) {}
    void parameterChanged (Parameter*) override { ++parametersReceived; }
    void beginPresetLoad (int kind) override { ++presetLoadsBegun; lastPresetLoadKind = kind; }
    void endPresetLoad (int kind) override { ++presetLoadsEnded; lastPresetLoadKind = kind; }
    int parametersReceived = 0;
    int presetLoadsBegun = 0, presetLoadsEnded = 0, lastPresetLoadKind = -1;
};

/** A plug-in of the framework with identity texts a test can choose, its data folders under a
    temporary root, and hooks that record how the base calls them. */
class TestPlugin : public BasePlugin
{
public:
    explicit TestPlugin (const juce::File& dataRoot, const juce::String& productName = "Test Plug",
                         std::unique_ptr<ParameterManager> manager = nullptr)
        : BasePlugin (manager != nullptr ? std::move (manager) : std::make_unique<ParameterManager>()),
          name (productName),
          core (getParameterManager())
    {
        setUserDataRoot (dataRoot.getChildFile ("user"));
        setCommonDataRoot (dataRoot.getChildFile ("common"));
    }

    juce::String getProductName() const override { return name; }
    juce::String getShortProductName() const override { return name.removeCharacters (" "); }
    juce::String getCategory() const override { return "Test"; }
    juce::String getVersion() const override { return "1.2.3"; }
    juce::String getProductPage() const override { return "https://example.invalid"; }
    juce::String getYear() const override { return "2024"; }
    juce::String getBuildDate() const override { return "2024-10-23"; }
    juce::String getBuildId() const override { return buildId; }
    juce::String getBranch() const override { return branch; }
    juce::String getReleaseVersion() const override { return releaseVersion; }

    bool hasMainPresetKind() override { return false; }
    bool usesHostAutomationMap() override { return useMap; }
    BasePluginCore* getCore() override { return &core; }
    int getLatencySamples() override { return latency; }

    void prepare (bool rateChangedOrFirst, bool blockSizeChanged) override
    {
        ++prepareCalls;
        lastRateFlag = rateChangedOrFirst;
        lastBlockFlag = blockSizeChanged;
    }

    void processBlock (ProcessContext& context) override
    {
        ++blocks;
        lastContext = context;
        if (onProcess)
            onProcess (context);
    }

    void defaultStateLoaded() override { ++defaultStateCalls; }

    juce::String name;
    juce::String buildId, branch { "develop" }, releaseVersion;
    bool useMap = true;
    int latency = 0;
    CountingCore core;
    int prepareCalls = 0, blocks = 0, defaultStateCalls = 0;
    bool lastRateFlag = false, lastBlockFlag = false;
    ProcessContext lastContext;
    std::function<void (ProcessContext&)> onProcess;
};

/** A bare processor for the plug-in base to report to: no buses, records what it is told. */
class RecordingProcessor : public TestSupport::SilentProcessor,
                           private juce::AudioProcessorListener
{
public:
    RecordingProcessor()
        : SilentProcessor (BusesProperties().withOutput ("Output 1", juce::AudioChannelSet::stereo(), true))
    {
        addListener (this);
    }
    ~RecordingProcessor() override { removeListener (this); }

    const juce::String getName() const override { return "Recording"; }

    int latencyReports = 0;
    int parameterInfoReports = 0;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails& details) override
    {
        latencyReports += details.latencyChanged ? 1 : 0;
        parameterInfoReports += details.parameterInfoChanged ? 1 : 0;
    }
};

/** A fresh, empty folder deleted with the object. */
struct TemporaryRoot
{
    TemporaryRoot()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      // A fresh UUID per root: test processes run in parallel, and picking a
                      // free name before creating it would let two of them share one folder.
                      .getChildFile ("tamborel-plugin-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    ~TemporaryRoot() { folder.deleteRecursively(); }

    juce::File folder;
};
} // namespace PluginTests
