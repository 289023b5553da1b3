// The "Editor" element of the plug-in state: system scale, skin, the editor's own preset kind
// and the content browsers.

#include "gui/BasePluginEditor.h"

#include "core/BasePlugin.h"

namespace
{
constexpr int editorPresetKind = 30;
const juce::Identifier systemScaleAttribute ("systemScale");
const juce::Identifier themeAttribute ("theme");
const juce::Identifier nameAttribute ("name");

const juce::XmlElement* firstChildIgnoringCase (const juce::XmlElement& element, const juce::String& tag)
{
    for (const auto* child : element.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}
} // namespace

bool BasePluginEditor::isStateElement (const juce::XmlElement& element)
{
    return element.getTagName().equalsIgnoreCase (getStateElementName());
}

std::unique_ptr<juce::XmlElement> BasePluginEditor::createStateXml (int)
{
    // The default-state file (flag 1) gets the same element as the host's chunk.
    auto element = std::make_unique<juce::XmlElement> (getStateElementName());
    element->setAttribute (systemScaleAttribute, (double) systemScale);

    // A skin asked for (by a state, or the user's choice still loading) is the one the editor opens
    // with or is about to show: a document saved before the editor was ever opened keeps the skin
    // the restored state named instead of the none shown so far.
    const bool requestWaiting = ! requestedSkin.isEmpty() && (! openedOnce || isSkinRequestPending());
    const auto& skinToKeep = requestWaiting ? requestedSkin : currentSkin;
    auto* skin = element->createNewChildElement ("Skin");
    skin->setAttribute (themeAttribute, skinToKeep.theme);
    skin->setAttribute (nameAttribute, skinToKeep.name);

    if (auto preset = plugin.createPresetXml (editorPresetKind))
        element->addChildElement (preset.release());

    const auto browsers = getBrowsersState();
    if (browsers.isValid())
        if (auto xml = browsers.createXml())
            element->addChildElement (xml.release());
    return element;
}

bool BasePluginEditor::restoreState (const juce::XmlElement& element)
{
    if (! isStateElement (element))
        return false;

    // A text that is no number (such as "nan") reads as 1, like a missing attribute.
    setSystemScaleSilently (element.getDoubleAttribute (systemScaleAttribute, 1.0));

    if (const auto* skin = firstChildIgnoringCase (element, "Skin"))
    {
        const auto name = skin->getStringAttribute (nameAttribute);
        auto theme = skin->hasAttribute (themeAttribute) ? skin->getStringAttribute (themeAttribute) : getDefaultTheme();
        if (theme.isEmpty())
            theme = ".";
        SkinEntry entry { theme, name };
        if (findSkinEntry (entry) < 0)
            entry = { getDefaultTheme(), name };
        if (findSkinEntry (entry) >= 0)
            requestSkin (entry, false, false);
    }

    if (const auto* preset = firstChildIgnoringCase (element, "Preset"))
        plugin.applyPresetXml (preset, editorPresetKind);

    if (const auto* browsers = firstChildIgnoringCase (element, "Browsers"))
        setBrowsersState (juce::ValueTree::fromXml (*browsers));

    stateRestored();
    return true;
}
