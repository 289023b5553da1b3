// The one reader of documents: whole documents only, no deeper than the limit and no longer,
// and the nesting walk agreeing with what JUCE's parser builds, in texts that are XML and in
// texts that are not.

#include <gtest/gtest.h>

#include "core/XmlDocumentReader.h"
#include "core/XmlNestingScan.h"
#include "support/FileFlippedWithPipe.h"
#include "support/LargeFiles.h"
#include "support/UnreadableFiles.h"

#include <random>
#include <string>

namespace
{
using XmlDocumentReader::Verdict;

juce::String nested (int levels, const juce::String& open = "<a>", const juce::String& close = "</a>")
{
    juce::String text;
    for (int i = 0; i < levels; ++i)
        text << open;
    for (int i = 0; i < levels; ++i)
        text << close;
    return text;
}

/** The depth of the elements JUCE built (text elements are no level). */
int depthOf (const juce::XmlElement& element)
{
    int deepest = 0;
    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepest = juce::jmax (deepest, depthOf (*child));
    return deepest + 1;
}

int scannedDepth (const juce::String& text)
{
    return XmlNestingScan::scan (text, 1000000, false).deepest;
}

/** A text made as it is read: its head, then the filler up to the length less the tail, then the
    tail. As long as asked at no cost, and its position tells how much of it was read. */
class GeneratedText final : public juce::InputStream
{
public:
    GeneratedText (const char* headToUse, char fillerToUse, const char* tailToUse, juce::int64 lengthToUse)
        : head (headToUse), tail (tailToUse), filler (fillerToUse), length (lengthToUse)
    {
    }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit ((juce::int64) 0, length, newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        auto* out = static_cast<char*> (destination);
        const auto count = (int) juce::jmin ((juce::int64) maxBytes, length - position);
        const auto tailStart = length - (juce::int64) tail.size();
        for (int i = 0; i < count; ++i, ++position)
            out[i] = position < (juce::int64) head.size() ? head[(size_t) position]
                     : position >= tailStart            ? tail[(size_t) (position - tailStart)]
                                                        : filler;
        return count;
    }

private:
    const std::string head, tail;
    const char filler;
    const juce::int64 length;
    juce::int64 position = 0;
};
} // namespace

//==================================================================================================
// Whole documents

TEST (XmlDocumentReader, ATextCutShortIsNoDocument)
{
    const juce::String whole = "<?xml version=\"1.0\"?>\r\n<Root a=\"1\">\r\n  <Child b=\"2\"/>\r\n  <Other><Leaf/></Other>\r\n</Root>\r\n";
    ASSERT_NE (XmlDocumentReader::parse (whole), nullptr);

    int lenientlyAccepted = 0;
    for (int length = 0; length < whole.trimEnd().length(); ++length)
    {
        const auto cut = whole.substring (0, length);
        EXPECT_EQ (XmlDocumentReader::parse (cut), nullptr) << cut;
        lenientlyAccepted += juce::parseXML (cut) != nullptr ? 1 : 0;
    }
    EXPECT_GT (lenientlyAccepted, 0) << "the plain reader accepts some cut texts; this is why the check exists";
}

TEST (XmlDocumentReader, WholeDocumentsOfEveryShapeAreRead)
{
    const char* const texts[] = { "<Root/>", "<Root a=\"1\"/>\n\n", "<root></ROOT>", "<Root>text</Root>", "<Root><A/></Root>  \r\n" };
    for (const auto* text : texts)
        EXPECT_NE (XmlDocumentReader::parse (text), nullptr) << text;

    EXPECT_EQ (XmlDocumentReader::parse ({}), nullptr);
    EXPECT_EQ (XmlDocumentReader::parse ("not xml"), nullptr);

    // Only the root's opening tag is read for a header: the rest of the text is not looked at.
    const auto header = XmlDocumentReader::parse ("<Root a=\"1\"><Child", true);
    ASSERT_NE (header, nullptr);
    EXPECT_EQ (header->getStringAttribute ("a"), "1");
}

