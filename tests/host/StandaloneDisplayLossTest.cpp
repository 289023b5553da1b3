// The Standalone's handler for a broken X connection: it keeps the state once, however many
// connections or threads report the break, hands over to the handler it replaced (after which
// Xlib ends the process), and puts that handler back when it goes. Xlib's handler is driven
// directly: no X server is needed.

#include <gtest/gtest.h>

#include "host/StandaloneDisplayLoss.h"

#include <atomic>
#include <thread>

namespace
{
using IOErrorHandler = int (*) (void*);
using SetIOErrorHandler = IOErrorHandler (*) (IOErrorHandler);

std::atomic<int> handedOver { 0 };
extern "C" int countingHandler (void*)
{
    ++handedOver;
    return 0;
}

class StandaloneDisplayLossTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (xLibrary.open ("libX11.so.6"));
        setHandler = reinterpret_cast<SetIOErrorHandler> (xLibrary.getFunction ("XSetIOErrorHandler"));
        ASSERT_NE (setHandler, nullptr);
        previous = setHandler (countingHandler);
        handedOver = 0;
    }

    void TearDown() override
    {
        if (setHandler != nullptr)
            setHandler (previous);
    }

    /** The handler Xlib calls now. */
    IOErrorHandler installedHandler() const
    {
        const auto current = setHandler (countingHandler);
        setHandler (current);
        return current;
    }

    juce::DynamicLibrary xLibrary;
    SetIOErrorHandler setHandler = nullptr;
    IOErrorHandler previous = nullptr;
};
} // namespace

TEST_F (StandaloneDisplayLossTest, KeepsTheStateOnceAndHandsOverToTheHandlerItReplaced)
{
    int kept = 0;
    {
        const StandaloneDisplayLoss loss ([&kept] { ++kept; });
        ASSERT_TRUE (loss.isInstalled());
        const auto handler = installedHandler();
        ASSERT_NE (handler, countingHandler);

        // A second connection that breaks (or Xlib reporting again) keeps nothing twice, and each
        // report goes on to the replaced handler.
        EXPECT_EQ (handler (nullptr), 0);
        EXPECT_EQ (handler (nullptr), 0);
        EXPECT_EQ (kept, 1);
        EXPECT_EQ (handedOver.load(), 2);
    }
    EXPECT_EQ (installedHandler(), countingHandler);

    // A new one keeps again: the state of the one before does not carry over.
    const StandaloneDisplayLoss again ([&kept] { ++kept; });
    installedHandler() (nullptr);
    EXPECT_EQ (kept, 2);
}

TEST_F (StandaloneDisplayLossTest, AnotherThreadThatMeetsTheBreakWaitsUntilTheStateIsKept)
{
    // Xlib ends the process once a handler returns: a second thread must not return while the
    // first is still writing the state.
    std::atomic<bool> writing { false }, written { false };
    const StandaloneDisplayLoss loss ([&] {
        writing = true;
        juce::Thread::sleep (300);
        written = true;
    });
    const auto handler = installedHandler();

    std::thread first ([handler] { handler (nullptr); });
    while (! writing)
        std::this_thread::yield();
    bool writtenWhenSecondReturned = false;
    std::thread second ([&] {
        handler (nullptr);
        writtenWhenSecondReturned = written.load();
    });
    first.join();
    second.join();
    EXPECT_TRUE (writtenWhenSecondReturned);
    EXPECT_EQ (handedOver.load(), 2);
}

TEST_F (StandaloneDisplayLossTest, TheThreadThatKeepsTheStateAndMeetsTheBreakAgainGoesOn)
{
    // Were anything in the keeping to reach X, Xlib would report again on the same thread: that
    // report must not wait for itself.
    IOErrorHandler handler = nullptr;
    int kept = 0;
    const StandaloneDisplayLoss loss ([&] {
        ++kept;
        handler (nullptr);
    });
    handler = installedHandler();
    const auto started = juce::Time::getMillisecondCounter();
    handler (nullptr);
    EXPECT_EQ (kept, 1);
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u);
    EXPECT_EQ (handedOver.load(), 2);
}
