#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** What the plug-in asks of its long-lived editor. The plug-in creates it once, starts it, hands
    it its part of the state document and stops it before deleting it; everything else is the
    editor's own business. The framework's editor implements it in the GUI layer, so the plug-in
    never depends on the editor's classes. Message thread, like the editor itself. */
class PluginEditorInterface
{
public:
    using HostDisplayChange = std::function<void (const juce::AudioProcessorListener::ChangeDetails&)>;

    virtual ~PluginEditorInterface() = default;

    /** Right after creation: the editor sets itself up and starts its tick; host-display changes
        it wants reported go through the given function. */
    virtual void startEditor (HostDisplayChange onHostDisplayChange) = 0;
    /** Before deletion: the editor's tick stops. */
    virtual void stopEditor() = 0;

    /** Name of the editor's element in the state document. */
    virtual juce::String getStateElementName() = 0;
    /** A new editor element; editorFlags 1 when it goes to the default-state file. */
    virtual std::unique_ptr<juce::XmlElement> createStateXml (int editorFlags) = 0;
    /** Applies an editor element; false (and nothing changed) for any other element. */
    virtual bool restoreState (const juce::XmlElement& element) = 0;
};