TEST (XmlDocumentReader, TextThatIsNotValidUtf8IsNoDocument)
{
    // Strings made from unchecked bytes: a multi-byte sequence cut short by the end of the text
    // would send JUCE's reader past the terminator.
    const char* const damaged[] = { "<Root a=\"\xe2", "<Root a=\"\xe2\x82", "<Root a=\"x\xf0\x9f\x8e", "<Root>\xc3" };
    for (const auto* bytes : damaged)
    {
        const auto text = juce::String (juce::CharPointer_UTF8 (bytes));
        EXPECT_EQ (XmlDocumentReader::parse (text), nullptr) << bytes;
        EXPECT_EQ (XmlDocumentReader::parse (text, true), nullptr) << bytes;
        EXPECT_EQ (XmlDocumentReader::check (text), Verdict::damaged) << bytes;
    }
    EXPECT_NE (XmlDocumentReader::parse (juce::String::fromUTF8 ("<Root a=\"Gr\xc3\xbcn \xe2\x99\xab\"/>")), nullptr);
}

TEST (XmlDocumentReader, AfterItsRootADocumentMayHoldWhiteSpaceCommentsAndInstructions)
{
    // Hand-edited documents: read exactly as JUCE reads them.
    const char* const whole[] = {
        "<map><assign note=\"36\"/></map><!-- note -->",
        "<map><assign note=\"36\"/></map><?editor saved?>",
        "<map><assign note=\"36\"/></map >",
        "<map><assign note=\"36\"/></map\n>",
        "<map>text</map\t\r\n>",
        "<Map><a/></MAP >",
        "<map/> <!-- <b> </map> -->",
        "<map/><?xml version=\"1.0\"?>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<map a=\"1\">\r\n  <assign note=\"36\"/>\r\n</map >\r\n"
        "<!-- hand edited -->\r\n<?pi x?>  <!--two--><!---->\n",
    };
    for (const auto* text : whole)
    {
        const auto read = XmlDocumentReader::parse (text);
        const auto expected = juce::parseXML (text);
        ASSERT_NE (expected, nullptr) << text;
        EXPECT_NE (read, nullptr) << text;
        if (read != nullptr)
        {
            EXPECT_TRUE (read->isEquivalentTo (expected.get(), false)) << text;
        }
    }

    // JUCE reads each of these and leaves the rest of the text unread: the document is not whole.
    const char* const notWhole[] = {
        "<map></map><map/>",
        "<map/><b/>",
        "<map></map> stray",
        "<map></map></map>",
        "<map></map>>",
        "<map></map><!-- note",
        "<map/><!--",
        "<map/><!-->",
        "<map/><?pi",
        "<map/><![CDATA[x]]>",
        "<map/><!DOCTYPE map>",
        "<map><a/></other>",
        "<map><a/></map x>",
        "<map><a/></map",
        "<map x=y></map>",
    };
    for (const auto* text : notWhole)
    {
        ASSERT_NE (juce::parseXML (text), nullptr) << text;
        EXPECT_EQ (XmlDocumentReader::parse (text), nullptr) << text;
    }
}

