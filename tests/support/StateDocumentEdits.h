#pragma once

// Header-only so the test host, which links none of the plug-in's code nor the test support
// library, can edit a state document the same way the unit tests do.

#include <juce_core/juce_core.h>

namespace TestSupport
{
/** The scene inside a state document ("ParametersState"), or null when it has none. */
inline juce::XmlElement* scenePreset (juce::XmlElement& document)
{
    auto* holder = document.getChildByName ("ParametersState");
    return holder != nullptr ? holder->getChildByName ("Preset") : nullptr;
}

/** The element of a value of the scene inside a state document, or null when the document has
    no scene values or none of that name. */
inline juce::XmlElement* findSceneValue (juce::XmlElement& document, const juce::String& name)
{
    auto* scene = scenePreset (document);
    auto* parameters = scene != nullptr ? scene->getChildByName ("Parameters") : nullptr;
    if (parameters == nullptr)
        return nullptr;
    for (auto* param : parameters->getChildIterator())
        if (param->getStringAttribute ("name") == name)
            return param;
    return nullptr;
}

/** Sets a value of the scene inside a state document, adding it when absent. */
inline void setSceneValue (juce::XmlElement& document, const juce::String& name, const juce::String& value)
{
    if (auto* param = findSceneValue (document, name))
    {
        param->setAttribute ("value", value);
        return;
    }
    auto* param = scenePreset (document)->getChildByName ("Parameters")->createNewChildElement ("param");
    param->setAttribute ("name", name);
    param->setAttribute ("value", value);
}
} // namespace TestSupport
