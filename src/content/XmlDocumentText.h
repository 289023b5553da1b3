#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Parses the text of a whole document: null when it does not parse, and also when the text
    stops before the root element closes. JUCE's reader accepts some texts cut short (an
    unfinished closing tag ends the elements still open), and a document cut short must not be
    applied as if it were whole. Text that is not valid UTF-8 is no document either. With onlyOuterElement only the root's opening tag is read and
    the rest of the text is not looked at. */
std::unique_ptr<juce::XmlElement> parseWholeDocument (const juce::String& text, bool onlyOuterElement = false);