TEST (XmlDocumentReader, ATextCutShortAfterItsRootIsWholeOnlyWhereAMarkupEnds)
{
    const juce::String whole = "<?xml version=\"1.0\"?>\r\n<Root a=\"1\">\r\n  <Child b=\"2\"/>\r\n</Root\r\n>\r\n"
                               "<!-- saved by hand -->\r\n<?editor x?>\r\n";
    const auto expected = juce::parseXML (whole);
    ASSERT_NE (expected, nullptr);

    // After the root's closing tag, the comment and the instruction: where each ends, the text
    // is a whole document.
    const auto rootEnd = whole.indexOf (whole.indexOf ("</Root"), ">") + 1;
    const juce::StringArray wholePrefixes { whole.substring (0, rootEnd), whole.substring (0, whole.indexOf ("-->") + 3),
                                            whole.substring (0, whole.lastIndexOf ("?>") + 2) };

    int lenientlyAccepted = 0;
    for (int length = 0; length <= whole.length(); ++length)
    {
        const auto cut = whole.substring (0, length);
        const auto read = XmlDocumentReader::parse (cut);
        if (wholePrefixes.contains (cut.trimEnd()))
        {
            EXPECT_NE (read, nullptr) << cut;
            if (read != nullptr)
            {
                EXPECT_TRUE (read->isEquivalentTo (expected.get(), false)) << cut;
            }
        }
        else
        {
            EXPECT_EQ (read, nullptr) << cut;
            lenientlyAccepted += juce::parseXML (cut) != nullptr ? 1 : 0;
        }
    }
    EXPECT_GT (lenientlyAccepted, 0) << "the plain reader accepts some cut texts; this is why the check exists";
}

TEST (XmlDocumentReader, BytesAndFilesAreDecodedByTheirByteOrderMark)
{
    const juce::String text = juce::String::fromUTF8 ("<Root a=\"Gr\xc3\xbcn\"><Child/></Root>");
    juce::MemoryOutputStream utf8, utf8Marked, utf16Little, utf16Big;
    utf8 << text;
    utf8Marked.write ("\xef\xbb\xbf", 3);
    utf8Marked << text;
    utf16Little.writeByte ((char) 0xff);
    utf16Little.writeByte ((char) 0xfe);
    utf16Big.writeByte ((char) 0xfe);
    utf16Big.writeByte ((char) 0xff);
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (juce::uint16) p.getAndAdvance();
        utf16Little.writeShort ((short) c);
        utf16Big.writeShortBigEndian ((short) c);
    }

    const juce::File file = juce::File::createTempFile (".xml");
    for (const auto* bytes : { &utf8, &utf8Marked, &utf16Little, &utf16Big })
    {
        const auto element = XmlDocumentReader::parseBytes (bytes->getData(), bytes->getDataSize());
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (element->getStringAttribute ("a"), juce::String::fromUTF8 ("Gr\xc3\xbcn"));

        ASSERT_TRUE (file.replaceWithData (bytes->getData(), bytes->getDataSize()));
        const auto read = XmlDocumentReader::readFile (file);
        ASSERT_NE (read, nullptr);
        EXPECT_TRUE (read->isEquivalentTo (element.get(), false));

        // A file's text is decoded as JUCE decodes a whole file.
        const auto fileText = XmlDocumentReader::readFileText (file);
        EXPECT_EQ (fileText, XmlDocumentReader::decode (bytes->getData(), bytes->getDataSize()));
        EXPECT_EQ (fileText, file.loadFileAsString());
    }
    file.deleteFile();
    EXPECT_EQ (XmlDocumentReader::readFile (file), nullptr) << "a missing file";
    EXPECT_TRUE (XmlDocumentReader::readFileText (file).isEmpty()) << "a missing file";
    EXPECT_FALSE (XmlDocumentReader::isFileWithinLimit (file)) << "a missing file";
}

