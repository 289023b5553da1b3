// The audio thread allocates nothing and takes no lock but one hold of the core lock per block: a
// second of blocks through the host adapter with host automation, learnt MIDI controllers (text
// parameters among them) and a processing-quality flip while the editor is open; blocks of
// automation, controllers and notes counted lock by lock.

#include <gtest/gtest.h>

#include "core/BasePlugin.h"
#include "host/PluginAudioProcessor.h"
#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/MessagePump.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <thread>
#include <vector>

using TestSupport::AllocationCounter;
using TestSupport::LockCounter;

namespace
{
/** Puts the first automatable parameters in registration order into host slots 0 to count - 1
    (the map starts empty); answers their host parameters. */
std::vector<juce::AudioProcessorParameter*> automateSlots (PluginAudioProcessor& processor, int count)
{
    auto& plugin = processor.getPlugin();
    auto& manager = plugin.getParameterManager();
    std::vector<juce::AudioProcessorParameter*> automated;
    for (int slot = 0, next = 0; slot < count; ++slot)
    {
        for (; plugin.getHostSlotParameter (slot) == nullptr && next < manager.getNumParameters(); ++next)
            if (auto* parameter = manager.getParameterAt (next); parameter->isAutomatable() && plugin.findHostSlot (parameter) < 0)
                plugin.assignHostSlot (slot, parameter, false);
        if (plugin.getHostSlotParameter (slot) != nullptr)
            automated.push_back (processor.getParameters()[slot]);
    }
    return automated;
}
} // namespace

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

TEST (AudioThreadLocks, BlocksOfAutomationControllersAndNotesHoldTheCoreLockOnceEachAndTakeNoOtherLockOfOurs)
{
    if (! LockCounter::isAvailable())
        GTEST_SKIP() << "ThreadSanitizer keeps the lock functions to itself";

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<PluginAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    auto& plugin = processor->getPlugin();
    auto& manager = plugin.getParameterManager();

    std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditor());
    ASSERT_NE (window, nullptr);

    // 48 automated slots; controllers 0 to 7 drive eight of their parameters, whose new values
    // go back to the host through JUCE's own listener locks.
    constexpr int numSlots = 48;
    const auto automated = automateSlots (*processor, numSlots);
    ASSERT_EQ (automated.size(), (size_t) numSlots);
    auto& map = plugin.getMidiControlMap();
    std::vector<juce::AudioProcessorParameter*> echoed;
    for (int slot = 0; slot < numSlots && echoed.size() < 8; ++slot)
        if (auto* parameter = plugin.getHostSlotParameter (slot);
            manager.canBeMidiControlled (parameter) && dynamic_cast<StringParameter*> (parameter) == nullptr)
        {
            map.assign (parameter, (int) echoed.size());
            echoed.push_back (automated[(size_t) slot]);
        }
    ASSERT_EQ (echoed.size(), 8u);

    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 256;
    processor->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    // Which mutex is which: the core lock's, taken once here, and JUCE's listener locks, which a
    // value sent to the host takes.
    const void* coreMutex = nullptr;
    {
        const LockCounter::Scope counting;
        {
            const CoreLock::Scoped hold (plugin.getCoreLock(), CoreLock::messageSide);
        }
        const auto counts = counting.getCounts();
        ASSERT_EQ (counts.numEntries, 1u) << "the core lock is one mutex, taken once";
        ASSERT_EQ (counts.entries[0].count, 1u);
        coreMutex = counts.entries[0].mutex;
    }
    std::set<const void*> listenerMutexes;
    {
        const LockCounter::Scope counting;
        for (auto* hostParameter : echoed)
            hostParameter->sendValueChangedMessageToListeners (hostParameter->getValue());
        const auto counts = counting.getCounts();
        for (size_t e = 0; e < counts.numEntries; ++e)
            if (counts.entries[e].mutex != coreMutex)
                listenerMutexes.insert (counts.entries[e].mutex);
    }
    ASSERT_FALSE (listenerMutexes.empty()) << "the counter sees JUCE's listener locks";

    constexpr int numBlocks = 400;
    LockCounter::Counts counts;
    float peak = 0.0f;
    std::thread audio ([&]
    {
        // One block first: whatever a first block sets up lazily is not the steady state.
        processor->processBlock (buffer, midi);

        const LockCounter::Scope counting;
        for (int block = 0; block < numBlocks; ++block)
        {
            // The host's automation comes on the audio thread before the block, as VST3's does.
            const float phase = (float) (block % 64) / 63.0f;
            for (size_t p = 0; p < automated.size(); ++p)
                automated[p]->setValue (std::fmod (phase + (float) p * 0.02f, 1.0f));

            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block % 12, (juce::uint8) 100), (block * 37) % blockSize);
            midi.addEvent (juce::MidiMessage::noteOn (1, 38 + block % 9, (juce::uint8) 80), (block * 11 + 128) % blockSize);
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (block + 6) % 12), (block * 5) % blockSize);
            for (int controller = 0; controller < (int) echoed.size(); ++controller)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, (block * 3 + controller * 9) % 128),
                               (controller * 29 + block) % blockSize);
            processor->processBlock (buffer, midi);
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                peak = juce::jmax (peak, buffer.getMagnitude (channel, 0, blockSize));
        }
        counts = counting.getCounts();
    });
    audio.join();

    const auto coreHolds = counts.getCount (coreMutex);
    std::size_t listenerLocks = 0;
    for (const auto* mutex : listenerMutexes)
        listenerLocks += counts.getCount (mutex);
    std::set<const void*> known (listenerMutexes);
    known.insert (coreMutex);
    const auto otherLocks = counts.getTotalExcept (known);
    std::printf ("audio thread, per block: %.2f lock calls: %.2f of the core lock, %.2f JUCE listener locks, %.2f others\n",
                 (double) counts.getTotal() / numBlocks, (double) coreHolds / numBlocks,
                 (double) listenerLocks / numBlocks, (double) otherLocks / numBlocks);

    EXPECT_GT (peak, 0.01f) << "the notes sounded";
    EXPECT_EQ (coreHolds, (size_t) numBlocks) << "one hold of the core lock per block";
    EXPECT_EQ (otherLocks, 0u) << "locks other than the core lock's and JUCE's parameter-listener locks";
    EXPECT_GT (listenerLocks, 0u) << "the controllers' values went back to the host";

    processor->releaseResources();
    window.reset();
}
