#pragma once

#include "core/WrapperCalls.h"
#include "parameters/FlagSweeper.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class BasePlugin;

/** The one way from the plug-in into the format wrapper that hosts its processor (JUCE's VST3,
    LV2, AAX or Standalone client): host-display notices (updateHostDisplay, with the parameter
    information, the editor's state changes), the latency (setLatencySamples) and the host
    slots' values and gestures. It owns the rule of when the wrapper may be called:

    1. Never before the wrapper has finished connecting to the processor. JUCE's VST3 and LV2
       clients connect after they have made the processor, on the host's thread and between the
       host's calls into it: the VST3 edit controller when the host connects it (it starts
       listening to the processor, then builds the parameter list it reads when told), the LV2
       client by adding its listeners and preparing the processor, last in its constructor. They
       count as connected from the host's next call into the processor after its construction.
       Wrappers without such a step (Standalone, AAX) are connected when the construction ends.

    2. Never while a host call into the same wrapper can run. The plug-in calls its wrapper only
       - on a host thread inside a host call into the processor (construction, preparation,
         release, the state): the host waits for that call, so none of its other calls on that
         thread (connecting, disconnecting, deleting) can run meanwhile; changes the call made
         are told as it ends, on that thread, as JUCE's clients on other systems tell them on
         the host's message thread;
       - on the message thread when it is the host's own thread: Standalone, AAX, a VST3 host
         that has attached its run loop (an open editor), an LV2 host that drives the UI.
       JUCE's Linux clients dispatch their messages on a thread of their own until a host drives
       them; that thread runs beside every host call (a controller being connected while the
       thread tells it of a change crashed a host, in the parameter list it was filling), so
       the plug-in calls its wrapper there with one notice only: the latency, while the host
       plays (prepared, not released). That notice reads no parameter list (JUCE's VST3
       controller asks its host to restart with the new figure, JUCE's LV2 client writes the
       figure to its port every block), and a host with its editor closed makes no other call
       that would tell it: the drum outputs would stay early against the host's other tracks
       until the user saves.
       JUCE's VST3 controller asks its host for the restart on the calling thread, so such a
       notice may run while the host releases the processor on a thread of its own. VST3 hosts
       deactivate before they take the controller apart: a release waits for a notice under
       way, so in that order none still runs then. The wait is bounded (releaseWaitMilliseconds):
       a host whose restart waits for the releasing thread (a lock it holds around the
       deactivation) would otherwise hang for good; its release returns, and the notice ends
       once the host lets it. What the notice touches of ours stays: the processor's destruction
       first stops the message thread (JUCE's lock waits for the message being dispatched, the
       notice among them), so no notice runs while anything of ours is taken apart.
       What the bound does not cover: a host that holds up the notice until a call of its own on
       another thread has returned, where that call needs the message thread. A VST3 host that
       hands the restart to its UI thread and waits for it there, then on that UI thread
       releases and deletes the processor in one call, waits in the deletion for the message
       thread, which waits in the notice for the host: both hang for good. The same holds when
       such a host first attaches its run loop (an editor opened) before it serves the restart:
       JUCE's VST3 client stops its own message thread there without a bound. JUCE's own hosting
       and Ardour serve the restart without waiting on such a call. JUCE's VST3 client asks for
       its own latency restarts from that thread as well, so every plug-in of this framework
       meets the same in such a host; the gate does not try to undo it. JUCE's LV2 client never
       releases the processor and passes no latency-only notice on (it writes the figure to its
       port every block), so under LV2 the notice reaches nothing of the host's and no release
       waits for it.

    3. Nothing is lost. A change made where the wrapper may not be called is kept (display
       details and the latency as flags, a slot's value per slot) and told once, with what is
       current then, at the next point rule 2 allows: the end of the host's next call into the
       processor, or the plug-in's next sweep on a message thread that is the host's (for the
       latency, also on the client's own).

    Values and gestures have their own thread: a value the audio thread or a host thread sets
    goes to the wrapper at once (JUCE's wrappers take those into lock-free caches that reach the
    host with the block, and they only run while the wrapper is connected); only values made on
    JUCE's own message thread wait as in 3. A gesture is told at once or not at all: it brackets
    a user's live edit, which only a message thread that is the host's ever makes, and the value
    it brackets is told anyway.

    From the start of the processor's destruction nothing more reaches the wrapper: it is being
    taken apart (JUCE's LV2 client removes its listener before it deletes the processor). */
