#include "XdndHelperProcess.h"

#include "support/MessagePump.h"

XdndHelperProcess::XdndHelperProcess (const juce::StringArray& arguments)
{
    juce::StringArray command { TAMBOREL_XDND_HELPER };
    command.addArray (arguments);
    started = process.start (command, juce::ChildProcess::wantStdOut);
    if (! started)
    {
        outputEnded = true;
        return;
    }
    reader = std::thread ([this] {
        juce::String line;
        char c = 0;
        while (process.readProcessOutput (&c, 1) == 1)
        {
            if (c != '\n')
            {
                line << c;
                continue;
            }
            const std::lock_guard<std::mutex> hold (linesLock);
            lines.add (line);
            line.clear();
        }
        const std::lock_guard<std::mutex> hold (linesLock);
        if (line.isNotEmpty())
            lines.add (line);
        outputEnded = true;
    });
}

XdndHelperProcess::~XdndHelperProcess()
{
    if (started && process.isRunning())
        process.kill();
    if (reader.joinable())
        reader.join();
}

bool XdndHelperProcess::hasLine (const juce::String& start) const
{
    const std::lock_guard<std::mutex> hold (linesLock);
    for (const auto& line : lines)
        if (line.startsWith (start))
            return true;
    return false;
}

bool XdndHelperProcess::waitForLine (const juce::String& start, int timeoutMilliseconds)
{
    TestSupport::pumpMessagesUntil ([&] { return hasLine (start) || outputEnded; }, timeoutMilliseconds);
    return hasLine (start);
}

bool XdndHelperProcess::waitForEnd (int timeoutMilliseconds)
{
    return TestSupport::pumpMessagesUntil ([&] { return outputEnded && ! process.isRunning(); }, timeoutMilliseconds);
}

juce::StringArray XdndHelperProcess::getLines() const
{
    const std::lock_guard<std::mutex> hold (linesLock);
    return lines;
}
