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

/** Sets a value of the scene inside a state document, adding it when absent. */
inline void setSceneValue (juce::XmlElement& document, const juce::String& name, const juce::String& value)
{
    auto* parameters = scenePreset (document)->getChildByName ("Parameters");
    for (auto* param : parameters->getChildIterator())
        if (param->getStringAttribute ("name") == name)
        {
            param->setAttribute ("value", value);
            return;
        }
    auto* param = parameters->createNewChildElement ("param");
    param->setAttribute ("name", name);
    param->setAttribute ("value", value);
}
} // namespace TestSupport
