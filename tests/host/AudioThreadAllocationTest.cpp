// The audio thread allocates nothing: a second of blocks through the host adapter with host
// automation, learnt MIDI controllers (text parameters among them) and a processing-quality flip
// while the editor is open. Its locks are counted in AudioThreadLocksTest.

#include <gtest/gtest.h>

#include "core/BasePlugin.h"
#include "host/PluginAudioProcessor.h"
#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "HostSlotAutomation.h"

#include <cmath>
#include <thread>
#include <vector>

using TestSupport::AllocationCounter;
using HostSlotAutomation::automateSlots;

TEST (AudioThreadAllocation, ASecondOfAutomationControllersAndAQualityFlipAllocatesNothing)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<PluginAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    auto& plugin = processor->getPlugin();
    auto& manager = plugin.getParameterManager();

    std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditor());
    ASSERT_NE (window, nullptr);

    // 50 automatable parameters in host slots 0 to 49, and 50 parameters on controllers 0 to 49.
    const auto automated = automateSlots (*processor, 50);
    ASSERT_EQ (automated.size(), 50u);

    // Text parameters ("Preset Name" and the like) on the first controllers, then value
    // parameters: a controller value turned into text is kept for the message thread.
    auto& map = plugin.getMidiControlMap();
    std::vector<StringParameter*> texts;
    for (int i = 0; i < manager.getNumParameters(); ++i)
        if (auto* text = dynamic_cast<StringParameter*> (manager.getParameterAt (i)); text != nullptr && manager.canBeMidiControlled (text))
            texts.push_back (text);
    ASSERT_FALSE (texts.empty());
    ASSERT_LT (texts.size(), 50u);
    int learnt = 0;
    for (auto* text : texts)
        map.assign (text, learnt++);
    for (int i = 0; i < manager.getNumParameters() && learnt < 50; ++i)
        if (auto* parameter = manager.getParameterAt (i); manager.canBeMidiControlled (parameter)
                                                          && dynamic_cast<StringParameter*> (parameter) == nullptr)
            map.assign (parameter, learnt++);
    ASSERT_EQ (learnt, 50);

    // What each text parameter is told, on whichever thread: the product may put a preset name
    // back afterwards, so the text seen at the notification is what shows the controller's value.
    struct TextWatcher : public Parameter::Listener
    {
        void parameterChanged (Parameter* parameter) override
        {
            if (texts.isEmpty())
                onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
            texts.add (parameter->getText());
        }
        juce::StringArray texts;
        bool onMessageThread = false;
    };
    std::vector<std::unique_ptr<TextWatcher>> watchers;
    for (auto* text : texts)
    {
        watchers.push_back (std::make_unique<TextWatcher>());
        text->addSyncListener (watchers.back().get());
    }

    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 256;
    processor->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    std::size_t allocations = 0;
    int blocks = 0;
    std::thread audio ([&]
    {
        // One block first: whatever a first block sets up lazily is not the steady state.
        processor->processBlock (buffer, midi);

        const AllocationCounter::Scope counting;
        for (int sample = 0; sample < (int) sampleRate; sample += blockSize, ++blocks)
        {
            const float phase = (float) (blocks % 64) / 63.0f;
            for (size_t p = 0; p < automated.size(); ++p)
                automated[p]->setValue (std::fmod (phase + (float) p * 0.02f, 1.0f));

            midi.clear();
            for (int controller = 0; controller < 50; ++controller)
            {
                const auto message = juce::MidiMessage::controllerEvent (1, controller, (blocks * 7 + controller) % 128);
                midi.addEvent (message, controller);
                map.handleController (message);
            }

            // The host leaves real time for a stretch and comes back: the quality follows.
            processor->setNonRealtime ((blocks / 40) % 2 == 1);
            processor->processBlock (buffer, midi);
        }
        allocations = counting.getCount();
    });
    audio.join();

    EXPECT_GT (blocks, 170);
    EXPECT_EQ (allocations, 0u) << "the audio thread allocated";

    // What the audio thread raised is delivered on the message thread, with the editor open:
    // each learnt text parameter is told there of the text of its controller's last value.
    plugin.getSweeper().sweep();
    TestSupport::pumpMessages();
    const int lastBlock = blocks - 1;
    for (size_t controller = 0; controller < texts.size(); ++controller)
    {
        SCOPED_TRACE (texts[controller]->getName().toStdString());
        StringParameter reference (0, "Reference", {});
        reference.setNormalisedValue ((float) ((lastBlock * 7 + (int) controller) % 128) * MidiControlMap::controllerScale, false);
        const auto& seen = watchers[controller]->texts;
        ASSERT_FALSE (seen.isEmpty());
        EXPECT_TRUE (watchers[controller]->onMessageThread);
        // The kind's modified mark may come first, made from the number's text.
        EXPECT_EQ (seen[0].startsWithChar ('*') ? seen[0].substring (1) : seen[0], reference.getText());
        texts[controller]->removeSyncListener (watchers[controller].get());
    }
    processor->releaseResources();
    window.reset();
}
