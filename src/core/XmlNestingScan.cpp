// The walk mirrors juce_XmlDocument.cpp of JUCE 7.0.5 (parseHeader, parseDTD, skipNextWhiteSpace,
// readNextElement, readChildElements, readQuotedString, readEntity): each step below moves the
// text pointer exactly as the parser's step of the same name would, so the walk and the parser
// agree on which '<' starts an element and which "</" closes one, also in texts that are not XML.
// Where the parser would recurse into an element's children, the walk counts a level instead.
#include "core/XmlNestingScan.h"

namespace
{
using juce::CharPointer_ASCII;

/** The parser's test of a name character (XmlIdentifierChars::isIdentifierChar). */
bool isIdentifierChar (const juce::juce_wchar c) noexcept
{
    static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };
    if ((int) c < (int) juce::numElementsInArray (legalChars) * 32)
        return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

juce::String::CharPointerType endOfToken (juce::String::CharPointerType p) noexcept
{
    while (isIdentifierChar (*p))
        ++p;
    return p;
}
} // namespace

XmlNestingScan::XmlNestingScan (Pointer start, int baseDepth, int maximumDepth)
    : input (start), tagName (start), rootName (start), base (baseDepth), limit (maximumDepth)
{
}

XmlNestingScan::Outcome XmlNestingScan::scan (const juce::String& text, int maximumDepth, bool onlyOuterElement)
{
    XmlNestingScan walk (text.getCharPointer(), 0, maximumDepth);
    const auto result = walk.walkDocument (onlyOuterElement);
    const bool reachedEnd = walk.outOfData;

    // The parser reads nothing after the document element: what is there only decides whether
    // the text is a whole document.
    const bool closedWhole = result == Result::withinLimit && ! onlyOuterElement && walk.rootEndedWhole && walk.onlyMarkupFollows();
    return { result, walk.deepest, reachedEnd, closedWhole };
}

