#include "host/AudioProcessorEditorWrapper.h"

#include "gui/BasePluginEditor.h"

AudioProcessorEditorWrapper::AudioProcessorEditorWrapper (juce::AudioProcessor& processorToUse, BasePluginEditor& editorToShow)
    : juce::AudioProcessorEditor (processorToUse),
      editor (&editorToShow)
{
    if (! editorToShow.openedOnce)
    {
        editorToShow.openedOnce = true;
        SkinEntry current;
        {
            const juce::ScopedLock lock (editorToShow.skinLock);
            current = editorToShow.currentSkin;
        }
        if (! current.isSameSkin (editorToShow.requestedSkin))
            editorToShow.loadRequestedSkin (false);
    }

    editorToShow.setVisible (true);
    addAndMakeVisible (editorToShow);
    takeEditorSize();
}

AudioProcessorEditorWrapper::~AudioProcessorEditorWrapper()
{
    if (editor != nullptr)
    {
        editor->setVisible (false);
        removeChildComponent (editor.getComponent());
    }
}

void AudioProcessorEditorWrapper::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void AudioProcessorEditorWrapper::childBoundsChanged (juce::Component*)
{
    // A host's container hands our size on to the host's window. Until the host has put that
    // container on its window (VST3: the view's attached()), JUCE's Linux plug-ins run their
    // messages on a thread of their own, and an editor resize made there (the height following
    // "Int Seq") would call the host from that thread, into a window the host is still making.
    // The size then waits until the container is on the window; the host asks for it meanwhile.
    if (insideUnattachedContainer())
        return;
    takeEditorSize();
}

void AudioProcessorEditorWrapper::parentHierarchyChanged()
{
    if (! insideUnattachedContainer())
        takeEditorSize();
}

bool AudioProcessorEditorWrapper::insideUnattachedContainer() const
{
    return getParentComponent() != nullptr && getPeer() == nullptr;
}

void AudioProcessorEditorWrapper::takeEditorSize()
{
    if (editor == nullptr)
        return;

    int width = editor->getWidth();
    int height = editor->getHeight();

    // Outside AAX the editor draws itself scaled down by its system scale.
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_AAX)
    {
        const double factor = 1.0 / (double) editor->systemScale;
        width = (int) ((double) width * factor);
        height = (int) ((double) height * factor);
    }
    setSize (width, height);
}
