// The walk through the whole plug-in (the host adapter with its Tamborel): a value restored from
// the state bytes as a host hands them over, and the parameters that act in the plug-in around
// the core (the Mute/Solo verdict, the processing quality it copies at every prepare).

#include "SoundPathWalk.h"

#include "dsp/blocks/SilenceWatch.h"
#include "engine/DrumMachineParameterManager.h"
#include "parameters/Parameter.h"
#include "parameters/ParameterManager.h"
#include "support/InstrumentRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace SoundPathWalk
{
using TestSupport::InstrumentOutput;
using TestSupport::InstrumentRig;

namespace
{
constexpr int outputChannels = 2 * OutputMixer::numOutputs;

/** A prepared instance of the whole plug-in, its first block rendered; handed the project before
    its first prepare, when one is given. The offline quality is heard in an offline render. */
std::unique_ptr<InstrumentRig> pluginRig (int index, const juce::MemoryBlock& project = {})
{
    auto instance = std::make_unique<InstrumentRig> (rate, blockSize, outputChannels, nullptr, project);
    if (index == offlineQuality)
    {
        instance->processor().setNonRealtime (true);
        instance->render (blockSize);
    }
    return instance;
}

int noteNumberOf (InstrumentRig& instance, int instrument) { return instance.plugin().getDrumMap().getFirstNote (instrument); }

void strikePluginNote (InstrumentRig& instance, const Stage& stage, int at = 0)
{
    instance.noteAt (at, noteNumberOf (instance, stage.instrument));
    if (stage.variant == Stage::choked)
        instance.noteAt (at + chokeAfter, noteNumberOf (instance, chokerOf (stage)));
}

void strikePluginWitness (InstrumentRig& instance, const Stage& stage, int numSamples)
{
    for (int at = 0; at < numSamples; at += witnessEvery)
        instance.noteAt (at, noteNumberOf (instance, witnessFor (stage)));
}

InstrumentOutput playPluginNote (InstrumentRig& instance, const Stage& stage, bool withWitness = false)
{
    strikePluginNote (instance, stage);
    if (withWitness)
        strikePluginWitness (instance, stage, noteLengthFor (stage));
    return instance.render (noteLengthFor (stage));
}

/** Every output the plug-in renders. */
Difference differenceOf (const InstrumentOutput& heard, const InstrumentOutput& expected)
{
    Difference d;
    for (size_t channel = 0; channel < heard.channels.size(); ++channel)
        for (size_t i = 0; i < heard.channels[channel].size(); ++i)
        {
            const double e = std::abs ((double) heard.channels[channel][i] - (double) expected.channels[channel][i]);
            if (! (e <= 0.0))
            {
                d.largest = std::max (d.largest, std::isfinite (e) ? e : 1.0e9);
                if (d.first < 0 || (int) i < d.first)
                    d.first = (int) i;
            }
        }
    return d;
}

void setNormalised (InstrumentRig& instance, int index, float normalised)
{
    auto* parameter = instance.plugin().getParameterManager().getParameter (index);
    ASSERT_NE (parameter, nullptr) << "the plug-in has no parameter " << index;
    parameter->setNormalisedValue (normalised, true);
}
} // namespace

PluginScene::PluginScene() = default;
PluginScene::~PluginScene() = default;

const InstrumentOutput& PluginScene::noteOf (const Stage& stage, int index)
{
    // An offline render runs at another quality: its note is its own.
    auto& kept = index == offlineQuality ? offlineNote : note;
    if (kept == nullptr)
    {
        const auto instance = pluginRig (index, sceneState);
        kept = std::make_unique<InstrumentOutput> (playPluginNote (*instance, stage));
    }
    return *kept;
}

juce::MemoryBlock PluginScene::stateWith (int index, float normalised)
{
    auto* parameter = holder->plugin().getParameterManager().getParameter (index);
    if (parameter == nullptr)
        return sceneState;
    const float before = parameter->getNormalisedValue();
    parameter->setNormalisedValue (normalised, true);
    auto state = holder->getState();
    parameter->setNormalisedValue (before, true);
    return state;
}

std::unique_ptr<PluginScene> makePluginScene (const Stage& stage, EngineRender& coreScene)
{
    auto scene = std::make_unique<PluginScene>();
    scene->holder = std::make_unique<InstrumentRig> (rate, blockSize, outputChannels);
    auto& manager = scene->holder->plugin().getParameterManager();
    auto& coreManager = coreScene.manager();
    for (int i = 0; i < coreManager.getNumParameters(); ++i)
    {
        const auto* coreParameter = coreManager.getParameterAt (i);
        if (coreParameter == nullptr)
            continue;
        const int index = coreParameter->getIndex();
        Stage placed;
        std::string reason;
        if (! stageOf (coreManager, index, placed, reason) || index >= 100000)
            continue;
        auto* parameter = manager.getParameter (index);
        if (parameter != nullptr && parameter->getNormalisedValue() != coreParameter->getNormalisedValue())
            parameter->setNormalisedValue (coreParameter->getNormalisedValue(), true);
    }
    // Each source heard on an output of its own, as the routing stage's scenes set their own.
    if (stage.kind != Stage::routing)
    {
        manager.getParameter (firstOutputRouting + OutputMixer::bus1Source)->setIntValue (2, true);
        manager.getParameter (firstOutputRouting + OutputMixer::bus2Source)->setIntValue (3, true);
        manager.getParameter (firstOutputRouting + OutputMixer::firstInstrumentSource + stage.instrument)->setIntValue (4, true);
    }
    manager.getParameter (firstInstrumentRoutingEnabled + witnessFor (stage))->setBoolValue (false, true);
    scene->sceneState = scene->holder->getState();
    return scene;
}

std::vector<CaseResult> restoredThroughPlugin (const Stage& stage, PluginScene& scene, int index, float to)
{
    const auto project = scene.stateWith (index, to);
    // As a host reopens the project: the instance is handed the bytes before its first prepare.
    // It renders what the restored ones render before their note (a block after the first).
    const auto reference = pluginRig (index, project);
    reference->render (blockSize);
    const auto expected = playPluginNote (*reference, stage);

    // A prepared instance that runs its blocks on a thread of the host's, handed the same bytes
    // there (a single-threaded host, an offline render) or on the message thread.
    std::vector<CaseResult> results;
    for (const bool onBlockThread : { true, false })
    {
        const auto restored = pluginRig (index);
        const auto onTheBlockThread = [] (const std::function<void()>& work) {
            std::thread blocks (work);
            blocks.join();
        };
        InstrumentOutput heard;
        if (onBlockThread)
        {
            // One thread throughout: a thread that ran a block is the one the host runs them on.
            onTheBlockThread ([&] {
                restored->render (blockSize);
                restored->setState (project);
                heard = playPluginNote (*restored, stage);
            });
        }
        else
        {
            onTheBlockThread ([&restored] { restored->render (blockSize); });
            restored->setState (project);
            onTheBlockThread ([&] { heard = playPluginNote (*restored, stage); });
        }
        results.push_back ({ onBlockThread ? Moment::restoredOnBlockThread : Moment::restoredOnMessageThread, differenceOf (heard, expected) });
    }
    return results;
}

WalkResult walkThroughPlugin (const Stage& stage, const Scene& scene, PluginScene& pluginScene, int index, float to)
{
    WalkResult result;
    auto& results = result.cases;
    const auto project = pluginScene.stateWith (index, to);

    // Had from the start: an instance that opened the project with the value.
    const auto fresh = pluginRig (index, project);
    const auto expected = playPluginNote (*fresh, stage);
    result.changesTheNote = differenceOf (pluginScene.noteOf (stage, index), expected).first >= 0;

    // (a)
    for (auto& restored : restoredThroughPlugin (stage, pluginScene, index, to))
        results.push_back (restored);

    // (b) Set right before the note, as a widget sets it, while other sound runs.
    {
        const auto changed = pluginRig (index, pluginScene.sceneState);
        const auto allAlong = pluginRig (index, project);
        for (auto* instance : { changed.get(), allAlong.get() })
        {
            strikePluginWitness (*instance, stage, preRoll);
            instance->render (preRoll);
        }
        setNormalised (*changed, index, to);
        const auto heard = playPluginNote (*changed, stage, true);
        results.push_back ({ Moment::setWhileOtherSoundRuns, differenceOf (heard, playPluginNote (*allAlong, stage, true)) });
    }

    // (c) Set right after the host prepared again.
    {
        const auto changed = pluginRig (index, pluginScene.sceneState);
        const auto allAlong = pluginRig (index, project);
        for (auto* instance : { changed.get(), allAlong.get() })
        {
            instance->prepare (passingRate, blockSize);
            instance->prepare (rate, blockSize);
        }
        setNormalised (*changed, index, to);
        const auto heard = playPluginNote (*changed, stage);
        results.push_back ({ Moment::setAfterPrepare, differenceOf (heard, playPluginNote (*allAlong, stage)) });
    }

    // (d) The first note against the same note after a second of silence.
    {
        const auto later = pluginRig (index, project);
        later->render (oneSecond);
        const auto afterASecond = playPluginNote (*later, stage);
        const auto evenLater = pluginRig (index, project);
        evenLater->render (2 * oneSecond);
        result.timeInvariant = differenceOf (afterASecond, playPluginNote (*evenLater, stage)).first < 0;
        if (result.timeInvariant)
            results.push_back ({ Moment::firstAgainstLater, differenceOf (expected, afterASecond) });
    }

    // (e) Set late in the silence after the note's sound, against the twin set at its start.
    {
        const auto late = pluginRig (index, pluginScene.sceneState);
        const auto early = pluginRig (index, pluginScene.sceneState);
        for (auto* instance : { late.get(), early.get() })
        {
            strikePluginNote (*instance, stage);
            strikePluginWitness (*instance, stage, silentFromFor (stage, scene));
            instance->render (silentFromFor (stage, scene));
        }
        setNormalised (*early, index, to);
        for (auto* instance : { late.get(), early.get() })
        {
            strikePluginWitness (*instance, stage, quietStretchFor (stage, scene));
            instance->render (quietStretchFor (stage, scene));
        }
        setNormalised (*late, index, to);
        const auto heard = playPluginNote (*late, stage, true);
        // What the first note leaves under the silence threshold counts as silence (as on the core).
        results.push_back ({ Moment::setLateInTheGap, differenceOf (heard, playPluginNote (*early, stage, true)), residueFor (stage) });
    }
    return result;
}
} // namespace SoundPathWalk
