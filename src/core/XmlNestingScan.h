#pragma once

#include <juce_core/juce_core.h>

/** Finds, without recursing, how deep juce::XmlDocument would nest the elements of a text, so a
    text too deep for it is refused before it is parsed (see XmlDocumentReader), and whether the
    text is a whole document: one whose document element closes, with nothing but white space,
    comments and processing instructions after it.

    The walk follows JUCE 7's parser step for step rather than the XML grammar: its comments,
    processing instructions, CDATA sections, DOCTYPE, quoted attribute values (which may hold '<'
    and '>'), entity references (which it reads up to the next ';' wherever that is), its way of
    going on after an error, and the one place where it parses text a second time: an unknown
    entity whose name starts with '<' is read as elements. Any difference from the parser could
    hide nesting from the walk, so where the parser's path is odd, the walk's is the same. */
class XmlNestingScan
{
public:
    enum class Result
    {
        withinLimit,
        /** Elements nest deeper than the limit. */
        tooDeep,
        /** The parser would step past the end of the text (a character reference cut short by
            it) or never finish (text after a processing instruction inside an element), or a
            DOCTYPE declares entities, whose text may hold elements the walk cannot see. */
        unsafe
    };

    struct Outcome
    {
        Result result;
        /** The deepest element seen (the document element is 1); a refused walk stops at the
            first element past the limit. */
        int deepest;
        /** The walk ran out of text (the parser's "out of data"): for a text that is only the
            beginning of a document, what the parser reads of it may then differ from what it
            reads of the whole. */
        bool reachedEnd;
        /** The document element ended at its own "/>" or at a closing tag of its name ("</", the
            name in any case, white space, '>'), and only white space, comments and processing
            instructions, each complete, follow it: the text is a whole document. Only a walk of
            the whole text (not onlyOuterElement) looks for this. */
        bool closedWhole;
    };

    /** The walk of the document element and, unless onlyOuterElement, everything inside it.
        The text must be valid UTF-8 (the parser's steps over a character assume it). */
    static Outcome scan (const juce::String& text, int maximumDepth, bool onlyOuterElement);

private:
    using Pointer = juce::String::CharPointerType;

    enum class Start
    {
        none,
        /** Ended by its own "/>". */
        selfClosed,
        /** Ended without "/>" and without children read: where the parser stops reading it, or at
            its '>' when children are not read. */
        closed,
        open
    };

    XmlNestingScan (Pointer start, int baseDepth, int maximumDepth);

    Result walkDocument (bool onlyOuterElement);
    Result walkElements (bool onlyOne, bool readChildren);
    Start readStartTag (bool readChildren);
    bool skipChildrenUntilClosed (Result& result);
    bool namesRoot (Pointer closingTag) const;
    bool onlyMarkupFollows();
    void skipNextWhiteSpace();
    juce::juce_wchar readNextChar() noexcept;
    void skipQuotedString();
    juce::String skipEntity();
    bool countElement (int depth);

    Pointer input;
    /** The name of the element whose opening tag was read last, and that of the document's. */
    Pointer tagName, rootName;
    const int base;
    const int limit;
    int open = 0;
    int deepest = 0;
    bool outOfData = false;
    bool unsafe = false;
    bool rootEndedWhole = false;
};