TEST (XmlDocumentReader, TheOpeningTagOfAFileIsReadWholeHoweverLongAndFromItsBeginningOnly)
{
    // Attributes of many thousand characters of two bytes each, so the first pieces read end
    // inside a character and inside the tag; a megabyte of content after the tag.
    const auto value = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xbc"), 30000);
    const auto text = "<?xml version=\"1.0\"?>\r\n<Root a=\"" + value + "\" b=\"end\">"
                      + juce::String::repeatedString ("<Child x=\"1\"/>", 70000) + "</Root>";

    juce::MemoryOutputStream utf8, utf16;
    utf8 << text;
    utf16.writeByte ((char) 0xff);
    utf16.writeByte ((char) 0xfe);
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        utf16.writeShort ((short) (juce::uint16) p.getAndAdvance());

    const juce::File file = juce::File::createTempFile (".xml");
    for (const auto* bytes : { &utf8, &utf16 })
    {
        ASSERT_TRUE (file.replaceWithData (bytes->getData(), bytes->getDataSize()));
        const auto header = XmlDocumentReader::readFile (file, true);
        ASSERT_NE (header, nullptr);
        EXPECT_EQ (header->getStringAttribute ("a"), value);
        EXPECT_EQ (header->getStringAttribute ("b"), "end");
        EXPECT_EQ (header->getNumChildElements(), 0);

        const auto whole = XmlDocumentReader::readFile (file);
        ASSERT_NE (whole, nullptr);
        EXPECT_EQ (whole->getNumChildElements(), 70000);
    }

    // The opening tag of a short file, and of one cut inside it, are read as the parser reads
    // them from the whole text.
    for (const juce::String shortText : { "<Root a=\"1\"/>", "<Root a=\"1\">", "<Root a=\"1\" b", "<Root a=\"1" })
    {
        ASSERT_TRUE (file.replaceWithText (shortText));
        const auto header = XmlDocumentReader::readFile (file, true);
        const auto expected = XmlDocumentReader::parse (shortText, true);
        ASSERT_EQ (header != nullptr, expected != nullptr) << shortText;
        if (header != nullptr)
        {
            EXPECT_TRUE (header->isEquivalentTo (expected.get(), false)) << shortText;
        }
    }
    file.deleteFile();
}

//==================================================================================================
// Limits

TEST (XmlDocumentReader, NestingUpToTheLimitReadsAndOneLevelMoreIsRefused)
{
    constexpr int limit = XmlDocumentReader::maximumNestingDepth;
    struct Case
    {
        const char* what;
        juce::String open, innermost, close;
        bool whole;
    };
    const Case cases[] = {
        { "elements", "<a>", "", "</a>", true },
        { "an empty innermost element", "<a>", "<b/>", "</a>", true },
        { "attributes and text", "<a x=\"1\" y='2'> t ", "", " t </a>", true },
        // JUCE closes the innermost element at any closing tag; the document is not whole.
        { "closing tags of any name", "<a>", "", "</>", false },
    };
    for (const auto& c : cases)
    {
        const auto levels = c.innermost.isEmpty() ? limit : limit - 1;
        juce::String within, beyond;
        for (int i = 0; i < levels; ++i)
            within << c.open;
        beyond = c.open + within + c.innermost;
        within << c.innermost;
        for (int i = 0; i < levels; ++i)
        {
            within << c.close;
            beyond << c.close;
        }
        beyond << c.close;

        EXPECT_EQ (XmlDocumentReader::check (within), Verdict::readable) << c.what;
        EXPECT_EQ (scannedDepth (within), limit) << c.what;
        EXPECT_EQ (XmlDocumentReader::parse (within) != nullptr, c.whole) << c.what;
        EXPECT_EQ (XmlDocumentReader::check (beyond), Verdict::tooDeep) << c.what;
        EXPECT_EQ (XmlDocumentReader::parse (beyond), nullptr) << c.what;
        ASSERT_NE (juce::parseXML (beyond), nullptr) << c.what << ": JUCE itself reads it, the reader refuses it";
    }

    // Opening tags alone: JUCE recurses into them before it finds that they never close.
    EXPECT_EQ (XmlDocumentReader::check (juce::String::repeatedString ("<a>", 100000)), Verdict::tooDeep);
}

