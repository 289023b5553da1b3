// Attribute edits in a preset file's own document.

#include <gtest/gtest.h>

#include "content/PresetFileEdits.h"
#include "support/PluginTestFixtures.h"

namespace
{
// Writes the element on one line without a declaration, so each expected string holds the whole
// document.
juce::String singleLine (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// Re-reads the file from disk. The result is null when the file is not XML.
std::unique_ptr<juce::XmlElement> readBack (const juce::File& file)
{
    return juce::parseXML (file);
}
} // namespace

TEST (PresetFileEdits, AnEditKeepsWhatTheFileHoldsAndOrdersTheAttributes)
{
    PluginTests::TemporaryRoot root;
    const auto file = root.folder.getChildFile ("Kit.preset");
    file.replaceWithText ("<Preset future=\"x\" tags=\"old\" version=\"1.0\"><Parameters>"
                          "<param name=\"Parameter Of A Later Build\" value=\"7\"/></Parameters><ExtraData><Bank/></ExtraData></Preset>");

    // Input attributes are future, tags, version. After the edit they come out as version, author,
    // tags and then future: the known attributes in a fixed order, any others after them. The
    // children are kept untouched.
    ASSERT_TRUE (PresetFileEdits::editFile (file, [] (juce::XmlElement& preset) { PresetFileEdits::setText (preset, "author", "Me"); }));
    const auto edited = readBack (file);
    ASSERT_NE (edited, nullptr);
    EXPECT_EQ (singleLine (*edited), "<Preset version=\"1.0\" author=\"Me\" tags=\"old\" future=\"x\"><Parameters>"
                                     "<param name=\"Parameter Of A Later Build\" value=\"7\"/></Parameters><ExtraData><Bank/></ExtraData></Preset>");
    // The rewritten file starts with the same declaration and empty line as saved presets.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"));

    // No tags and an empty text remove their attributes.
    ASSERT_TRUE (PresetFileEdits::editFile (file, [] (juce::XmlElement& preset)
                                            {
                                                PresetFileEdits::setTags (preset, {});
                                                PresetFileEdits::setText (preset, "author", {});
                                            }));
    // Compares only the opening tag. Both removed attributes are gone, and version and future
    // stay.
    EXPECT_EQ (singleLine (*readBack (file)).upToFirstOccurrenceOf (">", true, false), "<Preset version=\"1.0\" future=\"x\">");

    ASSERT_TRUE (PresetFileEdits::editFile (file, [] (juce::XmlElement& preset) { PresetFileEdits::setTags (preset, { "a", "b" }); }));
    EXPECT_EQ (readBack (file)->getStringAttribute ("tags"), "a|b");
}

TEST (PresetFileEdits, FilesThatAreNoWholePresetStayUntouched)
{
    PluginTests::TemporaryRoot root;
    // Four inputs that are not a whole preset: a wrong root, an unclosed body, text that is not
    // XML, and an empty file.
    const char* const contents[] = { "<Scene author=\"A\"/>", "<Preset author=\"A\"><Parameters>", "not XML", "" };
    for (const auto* content : contents)
    {
        const auto file = root.folder.getChildFile ("Broken.preset");
        file.replaceWithText (content);
        // Records whether the third callback ever runs. It must not run for any of these files.
        bool told = false;
        EXPECT_FALSE (PresetFileEdits::editFile (
            file, [] (juce::XmlElement& preset) { PresetFileEdits::setText (preset, "author", "B"); },
            [&told] (const juce::XmlElement&) { told = true; }))
            << content;
        EXPECT_EQ (file.loadFileAsString(), content);
        EXPECT_FALSE (told);
    }

    // Editing a missing file fails and does not create it.
    EXPECT_FALSE (PresetFileEdits::editFile (root.folder.getChildFile ("Missing.preset"), [] (juce::XmlElement&) {}));
    EXPECT_FALSE (root.folder.getChildFile ("Missing.preset").exists());
}
