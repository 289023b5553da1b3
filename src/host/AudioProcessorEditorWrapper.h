#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class BasePluginEditor;

/** The editor the host sees each time it opens the plug-in window. It shows the plug-in's own
    long-lived editor and only hides it when the window goes. */
class AudioProcessorEditorWrapper : public juce::AudioProcessorEditor
{
public:
    AudioProcessorEditorWrapper (juce::AudioProcessor& processor, BasePluginEditor& editor);
    ~AudioProcessorEditorWrapper() override;

    void paint (juce::Graphics& g) override;
    void childBoundsChanged (juce::Component* child) override;
    void parentHierarchyChanged() override;

private:
    void takeEditorSize();
    /** Whether a size of ours would reach a host container that is not on a window yet. */
    bool insideUnattachedContainer() const;

    // The editor lives as long as its plug-in; the pointer only guards a window that outlives it.
    juce::Component::SafePointer<BasePluginEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorEditorWrapper)
};
