#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way the plug-in parses an XML document it did not build itself: host state chunks,
    the default-state and dump files, presets and scenes, patterns and pattern banks, drum maps,
    MIDI controller maps and host-automation templates, content sources' user data, skin
    descriptions, filter designs and package manifests.

    JUCE's parser recurses once per nested element, and so do the trees made from its result and
    their destructors: a text nested deep enough (a chunk in a host's project, a file in a user
    folder) would exhaust the stack of whatever thread reads it and take the host down with it.
    So before JUCE sees a text, it is refused when it is longer than maximumTextBytes or nests
    deeper than maximumNestingDepth (XmlNestingScan walks it without recursion), when it is not
    valid UTF-8, and, for a whole document, when it stops before its root element closes or holds
    anything after it but white space, comments and processing instructions. A refused text
    reads as no document, and every caller treats it as it treats a text that does not parse. */
namespace XmlDocumentReader
{
/** Far deeper than any document the product writes: its skin description nests 14 levels, a
    state document 9 (a pattern inside the bank inside the scene inside the state), a preset or
    a pattern 3 or 4. The parser's and the trees' recursion at this depth takes a few kilobytes
    of any thread's stack. */
constexpr int maximumNestingDepth = 64;

/** Far longer than any document the product writes, as stored and as UTF-8 text: the largest,
    the skin description, is about 140 kB; the factory state, a whole state document with its
    scene and 48 patterns, is about 110 kB. A pasted pattern of 10 MB (mostly a comment) still
    reads. */
constexpr size_t maximumTextBytes = (size_t) 16 * 1024 * 1024;

enum class Verdict
{
    readable,
    tooLong,
    tooDeep,
    /** Not valid UTF-8, or a text on which the parser would read beyond its end or never
        finish, or whose DOCTYPE declares entities (see XmlNestingScan). */
    damaged
};

/** The checks that run before parsing; with onlyOuterElement only the text up to the end of
    the root's opening tag is walked, as only that is parsed. */
Verdict check (const juce::String& text, bool onlyOuterElement = false);

/** The root element of a whole document; null when the check refuses the text, when it does not
    parse, when the root element does not end at its own "/>" or at a whole closing tag of its
    name (JUCE's reader accepts some texts cut short: an unfinished closing tag ends the elements
    still open), and when anything but white space, comments and processing instructions follows
    it (JUCE's reader leaves that unread). With onlyOuterElement only the root's opening tag is
    read and the rest of the text is not looked at. */
std::unique_ptr<juce::XmlElement> parse (const juce::String& text, bool onlyOuterElement = false);

/** Document bytes as text: UTF-16 when a UTF-16 byte-order mark leads (either byte order), else
    UTF-8 with a leading UTF-8 mark skipped. */
juce::String decode (const void* data, size_t size);

/** parse() of decoded bytes; more than maximumTextBytes are refused before decoding. */
std::unique_ptr<juce::XmlElement> parseBytes (const void* data, size_t size, bool onlyOuterElement = false);

/** The decoded text of at most maximumTextBytes of a stream; empty when there are more, so an
    overlong entry is never read whole. */
juce::String readText (juce::InputStream& stream);

/** The root's opening tag from the beginning of a stream, read as readFile reads a file's: null
    when the stream holds more than maximumTextBytes before the tag ends, of which no more than
    one byte past the limit is read. */
std::unique_ptr<juce::XmlElement> readOuterElement (juce::InputStream& stream);

/** True for a regular file, a link followed: not for a folder, nor for a named pipe, a device or
    a socket, which exist as files of size 0 but whose opening waits until someone writes into
    them or which read without end. Nothing is opened to tell, so it serves to list files; a
    reader asks the file it opened (CheckedFileInputStream). */
bool isRegularFile (const juce::File& file);

/** True for a regular file (isRegularFile) no larger than maximumTextBytes: only such a file is
    read whole. Its type and size alone are asked. */
bool isFileWithinLimit (const juce::File& file);

/** The decoded text of a file (as decode()), for the readers of texts that are parsed after or
    are no XML; empty when the file is missing, no regular file, unreadable or larger than
    maximumTextBytes (not read at all), as an overlong text is refused. The file is opened once,
    without waiting, and its type and size are asked of that opening (CheckedFileInputStream). */
juce::String readFileText (const juce::File& file);

/** A document file: null when missing, empty, no regular file or larger than maximumTextBytes
    (not read at all), or refused as parse() refuses a text. With onlyOuterElement only the
    beginning of the file that holds the root's opening tag is read (see readOuterElement). Opened
    as readFileText opens it. */
std::unique_ptr<juce::XmlElement> readFile (const juce::File& file, bool onlyOuterElement = false);
} // namespace XmlDocumentReader
