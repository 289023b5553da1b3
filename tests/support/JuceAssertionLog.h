#pragma once

#include <juce_core/juce_core.h>

#include <iostream>
#include <sstream>

namespace TestSupport
{
/** Catches what JUCE's assertions report while it lives. A build with assertions (Debug) logs each
    failed jassert as a "JUCE Assertion failure in <file>:<line>" line on the standard error stream,
    which this object takes over; the text goes on to the real stream when it dies, so nothing is
    lost from the test's output. Release builds compile JUCE's assertions out: there
    assertionsAreLogged() is false and nothing can be counted. */
class JuceAssertionLog
{
public:
    JuceAssertionLog() : previous (std::cerr.rdbuf (captured.rdbuf())) {}

    ~JuceAssertionLog()
    {
        std::cerr.rdbuf (previous);
        std::cerr << captured.str();
    }

    /** The failed assertions reported so far, one "<file>:<line>" each. */
    juce::StringArray failures() const
    {
        juce::StringArray lines;
        lines.addLines (juce::String (captured.str()));
        juce::StringArray found;
        for (const auto& line : lines)
            if (line.contains (marker))
                found.add (line.fromFirstOccurrenceOf (marker, false, false).trim());
        return found;
    }

    /** Whether this build reports failed assertions at all. */
    static constexpr bool assertionsAreLogged()
    {
       #if JUCE_DEBUG || JUCE_LOG_ASSERTIONS
        return true;
       #else
        return false;
       #endif
    }

private:
    static constexpr const char* marker = "JUCE Assertion failure in ";
    std::ostringstream captured;
    std::streambuf* previous;

    JUCE_DECLARE_NON_COPYABLE (JuceAssertionLog)
};
} // namespace TestSupport
