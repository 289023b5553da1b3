#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

/** The one road from other threads to the message thread. Off the message thread nothing may
    post a message (a post locks the queue, may grow it and writes to a socket), so a change there
    only raises an atomic flag; a message-thread timer sweeps the raised flags and lets their
    owners deliver, each once however often it was raised, in ascending order of registration.

    A client is registered on the thread that made the sweeper and gets a number; raise() with
    that number is lock-free and allocates nothing, so the audio thread may call it. The plug-in
    owns one sweeper, so that thread is the one that makes the plug-in: the message thread in the
    Standalone, the host's thread in a Linux plug-in client while the client's own message thread
    runs beside it. Registration is over before the sweeper can see the client: a client is
    published before add() hands out its number, and the sweeper delivers only raised numbers.
    The plug-in's parameters register in index order once the parameter tables are complete. */
class FlagSweeper : private juce::Timer
{
public:
    /** An owner of flags. sweep() runs on the message thread after raise(): the client exchanges
        its own pending flags with 0 and delivers what was pending. */
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void sweep() = 0;
    };

    static constexpr int maxClients = 1 << 16;
    static constexpr int timerPeriodMs = 10;

    FlagSweeper();
    ~FlagSweeper() override;

    FlagSweeper (const FlagSweeper&) = delete;
    FlagSweeper& operator= (const FlagSweeper&) = delete;

    /** On the thread that made the sweeper: registers a client and returns its number (-1 when
        full). The client must be removed before it dies. */
    int add (Client& client);
    /** Message thread: the number is never delivered again (nor reused). */
    void remove (int number);

    /** Any thread, lock-free and allocation-free: the client is swept at the next tick. */
    void raise (int number) noexcept;

    /** Message thread: delivers every raised client now, in ascending number. The timer calls it. */
    void sweep();

    /** Stops the timer; the owner calls it first in its destructor so no tick reaches a client
        that is being torn down. */
    void stop();

    /** Whether this is the thread that made the sweeper, the one add() is for. */
    bool mayRegisterOnThisThread() const noexcept { return juce::Thread::getCurrentThreadId() == makingThread; }

    int getNumClients() const noexcept { return numClients; }

    /** True on the message thread; answers without a lock or an allocation on any thread (the
        audio thread asks for every parameter change). */
    static bool isMessageThread() noexcept;

private:
    static constexpr int chunkSize = 64;
    static constexpr int numChunks = maxClients / chunkSize;

    struct Chunk
    {
        std::array<std::atomic<Client*>, chunkSize> clients {};
        std::atomic<std::uint64_t> raised { 0 };
    };

    void timerCallback() override;

    // Chunks are allocated on the message thread when a number in them is first handed out, and
    // published before the number is: a thread that holds a number always finds its chunk.
    std::array<std::atomic<Chunk*>, numChunks> chunks {};
    std::array<std::unique_ptr<Chunk>, numChunks> storage;
    std::array<std::atomic<std::uint64_t>, numChunks / 64> raisedChunks {};
    int numClients = 0;
    bool sweeping = false;
    const juce::Thread::ThreadID makingThread = juce::Thread::getCurrentThreadId();
};

/** A single flag of its own on a sweeper: raise() from any thread, the callback follows once on
    the message thread. For classes whose off-thread work is one "something changed" flag. */
class SweptFlag : private FlagSweeper::Client
{
public:
    /** On the thread that made the sweeper. */
    SweptFlag (FlagSweeper& sweeperToUse, std::function<void()> callbackToUse);
    ~SweptFlag() override;

    SweptFlag (const SweptFlag&) = delete;
    SweptFlag& operator= (const SweptFlag&) = delete;

    /** Any thread, lock-free and allocation-free. */
    void raise() noexcept;
    bool isPending() const noexcept { return pending.load() != 0; }

private:
    void sweep() override;

    FlagSweeper& sweeper;
    std::function<void()> callback;
    std::atomic<int> pending { 0 };
    int number = -1;
};
