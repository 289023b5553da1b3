#include "core/XmlDocumentReader.h"

#include "core/CheckedFileInputStream.h"
#include "core/XmlNestingScan.h"

#include <cstring>
#include <limits>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <sys/stat.h>
#endif

namespace
{
/** The length of the bytes without a character cut short at their end, so that a beginning of
    a document decodes as valid text: a UTF-16 unit split, or a UTF-16 pair or UTF-8 sequence
    whose last part is missing. The last whole character may go as well; a beginning only needs
    to be long enough. */
size_t endOfLastWholeCharacter (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    auto length = bytes.getSize();
    if (length >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff)))
        return length >= 6 ? (length & ~(size_t) 1) - 2 : 0;

    while (length > 0 && (data[length - 1] & 0xc0) == 0x80)
        --length;
    return length > 0 && data[length - 1] >= 0xc0 ? length - 1 : length;
}
} // namespace

namespace XmlDocumentReader
{
namespace
{
struct Checked
{
    Verdict verdict;
    bool closedWhole;
};

Checked checkText (const juce::String& text, bool onlyOuterElement)
{
    // Measured before anything walks the text: a text far too long costs nothing more.
    const auto bytes = text.toRawUTF8();
    const auto length = std::strlen (bytes);
    if (length > maximumTextBytes)
        return { Verdict::tooLong, false };

    // JUCE's reader steps over a multi-byte character by its lead byte alone: a sequence cut
    // short at the end of the text (a string made from unchecked bytes, such as a clipboard or a
    // state chunk) sends it past the terminator.
    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) length))
        return { Verdict::damaged, false };

    const auto scan = XmlNestingScan::scan (text, maximumNestingDepth, onlyOuterElement);
    switch (scan.result)
    {
        case XmlNestingScan::Result::withinLimit: return { Verdict::readable, scan.closedWhole };
        case XmlNestingScan::Result::tooDeep: return { Verdict::tooDeep, false };
        case XmlNestingScan::Result::unsafe: break;
    }
    return { Verdict::damaged, false };
}
} // namespace

Verdict check (const juce::String& text, bool onlyOuterElement)
{
    return checkText (text, onlyOuterElement).verdict;
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, bool onlyOuterElement)
{
    // JUCE's reader also returns what it read of a text cut short, and reads nothing after the
    // document element: wholeness is where the walk saw that element close, and what follows.
    const auto checked = checkText (text, onlyOuterElement);
    if (checked.verdict != Verdict::readable || (! onlyOuterElement && ! checked.closedWhole))
        return nullptr;

    juce::XmlDocument document (text);
    return document.getDocumentElement (onlyOuterElement);
}

juce::String decode (const void* data, size_t size)
{
    // JUCE's decoder makes exactly the choices of the class comment; an odd trailing byte of
    // UTF-16 text is dropped. It reads one character at the end of the bytes it is given (a file
    // holding only a byte-order mark ends there), so it gets a copy followed by zeros.
    const auto count = juce::jmin (size, (size_t) std::numeric_limits<int>::max() - 4);
    juce::MemoryBlock padded (data, count);
    padded.setSize (count + 4, true);
    return juce::String::createStringFromData (padded.getData(), (int) count);
}

std::unique_ptr<juce::XmlElement> parseBytes (const void* data, size_t size, bool onlyOuterElement)
{
    if (data == nullptr || size == 0 || size > maximumTextBytes)
        return nullptr;
    return parse (decode (data, size), onlyOuterElement);
}

juce::String readText (juce::InputStream& stream)
{
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, (ssize_t) maximumTextBytes + 1);
    if (bytes.getSize() > maximumTextBytes)
        return {};
    return decode (bytes.getData(), bytes.getSize());
}

bool isRegularFile (const juce::File& file)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // stat() follows links, as opening the file would.
    struct stat status {};
    return file != juce::File() && ::stat (file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISREG (status.st_mode);
#else
    return file.existsAsFile();
#endif
}

bool isFileWithinLimit (const juce::File& file)
{
    return isRegularFile (file) && file.getSize() <= (juce::int64) maximumTextBytes;
}

juce::String readFileText (const juce::File& file)
{
    // Opened once and asked through that opening what it is: a look at the path before would
    // let a pipe take the file's place in between, whose opening waits for a writer. Read through
    // the text's bound as well: a file that grew after it was opened is still not read whole.
    CheckedFileInputStream in (file, (juce::int64) maximumTextBytes);
    return in.openedOk() ? readText (in) : juce::String();
}

std::unique_ptr<juce::XmlElement> readOuterElement (juce::InputStream& in)
{
    // Only as much of the stream as holds the root's opening tag: a few kilobytes, read again
    // four times longer while the tag runs on, and never more than one byte past the limit, which
    // tells a text too long (a file may have grown since its size was asked).
    juce::MemoryBlock bytes;
    for (size_t wanted = 4096;; wanted = juce::jmin (wanted * 4, maximumTextBytes + 1))
    {
        const auto missing = (ssize_t) (wanted - bytes.getSize());
        in.readIntoMemoryBlock (bytes, missing);
        const bool whole = in.isExhausted() || bytes.getSize() < wanted;
        if (whole)
            return parseBytes (bytes.getData(), bytes.getSize(), true);
        if (bytes.getSize() > maximumTextBytes)
            return nullptr;

        const auto text = decode (bytes.getData(), endOfLastWholeCharacter (bytes));
        if (check (text, true) == Verdict::readable && ! XmlNestingScan::scan (text, maximumNestingDepth, true).reachedEnd)
            return parse (text, true);
    }
}

std::unique_ptr<juce::XmlElement> readFile (const juce::File& file, bool onlyOuterElement)
{
    if (! onlyOuterElement)
        return parse (readFileText (file));

    CheckedFileInputStream in (file, (juce::int64) maximumTextBytes);
    return in.openedOk() ? readOuterElement (in) : nullptr;
}
} // namespace XmlDocumentReader