TEST (XmlDocumentReader, MarkupThatIsNoElementIsNoLevel)
{
    // Each wrapper holds what a text scan would take for elements opening or closing.
    const juce::String fakes[] = {
        "<!-- <a><a><a> </a> -->",
        "<![CDATA[<a><a></a>]]>",
        "<?pi <a><a> ?>",
        "&lt;a&gt;&lt;a&gt;",
        "<e v=\"<a><a>\" w='/>'/>",
        "<e v=\"></a></a>\"/>",
    };
    for (const auto& fake : fakes)
    {
        // Fake openings inside a document at the limit do not push it over.
        const auto full = nested (XmlDocumentReader::maximumNestingDepth - 1, "<a>" + fake, "</a>");
        EXPECT_EQ (XmlDocumentReader::check (full), Verdict::readable) << fake;

        // Fake closings inside a document over the limit do not bring it under.
        const auto deep = nested (XmlDocumentReader::maximumNestingDepth + 1, "<a>" + fake, "</a>");
        EXPECT_EQ (XmlDocumentReader::check (deep), Verdict::tooDeep) << fake;
    }

    // A DOCTYPE (with '<' and '>' inside) and a declaration before the root are no level either.
    const auto prologue = "<?xml version=\"1.0\"?>\n<!DOCTYPE a PUBLIC \"<a>\" \"x\">\n<!-- <a> -->\n";
    EXPECT_EQ (XmlDocumentReader::check (prologue + nested (XmlDocumentReader::maximumNestingDepth)), Verdict::readable);
    EXPECT_NE (XmlDocumentReader::parse (prologue + nested (3)), nullptr);
}

TEST (XmlDocumentReader, EntitiesThatJuceReadsAsElementsCountAsLevels)
{
    // An unknown entity runs to the next ';', and JUCE parses a name that starts with '<' as
    // elements, children of the element the entity stands in.
    const juce::String inEntity = "<r><s>&<a><b><c/></b></a>;</s></r>";
    const auto built = juce::parseXML (inEntity);
    ASSERT_NE (built, nullptr);
    EXPECT_EQ (depthOf (*built), 5) << "JUCE builds the elements inside the entity";
    EXPECT_EQ (scannedDepth (inEntity), 5);

    const auto deepEntity = "<r>&" + nested (XmlDocumentReader::maximumNestingDepth) + ";</r>";
    EXPECT_EQ (XmlDocumentReader::check (deepEntity), Verdict::tooDeep);

    // A name that does not start with '<' is text, whatever markup it runs over.
    const juce::String overMarkup = "<r>&x<a><a><a>;</r>";
    const auto flat = juce::parseXML (overMarkup);
    ASSERT_NE (flat, nullptr);
    EXPECT_EQ (depthOf (*flat), 1);
    EXPECT_EQ (scannedDepth (overMarkup), 1);

    // A closing tag inside an entity name closes nothing.
    EXPECT_EQ (XmlDocumentReader::check (nested (XmlDocumentReader::maximumNestingDepth + 1, "<a>&</a>;", "</a>")), Verdict::tooDeep);
}

TEST (XmlDocumentReader, TextsOnWhichTheParserWouldReadPastTheirEndOrNeverFinishAreRefused)
{
    // A hexadecimal character reference cut by the end of the text: JUCE steps over the
    // terminator. Text after a processing instruction inside an element: JUCE rolls back over
    // the instruction to read the text, stops at its '<', and starts again, for ever. And a
    // DOCTYPE's internal subset declares entities whose text JUCE may read as elements the walk
    // never sees.
    const char* const texts[] = {
        "<a>&#x", "<a>&#x41", "<a b=\"&#x", "<a b='&#x4", "<a>&<b>&#x;",
        "<a><?pi?>text</a>", "<a> <!-- c --> <?pi <b> ?> text</a>",
        "<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a>&e;</a>",
    };
    for (const auto* text : texts)
    {
        EXPECT_EQ (XmlDocumentReader::check (text), Verdict::damaged) << text;
        EXPECT_EQ (XmlDocumentReader::parse (text), nullptr) << text;
    }
    EXPECT_NE (XmlDocumentReader::parse ("<a>&#x41;&#65;</a>"), nullptr);
    EXPECT_NE (XmlDocumentReader::parse ("<?pi?><a><?pi?><b/><?pi?></a>"), nullptr) << "instructions before elements are fine";
}

