// The state document of the plug-in base: its recognisers, the parts the base writes and reads,
// the factory state, the dump file, and how every document file is written and read.
#include "core/BasePlugin.h"
#include "core/SafeFileWriter.h"
#include "core/XmlDocumentReader.h"

#include "content/Preset.h"
#include "parameters/ParameterManager.h"

namespace
{
const juce::Identifier applicationAttribute ("application");
const juce::String stateTag ("PluginState");
const juce::String settingsTag ("UserSettings");
const juce::String presetTag ("Preset");
const juce::String qualityTag ("ProcessingQuality");
const juce::String parametersStateTag ("ParametersState");
const juce::String notPresetableTag ("NotPresetableParams");
const juce::String processingQualityName ("Processing Quality");

/** The kind whose parameters no user preset carries; products set its ranges. */
constexpr int notPresetableKind = 29;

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

    if (parameterManager->findParameterByName (processingQualityName) != nullptr)
    {
        Preset quality;
        quality.addParameterValue (parameterManager->getParameter (realtimeQualityIndex));
        quality.addParameterValue (parameterManager->getParameter (offlineQualityIndex));
        root->createNewChildElement (qualityTag)->addChildElement (quality.createXml (parameterManager.get(), true).release());
    }

    auto* parametersState = root->createNewChildElement (parametersStateTag);
    if (auto main = createParametersStateXml())
        parametersState->addChildElement (main.release());

    auto* notPresetable = root->createNewChildElement (notPresetableTag);
    if (auto values = createPresetXml (notPresetableKind))
        notPresetable->addChildElement (values.release());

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
        if (auto element = createEditorStateXml (editorFlags))
            root->addChildElement (element.release());

    return root;
}

std::unique_ptr<juce::XmlElement> BasePlugin::createEditorStateXml (int editorFlags)
{
    if (FlagSweeper::isMessageThread())
    {
        // An element handed over on another thread and not applied yet is what the editor holds
        // from now on.
        deliverPendingEditorState();
        auto element = editor->createStateXml (editorFlags);
        if (element != nullptr && editorFlags == 0)
        {
            const juce::ScopedLock lock (editorStateLock);
            editorStateSnapshot = std::make_unique<juce::XmlElement> (*element);
        }
        return element;
    }

    // No component may be read here: the element handed over last and still waiting for the
    // message thread, else the editor's own as the message thread last took it. A document made
    // right after a state was handed over so gives back the editor part it was given.
    const juce::ScopedLock lock (editorStateLock);
    const auto* latest = pendingEditorState != nullptr ? pendingEditorState.get() : editorStateSnapshot.get();
    return latest != nullptr ? std::make_unique<juce::XmlElement> (*latest) : nullptr;
}

void BasePlugin::refreshEditorStateSnapshot()
{
    if (! FlagSweeper::isMessageThread())
    {
        editorSnapshotFlag.raise();
        return;
    }

    auto element = editor != nullptr ? editor->createStateXml (0) : nullptr;
    const juce::ScopedLock lock (editorStateLock);
    editorStateSnapshot = std::move (element);
}

void BasePlugin::setStateFromXml (const juce::XmlElement* element)
{
    restoring.store (1);

    if (isStateXml (element))
    {
        if (const auto* quality = findChild (*element, qualityTag))
        {
            if (const auto* qualityPreset = findChild (*quality, presetTag))
            {
                // Only the two qualities: no load bracket, and nothing else the element lists.
                Preset preset;
                preset.readFromXml (qualityPreset, parameterManager.get(), false);
                for (int i = 0; i < preset.getNumValues(); ++i)
                {
                    const auto& stored = preset.getValueAt (i);
                    if (stored.index == realtimeQualityIndex || stored.index == offlineQualityIndex)
                        parameterManager->setText (stored.index, stored.value);
                }
            }
        }

        if (const auto* parametersState = findChild (*element, parametersStateTag))
            applyParametersStateXml (findChild (*parametersState, presetTag));

        if (const auto* notPresetable = findChild (*element, notPresetableTag))
            applyPresetXml (findChild (*notPresetable, presetTag), notPresetableKind);

        midiControlMap.readFromXml (findChild (*element, "MidiControlMap"));

        if (usesHostAutomationMap())
            if (const auto* map = findChild (*element, "HostAutomationMap"))
                setHostAutomationMapFromTree (juce::ValueTree::fromXml (*map));

        if (editor != nullptr)
            if (const auto* editorState = findChild (*element, editor->getStateElementName()))
                restoreEditorState (*editorState);
    }

    restoring.store (0);
}

void BasePlugin::restoreEditorState (const juce::XmlElement& element)
{
    if (FlagSweeper::isMessageThread())
    {
        {
            // One handed over earlier on another thread is older than this one.
            const juce::ScopedLock lock (editorStateLock);
            pendingEditorState.reset();
        }
        editor->restoreState (element);
        refreshEditorStateSnapshot();
        return;
    }

    // A host may hand the chunk over on its own thread (LV2 does), where no component may be
    // touched: the editor gets a copy on the message thread; a later chunk replaces an earlier
    // one that has not arrived yet.
    {
        const juce::ScopedLock lock (editorStateLock);
        pendingEditorState = std::make_unique<juce::XmlElement> (element);
        ++pendingEditorStateNumber;
    }
    editorStateDelivery.raise();
}

void BasePlugin::deliverPendingEditorState()
{
    std::unique_ptr<juce::XmlElement> state;
    juce::uint32 number = 0;
    {
        // A copy: until the editor holds it, documents made on other threads still take it.
        const juce::ScopedLock lock (editorStateLock);
        if (pendingEditorState == nullptr)
            return;
        state = std::make_unique<juce::XmlElement> (*pendingEditorState);
        number = pendingEditorStateNumber;
    }

    if (editor != nullptr)
        editor->restoreState (*state);
    auto shown = editor != nullptr ? editor->createStateXml (0) : nullptr;

    const juce::ScopedLock lock (editorStateLock);
    editorStateSnapshot = std::move (shown);
    // One handed over meanwhile stays for the next delivery, which its flag asked for.
    if (pendingEditorStateNumber == number)
        pendingEditorState.reset();
}

void BasePlugin::loadFactoryState()
{
    const auto* data = getFactoryStateData();
    const int size = getFactoryStateSize();
    if (data == nullptr || size <= 0)
        return;

    if (auto element = XmlDocumentReader::parseBytes (data, (size_t) size))
    {
        setStateFromXml (element.get());
        factoryStateLoaded();
    }
}

bool BasePlugin::saveDefaultState()
{
    const auto element = createStateXml (1);
    return element != nullptr && writeXmlFile (*element, getDefaultStateFile());
}

bool BasePlugin::restoreDefaultState()
{
    const bool removed = getDefaultStateFile().deleteFile();
    loadFactoryState();
    return removed;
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
    // JUCE writes the declaration followed by two line ends, the second being the empty line.
    juce::MemoryOutputStream text;
    element.writeTo (text, format);
    return SafeFileWriter::writeData (file, text.getData(), text.getDataSize());
}

bool BasePlugin::writeTextFile (const juce::String& text, const juce::File& file)
{
    return SafeFileWriter::writeText (file, text, "\r\n");
}

std::unique_ptr<juce::XmlElement> BasePlugin::readXmlFile (const juce::File& file)
{
    return XmlDocumentReader::readFile (file);
}
