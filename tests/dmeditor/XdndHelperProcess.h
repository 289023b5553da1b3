#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <thread>

/** The XDND helper (support/helpers/XdndHelper.cpp) as a process of its own, the other end of a
    drag between processes. A thread of this object reads the helper's lines as they come, so the
    test's thread keeps turning JUCE's message loop, where the editor's end of the drag lives,
    while it waits for a line or for the helper's end: a blocking read there would hold up the
    very answers the helper waits for. */
class XdndHelperProcess
{
public:
    /** Starts the helper with these arguments (its mode first). */
    explicit XdndHelperProcess (const juce::StringArray& arguments);
    /** A helper still running is stopped. */
    ~XdndHelperProcess();

    bool isStarted() const noexcept { return started; }

    /** Whether a line starting with the text has come. */
    bool hasLine (const juce::String& start) const;
    /** Runs the message loop until a line starting with the text has come (true), or the helper's
        output has ended or the time is up (false). */
    bool waitForLine (const juce::String& start, int timeoutMilliseconds);
    /** Runs the message loop until the helper has ended and its output is read; false when the
        time ran out first. */
    bool waitForEnd (int timeoutMilliseconds);

    juce::StringArray getLines() const;
    juce::uint32 getExitCode() { return process.getExitCode(); }

private:
    juce::ChildProcess process;
    bool started = false;
    std::thread reader;
    mutable std::mutex linesLock;
    juce::StringArray lines;
    std::atomic<bool> outputEnded { false };

    JUCE_DECLARE_NON_COPYABLE (XdndHelperProcess)
};
