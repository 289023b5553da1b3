/*
 * Rewrites a preset file's own document: editFile reads the root, applies the caller's change,
 * restores the attribute order and writes it back. Children and attributes the change does not
 * touch are written back as read.
 */
#include "content/PresetFileEdits.h"

#include "core/BasePlugin.h"
#include "core/XmlDocumentReader.h"

namespace PresetFileEdits
{
bool editFile (const juce::File& file, const std::function<void (juce::XmlElement&)>& change,
               const std::function<void (const juce::XmlElement&)>& onEdited)
{
    auto root = XmlDocumentReader::readFile (file);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("Preset"))
        return false;

    // The change runs before the ordering, so an attribute it adds lands in its written position,
    // not at the end.
    change (*root);
    orderAttributes (*root);
    if (! BasePlugin::writeXmlFile (*root, file))
        return false;

    // Reached only after a successful write, so the callback sees what the file now holds.
    if (onEdited)
        onEdited (*root);
    return true;
}

void setTags (juce::XmlElement& preset, const juce::StringArray& tags)
{
    if (tags.isEmpty())
        preset.removeAttribute ("tags");
    else
        preset.setAttribute ("tags", tags.joinIntoString ("|"));
}

void setText (juce::XmlElement& preset, const juce::String& attribute, const juce::String& text)
{
    if (text.isEmpty())
        preset.removeAttribute (attribute);
    else
        preset.setAttribute (attribute, text);
}

void orderAttributes (juce::XmlElement& preset)
{
    static const char* const writtenOrder[] = { "name", "application", "category", "version", "author", "desc", "rating", "tags" };

    // Copied first because removeAllAttributes below discards them; names keep their original
    // spelling.
    juce::StringArray names, values;
    for (int i = 0; i < preset.getNumAttributes(); ++i)
    {
        names.add (preset.getAttributeName (i));
        values.add (preset.getAttributeValue (i));
    }

    preset.removeAllAttributes();
    for (const auto* attribute : writtenOrder)
        if (const int i = names.indexOf (attribute); i >= 0)
            preset.setAttribute (names[i], values[i]);
    for (int i = 0; i < names.size(); ++i)
        if (! preset.hasAttribute (names[i]))
            preset.setAttribute (names[i], values[i]);
}
} // namespace PresetFileEdits
