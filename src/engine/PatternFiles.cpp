#include "engine/PatternFiles.h"

#include "core/SafeFileWriter.h"
#include "core/XmlDocumentReader.h"

namespace PatternFiles
{
std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text)
{
    return XmlDocumentReader::parse (text);
}

bool replaceWithData (const juce::File& file, const void* data, const size_t size)
{
    // The one writer of the plug-in's files: the whole content or nothing, over the file at a
    // link's end, in the mode the user gave the file.
    return SafeFileWriter::writeData (file, data, size);
}

bool replaceWithText (const juce::File& file, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    return replaceWithData (file, utf8.getAddress(), utf8.sizeInBytes() - 1);
}

juce::String legalName (const juce::String& name, const juce::String& extension, const juce::String& fallback)
{
    juce::String result;
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // "/" separates folders here, "\" elsewhere; a control character is refused by many file
        // systems. A leading "~" would name the home folder.
        const bool refused = c == '/' || c == '\\' || c < 32 || c == 127 || (result.isEmpty() && c == '~');
        result += juce::String::charToString (refused ? (juce::juce_wchar) '_' : c);
    }

    constexpr int maxBytes = 255;
    const int room = maxBytes - (int) extension.getNumBytesAsUTF8();
    while (result.isNotEmpty() && (int) result.getNumBytesAsUTF8() > room)
        result = result.dropLastCharacters (1);

    if (result.isEmpty() || result + extension == "." || result + extension == "..")
        return fallback;
    return result;
}
} // namespace PatternFiles
