#include "content/XmlDocumentText.h"

std::unique_ptr<juce::XmlElement> parseWholeDocument (const juce::String& text, bool onlyOuterElement)
{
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
