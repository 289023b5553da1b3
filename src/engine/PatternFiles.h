#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** File helpers of the pattern documents: parsing a document text safely, writing a file whole or
    not at all, and making a file name from a name that came from outside. */
namespace PatternFiles
{
/** The document's root element; null when the plug-in's document reader refuses the text (see
    XmlDocumentReader: too deep, too long, cut short) or it does not parse. */
std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);

/** Replaces the file through a temporary file (SafeFileWriter: at a link's end, keeping the
    file's mode); false (and the file untouched) when the whole content could not be written. */
bool replaceWithData (const juce::File& file, const void* data, size_t size);
bool replaceWithText (const juce::File& file, const juce::String& text);

/** A name usable as a file name in any folder, with the extension appended by the caller: path
    separators and characters the file system refuses replaced by "_", cut (at a character) so
    that name and extension fit 255 bytes, and the fallback when nothing is left. Nothing else
    changes. */
juce::String legalName (const juce::String& name, const juce::String& extension, const juce::String& fallback);
} // namespace PatternFiles
