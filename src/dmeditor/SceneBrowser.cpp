/*
 * Builds the extra pane the scene browser shows beside an item. For a named item whose source is a
 * SceneContent, the stored scene is loaded into a local ScenePreset. When isIntSeqOn is set and at
 * least one pattern holds steps, nonEmptyPatterns and slotLabel turn that scene's bank into
 * (label, name) pairs for a PatternAllocationComp.
 */
#include "dmeditor/SceneBrowser.h"

#include "dmeditor/PatternAllocationComp.h"
#include "engine/PatternBank.h"
#include "engine/SceneContent.h"
#include "engine/ScenePreset.h"

SceneBrowser::SceneBrowser (BasePluginEditor& owner) : ContentBrowser (owner, 0, { "scene", "preset", "presets" }) {}

SceneBrowser::~SceneBrowser() = default;

juce::String SceneBrowser::slotLabel (int patternIndex)
{
    // Each bank letter covers twelve slots. For example, index 13 gives 'A' + 1 = 'B', and 13 % 12
    // + 1 = 2 pads to "02", so the label is "B02".
    const auto bank = (juce::juce_wchar) ('A' + patternIndex / 12);
    return juce::String::charToString (bank) + juce::String (patternIndex % 12 + 1).paddedLeft ('0', 2);
}

std::vector<std::pair<juce::String, juce::String>> SceneBrowser::nonEmptyPatterns (const ScenePreset& scene)
{
    std::vector<std::pair<juce::String, juce::String>> pairs;
    const auto& bank = scene.getBank();
    for (int index = 0; index < PatternBank::numPatterns; ++index)
        if (const auto& pattern = bank.getPattern (index); ! pattern.isEmpty())
            pairs.emplace_back (slotLabel (index), pattern.getName());
    return pairs;
}

std::unique_ptr<juce::Component> SceneBrowser::createExtraInfoComponent (const ContentItem& item)
{
    if (item.name.isEmpty())
        return nullptr;
    // Items from any other kind of source get no pane, since only a SceneContent can load a scene.
    auto* scenes = dynamic_cast<SceneContent*> (item.source);
    if (scenes == nullptr)
        return nullptr;

    // Read only to be looked at: the scene is never applied.
    ScenePreset scene;
    scenes->loadScene (scene, item.name);
    if (! scene.isIntSeqOn())
        return nullptr;
    const auto pairs = nonEmptyPatterns (scene);
    if (pairs.empty())
        return nullptr;
    return std::make_unique<PatternAllocationComp> (pairs);
}
