#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Edits of one attribute of a preset file in the file's own document: whatever else the file
    holds (values of parameters this build does not know, extra data, attributes of newer
    versions) stays as it is. */
namespace PresetFileEdits
{
/** Reads the file's document; when its root is a `Preset` element, applies the change, puts the
    preset attributes in their written order and writes the document back (replaced whole or not
    at all), then tells onEdited. False, with the file untouched, when the file does not hold a
    whole `Preset` document or the write fails. */
bool editFile (const juce::File& file, const std::function<void (juce::XmlElement&)>& change,
               const std::function<void (const juce::XmlElement&)>& onEdited = {});

/** The tags joined with "|"; no tags remove the attribute. */
void setTags (juce::XmlElement& preset, const juce::StringArray& tags);
/** An empty text removes the attribute. */
void setText (juce::XmlElement& preset, const juce::String& attribute, const juce::String& text);

/** The preset attributes in their written order (name, application, category, version, author,
    desc, rating, tags), then any others in the order they had. */
void orderAttributes (juce::XmlElement& preset);
} // namespace PresetFileEdits
