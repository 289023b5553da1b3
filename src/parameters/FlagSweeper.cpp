#include "parameters/FlagSweeper.h"

FlagSweeper::FlagSweeper() = default;

FlagSweeper::~FlagSweeper()
{
    stopTimer();
}

int FlagSweeper::add (Client& client)
{
    jassert (mayRegisterOnThisThread());
    if (numClients >= maxClients)
    {
        jassertfalse;
        return -1;
    }

    const int number = numClients;
    const auto chunkIndex = (size_t) (number / chunkSize);
    if (storage[chunkIndex] == nullptr)
    {
        storage[chunkIndex] = std::make_unique<Chunk>();
        chunks[chunkIndex].store (storage[chunkIndex].get(), std::memory_order_release);
    }

    storage[chunkIndex]->clients[(size_t) (number % chunkSize)].store (&client, std::memory_order_release);
    ++numClients;

    if (! isTimerRunning())
        startTimer (timerPeriodMs);
    return number;
}

void FlagSweeper::remove (int number)
{
    if (! juce::isPositiveAndBelow (number, numClients))
        return;
    storage[(size_t) (number / chunkSize)]->clients[(size_t) (number % chunkSize)].store (nullptr, std::memory_order_release);
}

void FlagSweeper::raise (int number) noexcept
{
    if (! juce::isPositiveAndBelow (number, maxClients))
        return;

    const auto chunkIndex = (size_t) (number / chunkSize);
    auto* chunk = chunks[chunkIndex].load (std::memory_order_acquire);
    if (chunk == nullptr)
        return;

    // The client's bit goes up before its chunk's: a sweep that finds the chunk bit always finds
    // the client bit, and one that took the client bit early leaves at worst an empty chunk bit.
    chunk->raised.fetch_or (std::uint64_t (1) << (number % chunkSize), std::memory_order_release);
    raisedChunks[chunkIndex / 64].fetch_or (std::uint64_t (1) << (chunkIndex % 64), std::memory_order_release);
}

void FlagSweeper::sweep()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // A delivery that runs a modal loop must not start a second sweep inside the first.
    if (sweeping)
        return;
    const juce::ScopedValueSetter<bool> guard (sweeping, true);

    for (size_t word = 0; word < raisedChunks.size(); ++word)
    {
        auto chunkBits = raisedChunks[word].exchange (0, std::memory_order_acq_rel);
        for (size_t bit = 0; chunkBits != 0; ++bit, chunkBits >>= 1)
        {
            if ((chunkBits & 1) == 0)
                continue;

            auto* chunk = storage[word * 64 + bit].get();
            if (chunk == nullptr)
                continue;

            auto clientBits = chunk->raised.exchange (0, std::memory_order_acq_rel);
            for (size_t position = 0; clientBits != 0; ++position, clientBits >>= 1)
                if ((clientBits & 1) != 0)
                    if (auto* client = chunk->clients[position].load (std::memory_order_acquire))
                        client->sweep();
        }
    }
}

void FlagSweeper::stop()
{
    stopTimer();
}

void FlagSweeper::timerCallback()
{
    sweep();
}

bool FlagSweeper::isMessageThread() noexcept
{
    // JUCE's own question (MessageManager::existsAndIsCurrentThread) takes a mutex in JUCE 7, and
    // the audio thread asks for every parameter change. The message thread's id is read here as
    // JUCE's own lock check reads it, without that mutex: a wrapper moves the message thread only
    // by making the calling thread the message thread, so the thread that becomes it sees its own
    // id at once, and a thread that never was the message thread (the audio thread) never finds
    // its id there.
    const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
}

//==================================================================================================
SweptFlag::SweptFlag (FlagSweeper& sweeperToUse, std::function<void()> callbackToUse)
    : sweeper (sweeperToUse), callback (std::move (callbackToUse))
{
    number = sweeper.add (*this);
}

SweptFlag::~SweptFlag()
{
    sweeper.remove (number);
}

void SweptFlag::raise() noexcept
{
    pending.store (1);
    sweeper.raise (number);
}

void SweptFlag::sweep()
{
    if (pending.exchange (0) != 0 && callback)
        callback();
}
