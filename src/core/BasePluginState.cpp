// The state document of the plug-in base: its recognisers, the parts the base writes and reads,
// the factory state, the dump file, and how every document file is written and read.
#include "core/BasePlugin.h"

#include "gui/BasePluginEditor.h"

namespace
{
const juce::Identifier applicationAttribute ("application");
const juce::String stateTag ("PluginState");
const juce::String settingsTag ("UserSettings");

bool isRootOf (const juce::XmlElement* element, const juce::String& tag, const juce::String& productName)
{
    return element != nullptr && element->getTagName().equalsIgnoreCase (tag)
        && element->getStringAttribute (applicationAttribute).equalsIgnoreCase (productName);
}

/** Element names in state documents are compared ignoring letter case. */
const juce::XmlElement* findChild (const juce::XmlElement& parent, const juce::String& tag)
{
    for (const auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

/** UTF-16 when a UTF-16 byte-order mark leads (either byte order), else UTF-8 with a leading
    UTF-8 mark skipped; JUCE's decoder makes exactly these choices. */
juce::String decodeDocumentText (const void* data, size_t size)
{
    return juce::String::createStringFromData (data, (int) size);
}
} // namespace

std::unique_ptr<juce::XmlElement> BasePlugin::createStateRootXml (const juce::String& tag) const
{
    auto root = std::make_unique<juce::XmlElement> (tag);
    root->setAttribute (applicationAttribute, getProductName());
    return root;
}

bool BasePlugin::isStateXml (const juce::XmlElement* element)
{
    return isRootOf (element, stateTag, getProductName());
}

bool BasePlugin::isUserSettingsXml (const juce::XmlElement* element)
{
    return isRootOf (element, settingsTag, getProductName());
}

std::unique_ptr<juce::XmlElement> BasePlugin::createStateXml (int editorFlags)
{
    auto root = createStateRootXml (stateTag);

    if (auto map = midiControlMap.createXml())
        root->addChildElement (map.release());

    if (usesHostAutomationMap())
    {
        const auto tree = createHostAutomationMapTree();
        if (tree.isValid())
            if (auto xml = tree.createXml())
                root->addChildElement (xml.release());
    }

    if (editor != nullptr)
        if (auto element = editor->createStateXml (editorFlags))
            root->addChildElement (element.release());

    return root;
}

void BasePlugin::setStateFromXml (const juce::XmlElement* element)
{
    restoring.store (1);

    if (isStateXml (element))
    {
        midiControlMap.readFromXml (findChild (*element, "MidiControlMap"));

        if (usesHostAutomationMap())
            if (const auto* map = findChild (*element, "HostAutomationMap"))
                setHostAutomationMapFromTree (juce::ValueTree::fromXml (*map));

        if (editor != nullptr)
            if (const auto* editorState = findChild (*element, BasePluginEditor::getStateElementName()))
                editor->restoreState (*editorState);
    }

    restoring.store (0);
}

void BasePlugin::loadFactoryState()
{
    const auto* data = getFactoryStateData();
    const int size = getFactoryStateSize();
    if (data == nullptr || size <= 0)
        return;

    if (auto element = juce::parseXML (decodeDocumentText (data, (size_t) size)))
    {
        setStateFromXml (element.get());
        factoryStateLoaded();
    }
}

juce::File BasePlugin::getDumpFile() const
{
    return userDataFolder.getChildFile (getProductName() + ".dump");
}

void BasePlugin::loadDumpFile()
{
    if (auto element = readXmlFile (getDumpFile()))
        setStateFromXml (element.get());
}

void BasePlugin::saveDumpFile()
{
    if (auto element = createStateXml (0))
        writeXmlFile (*element, getDumpFile());
}

bool BasePlugin::writeXmlFile (const juce::XmlElement& element, const juce::File& file)
{
    auto format = juce::XmlElement::TextFormat();
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    // JUCE writes the declaration followed by two line ends, the second being the empty line, and
    // replaces the target through a temporary file beside it.
    return element.writeTo (file, format);
}

std::unique_ptr<juce::XmlElement> BasePlugin::readXmlFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes) || bytes.isEmpty())
        return nullptr;
    return juce::parseXML (decodeDocumentText (bytes.getData(), bytes.getSize()));
}