TEST (XmlDocumentReader, TextsLongerThanTheLimitAreRefusedBeforeTheyAreWalked)
{
    const auto atLimit = "<a>" + juce::String::repeatedString (" ", (int) XmlDocumentReader::maximumTextBytes - 7) + "</a>";
    ASSERT_EQ (atLimit.getNumBytesAsUTF8(), XmlDocumentReader::maximumTextBytes);
    EXPECT_EQ (XmlDocumentReader::check (atLimit), Verdict::readable);
    EXPECT_EQ (XmlDocumentReader::check (atLimit + " "), Verdict::tooLong);
    EXPECT_EQ (XmlDocumentReader::parse (atLimit + " "), nullptr);

    const auto overLimit = atLimit + " ";
    const auto bytes = overLimit.toUTF8();
    EXPECT_EQ (XmlDocumentReader::parseBytes (bytes.getAddress(), XmlDocumentReader::maximumTextBytes + 1), nullptr);

    juce::MemoryInputStream longStream (bytes.getAddress(), XmlDocumentReader::maximumTextBytes + 1, false);
    EXPECT_TRUE (XmlDocumentReader::readText (longStream).isEmpty());
    juce::MemoryInputStream stream (bytes.getAddress(), XmlDocumentReader::maximumTextBytes, false);
    EXPECT_EQ (XmlDocumentReader::readText (stream), atLimit);

    // A file is refused by its size, before any of it is read.
    const juce::File file = juce::File::createTempFile (".xml");
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        out << "<a/>";
        ASSERT_TRUE (out.setPosition ((juce::int64) XmlDocumentReader::maximumTextBytes));
        out << " ";
    }
    EXPECT_GT (file.getSize(), (juce::int64) XmlDocumentReader::maximumTextBytes);
    EXPECT_TRUE (TestSupport::readsLessThanAMebibyte ([&]
    {
        EXPECT_EQ (XmlDocumentReader::readFile (file), nullptr);
        EXPECT_TRUE (XmlDocumentReader::readFileText (file).isEmpty());
        EXPECT_FALSE (XmlDocumentReader::isFileWithinLimit (file));
    })) << "the file was read whole";

    // A file as long as the limit is read whole.
    ASSERT_TRUE (file.replaceWithText (atLimit));
    EXPECT_TRUE (XmlDocumentReader::isFileWithinLimit (file));
    EXPECT_EQ (XmlDocumentReader::readFileText (file), atLimit);
    file.deleteFile();
}

TEST (XmlDocumentReader, TheOpeningTagIsReadNoFurtherThanTheLimit)
{
    // What a header read meets when a file within the limit has grown by the time it is read: an
    // opening tag that never ends, or text that is no UTF-8, far past the limit. It is refused as
    // too long once one byte more than the limit is read; a tag that closes within the limit is
    // read whole.
    constexpr auto limit = (juce::int64) XmlDocumentReader::maximumTextBytes;
    constexpr auto grown = (juce::int64) 80 * 1024 * 1024;
    struct Case
    {
        const char* what;
        const char* head;
        const char* tail;
        juce::int64 length;
        bool read;
    };
    const Case cases[] = {
        { "a tag that never ends, grown far past the limit", "<Root a=\"", "", grown, false },
        { "damaged text grown far past the limit", "<Root a=\"\xff", "", grown, false },
        { "a tag that closes at the limit", "<Root a=\"", "\"/>", limit, true },
        { "a tag that closes one byte past the limit", "<Root a=\"", "\"/>", limit + 1, false },
    };
    for (const auto& c : cases)
    {
        GeneratedText text (c.head, 'x', c.tail, c.length);
        const auto element = XmlDocumentReader::readOuterElement (text);
        EXPECT_EQ (element != nullptr, c.read) << c.what;
        EXPECT_LE (text.getPosition(), limit + 1) << c.what;
        RecordProperty (juce::String (c.what).replaceCharacter (' ', '_').toStdString(), juce::String (text.getPosition()).toStdString());
    }
}

