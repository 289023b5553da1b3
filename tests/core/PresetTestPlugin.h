#pragma once

#include "support/PluginTestFixtures.h"
#include "parameters/NoteParameter.h"

#include <mutex>
#include <set>

namespace PluginTests
{
/** A manager whose padlocks a test sets: locked indices keep their values through presets. */
class LockingManager : public ParameterManager
{
public:
    bool isParameterLocked (int index) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return locked.count (index) != 0;
    }

    void lock (int index)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        locked.insert (index);
    }

private:
    std::mutex mutex;
    std::set<int> locked;
};

/** A test plug-in whose base manages the main preset kind over every definition parameter
    (all display formats) plus a note parameter of its own. */
class MainKindPlugin : public TestPlugin
{
public:
    static constexpr int noteIndex = 442;

    explicit MainKindPlugin (const juce::File& dataRoot, const juce::String& productName = "Test Plug")
        : TestPlugin (dataRoot, productName, std::make_unique<LockingManager>())
    {
        getParameterManager().addParameter (std::make_unique<NoteParameter> (noteIndex, "Test Note", 60));
        getParameterManager().takeDefinitionSnapshot();
    }

    bool hasMainPresetKind() override { return mainKind; }
    int getMainPresetParameterCount() override { return mainCount; }
    juce::String getMainPresetVersion() override { return mainVersion; }

    juce::String getPackagePublicKey() override { return packageKey; }
    juce::String getPresetFileExtension (int kind) override { return kind == 0 ? presetExtension : juce::String(); }
    const char* getFactoryStateData() override { return factoryState.isEmpty() ? nullptr : factoryState.toRawUTF8(); }
    int getFactoryStateSize() override { return (int) factoryState.getNumBytesAsUTF8(); }
    void factoryStateLoaded() override { ++factoryStateCalls; }

    LockingManager& getLockingManager() { return static_cast<LockingManager&> (getParameterManager()); }

    bool mainKind = true;
    int mainCount = noteIndex + 1;
    juce::String mainVersion { "2.0.3" };
    juce::String factoryState;
    juce::String packageKey;
    /** The main kind's file extension; none unless a test sets it before setUp. */
    juce::String presetExtension;
    int factoryStateCalls = 0;
};
} // namespace PluginTests
