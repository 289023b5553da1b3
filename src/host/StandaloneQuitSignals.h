#pragma once

#include <functional>

/** Turns the signals that ask the Standalone to end into a quit on the message thread, as one the
    system asks for: Ctrl+C in its terminal (SIGINT), a logout or a service manager (SIGTERM), its
    terminal closed (SIGHUP). Without it SIGTERM and SIGHUP end the process on the spot, and JUCE's
    own SIGINT handling stops the message loop past the application's quit request, with a modal
    dialog still open. A second signal of a kind ends the process at once, as before: a quit that
    hangs can still be forced. While it lives, the signals' previous handlers are set aside. */
class StandaloneQuitSignals
{
public:
    /** Installs the handlers; quitAsked is called on the message thread, once per signal. */
    explicit StandaloneQuitSignals (std::function<void()> quitAsked);
    /** Gives the signals back their previous handlers. */
    ~StandaloneQuitSignals();

    StandaloneQuitSignals (const StandaloneQuitSignals&) = delete;
    StandaloneQuitSignals& operator= (const StandaloneQuitSignals&) = delete;

private:
    std::function<void()> quitAsked;
    int readEnd = -1;
    bool installed = false;
};
