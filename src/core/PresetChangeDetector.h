#pragma once

#include "content/AsyncNotification.h"
#include "core/PresetKind.h"
#include "parameters/Parameter.h"

#include <atomic>

class ParameterManager;
class StringParameter;

/** Marks a preset kind as modified: the first change of one of the kind's parameters after a
    load puts "*" in front of the kind's preset name; changing the value back does not remove it.
    The change may come from any thread (host automation, MIDI control on the audio thread); the
    name is written later on the message thread. Locked parameters and changes made while a
    preset of the kind loads mark nothing. */
class PresetChangeDetector : public Parameter::Listener
{
public:
    /** Listens to every existing parameter inside the kind's ranges. The kind's preset-name
        parameter is marked only when it is a StringParameter. */
    PresetChangeDetector (const PresetKind& kind, ParameterManager& manager);
    ~PresetChangeDetector() override;

    PresetChangeDetector (const PresetChangeDetector&) = delete;
    PresetChangeDetector& operator= (const PresetChangeDetector&) = delete;

    /** Any thread: asks for the marker unless the parameter is locked or a load is running. */
    void parameterChanged (Parameter* parameter) override;

    /** Message thread: puts "*" in front of the name unless it is there already. */
    void markNameChanged();

    void setSuspended (bool shouldBeSuspended) noexcept { suspended.store (shouldBeSuspended ? 1 : 0); }
    bool isSuspended() const noexcept { return suspended.load() != 0; }

    /** Whether a marker is waiting for the message thread. */
    bool isMarkPending() const noexcept { return notification.isPending(); }
    /** Drops a marker that has not been written yet. */
    void cancelPendingMark() { notification.cancel(); }

    StringParameter* getNameParameter() const noexcept { return nameParameter; }

private:
    ParameterManager& manager;
    StringParameter* nameParameter = nullptr;
    std::atomic<int> suspended { 0 };
    AsyncNotification notification;

    JUCE_LEAK_DETECTOR (PresetChangeDetector)
};
