#pragma once

#include "LargeFiles.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace TestSupport
{
/** A named pipe at the file's place: it exists as a file of size 0, and opening it to read waits
    until a writer opens it too. False when it could not be made. */
inline bool makeFifo (const juce::File& file)
{
    file.deleteFile();
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

/** A symbolic link at the file's place to /dev/zero: size 0, and it reads zeros without end. */
inline bool makeLinkToEndlessZeros (const juce::File& file)
{
    file.deleteFile();
    return juce::File ("/dev/zero").createSymbolicLink (file, true);
}

/** A way to make a file that no reader may read, with the text a readable file would start with. */
struct UnreadableFile
{
    const char* what;
    std::function<bool (const juce::File&, const juce::String& start)> make;
};

/** The files a reader must refuse: one of tooLong bytes that starts with the text (sparse), a
    named pipe, and a link to endless zeros. */
inline std::vector<UnreadableFile> filesNeverRead (juce::int64 tooLong)
{
    return { { "too long", [tooLong] (const juce::File& file, const juce::String& start) { return writeSparseFile (file, start, tooLong); } },
             { "a named pipe", [] (const juce::File& file, const juce::String&) { return makeFifo (file); } },
             { "a link to endless zeros", [] (const juce::File& file, const juce::String&) { return makeLinkToEndlessZeros (file); } } };
}

/** Lets whoever waits to open the pipe to read go on, and then read its end: the write end is
    opened and closed again (read-write, so that this never waits itself). */
inline void openWriteEndOf (const juce::File& fifo)
{
    const auto fd = ::open (fifo.getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK);
    if (fd >= 0)
        ::close (fd);
}

/** The file's own type, node and modification time, a link not followed: the same text before
    and after tells that the file was left as it was (a pipe not replaced by a regular file). */
inline juce::String identityOf (const juce::File& file)
{
    struct stat status {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &status) != 0)
        return "missing";
    return juce::String::toHexString ((juce::int64) status.st_mode) + " " + juce::String ((juce::int64) status.st_ino) + " "
           + juce::String ((juce::int64) status.st_mtim.tv_sec) + "." + juce::String ((juce::int64) status.st_mtim.tv_nsec);
}

/** Runs the work on the calling thread (the message thread, where a test's work belongs) while a
    watchdog waits for it, and succeeds when it ended within the seconds; the time taken is
    recorded as the test's property "milliseconds". Past the deadline the test fails instead of
    hanging: the watchdog calls unblock (e.g. openWriteEndOf a pipe the work waits on) again and
    again until the work ends. Work that nothing can unblock, such as a copy of endless zeros, ends
    the test process after a grace of ten seconds: a thread that cannot be stopped cannot be left
    behind. */
inline ::testing::AssertionResult finishesWithin (double seconds, const std::function<void()>& work,
                                                  const std::function<void()>& unblock = {})
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool timedOut = false;

    std::thread watchdog ([&] {
        std::unique_lock<std::mutex> lock (mutex);
        if (ended.wait_for (lock, std::chrono::duration<double> (seconds), [&] { return done; }))
            return;
        timedOut = true;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! done)
        {
            if (std::chrono::steady_clock::now() > giveUp)
            {
                std::fputs ("finishesWithin: the work never ended and cannot be unblocked\n", stderr);
                std::_Exit (EXIT_FAILURE);
            }
            lock.unlock();
            if (unblock)
                unblock();
            lock.lock();
            ended.wait_for (lock, std::chrono::milliseconds (50), [&] { return done; });
        }
    });

    const auto start = std::chrono::steady_clock::now();
    work();
    const auto elapsed = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    {
        const std::lock_guard<std::mutex> lock (mutex);
        done = true;
    }
    ended.notify_all();
    watchdog.join();

    ::testing::Test::RecordProperty ("milliseconds", juce::String (elapsed, 1).toStdString());
    if (timedOut)
        return ::testing::AssertionFailure() << "still running after " << seconds << " s (ended after " << elapsed << " ms, unblocked)";
    return ::testing::AssertionSuccess();
}
} // namespace TestSupport
