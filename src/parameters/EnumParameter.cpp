/*
 * Keeps a ';'-separated list of item names on an integer parameter whose range is fitted to that
 * list, so the value is an item's index. Text that names an item exactly selects it. Any other
 * text is read as a normalised position, which the integer base rounds to an index.
 */
#include "parameters/EnumParameter.h"

#include "parameters/NumberText.h"
#include "parameters/SeparatedText.h"

EnumParameter::EnumParameter (int indexToUse, const juce::String& nameToUse, const juce::String& newItemsText, const juce::String& defaultText)
    : IntParameter (indexToUse, nameToUse, 0, 1, 0)
{
    setItems (newItemsText);

    // Example: items "a;b;c" give the range 0..2. A default of "0.5" names no item, so 2 × 0.5 +
    // 0.5 = 1.5 floors to index 1.
    const int defaultItem = items.indexOf (defaultText);
    if (defaultItem >= 0)
        setIntValue (defaultItem, true);
    else
        setNormalisedValue (NumberText::readFloat (defaultText), true);
}

EnumParameter::EnumParameter (const EnumParameter& prototype, int indexToUse, const juce::String& nameToUse)
    : IntParameter (prototype, indexToUse, nameToUse),
      items (prototype.items),
      itemsText (prototype.itemsText)
{
}

std::unique_ptr<Parameter> EnumParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<EnumParameter> (*this, indexToUse, nameToUse);
}

juce::String EnumParameter::getText() const
{
    const int selected = getIntValue();
    return juce::isPositiveAndBelow (selected, items.size()) ? items[selected] : juce::String();
}

void EnumParameter::setFromText (const juce::String& text, bool notify)
{
    const int item = items.indexOf (text);
    if (item >= 0)
        setIntValue (item, notify);
    else
        setNormalisedValue (NumberText::readFloat (text), notify);
}

void EnumParameter::setItems (const juce::String& newItemsText)
{
    if (newItemsText == itemsText)
        return;

    itemsText = newItemsText;
    items = SeparatedText::splitKeepingEmpty (newItemsText, ';');

    // Each bound change clamps the value again and notifies listeners if that moved it.
    if (getMaximum() >= 0 && getMinimum() != 0)
        setMinimum (0);

    const int last = items.size() - 1;
    // Items "a;b;c" give last = 2, so the maximum becomes 2.
    if (last >= getMinimum() && last != getMaximum())
        setMaximum (last);
}
