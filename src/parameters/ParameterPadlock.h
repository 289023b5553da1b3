#pragma once

#include "parameters/Parameter.h"

/** Marks parameters that keep their values while presets are applied. The locked flag and the
    index test are separate: the owner combines them. Listeners learn of a flag change on the
    message thread. */
class ParameterPadlock : public juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void padlockChanged (ParameterPadlock* padlock) = 0;
    };

    ParameterPadlock() = default;
    ~ParameterPadlock() override;

    virtual bool isIndexLocked (int index) const = 0;
    virtual bool isParameterLocked (const Parameter* parameter) const = 0;

    /** Any thread; a change of the flag is announced once, later, on the message thread. */
    void setLocked (bool shouldBeLocked);
    bool isLocked() const noexcept { return locked.load() != 0; }

    /** Message thread only; a removal may happen from inside padlockChanged. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void handleAsyncUpdate() override;

private:
    juce::Array<Listener*> listeners;
    std::atomic<int> locked { 0 };

    JUCE_DECLARE_NON_COPYABLE (ParameterPadlock)
};
