#pragma once

#include "parameters/IntParameter.h"

/** A choice among named items; the value is the index of the selected item. */
class EnumParameter : public IntParameter
{
public:
    /** itemsText is the ";"-separated item list; defaultText names the initial item, or is read
        as a normalised value when no item has that name. */
    EnumParameter (int index, const juce::String& name, const juce::String& itemsText, const juce::String& defaultText);

    EnumParameter (const EnumParameter& prototype, int index, const juce::String& name);

    std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;

    /** The item at the value; empty when the value names no item. */
    juce::String getText() const override;
    /** An item's exact name selects it; any other text is read as a normalised value. */
    void setFromText (const juce::String& text, bool notify) override;

    /** Replaces the items (unless the text is unchanged) and fits the range to them. */
    void setItems (const juce::String& newItemsText);

    const juce::StringArray& getItems() const noexcept { return items; }
    const juce::String& getItemsText() const noexcept { return itemsText; }

private:
    juce::StringArray items;
    juce::String itemsText;
};
