#pragma once

#include "gui/GlobalGuiTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

/** The scene browser's list of the patterns a scene holds steps in: one row per pattern, its slot
    ("A01" ... "D12") beside its name. Named "Patterns", which the item pane shows as the title of
    the section it places the list in. */
class PatternAllocationComp : public juce::Component
{
public:
    /** One row: the slot label in a shaded box and the pattern's name. */
    class Item : public juce::Component
    {
    public:
        static constexpr int width = 100, height = 20, slotWidth = 40, labelHeight = 17;

        explicit Item (const std::pair<juce::String, juce::String>& slotAndName);

        void paint (juce::Graphics& g) override;
        void resized() override;

        juce::Label slotLabel, nameLabel;

    private:
        juce::SharedResourcePointer<GlobalGuiTheme> colourScheme;
    };

    static constexpr int rowPitch = 23;

    /** The rows in the order given; the list is 0 wide until the pane gives it a width. */
    explicit PatternAllocationComp (const std::vector<std::pair<juce::String, juce::String>>& slotsAndNames);

    void resized() override;

    int getNumRows() const noexcept { return rows.size(); }
    Item* getRow (int index) const noexcept { return rows[index]; }

private:
    juce::OwnedArray<Item> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternAllocationComp)
};
