#pragma once

#include "parameters/Parameter.h"

#include <atomic>
#include <cstdint>

/** Free text (preset names and other texts); the numbers are read from the start of the text.
    The text is guarded by a read-write lock, so unlike the number kinds its getters copy under
    a lock and its text setters allocate.

    A number set off the message thread (a learnt MIDI controller or host automation on the audio
    thread) is not written there: it is kept in one atomic word, which the getters read from then
    on, and the plug-in's sweeper writes its text on the message thread, notifying then as asked.
    A text set in between wins over the number waiting. A parameter that no sweeper serves (one
    built outside a plug-in) writes at once on every thread. */
class StringParameter : public Parameter
{
public:
    StringParameter (int index, const juce::String& name, const juce::String& initialText);
    StringParameter (const StringParameter& prototype, int index, const juce::String& name);

    std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;

    float getValue() const override;
    float getNormalisedValue() const override;
    int getIntValue() const override;
    /** True when the leading integer of the text is not 0, or the text is one of the true texts
        that setBoolValue writes. */
    bool getBoolValue() const override;
    juce::String getText() const override;
    juce::var getValueAsVar() const override;

    void setValue (float value, bool notify) override;
    void setNormalisedValue (float normalised, bool notify) override;
    void setIntValue (int value, bool notify) override;
    void setBoolValue (bool value, bool notify) override;
    void setFromText (const juce::String& text, bool notify) override;
    void copyValueFrom (const Parameter& source, bool notify) override;

private:
    enum class NumberKind : std::uint64_t
    {
        none = 0,
        decimal,
        integer,
        boolean
    };

    /** Off the message thread with a sweeper: keeps the number for the sweep and returns true;
        otherwise false, and the caller writes the text now. */
    bool deferNumber (NumberKind kind, std::uint32_t bits, bool notify) noexcept;
    void applyDeferredValue() override;
    void writeText (const juce::String& newText, bool notify, bool changed);
    static juce::String textOfNumber (NumberKind kind, std::uint32_t bits);

    juce::ReadWriteLock lock;
    juce::String text;
    // The number waiting for the sweep: its kind in bits 33.., the notify flag in bit 32 and the
    // float's bits or the int in the low 32 bits; 0 when none waits.
    std::atomic<std::uint64_t> deferredNumber { 0 };
};
