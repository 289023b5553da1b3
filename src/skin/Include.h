#pragma once

#include "skin/WidgetIcon.h"

class Skin;

/** Embeds the main panel of another description of the same skin ("source" + ".orvogui") at its
    position. A source already being built further up (a description including itself, directly
    or through others) is refused and the include stays empty: 100 x 100 with its placeholder and
    a black outline, so the skin author sees the gap. */
class Include : public juce::Component,
                public WidgetIcon
{
public:
    Include (const juce::ValueTree& element, Skin& skin);
    ~Include() override;

    void paint (juce::Graphics&) override;

    juce::Component* getContent() const noexcept { return content.get(); }

    /** The entry name of the description the element includes. */
    static juce::String getSourceEntryName (const juce::ValueTree& element);

private:
    std::unique_ptr<juce::Component> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Include)
};
