#pragma once

#include "gui/QueuedEventsHandOver.h"
#include "gui/WindowResizeSettler.h"

#include <juce_audio_processors/juce_audio_processors.h>

class BasePluginEditor;

/** The editor the host sees each time it opens the plug-in window. It shows the plug-in's own
    long-lived editor and only hides it when the window goes. */
class AudioProcessorEditorWrapper : public juce::AudioProcessorEditor,
                                    private juce::AsyncUpdater
{
public:
    AudioProcessorEditorWrapper (juce::AudioProcessor& processor, BasePluginEditor& editor);
    ~AudioProcessorEditorWrapper() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void parentHierarchyChanged() override;

private:
    void handleAsyncUpdate() override;
    /** The area the editor takes in us: its own size, scaled down by its system scale outside AAX. */
    juce::Rectangle<int> getEditorArea() const;
    void takeEditorSize();
    /** Whether a size of ours would reach a host container that is not on a window yet. */
    bool insideUnattachedContainer() const;

    // The editor lives as long as its plug-in; the pointer only guards a window that outlives it.
    juce::Component::SafePointer<BasePluginEditor> editor;
    WindowResizeSettler resizeSettler;
    // Every window of ours shows the editor through this wrapper, in every format; the menus,
    // choosers and call-outs the editor opens come up over it. Xlib's queue is one for the whole
    // connection, so its window's vertical blanks hand over what waits for all of them.
    QueuedEventsHandOver queuedEventsHandOver { *this };
    static constexpr int maximumReassertions = 3;
    int reassertionsLeft = maximumReassertions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorEditorWrapper)
};
