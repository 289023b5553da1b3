/*
 * Checks that the skin's component factory turns each standard widget tag into the matching JUCE
 * or project widget and applies its attributes. Each case parses an XML snippet through build,
 * which makes a fresh ParameterManager and in-memory skin and returns the created component. The
 * test then inspects that component through as, a dynamic_cast that yields null when the class
 * does not match.
 */
#include <gtest/gtest.h>

#include "gui/CheckBox.h"
#include "gui/ColourEditor.h"
#include "parameters/ParameterManager.h"
#include "support/SkinFixtures.h"

namespace
{
// The caller owns the returned component, and a tag the factory does not know gives null.
std::unique_ptr<juce::Component> build (const juce::String& xml)
{
    ParameterManager manager;
    SkinFixtures::MemorySkin skin (&manager, {});
    const auto element = juce::parseXML (xml);
    return std::unique_ptr<juce::Component> (skin.createComponent (juce::ValueTree::fromXml (*element)));
}

template <typename T>
T* as (const std::unique_ptr<juce::Component>& component)
{
    return dynamic_cast<T*> (component.get());
}
} // namespace

TEST (StandardWidgets, EachTagBuildsItsWidgetAtItsBounds)
{
    // Each tag takes the name and x, y, w, h attributes, so x=3 y=4 w=50 h=20 must come back as
    // the rectangle (3, 4, 50, 20).
    const char* tags[] = { "CheckBox", "ComboBox", "Label", "ListBox", "Table", "TextButton", "TextEditor", "TreeView" };
    for (const auto* tag : tags)
    {
        auto widget = build (juce::String ("<") + tag + " name=\"n\" x=\"3\" y=\"4\" w=\"50\" h=\"20\"/>");
        ASSERT_NE (widget, nullptr) << tag;
        EXPECT_EQ (widget->getBounds(), juce::Rectangle<int> (3, 4, 50, 20)) << tag;
        EXPECT_EQ (widget->getName(), "n") << tag;
    }
    EXPECT_NE (as<CheckBox> (build ("<CheckBox/>")), nullptr);
    EXPECT_NE (as<juce::TableListBox> (build ("<Table/>")), nullptr);
    EXPECT_EQ (build ("<ComboBox/>")->getBounds(), juce::Rectangle<int> ()) << "no default size";
    // Tags match case-sensitively, so a lower-case first letter builds nothing.
    EXPECT_EQ (build ("<checkBox/>"), nullptr);
}

TEST (StandardWidgets, ColourEditorKeepsItsOwnSize)
{
    ColourEditor reference ("r");
    // The ColourEditor ignores w and h and keeps the size it gives itself on construction, while x
    // and y still move it. The reference editor supplies that size.
    auto editor = build ("<ColourEditor x=\"7\" y=\"8\" w=\"500\" h=\"400\"/>");
    ASSERT_NE (as<ColourEditor> (editor), nullptr);
    EXPECT_EQ (editor->getBounds(), reference.getBounds().withPosition (7, 8));
}

TEST (StandardWidgets, LabelAttributes)
{
    auto plain = build ("<Label text=\"hi\"/>");
    auto* label = as<juce::Label> (plain);
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "hi");
    EXPECT_FALSE (label->getFont().isBold());
    EXPECT_FALSE (label->getFont().isItalic());
    EXPECT_FALSE (label->isColourSpecified (juce::Label::textColourId));
    // Without a justification attribute the label keeps the default of a newly made JUCE Label.
    EXPECT_EQ (label->getJustificationType().getFlags(), juce::Label().getJustificationType().getFlags());

    // Boolean attributes are trimmed and accept yes as well as true. "centred" maps to 36, which
    // is horizontal centre (4) plus vertical centre (32).
    auto styled = build ("<Label bold=\"true\" italic=\" yes \" justification=\"centred\" txtCol=\"ff112233\" bkgCol=\"80ffffff\"/>");
    label = as<juce::Label> (styled);
    EXPECT_TRUE (label->getFont().isBold());
    EXPECT_TRUE (label->getFont().isItalic());
    EXPECT_FALSE (label->getFont().isUnderlined());
    EXPECT_EQ (label->getJustificationType().getFlags(), 36);
    EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), 0xff112233u);
    EXPECT_EQ (label->findColour (juce::Label::backgroundColourId).getARGB(), 0x80ffffffu);
}

TEST (StandardWidgets, TextEditorAttributes)
{
    auto plain = build ("<TextEditor readOnly=\"false\" text=\"abc\"/>");
    auto* editor = as<juce::TextEditor> (plain);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "abc");
    EXPECT_FALSE (editor->isReadOnly());
    EXPECT_TRUE (editor->isCaretVisible());
    EXPECT_FALSE (editor->isColourSpecified (juce::TextEditor::backgroundColourId));
    EXPECT_FALSE (editor->isMultiLine());

    auto restricted = build ("<TextEditor inputLen=\"4\" inputChars=\"0123456789\"/>");
    editor = as<juce::TextEditor> (restricted);
    // The character filter drops the a and the length limit keeps the first four digits, so
    // 12a345678 becomes 1234.
    editor->insertTextAtCaret ("12a345678");
    EXPECT_EQ (editor->getText(), "1234");

    // A read-only editor hides the caret and gets the grey background 0xffd3d3d3 though no bkgCol
    // is given. multiline also makes Return start a new line.
    auto readOnly = build ("<TextEditor readOnly=\"1\" multiline=\"yes\" placeholder=\"type\"/>");
    editor = as<juce::TextEditor> (readOnly);
    EXPECT_TRUE (editor->isReadOnly());
    EXPECT_FALSE (editor->isCaretVisible());
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xffd3d3d3u);
    EXPECT_TRUE (editor->isMultiLine());
    EXPECT_TRUE (editor->getReturnKeyStartsNewLine());
    EXPECT_EQ (editor->getTextToShowWhenEmpty(), "type");
}

TEST (StandardWidgets, ButtonsAndTrees)
{
    auto made = build ("<TextButton text=\"Go\" toggleState=\"true\" keyboardFocus=\"true\"/>");
    auto* button = as<juce::TextButton> (made);
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getButtonText(), "Go");
    // toggleState=true is checked through getClickingTogglesState, so it means the button toggles
    // when clicked.
    EXPECT_TRUE (button->getClickingTogglesState());
    EXPECT_TRUE (button->getWantsKeyboardFocus());

    auto box = build ("<CheckBox text=\"Check\"/>");
    EXPECT_EQ (as<CheckBox> (box)->getButtonText(), "Check");

    auto tree = build ("<TreeView/>");
    // A TreeView gets an opaque white background without any colour attribute.
    EXPECT_EQ (tree->findColour (juce::TreeView::backgroundColourId).getARGB(), 0xffffffffu);
}
