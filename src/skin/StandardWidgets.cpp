/*
 * Turns one element of a skin description into a plain toolkit widget chosen by its tag, or
 * returns null for any other tag, and the caller takes the new component. The helpers each build
 * one kind and apply its attributes. place gives every kind the same position and size rules, and
 * only ColourEditor keeps its own size.
 */
#include "skin/StandardWidgets.h"

#include "gui/CheckBox.h"
#include "gui/ColourEditor.h"
#include "skin/SkinValues.h"

namespace
{
using namespace SkinValues;

/** Position, then size (unless the widget keeps its own), as every standard widget does. */
void place (juce::Component& component, const juce::ValueTree& element, bool sized = true)
{
    component.setTopLeftPosition (getPixels (element, "x"), getPixels (element, "y"));
    // A negative width or height becomes 0, so w = -5 gives a zero-wide widget.
    if (sized)
        component.setSize (juce::jmax (0, getPixels (element, "w")), juce::jmax (0, getPixels (element, "h")));
}

juce::Component* buildLabel (const juce::ValueTree& element)
{
    auto* label = new juce::Label (getText (element, "name"), getText (element, "text"));
    place (*label, element);
    if (element.hasProperty ("justification"))
        label->setJustificationType (parseJustification (getText (element, "justification")));
    setColourFromAttribute (*label, juce::Label::textColourId, element, "txtCol");
    setColourFromAttribute (*label, juce::Label::backgroundColourId, element, "bkgCol");
    // The label's current font is copied and then changed. Each style is set either way, so a
    // false attribute clears that style rather than leaving it as it was.
    auto font = label->getFont();
    font.setBold (getBool (element, "bold"));
    font.setUnderline (getBool (element, "underline"));
    font.setItalic (getBool (element, "italic"));
    label->setFont (font);
    return label;
}

juce::Component* buildTextEditor (const juce::ValueTree& element)
{
    auto* editor = new juce::TextEditor (getText (element, "name"), 0);
    place (*editor, element);
    editor->setText (getText (element, "text"), false);
    editor->setTextToShowWhenEmpty (getText (element, "placeholder"), juce::Colour (0xff808080));
    if (getBool (element, "readOnly"))
    {
        // A read-only editor also hides its caret and takes a fixed background colour.
        editor->setReadOnly (true);
        editor->setCaretVisible (false);
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffd3d3d3));
    }
    if (getBool (element, "multiline"))
    {
        // Multi-line without word wrap, and Return inserts a new line.
        editor->setMultiLine (true, false);
        editor->setReturnKeyStartsNewLine (true);
    }
    // A missing or negative inputLen gives 0, which the toolkit reads as no length limit. An empty
    // inputChars allows every character.
    editor->setInputRestrictions (juce::jmax (0, getInt (element, "inputLen")), getText (element, "inputChars"));
    editor->setSelectAllWhenFocused (getBool (element, "selectAll"));
    return editor;
}

juce::Component* buildTextButton (const juce::ValueTree& element)
{
    auto* button = new juce::TextButton (getText (element, "name"));
    place (*button, element);
    button->setButtonText (getText (element, "text"));
    button->setClickingTogglesState (getBool (element, "toggleState"));
    button->setWantsKeyboardFocus (getBool (element, "keyboardFocus"));
    return button;
}
} // namespace

namespace StandardWidgets
{
juce::Component* build (const juce::ValueTree& element)
{
    // Tags compare with exact case, so "label" builds nothing.
    const auto type = element.getType().toString();
    const auto name = getText (element, "name");
    juce::Component* component = nullptr;

    // CheckBox, ColourEditor and the helper-built kinds return at once. The other kinds fall
    // through to the shared placing at the end.
    if (type == "CheckBox")
    {
        auto* box = new CheckBox (name);
        place (*box, element);
        box->setButtonText (getText (element, "text"));
        return box;
    }
    if (type == "ColourEditor")
    {
        auto* editor = new ColourEditor (name);
        place (*editor, element, false);
        return editor;
    }
    if (type == "ComboBox")
        component = new juce::ComboBox (name);
    else if (type == "Label")
        return buildLabel (element);
    else if (type == "ListBox")
        component = new juce::ListBox (name, nullptr);
    else if (type == "Table")
        component = new juce::TableListBox (name, nullptr);
    else if (type == "TextButton")
        return buildTextButton (element);
    else if (type == "TextEditor")
        return buildTextEditor (element);
    else if (type == "TreeView")
    {
        auto* tree = new juce::TreeView (name);
        tree->setColour (juce::TreeView::backgroundColourId, juce::Colour (0xffffffff));
        component = tree;
    }

    // Null here means no tag matched, and null is returned unplaced.
    if (component != nullptr)
        place (*component, element);
    return component;
}
} // namespace StandardWidgets
