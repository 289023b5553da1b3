#pragma once

#include <juce_core/juce_core.h>

class Parameter;

/** A named set of parameter values: pairs of parameter index and the parameter's plain text.
    This holds the values and their index set; the document form and the metadata belong beside
    them here as the preset files arrive. Used by one thread at a time; it has no lock. */
class Preset
{
public:
    struct ParameterValue
    {
        int index = -1;
        juce::String value;
    };

    /** Orders values by parameter index. */
    class Comparator
    {
    public:
        virtual ~Comparator() = default;
        virtual int compareElements (const ParameterValue* first, const ParameterValue* second) const;
    };

    Preset() = default;
    virtual ~Preset() = default;

    Preset (const Preset&) = delete;
    Preset& operator= (const Preset&) = delete;

    /** Empties the values and the index set; the name stays. */
    void clearValues();

    /** Appends the parameter's index and current plain text; nothing for a null parameter. */
    void addParameterValue (const Parameter* parameter);

    /** Appends a value read from a document. Duplicate indices give duplicate values. */
    void addValue (int index, const juce::String& text);

    /** Sorts the values by index; values of the same index keep their order. */
    void sortValues();

    int getNumValues() const noexcept { return values.size(); }
    const ParameterValue& getValueAt (int position) const { return *values.getUnchecked (position); }

    /** The indices present in the values, as sorted, merged ranges. */
    const juce::SparseSet<int>& getIndexSet() const noexcept { return indexSet; }
    bool containsIndex (int index) const { return indexSet.contains (index); }

    const juce::String& getName() const noexcept { return name; }
    void setName (const juce::String& newName) { name = newName; }

private:
    juce::OwnedArray<ParameterValue> values;
    juce::SparseSet<int> indexSet;
    juce::String name;
};
