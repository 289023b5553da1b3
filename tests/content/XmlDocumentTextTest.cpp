// Whole documents only: a text cut short is no document, even where JUCE's lenient reader
// would return the elements it saw.

#include <gtest/gtest.h>

#include "content/XmlDocumentText.h"

TEST (XmlDocumentText, ATextCutShortIsNoDocument)
{
    const juce::String whole = "<?xml version=\"1.0\"?>\r\n<Root a=\"1\">\r\n  <Child b=\"2\"/>\r\n  <Other><Leaf/></Other>\r\n</Root>\r\n";
    ASSERT_NE (parseWholeDocument (whole), nullptr);

    int lenientlyAccepted = 0;
    for (int length = 0; length < whole.trimEnd().length(); ++length)
    {
        const auto cut = whole.substring (0, length);
        EXPECT_EQ (parseWholeDocument (cut), nullptr) << cut;
        lenientlyAccepted += juce::parseXML (cut) != nullptr ? 1 : 0;
    }
    EXPECT_GT (lenientlyAccepted, 0) << "the plain reader accepts some cut texts; this is why the check exists";
}

TEST (XmlDocumentText, WholeDocumentsOfEveryShapeAreRead)
{
    const char* const texts[] = { "<Root/>", "<Root a=\"1\"/>\n\n", "<root></ROOT>", "<Root>text</Root>", "<Root><A/></Root>  \r\n" };
    for (const auto* text : texts)
        EXPECT_NE (parseWholeDocument (text), nullptr) << text;

    EXPECT_EQ (parseWholeDocument ({}), nullptr);
    EXPECT_EQ (parseWholeDocument ("not xml"), nullptr);

    // Only the root's opening tag is read for a header: the rest of the text is not looked at.
    const auto header = parseWholeDocument ("<Root a=\"1\"><Child", true);
    ASSERT_NE (header, nullptr);
    EXPECT_EQ (header->getStringAttribute ("a"), "1");
}

TEST (XmlDocumentText, TextThatIsNotValidUtf8IsNoDocument)
{
    // Strings made from unchecked bytes: a multi-byte sequence cut short by the end of the text
    // would send JUCE's reader past the terminator.
    const char* const damaged[] = { "<Root a=\"\xe2", "<Root a=\"\xe2\x82", "<Root a=\"x\xf0\x9f\x8e", "<Root>\xc3" };
    for (const auto* bytes : damaged)
    {
        const auto text = juce::String (juce::CharPointer_UTF8 (bytes));
        EXPECT_EQ (parseWholeDocument (text), nullptr) << bytes;
        EXPECT_EQ (parseWholeDocument (text, true), nullptr) << bytes;
    }
    EXPECT_NE (parseWholeDocument (juce::String::fromUTF8 ("<Root a=\"Gr\xc3\xbcn \xe2\x99\xab\"/>")), nullptr);
}
