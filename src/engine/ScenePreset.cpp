#include "engine/ScenePreset.h"

#include "engine/DrumMachineParameterManager.h"

ScenePreset::ScenePreset() = default;

// The base's reading constructors would run before this object's hooks exist (a virtual call in
// a base constructor reaches the base), so the reads happen here, once the scene is whole.
ScenePreset::ScenePreset (const juce::File& file, ParameterManager* manager, bool headerOnly)
{
    loadFromFile (file, manager, headerOnly);
}

ScenePreset::ScenePreset (juce::InputStream& stream, const juce::String& presetName, ParameterManager* manager, bool headerOnly)
{
    readFromStream (stream, manager, headerOnly);
    setName (presetName);
}

ScenePreset::~ScenePreset() = default;

void ScenePreset::readExtraData (const juce::XmlElement& extraData, ParameterManager*)
{
    const auto tree = juce::ValueTree::fromXml (extraData);
    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const auto child = tree.getChild (i);
        if (child.getType().toString() == bank.getName())
        {
            bank.readFromValueTree (child);
            return;
        }
    }
}

void ScenePreset::writeExtraData (juce::XmlElement& extraData, ParameterManager*) const
{
    if (auto element = bank.createValueTree().createXml())
        extraData.addChildElement (element.release());
}

void ScenePreset::valuesLoaded (ParameterManager* manager)
{
    if (dynamic_cast<DrumMachineParameterManager*> (manager) == nullptr)
        return;

    if (const auto* stored = findValue (DrumMachineParameterManager::intSeqIndex))
    {
        const auto text = stored->value.toLowerCase();
        intSeq = (text == "true" || text == "1" || text == "on" || text == "yes") ? 1 : 0;
    }
}
