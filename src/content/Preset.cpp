#include "content/Preset.h"

#include "parameters/Parameter.h"

int Preset::Comparator::compareElements (const ParameterValue* first, const ParameterValue* second) const
{
    // Indices are small enough that the difference never overflows in practice, but the sign is
    // all that matters and comparing avoids the question entirely.
    return first->index < second->index ? -1 : (first->index > second->index ? 1 : 0);
}

void Preset::clearValues()
{
    values.clear();
    indexSet.clear();
}

void Preset::addParameterValue (const Parameter* parameter)
{
    if (parameter != nullptr)
        addValue (parameter->getIndex(), parameter->getText());
}

void Preset::addValue (int index, const juce::String& text)
{
    values.add (new ParameterValue { index, text });
    indexSet.addRange ({ index, index + 1 });
}

void Preset::sortValues()
{
    Comparator comparator;
    values.sort (comparator, true);
}