XmlNestingScan::Result XmlNestingScan::walkDocument (bool onlyOuterElement)
{
    if (input.isEmpty())
        return Result::withinLimit;

    // The declaration: without its "?>" the parser reads no element.
    skipNextWhiteSpace();
    if (juce::CharacterFunctions::compareUpTo (input, CharPointer_ASCII ("<?xml"), 5) == 0)
    {
        const auto headerEnd = juce::CharacterFunctions::find (input, CharPointer_ASCII ("?>"));
        if (headerEnd.isEmpty())
        {
            outOfData = true;
            return Result::withinLimit;
        }
        input = headerEnd + 2;
        skipNextWhiteSpace();
    }

    // The DOCTYPE runs to the '>' that balances its '<'s, quoted or not. Its internal subset is
    // where entities are declared, and the parser reads an entity whose text starts with '<' as
    // elements: those would be elements this walk never sees. No document of ours has one.
    if (juce::CharacterFunctions::compareUpTo (input, CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
    {
        input += 9;
        bool declaresSubset = false;
        for (int depth = 1; depth > 0;)
        {
            const auto c = readNextChar();
            if (outOfData)
                return Result::withinLimit;
            depth += c == '<' ? 1 : (c == '>' ? -1 : 0);
            declaresSubset = declaresSubset || c == '[';
        }
        if (declaresSubset)
            return Result::unsafe;
    }

    return walkElements (true, ! onlyOuterElement);
}

XmlNestingScan::Result XmlNestingScan::walkElements (bool onlyOne, bool readChildren)
{
    for (;;)
    {
        const auto start = readStartTag (readChildren);
        if (unsafe)
            return Result::unsafe;
        if (start == Start::none)
            return Result::withinLimit;
        if (! countElement (base + 1))
            return Result::tooDeep;

        if (base == 0)
        {
            rootName = tagName;
            rootEndedWhole = start == Start::selfClosed;
        }

        if (start == Start::open)
        {
            open = 1;
            auto result = Result::withinLimit;
            if (! skipChildrenUntilClosed (result))
                return result;
        }

        if (onlyOne)
            return Result::withinLimit;
    }
}

bool XmlNestingScan::countElement (int depth)
{
    deepest = juce::jmax (deepest, depth);
    return depth <= limit;
}

XmlNestingScan::Start XmlNestingScan::readStartTag (bool readChildren)
{
    skipNextWhiteSpace();
    if (outOfData || *input != '<')
        return Start::none;

    ++input;
    auto nameEnd = endOfToken (input);
    if (nameEnd == input)
    {
        // The parser allows a gap between '<' and the name.
        skipNextWhiteSpace();
        nameEnd = endOfToken (input);
        if (nameEnd == input)
            return Start::none;
    }
    tagName = input;
    input = nameEnd;

    for (;;)
    {
        skipNextWhiteSpace();
        const auto c = *input;

        if (c == '/' && input[1] == '>')
        {
            input += 2;
            return Start::selfClosed;
        }

        if (c == '>')
        {
            ++input;
            return readChildren ? Start::open : Start::closed;
        }

        // Anything but a well-formed attribute ends the element here, without children.
        if (! isIdentifierChar (c))
            return Start::closed;

        input = endOfToken (input);
        skipNextWhiteSpace();
        if (readNextChar() != '=')
            return Start::closed;

        skipNextWhiteSpace();
        if (*input != '"' && *input != '\'')
            return Start::closed;

        skipQuotedString();
        if (unsafe)
            return Start::none;
    }
}

bool XmlNestingScan::skipChildrenUntilClosed (Result& result)
{
    // One pass of this loop is one pass of the parser's readChildElements at the depth of the
    // innermost open element; leaving that function is "--open".
    while (open > 0)
    {
        const auto beforeWhiteSpace = input;
        skipNextWhiteSpace();

        if (outOfData)
        {
            --open;
            continue;
        }

        if (*input == '<')
        {
            const auto next = input[1];

            if (next == '/')
            {
                // Any closing tag closes the innermost element, whatever its name, and so does
                // one cut short by the end of the text: then every element still open closes at
                // it. Only the document element's own closing tag, whole, makes a whole document.
                const auto closeTag = input.indexOf ((juce::juce_wchar) '>');
                if (base == 0 && open == 1)
                    rootEndedWhole = closeTag >= 0 && namesRoot (input + 2);
                if (closeTag >= 0)
                    input += closeTag + 1;
                --open;
                continue;
            }

            if (next == '!' && juce::CharacterFunctions::compareUpTo (input + 2, CharPointer_ASCII ("[CDATA["), 7) == 0)
            {
                input += 9;
                for (;;)
                {
                    const auto c = *input;
                    if (c == 0)
                    {
                        outOfData = true;
                        break;
                    }
                    if (c == ']' && input[1] == ']' && input[2] == '>')
                    {
                        input += 3;
                        break;
                    }
                    ++input;
                }
                continue;
            }

            const auto start = readStartTag (true);
            if (unsafe)
            {
                result = Result::unsafe;
                return false;
            }
            if (start == Start::none)
            {
                --open;
                continue;
            }
            if (! countElement (base + open + 1))
            {
                result = Result::tooDeep;
                return false;
            }
            if (start == Start::open)
                ++open;
            continue;
        }

        // Character data, from before the white space, up to the next '<' that is no comment.
        input = beforeWhiteSpace;
        for (;;)
        {
            const auto c = *input;

            if (c == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;
                    const auto closeComment = input.indexOf (CharPointer_ASCII ("-->"));
                    if (closeComment < 0)
                    {
                        outOfData = true;
                        --open;
                        break;
                    }
                    input += closeComment + 3;
                    continue;
                }

                // The parser rolled back over a processing instruction that it skips as white
                // space, and text follows it: every pass ends here again, for ever.
                if (input == beforeWhiteSpace)
                {
                    result = Result::unsafe;
                    return false;
                }
                break;
            }

            if (c == 0)
            {
                outOfData = true;
                --open;
                break;
            }

            if (c == '&')
            {
                const auto entity = skipEntity();
                if (unsafe)
                {
                    result = Result::unsafe;
                    return false;
                }

                // The parser reads such an entity's text as elements among the children here.
                // Its text holds no ';' (the name ended at the first one), so no entity inside
                // it is read this way again: this nests one walk, never more.
                if (entity.startsWithChar ('<') && entity[1] != 0)
                {
                    XmlNestingScan inner (entity.getCharPointer(), base + open, limit);
                    result = inner.walkElements (false, true);
                    deepest = juce::jmax (deepest, inner.deepest);
                    if (result != Result::withinLimit)
                        return false;
                }
                continue;
            }

            while (*input != '<' && *input != '&' && *input != 0)
                ++input;
        }
    }
    return true;
}

bool XmlNestingScan::namesRoot (Pointer closingTag) const
{
    auto nameEnd = endOfToken (closingTag);
    if (! juce::String (closingTag, nameEnd).equalsIgnoreCase (juce::String (rootName, endOfToken (rootName))))
        return false;
    nameEnd.incrementToEndOfWhitespace();
    return *nameEnd == '>';
}

bool XmlNestingScan::onlyMarkupFollows()
{
    // What skipNextWhiteSpace steps over, but each comment and instruction must end.
    for (;;)
    {
        input.incrementToEndOfWhitespace();
        if (input.isEmpty())
            return true;

        const bool comment = juce::CharacterFunctions::compareUpTo (input, CharPointer_ASCII ("<!--"), 4) == 0;
        if (! comment && juce::CharacterFunctions::compareUpTo (input, CharPointer_ASCII ("<?"), 2) != 0)
            return false;

        input += comment ? 4 : 2;
        const auto end = input.indexOf (CharPointer_ASCII (comment ? "-->" : "?>"));
        if (end < 0)
            return false;
        input += end + (comment ? 3 : 2);
    }
}

void XmlNestingScan::skipNextWhiteSpace()
{
    for (;;)
    {
        input.incrementToEndOfWhitespace();

        if (input.isEmpty())
        {
            outOfData = true;
            break;
        }

        if (*input == '<')
        {
            if (input[1] == '!' && input[2] == '-' && input[3] == '-')
            {
                input += 4;
                const auto closeComment = input.indexOf (CharPointer_ASCII ("-->"));
                if (closeComment < 0)
                {
                    outOfData = true;
                    break;
                }
                input += closeComment + 3;
                continue;
            }

            if (input[1] == '?')
            {
                input += 2;
                const auto closeBracket = input.indexOf (CharPointer_ASCII ("?>"));
                if (closeBracket < 0)
                {
                    outOfData = true;
                    break;
                }
                input += closeBracket + 2;
                continue;
            }
        }

        break;
    }
}

juce::juce_wchar XmlNestingScan::readNextChar() noexcept
{
    const auto c = input.getAndAdvance();
    if (c == 0)
    {
        outOfData = true;
        --input;
    }
    return c;
}

void XmlNestingScan::skipQuotedString()
{
    const auto quote = readNextChar();

    while (! outOfData)
    {
        const auto c = readNextChar();
        if (c == quote)
            break;

        --input;

        if (c == '&')
        {
            // An entity may jump past the closing quote: the parser goes on from its ';'.
            skipEntity();
            if (unsafe)
                return;
            continue;
        }

        for (;;)
        {
            const auto character = *input;
            if (character == quote)
            {
                ++input;
                return;
            }
            if (character == '&')
                break;
            if (character == 0)
            {
                outOfData = true;
                break;
            }
            ++input;
        }
    }
}

juce::String XmlNestingScan::skipEntity()
{
    ++input;

    const std::pair<const char*, int> named[] = { { "amp;", 4 }, { "quot;", 5 }, { "apos;", 5 }, { "lt;", 3 }, { "gt;", 3 } };
    for (const auto& [name, length] : named)
    {
        if (input.compareIgnoreCaseUpTo (CharPointer_ASCII (name), length) == 0)
        {
            input += length;
            return {};
        }
    }

    if (*input == '#')
    {
        ++input;

        if (*input == 'x' || *input == 'X')
        {
            ++input;
            int digits = 0;
            while (input[0] != ';')
            {
                if (juce::CharacterFunctions::getHexDigitValue (input[0]) < 0 || ++digits > 8)
                    break;
                ++input;
            }

            // The parser steps over the character that ended the digits; at the end of the
            // text that is the terminator, and it would read on beyond it.
            if (input.isEmpty())
            {
                unsafe = true;
                return {};
            }
            ++input;
        }
        else if (input[0] >= '0' && input[0] <= '9')
        {
            int digits = 0;
            for (;;)
            {
                const auto c = input[0];
                if (c == 0)
                    return {};
                if (c == ';' || ++digits > 12)
                    break;
                ++input;
            }
            ++input;
        }
        return {};
    }

    // Any other name runs to the next ';', wherever that is; without one the parser stops.
    const auto closingSemicolon = input.indexOf ((juce::juce_wchar) ';');
    if (closingSemicolon < 0)
    {
        outOfData = true;
        return {};
    }

    const juce::String name (input, (size_t) closingSemicolon);
    input += closingSemicolon + 1;
    return name;
}
