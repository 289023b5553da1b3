#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's calls into the plug-in-format wrapper that hosts it, through its processor: the
    host-display notice, the latency, and the host slots' values and gestures. The host adapter
    gives the plug-in one that decides when the wrapper may be called (WrapperCallGate, in the
    host layer, states the rule); a plug-in without one calls its processor itself, on the
    message thread only. Every call may come from any thread. */
class WrapperCalls
{
public:
    virtual ~WrapperCalls() = default;

    /** The host is to read again what the details name. */
    virtual void updateHostDisplay (const juce::AudioProcessorListener::ChangeDetails& details) = 0;
    /** The plug-in's latency may differ from what the host was told; the figure is read
        (BasePlugin::readLatencySamples) when the host is told. */
    virtual void latencyChanged() = 0;
    /** The parameter in the host slot changed, not by the host. */
    virtual void slotValueChanged (int slot, float normalisedValue) = 0;
    /** A gesture on the slot's parameter began or ended. */
    virtual void slotGestureChanged (int slot, bool starting) = 0;
};
