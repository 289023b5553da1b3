#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace TestSupport
{
/** Makes the test's X server lag as a loaded one does: from a connection and a thread of its own it
    grabs the server, which then carries out no request of any other client, JUCE's among them,
    until it lets go. Requests meanwhile wait in their connections; a round trip waits for the
    server. It lets go when told or when the longest hold has passed, whichever comes first, so a
    round trip made meanwhile on the thread that would tell it waits no longer than that. No X
    header leaks out (their macros clash with JUCE's names). */
class LaggingXServer
{
public:
    /** Returns once the server is held (or at once when there is no display). */
    explicit LaggingXServer (int longestHoldMilliseconds);
    /** Lets go and waits until the server has been let go of. */
    ~LaggingXServer();

    /** Whether the server was held from this connection (not without a display). */
    bool heldTheServer() const noexcept { return held; }
    /** Lets the server go on now; returns once the server has been let go of. */
    void letGo();

private:
    void hold (int longestHoldMilliseconds);

    void* display = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool letGoAsked = false;
    bool done = false;
    std::thread holder;
};
} // namespace TestSupport
