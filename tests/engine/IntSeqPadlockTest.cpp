#include <gtest/gtest.h>

#include "content/Preset.h"
#include "support/PluginTestFixtures.h"
#include "engine/TamborelParameterManager.h"

namespace
{
/** A plug-in with the drum machine's manager that, while its state document is restored,
    applies a preset holding "Int Seq" off, as a project restore would. */
class RestoringPlugin : public PluginTests::TestPlugin
{
public:
    explicit RestoringPlugin (const juce::File& root)
        : TestPlugin (root, "Padlock Test", std::make_unique<TamborelParameterManager> (nullptr))
    {
        // The product hands its manager the plug-in once the plug-in exists.
        manager().plugin = this;
    }

    DrumMachineParameterManager& manager() { return static_cast<DrumMachineParameterManager&> (getParameterManager()); }

    void applyParametersStateXml (const juce::XmlElement* element) override
    {
        lockedDuringRestore = manager().isParameterLocked (DrumMachineParameterManager::intSeqIndex);
        applyIntSeqOff();
        TestPlugin::applyParametersStateXml (element);
    }

    void applyIntSeqOff()
    {
        Preset preset;
        preset.addValue (DrumMachineParameterManager::intSeqIndex, "Off");
        manager().applyPresetValues (preset, { juce::Range<int> (330, 331) }, false);
    }

    bool lockedDuringRestore = true;
};
} // namespace

TEST (IntSeqPadlock, KeepsIntSeqOnAPresetApplyButNotOnAStateRestore)
{
    const auto root = juce::File::createTempFile ("padlock");
    {
        RestoringPlugin plugin (root);
        auto& manager = plugin.manager();
        manager.setBoolValue (DrumMachineParameterManager::intSeqPadlockIndex, true);
        EXPECT_EQ (manager.getText (330), "On");

        // A preset apply outside a restore: Int Seq stays.
        plugin.applyIntSeqOff();
        EXPECT_EQ (manager.getText (330), "On");
        EXPECT_TRUE (manager.isParameterLocked (330));

        // A host project restore: the padlock does not hold.
        const auto state = plugin.createStateXml (0);
        ASSERT_NE (state, nullptr);
        plugin.setStateFromXml (state.get());
        EXPECT_FALSE (plugin.lockedDuringRestore);
        EXPECT_EQ (manager.getText (330), "Off");
        EXPECT_TRUE (manager.isParameterLocked (330)) << "locked again once the restore is over";
    }
    root.deleteRecursively();
}
