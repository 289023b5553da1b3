#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class Parameter;
class ParameterManager;

/** Lets MIDI continuous controllers move parameters: each of the 128 controller numbers drives at
    most one parameter and a parameter is driven by at most one controller. Filled from ".ccmap"
    files, from the state document and by MIDI learn.

    The slots and the learn target are atomic pointers: the message thread assigns and learns (a
    state load may read a map on the host's thread), the audio thread reads the slots and, while
    learning, moves the target between them. A learn step of the audio thread and every change
    the other threads make (assign, readFromXml, start, end and cancel of learning) exclude each
    other through one busy word: the audio thread only tries it, and when another thread holds it
    that controller moves its parameter without a learn step; the other threads wait for it, which
    lasts at most one learn step of a few stores. Nothing here takes a lock, waits or allocates on
    the audio thread. */
class MidiControlMap
{
public:
    static constexpr int numControllers = 128;
    /** 1 / 127 in single precision: a controller value as a normalised value. */
    static constexpr float controllerScale = 0.007874016f;

    explicit MidiControlMap (ParameterManager& manager);

    /** Called on the message thread when learning starts. */
    std::function<void()> onLearnStarted;
    /** Called on the message thread when learning ends or is cancelled. */
    std::function<void()> onLearnEnded;

    const juce::String& getName() const noexcept { return name; }
    void setName (const juce::String& newName) { name = newName; }

    /** Moves the parameter to the controller (replacing what the controller drove); a controller
        of -1 only removes it. Returns the controller the parameter had before, or -1. */
    int assign (Parameter* parameter, int controller);
    /** The controller that drives the parameter, or -1. */
    int findController (const Parameter* parameter) const;
    /** The parameter a controller drives; null when none or the number is outside 0-127. */
    Parameter* getParameterForController (int controller) const;

    /** Audio thread: one controller message. While learning, the learn target moves to this
        controller; then the controller's parameter takes value / 127 as its normalised value. */
    void handleController (const juce::MidiMessage& message);

    /** Replaces the assignments from a "MidiControlMap" (or "MidiCCMap") element. Elements of
        other plug-ins and of other tags are ignored. */
    void readFromXml (const juce::XmlElement* element);
    /** A "MidiControlMap" element of the current assignments. */
    std::unique_ptr<juce::XmlElement> createXml() const;
    /** Reads a ".ccmap" file; an unreadable file or a foreign document changes nothing. */
    void loadFromFile (const juce::File& file);

    void startLearn (Parameter* parameter);
    /** Keeps what learning made of the slots. */
    void endLearn();
    /** Restores the slots as they were when learning started. */
    void cancelLearn();

    bool isLearning() const noexcept { return learnTarget.load() != nullptr; }
    Parameter* getLearnTarget() const noexcept { return learnTarget.load(); }

private:
    ParameterManager& manager;
    juce::String name;
    std::atomic<Parameter*> learnTarget { nullptr };
    std::array<std::atomic<Parameter*>, numControllers> slots {};

    // Raised whenever what the audio thread's learn cache remembers may no longer hold: at each
    // start of learning from idle (the same parameter may be learnt again) and at every change of
    // the slots that is not a learn step (an assignment or a map read moves the target, or puts
    // another parameter where the target displaced one).
    std::atomic<juce::uint32> learnCacheGeneration { 0 };

    /** Not the audio thread: waits until no learn step runs and keeps others out until release. */
    void acquireLearn() noexcept;
    /** assign's move, with the busy word held. */
    int assignHeld (Parameter* parameter, int controller);
    void releaseLearn() noexcept { learnBusy.store (0); }

    // 0 free, 1 held by a learn step of the audio thread, 2 held by another thread.
    std::atomic<int> learnBusy { 0 };

    // Audio thread only.
    Parameter* lastSeenTarget = nullptr;
    juce::uint32 lastSeenGeneration = 0;
    int rememberedSlot = -1;
    Parameter* displaced = nullptr;

    std::array<Parameter*, numControllers> learnSnapshot {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControlMap)
};