TEST (XmlDocumentReader, FilesThatAreNoRegularFilesAreRefusedUnopened)
{
    // Each exists as a file of size 0: a pipe would hold its reader until someone writes into it,
    // a device would read without end. They are refused as a file too long is, before any of them
    // is opened.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("special-" + juce::Uuid().toDashedString());
    ASSERT_TRUE (folder.createDirectory());
    const auto pipe = folder.getChildFile ("Pipe");
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> make;
    };
    const Case cases[] = {
        { "a named pipe", TestSupport::makeFifo },
        { "a link to endless zeros", TestSupport::makeLinkToEndlessZeros },
        { "a link to a named pipe", [&] (const juce::File& file) { return TestSupport::makeFifo (pipe) && pipe.createSymbolicLink (file, true); } },
        { "a sparse file of 50 GiB", [] (const juce::File& file) { return TestSupport::writeSparseFile (file, "<Root>", (juce::int64) 50 << 30); } },
    };
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile ("Special.xml");
        ASSERT_TRUE (c.make (file)) << c.what;
        ASSERT_TRUE (file.existsAsFile()) << c.what;
        const auto finished = TestSupport::finishesWithin (3.0, [&] {
            EXPECT_TRUE (TestSupport::readsLessThanAMebibyte ([&] {
                EXPECT_FALSE (XmlDocumentReader::isFileWithinLimit (file)) << c.what;
                EXPECT_EQ (XmlDocumentReader::readFile (file, true), nullptr) << c.what;
                EXPECT_EQ (XmlDocumentReader::readFile (file), nullptr) << c.what;
                EXPECT_TRUE (XmlDocumentReader::readFileText (file).isEmpty()) << c.what;
            })) << c.what;
        }, [&] { TestSupport::openWriteEndOf (file); });
        EXPECT_TRUE (finished) << c.what;
        file.deleteFile();
    }

    // A link to a regular file is read as that file.
    const auto target = folder.getChildFile ("Target.xml");
    ASSERT_TRUE (target.replaceWithText ("<Root a=\"1\"/>"));
    const auto link = folder.getChildFile ("Link.xml");
    ASSERT_TRUE (target.createSymbolicLink (link, true));
    EXPECT_TRUE (XmlDocumentReader::isFileWithinLimit (link));
    EXPECT_NE (XmlDocumentReader::readFile (link), nullptr);
    EXPECT_NE (XmlDocumentReader::readFile (link, true), nullptr);
    folder.deleteRecursively();
}

TEST (XmlDocumentReader, AFileThatAPipeKeepsChangingPlacesWithIsReadOrRefusedAndNeverWaitedFor)
{
    // What the path names at the moment it is opened is what is read: the document, or a pipe,
    // which is refused and not waited for. The pipe swaps in every 50 us, so a look at the path
    // followed by an opening of it finds a pipe where it saw the document within a few hundred
    // readings.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("flipped-" + juce::Uuid().toDashedString());
    ASSERT_TRUE (folder.createDirectory());
    const auto document = folder.getChildFile ("Flipped.xml");
    ASSERT_TRUE (document.replaceWithText ("<Root a=\"1\"><Child/></Root>"));
    struct Reading
    {
        const char* what;
        std::function<bool()> read; // true: the document, false: nothing
    };
    const Reading readings[] = {
        { "readFile", [&] { return XmlDocumentReader::readFile (document) != nullptr; } },
        { "readFile, the opening tag", [&] { return XmlDocumentReader::readFile (document, true) != nullptr; } },
        { "readFileText", [&] { return XmlDocumentReader::readFileText (document).isNotEmpty(); } },
    };
    for (const auto& reading : readings)
    {
        SCOPED_TRACE (reading.what);
        int read = 0, refused = 0;
        {
            TestSupport::FileFlippedWithPipe flipped (document, 20000);
            ASSERT_TRUE (flipped.isArmed());
            EXPECT_TRUE (TestSupport::finishesWithin (
                30.0,
                [&] {
                    while (! flipped.hasEnded() || read + refused < 100)
                        ++(reading.read() ? read : refused);
                },
                [&] { flipped.unblock(); }))
                << "a reading waited on the pipe";
        }
        const auto name = juce::String (reading.what).replaceCharacter (' ', '_').removeCharacters (",");
        RecordProperty ((name + "_read").toStdString(), read);
        RecordProperty ((name + "_refused").toStdString(), refused);
        EXPECT_GT (read, 0) << "the document was read while it flipped";
        EXPECT_GT (refused, 0) << "the pipe was found in its place";
        EXPECT_NE (XmlDocumentReader::readFile (document), nullptr) << "the document is back in its place";
    }
    folder.deleteRecursively();
}

