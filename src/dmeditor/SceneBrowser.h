#pragma once

#include "browser/ContentBrowser.h"

#include <utility>
#include <vector>

class ScenePreset;

/** The browser of scenes. Beside a scene that used the internal sequencer, the item pane lists the
    scene's patterns that hold steps (`PatternAllocationComp`); everything else is the content
    browser's. */
class SceneBrowser : public ContentBrowser
{
public:
    explicit SceneBrowser (BasePluginEditor& owner);
    ~SceneBrowser() override;

    /** The list of the stored scene's non-empty patterns; none for an item without a name, one of
        a source that holds no scenes, a scene without the internal sequencer or without steps. */
    std::unique_ptr<juce::Component> createExtraInfoComponent (const ContentItem& item) override;

    /** The (slot label, name) of each pattern of the scene's bank that holds a step, in bank
        order; slots read "A01" ... "D12". */
    static std::vector<std::pair<juce::String, juce::String>> nonEmptyPatterns (const ScenePreset& scene);
    /** "A01" for index 0 ... "D12" for index 47. */
    static juce::String slotLabel (int patternIndex);
};
