#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The host's side of a plug-in editor window: closing it safely and moving the plug-in's window
    inside it. Xlib is kept out of the tests' sources. */
namespace HostEditorWindow
{
/** Closes the host's window on the plug-in's editor. JUCE's X embedding, which the VST3 and LV2
    hosts use, queues a call holding a plain pointer to itself for each configure event of the
    plug-in's window it reads; a window deleted with such a call still queued has that call run on
    freed memory. So the plug-in windows the host's window holds are let go first, and the window
    is deleted by a call queued after every call the embedding may have queued. */
void close (juce::AudioPluginInstance& plugin, std::unique_ptr<juce::AudioProcessorEditor>& window);

/** Moves each plug-in window embedded in the host's window by one pixel, through a connection to
    the X server of its own, and returns once the server has done so: the host's X connection then
    has a configure event of each waiting. Returns how many windows were moved. */
int movePlugInWindows (juce::AudioProcessorEditor& window);

/** What the screen shows of the host's window, read back from the X server through a connection
    of its own (the plug-in windows embedded in it included, as a user sees them), clipped to the
    screen. A null image when the window is not on the screen. */
juce::Image readBackFromScreen (juce::Component& window);
} // namespace HostEditorWindow