TEST (XmlDocumentReader, EveryDocumentTheProductShipsIsRead)
{
    // The factory state, the parameter definitions, the icons and every factory preset, scene,
    // pattern and filter design: all well within the limits, each read whole.
    const auto resources = juce::File (TAMBOREL_SOURCE_DIR).getChildFile ("src/resources");
    int documents = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (resources, true, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        if (file.hasFileExtension (".ttf;.md;.txt") || file.getFileName().startsWithChar ('.'))
            continue;
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto text = XmlDocumentReader::decode (bytes.getData(), bytes.getSize());
        EXPECT_EQ (XmlDocumentReader::check (text), Verdict::readable) << file.getFullPathName();
        EXPECT_NE (XmlDocumentReader::readFile (file), nullptr) << file.getFullPathName();
        EXPECT_LE (scannedDepth (text), XmlDocumentReader::maximumNestingDepth / 4) << file.getFullPathName();
        ++documents;
    }
    EXPECT_GT (documents, 100);
}

//==================================================================================================
// The walk and the parser agree

TEST (XmlDocumentReader, TheWalkFindsTheDepthJuceBuildsInRandomMarkup)
{
    // Texts strung together from pieces of markup, most of them no XML: wherever JUCE returns a
    // tree, the walk found exactly its depth. Seeded; the texts are small enough for JUCE's own
    // recursion, and those the walk marks unsafe are never handed to JUCE.
    const char* const pieces[] = {
        "<a>", "<b x='1'>", "</a>", "</b>", "</>", "<c/>", "<a", "<b ", ">", "/>", "</", "\"", "'", "=", " x",
        "y=\"1\"", "&", ";", "&amp;", "&#x41;", "&#6", "&<c>;", "&<d><e/>", "<!--", "-->", "<![CDATA[", "]]>",
        "<?", "?>", "t", " ", "\r\n", "<", "<!DOCTYPE q>", "<?xml v?>",
    };
    std::mt19937 random (20240917u);
    int trees = 0, deepTrees = 0;
    for (int round = 0; round < 100000; ++round)
    {
        juce::String text = round % 4 == 0 ? "" : "<r>";
        const auto count = 1 + (int) (random() % 40);
        for (int i = 0; i < count; ++i)
        {
            // Every other piece is an element's tag, so that many texts parse.
            const auto choice = random() % (juce::numElementsInArray (pieces) * 2);
            text << pieces[choice < juce::numElementsInArray (pieces) ? choice : choice % 5];
        }
        if (round % 2 == 0)
            text << "</r>";

        const auto scan = XmlNestingScan::scan (text, 1000000, false);
        if (scan.result != XmlNestingScan::Result::withinLimit)
            continue;
        if (const auto element = juce::parseXML (text))
        {
            ++trees;
            deepTrees += depthOf (*element) > 3 ? 1 : 0;
            ASSERT_EQ (scan.deepest, depthOf (*element)) << text;
        }
    }
    EXPECT_GT (trees, 40000);
    EXPECT_GT (deepTrees, 400);
    RecordProperty ("trees", trees);
    RecordProperty ("deepTrees", deepTrees);
}
