#include "host/AudioProcessorEditorWrapper.h"

#include "gui/BasePluginEditor.h"

AudioProcessorEditorWrapper::AudioProcessorEditorWrapper (juce::AudioProcessor& processorToUse, BasePluginEditor& editorToShow)
    : juce::AudioProcessorEditor (processorToUse),
      editor (editorToShow)
{
    if (! editor.wasShownOnce())
    {
        editor.setShownOnce();
        const auto current = editor.getCurrentSkin();
        const auto wanted = editor.getWantedSkin();
        if (! current.theme.equalsIgnoreCase (wanted.theme) || ! current.name.equalsIgnoreCase (wanted.name))
            editor.loadRequestedSkin (false);
    }

    editor.setVisible (true);
    addAndMakeVisible (editor);
    takeEditorSize();
}

AudioProcessorEditorWrapper::~AudioProcessorEditorWrapper()
{
    editor.setVisible (false);
    removeChildComponent (&editor);
}

void AudioProcessorEditorWrapper::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void AudioProcessorEditorWrapper::childBoundsChanged (juce::Component*)
{
    takeEditorSize();
}

void AudioProcessorEditorWrapper::takeEditorSize()
{
    int width = editor.getWidth();
    int height = editor.getHeight();

    // Outside AAX the editor draws itself scaled down by its system scale.
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_AAX)
    {
        const double factor = 1.0 / (double) editor.getSystemScale();
        width = (int) ((double) width * factor);
        height = (int) ((double) height * factor);
    }
    setSize (width, height);
}
