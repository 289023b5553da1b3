#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>

/** The road by which engine objects that change off the message thread (clocks, sequencer, drum
    map) get their notifications delivered on the message thread. Off the message thread nothing
    may post a message (a post locks the queue, may grow it and writes to a socket), so such an
    object only raises a flag through raise(), which is lock-free and allocates nothing; the
    notifier then lets the client deliver on the message thread, once however often it was raised.

    The plug-in hands its message-thread sweeper to the engine through this interface. */
class EngineNotifier
{
public:
    class Client
    {
    public:
        virtual ~Client() = default;
        /** Message thread: exchange the pending flags with 0 and deliver what was pending. */
        virtual void sweep() = 0;
    };

    virtual ~EngineNotifier() = default;

    /** Message thread: registers a client; its number, or -1 when no more fit. */
    virtual int add (Client& client) = 0;
    /** Message thread: the number is never delivered again. */
    virtual void remove (int number) = 0;
    /** Any thread, lock-free and allocation-free: the client is swept on the message thread. */
    virtual void raise (int number) noexcept = 0;
};

/** An EngineNotifier of its own: a message-thread timer sweeps the raised clients in the order of
    their numbers. For an engine that runs without the plug-in's sweeper (tests, tools). */
class TimerEngineNotifier : public EngineNotifier, private juce::Timer
{
public:
    static constexpr int maxClients = 64;

    explicit TimerEngineNotifier (int periodMs = 10) { startTimer (periodMs); }
    ~TimerEngineNotifier() override { stopTimer(); }

    int add (Client& client) override
    {
        for (int i = 0; i < maxClients; ++i)
        {
            if (clients[(size_t) i] == nullptr)
            {
                clients[(size_t) i] = &client;
                return i;
            }
        }
        return -1;
    }

    void remove (int number) override
    {
        if (number >= 0 && number < maxClients)
        {
            clients[(size_t) number] = nullptr;
            raised[(size_t) number].store (false);
        }
    }

    void raise (int number) noexcept override
    {
        if (number >= 0 && number < maxClients)
            raised[(size_t) number].store (true, std::memory_order_release);
    }

    /** Message thread: delivers every raised client now. */
    void sweep()
    {
        for (int i = 0; i < maxClients; ++i)
            if (raised[(size_t) i].exchange (false, std::memory_order_acq_rel) && clients[(size_t) i] != nullptr)
                clients[(size_t) i]->sweep();
    }

private:
    void timerCallback() override { sweep(); }

    std::array<Client*, maxClients> clients {};
    std::array<std::atomic<bool>, maxClients> raised {};
};
