#include "content/XmlDocumentText.h"

#include <cstring>

std::unique_ptr<juce::XmlElement> parseWholeDocument (const juce::String& text, bool onlyOuterElement)
{
    // JUCE's reader steps over a multi-byte character by its lead byte alone: a sequence cut short
    // at the end of the text (a string made from unchecked bytes, such as a clipboard or a state
    // chunk) sends it past the terminator. Files are decoded with a check; such text is no document.
    const auto bytes = text.toRawUTF8();
    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) std::strlen (bytes)))
        return nullptr;

    juce::XmlDocument document (text);
    auto element = document.getDocumentElement (onlyOuterElement);
    if (element == nullptr || onlyOuterElement)
        return element;

    // A whole document ends with its root's closing tag, or, for a root without children, may
    // end with the root's own "/>". Whatever follows the root may only be white space.
    const auto ending = text.trimEnd();
    const bool closed = ending.endsWithIgnoreCase ("</" + element->getTagName() + ">")
                     || (element->getNumChildElements() == 0 && ending.endsWith ("/>"));
    return closed ? std::move (element) : nullptr;
}
