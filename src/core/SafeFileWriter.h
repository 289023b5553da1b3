#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Replaces a file only with complete contents. Everything goes to a hidden temporary file beside
    the target (a leftover of an interrupted write is skipped by folder scans); every write, the
    flush and the stream status are checked and the written size compared, and only then is the
    temporary renamed over the target. On failure the target keeps its bytes and no temporary
    remains. Needs only juce_core, so tools that do not link the library can compile it too. */
class SafeFileWriter
{
public:
    /** Writes the bytes as the target's whole contents. */
    static bool writeData (const juce::File& target, const void* data, size_t numBytes);

    /** Writes the text as UTF-8 without byte-order mark, every line end made lineEnd. */
    static bool writeText (const juce::File& target, const juce::String& text, const char* lineEnd = "\r\n");

    /** Copies exactly expectedBytes from the stream; fewer, more or a failed read fails. */
    static bool writeFromStream (const juce::File& target, juce::InputStream& source, juce::int64 expectedBytes);

private:
    using Writer = std::function<bool (juce::FileOutputStream&)>;
    static bool writeThroughTemporary (const juce::File& target, const Writer& write, juce::int64 expectedBytes);
};
