#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace TestSupport
{
/** One X error a connection of the test process was sent. */
struct XErrorRecord
{
    const void* connection = nullptr;
    int requestCode = 0;
    int minorCode = 0;
    int errorCode = 0;
    /** The resource or value the request named that the server refused (a segment, a window). */
    unsigned long resource = 0;
    /** Recorded while an ExpectedXError of its connection, request and code lived. */
    bool expected = false;
    /** The server's refusal of a later use (a put, the detach) of a segment whose attach failed in
        that race (BadShmSeg on MIT-SHM), after the failed attach on the same connection. */
    bool followsSharedImageAttachRace = false;
    std::string text;

    /** The server's refusal to attach a shared-memory image that JUCE had already let go of: the
        race of a window that goes right after the paint that made its image, while the server
        lags (BadAccess on MIT-SHM's attach). */
    bool isSharedImageAttachRace() const noexcept;
    /** Neither expected nor that race's own: a fault of the test's, the product's or JUCE's X
        calls. */
    bool failsTheTest() const noexcept
    {
        return ! expected && ! isSharedImageAttachRace() && ! followsSharedImageAttachRace;
    }
    std::string describe() const;
};

/** The X errors of a test process. Xlib's default handler ends the process at the first error, so
    a test program whose windows go right after a paint (a race of JUCE's with a lagging server)
    would end there. The GUI test programs take every X error with a handler that records it and
    fail the test during which it arrived (checked after each test and once after the last),
    unless it is that race's own or a test expected it. */
namespace XErrorLog
{
/** Installs the handler on the display DISPLAY names and the check after each test; once, before
    JUCE opens its connection. Without a display it records nothing and checks nothing. */
void install();

/** How many errors were recorded since the process started. */
size_t size();

/** The errors recorded from the index on, oldest first. */
std::vector<XErrorRecord> from (size_t index);
} // namespace XErrorLog

/** For a test that provokes an X error on purpose: while it lives, the errors of the request (the
    major opcode) with the error code on the connection (an Xlib Display) are recorded as expected
    and fail no test. */
class ExpectedXError
{
public:
    ExpectedXError (const void* connection, int requestCode, int errorCode);
    ~ExpectedXError();

    ExpectedXError (const ExpectedXError&) = delete;
    ExpectedXError& operator= (const ExpectedXError&) = delete;

private:
    const void* connection;
    int requestCode;
    int errorCode;
};
} // namespace TestSupport
