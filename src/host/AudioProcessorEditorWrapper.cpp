#include "host/AudioProcessorEditorWrapper.h"

#include "gui/BasePluginEditor.h"
#include "gui/XImageReleaseRoundTrip.h"

AudioProcessorEditorWrapper::AudioProcessorEditorWrapper (juce::AudioProcessor& processorToUse, BasePluginEditor& editorToShow)
    : juce::AudioProcessorEditor (processorToUse),
      editor (&editorToShow)
{
    // Every window of ours (the host's, and the menus, tooltips and call-outs the editor opens)
    // comes after this one is made.
    XImageReleaseRoundTrip::install();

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

void AudioProcessorEditorWrapper::resized()
{
    // The Standalone's window takes the size its window system reports. A report older than a
    // resize the window manager has not carried out yet (the window's first placement, say) gives
    // the window back its previous size, and the window lays us out at it: the editor would sit
    // in a window of the wrong height for good. While our resize is under way the editor's size
    // is asked for again, a few times at most, so a window manager that will not take it cannot
    // keep the two at it.
    if (resizeSettler.isFollowing() && reassertionsLeft > 0 && getLocalBounds() != getEditorArea())
    {
        --reassertionsLeft;
        triggerAsyncUpdate();
    }
}

void AudioProcessorEditorWrapper::handleAsyncUpdate()
{
    takeEditorSize();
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
    reassertionsLeft = maximumReassertions;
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

juce::Rectangle<int> AudioProcessorEditorWrapper::getEditorArea() const
{
    if (editor == nullptr)
        return getLocalBounds();

    int width = editor->getWidth();
    int height = editor->getHeight();

    // Outside AAX the editor draws itself scaled down by its system scale.
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_AAX)
    {
        const double factor = 1.0 / (double) editor->systemScale;
        width = (int) ((double) width * factor);
        height = (int) ((double) height * factor);
    }
    return { width, height };
}

void AudioProcessorEditorWrapper::takeEditorSize()
{
    const auto area = getEditorArea();
    if (area == getLocalBounds())
        return;
    setSize (area.getWidth(), area.getHeight());

    // The Standalone's window is ours, and JUCE's own loop reads its X events: the resize just
    // asked of it is seen through until the window has its size and its Expose was handled.
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        resizeSettler.follow (*this);
}
