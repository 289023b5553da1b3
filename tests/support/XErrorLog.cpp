#include "support/XErrorLog.h"

#include "support/XEventDelivery.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/shmproto.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace TestSupport
{
namespace
{
struct Expectation
{
    const void* connection;
    int requestCode;
    int errorCode;
};

struct Log
{
    std::mutex mutex;
    std::vector<XErrorRecord> records;
    size_t checked = 0;
    std::vector<Expectation> expectations;
    /** MIT-SHM's major opcode and first error code on the display; -1 where it has no such
        extension. */
    int sharedMemoryOpcode = -1;
    int sharedMemoryFirstError = -1;
    /** Per connection: attaches that failed in the race whose segment has not been named since,
        and the segments named by the refusals that followed them. */
    std::map<const void*, int> racedAttachesUnnamed;
    std::map<const void*, std::set<unsigned long>> racedSegments;

    /** Whether a refusal of a segment follows a failed attach of the race: the server carries out
        a connection's requests in order, so the first segment refused after such an attach is
        its segment, and that segment is refused again until its detach. */
    bool followsAttachRace (const XErrorRecord& record)
    {
        if (record.requestCode != sharedMemoryOpcode || record.errorCode != sharedMemoryFirstError + BadShmSeg)
            return false;
        auto& segments = racedSegments[record.connection];
        const bool known = segments.count (record.resource) > 0;
        if (! known)
        {
            auto& unnamed = racedAttachesUnnamed[record.connection];
            if (unnamed == 0)
                return false;
            --unnamed;
        }
        if (record.minorCode == X_ShmDetach)
            segments.erase (record.resource);
        else
            segments.insert (record.resource);
        return true;
    }
};

Log& theLog()
{
    static Log log;
    return log;
}

/** Xlib's error handler of the whole process: it may be called on any thread that uses Xlib, with
    the connection unlocked. It asks the server nothing (a handler must not), and Xlib goes on. */
int recordError (Display* display, XErrorEvent* event)
{
    char errorText[160] = {};
    XGetErrorText (display, event->error_code, errorText, sizeof (errorText));

    auto& log = theLog();
    const std::lock_guard<std::mutex> lock (log.mutex);
    XErrorRecord record;
    record.connection = display;
    record.requestCode = event->request_code;
    record.minorCode = event->minor_code;
    record.errorCode = event->error_code;
    record.resource = event->resourceid;
    record.text = errorText;
    if (record.requestCode == log.sharedMemoryOpcode)
        record.text += " on MIT-SHM";
    else if (record.requestCode < 128)
    {
        char requestName[80] = {};
        XGetErrorDatabaseText (display, "XRequest", std::to_string (record.requestCode).c_str(), "", requestName,
                               sizeof (requestName));
        record.text += std::string (" on ") + requestName;
    }
    if (record.isSharedImageAttachRace())
        ++log.racedAttachesUnnamed[display];
    record.followsSharedImageAttachRace = log.followsAttachRace (record);
    record.expected = std::any_of (log.expectations.begin(), log.expectations.end(),
                                   [&] (const Expectation& expectation)
                                   {
                                       return expectation.connection == display
                                              && expectation.requestCode == record.requestCode
                                              && expectation.errorCode == record.errorCode;
                                   });
    log.records.push_back (std::move (record));
    return 0;
}

/** Fails the test under way (or the program, after the last test) on each error that arrived
    since the last check and that no test may meet. */
void checkTheErrorsSinceLastTime()
{
    // A round trip on JUCE's connection first: the errors of what the test asked of the server
    // through it have arrived (and the events before them are handed over, not left queued).
    syncWithXServer();
    std::vector<XErrorRecord> arrived;
    {
        auto& log = theLog();
        const std::lock_guard<std::mutex> lock (log.mutex);
        arrived.assign (log.records.begin() + (std::ptrdiff_t) log.checked, log.records.end());
        log.checked = log.records.size();
    }
    for (const auto& record : arrived)
        if (record.failsTheTest())
            ADD_FAILURE() << "X error: " << record.describe();
}

class CheckAfterEachTest : public ::testing::EmptyTestEventListener
{
    // The test is still the current one here: a failure added counts as its own.
    void OnTestEnd (const ::testing::TestInfo&) override { checkTheErrorsSinceLastTime(); }
};

struct CheckAfterTheLastTest : ::testing::Environment
{
    void TearDown() override { checkTheErrorsSinceLastTime(); }
};
} // namespace

bool XErrorRecord::isSharedImageAttachRace() const noexcept
{
    const auto opcode = theLog().sharedMemoryOpcode;
    return opcode >= 0 && requestCode == opcode && minorCode == X_ShmAttach && errorCode == BadAccess;
}

std::string XErrorRecord::describe() const
{
    return text + " (request " + std::to_string (requestCode) + "." + std::to_string (minorCode) + ", error code "
           + std::to_string (errorCode) + ", resource " + std::to_string (resource) + (expected ? ", expected" : "")
           + (followsSharedImageAttachRace ? ", after a failed attach" : "") + ")";
}

namespace XErrorLog
{
void install()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (XQueryExtension (display, "MIT-SHM", &opcode, &firstEvent, &firstError))
    {
        theLog().sharedMemoryOpcode = opcode;
        theLog().sharedMemoryFirstError = firstError;
    }
    XCloseDisplay (display);

    XSetErrorHandler (recordError);

    // GoogleTest tells the end of a test to its listeners last first: the check, after the
    // printer of the results, reports before the printer says how the test ended.
    ::testing::UnitTest::GetInstance()->listeners().Append (new CheckAfterEachTest);
    ::testing::AddGlobalTestEnvironment (new CheckAfterTheLastTest);
}

size_t size()
{
    auto& log = theLog();
    const std::lock_guard<std::mutex> lock (log.mutex);
    return log.records.size();
}

std::vector<XErrorRecord> from (size_t index)
{
    auto& log = theLog();
    const std::lock_guard<std::mutex> lock (log.mutex);
    if (index >= log.records.size())
        return {};
    return { log.records.begin() + (std::ptrdiff_t) index, log.records.end() };
}
} // namespace XErrorLog

ExpectedXError::ExpectedXError (const void* connectionToWatch, int request, int error)
    : connection (connectionToWatch), requestCode (request), errorCode (error)
{
    auto& log = theLog();
    const std::lock_guard<std::mutex> lock (log.mutex);
    log.expectations.push_back ({ connection, requestCode, errorCode });
}

ExpectedXError::~ExpectedXError()
{
    auto& log = theLog();
    const std::lock_guard<std::mutex> lock (log.mutex);
    const auto found = std::find_if (log.expectations.begin(), log.expectations.end(),
                                     [this] (const Expectation& expectation)
                                     {
                                         return expectation.connection == connection
                                                && expectation.requestCode == requestCode
                                                && expectation.errorCode == errorCode;
                                     });
    if (found != log.expectations.end())
        log.expectations.erase (found);
}
} // namespace TestSupport
