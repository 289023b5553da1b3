#include "host/PluginAudioProcessor.h"

#include "core/BasePlugin.h"
#include "core/XmlDocumentReader.h"
#include "engine/OutputBusLayout.h"
#include "engine/Tamborel.h"
#include "gui/BasePluginEditor.h"
#include "host/AudioProcessorEditorWrapper.h"
#include "host/WrapperCallGate.h"
#include "parameters/ParameterManager.h"

#include <map>

namespace
{
constexpr juce::uint32 binaryXmlMagic = 0x21324356; // "VC2!" read as a little-endian 32-bit value

/** Some wrappers make and delete the plug-in on a thread of the host's while their own message
    thread dispatches (JUCE's LV2 client on Linux runs one): the editor, its windows and timers
    must not be built or torn down under it. Null on the message thread and before there is one. */
std::unique_ptr<juce::MessageManagerLock> stopMessageThreadUnlessOnIt()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
        return nullptr;
    return std::make_unique<juce::MessageManagerLock>();
}
} // namespace

PluginAudioProcessor::PluginAudioProcessor (const std::function<void (BasePlugin&)>& beforeSetUp)
    : juce::AudioProcessor (createOutputBusLayout())
{
    const auto lock = stopMessageThreadUnlessOnIt();
    plugin = std::make_unique<Tamborel>();
    wrapperCalls = std::make_unique<WrapperCallGate> (*this, *plugin);
    plugin->setProcessor (this);
    plugin->setWrapperCalls (wrapperCalls.get());

    const WrapperCallGate::HostCall construction (*wrapperCalls);
    if (beforeSetUp)
        beforeSetUp (*plugin);
    plugin->setUp();
    createHostParameters();
    plugin->createContentSources();
    plugin->postInitialise();
    plugin->initialisationFinished();
    plugin->reportLatency();
    wrapperCalls->constructionFinished();
}

PluginAudioProcessor::~PluginAudioProcessor()
{
    // Also what keeps a latency notice on the client's own message thread from running while the
    // gate, the listeners and the plug-in it touches are taken apart.
    const auto lock = stopMessageThreadUnlessOnIt();
    wrapperCalls->close();
    if (plugin->keepsDumpFile() || runsInHostExe())
        plugin->saveDumpFile();
    plugin->deleteEditor();
    // The plug-in is taken apart without a way to the wrapper; the gate leaves the sweeper first.
    plugin->setWrapperCalls (nullptr);
    plugin->setProcessor (nullptr);
    wrapperCalls.reset();
    plugin.reset();
}

void PluginAudioProcessor::createHostParameters()
{
    const bool isLogicHost = juce::PluginHostType().isLogic();
    auto& manager = plugin->getParameterManager();
    std::map<int, std::unique_ptr<juce::AudioProcessorParameterGroup>> groups;

    for (int slot = 0; slot < plugin->getHostSlotCount(); ++slot)
    {
        auto hostParameter = std::make_unique<PluginAudioProcessorParameter> (*plugin, slot, isLogicHost);
        auto* parameter = plugin->getHostSlotParameter (slot);
        const int group = parameter != nullptr ? manager.findGroupIndex (parameter->getIndex()) : -1;

        if (group < 0)
        {
            addParameter (hostParameter.release());
            continue;
        }

        auto& hostGroup = groups[group];
        if (hostGroup == nullptr)
            hostGroup = std::make_unique<juce::AudioProcessorParameterGroup> ("g" + juce::String (group),
                                                                               manager.getGroup (group).name, "");
        hostGroup->addChild (std::move (hostParameter));
    }

    // std::map keeps the groups in ascending order of their number.
    for (auto& entry : groups)
        addParameterGroup (std::move (entry.second));
}

const juce::String PluginAudioProcessor::getName() const
{
    return plugin->getProductName();
}

void PluginAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const WrapperCallGate::HostCall call (*wrapperCalls);
    plugin->prepareFromHost (sampleRate, maximumExpectedSamplesPerBlock);
}

void PluginAudioProcessor::releaseResources()
{
    const WrapperCallGate::HostCall call (*wrapperCalls);
    plugin->releaseFromHost();
    // Bounded: the host may hold up the notice until this call returns.
    wrapperCalls->waitForLatencyNotices (WrapperCallGate::releaseWaitMilliseconds);
}

void PluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    plugin->processFromHost (buffer, midiMessages, false);
}

void PluginAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    plugin->processFromHost (buffer, midiMessages, true);
}

bool PluginAudioProcessor::producesMidi() const
{
    return plugin->producesMidi();
}

juce::AudioProcessorEditor* PluginAudioProcessor::createEditor()
{
    auto* editor = BasePluginEditor::of (*plugin);
    if (editor == nullptr)
        return nullptr;
    return new AudioProcessorEditorWrapper (*this, *editor);
}

bool PluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return plugin->isBusesLayoutSupported (layout);
}

bool PluginAudioProcessor::canAddBus (bool isInput) const
{
    return ! isInput && getBusCount (false) < OutputBusLayout::maximumOutputs;
}

bool PluginAudioProcessor::canRemoveBus (bool isInput) const
{
    return ! isInput && getBusCount (false) > 1;
}

//==================================================================================================
// The state chunk: the state document in JUCE's binary XML form

void PluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const WrapperCallGate::HostCall call (*wrapperCalls);

    // AAX hosts must first hand a chunk over before they get a document: until then one zero byte.
    if (wrapperType == wrapperType_AAX && plugin->getStateHandOverCount() == 0)
    {
        destData.setSize (1, true);
        return;
    }

    if (auto state = plugin->createStateXml (0))
        copyXmlToBinary (*state, destData);
    else
        destData.setSize (1, true);
}

void PluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const WrapperCallGate::HostCall call (*wrapperCalls);

    if (data != nullptr && sizeInBytes > 8)
    {
        const auto* bytes = static_cast<const char*> (data);
        const auto magic = juce::ByteOrder::littleEndianInt (bytes);
        const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (magic == binaryXmlMagic && length > 0)
        {
            // A length beyond the data reads the text there is; bytes that are not UTF-8 and a
            // document cut short are a damaged chunk and give no document.
            const auto textBytes = juce::jmin (sizeInBytes - 8, length);
            if (juce::CharPointer_UTF8::isValidString (bytes + 8, textBytes))
                if (auto document = XmlDocumentReader::parse (juce::String::fromUTF8 (bytes + 8, textBytes)))
                    plugin->setStateFromXml (document.get());
        }
    }

    plugin->countStateHandOver();
    // A host that hands a state over on the thread that runs its blocks (a single-threaded host,
    // an offline render) would otherwise see what the values move only after the next block,
    // when no host call is left to tell it.
    if (auto* drumMachine = dynamic_cast<DrumMachine*> (plugin.get()))
        drumMachine->applyValuesWaitingForBlock();
}

//==================================================================================================
// The wrappers create the processor through this entry point.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginAudioProcessor();
}