class WrapperCallGate : public WrapperCalls
{
public:
    /** Message thread (or with it stopped), right after the plug-in exists. */
    WrapperCallGate (juce::AudioProcessor& processor, BasePlugin& plugin);
    ~WrapperCallGate() override;

    /** A host call into the processor on the calling thread, for its whole length (not for the
        audio callback). At its end the changes kept meanwhile are told, when rule 1 allows. */
    class HostCall
    {
    public:
        explicit HostCall (WrapperCallGate& gate);
        ~HostCall();

        HostCall (const HostCall&) = delete;
        HostCall& operator= (const HostCall&) = delete;

    private:
        WrapperCallGate& gate;
        const WrapperCallGate* const outer;
    };

    /** The processor's constructor, before its host call ends: from here the wrapper connects. */
    void constructionFinished();
    /** The processor's destructor, first, with the message thread stopped: nothing reaches the
        wrapper from here on. No latency notice is under way then, as notices run only as
        messages of that thread. */
    void close();
    /** The host's release, after the plug-in has left its prepared state: returns true once no
        latency notice runs on the client's own message thread (none starts after it, the host
        having stopped), false after limitMilliseconds with one still under way. On the message
        thread it returns at once. */
    bool waitForLatencyNotices (int limitMilliseconds) const;

    /** How long a release waits for a latency notice under way: far longer than a host takes to
        hear one, short enough that a host that blocks the notice only stalls. */
    static constexpr int releaseWaitMilliseconds = 1000;

    //==============================================================================================
    // WrapperCalls
    void updateHostDisplay (const juce::AudioProcessorListener::ChangeDetails& details) override;
    void latencyChanged() override;
    void slotValueChanged (int slot, float normalisedValue) override;
    void slotGestureChanged (int slot, bool starting) override;

    /** Whether the wrapper may be called now, on this thread (rules 1 and 2). */
    bool mayCallWrapper() const noexcept;

private:
    enum class Stage
    {
        constructing,
        connecting,
        connected,
        closed
    };

    /** Whether this thread is JUCE's own message thread, which runs beside the host's calls. */
    static bool onClientsOwnMessageThread() noexcept;
    /** Tells what was kept; only where mayCallWrapper() holds. */
    void tellKept();
    /** The client's own message thread: tells a kept latency alone, when the wrapper has
        connected and the host plays. */
    void tellKeptLatencyOnOwnThread();
    void tellLatency();
    void keep();

    static constexpr int detailParameterInfo = 1, detailProgram = 2, detailNonParameterState = 4, detailLatency = 8;
    static constexpr int numSlotWords = 512 / 64;

    juce::AudioProcessor& processor;
    BasePlugin& plugin;
    std::atomic<Stage> stage { Stage::constructing };
    std::atomic<int> keptDetails { 0 };
    std::array<std::atomic<std::uint64_t>, numSlotWords> keptValues {};
    // Latency notices under way on the client's own message thread, counted under the mutex: a
    // release either sees a notice or the notice sees the host stopped.
    mutable std::mutex noticeMutex;
    mutable std::condition_variable noticeEnded;
    int ownThreadNotices = 0;
    // A sweep on a message thread that is the host's tells what was kept (built last, on the
    // message thread or with it stopped).
    SweptFlag sweep;

    JUCE_DECLARE_NON_COPYABLE (WrapperCallGate)
};
