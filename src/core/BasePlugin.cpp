#include "core/BasePlugin.h"

#include "content/ContentSource.h"
#include "content/Preset.h"
#include "core/BasePluginCore.h"
#include "core/PresetChangeDetector.h"
#include "core/XmlDocumentReader.h"
#include "parameters/EnumParameter.h"
#include "parameters/ParameterManager.h"

#include <dlfcn.h>
#include <link.h>

#ifndef TAMBOREL_DEVELOPER_DIGEST
 #define TAMBOREL_DEVELOPER_DIGEST ""
#endif

namespace
{
const juce::String makerFolderName ("Orvo Group");
const juce::String processingQualityName ("Processing Quality");

/** The file that holds this code: the plug-in's library, or the program it is linked into (the
    Standalone). JUCE takes a program's file from its argv[0], resolved against the current folder:
    a Standalone started by its bare name from a folder on PATH would look for its files in the
    folder it was started from. A program is therefore found by the kernel's link to it, which also
    leads through links to it. */
juce::File moduleOfThisCode()
{
    const auto named = juce::File::getSpecialLocation (juce::File::currentApplicationFile);
    Dl_info info {};
    link_map* map = nullptr;
    const bool found = dladdr1 (reinterpret_cast<void*> (&moduleOfThisCode), &info, reinterpret_cast<void**> (&map), RTLD_DL_LINKMAP) != 0;
    // The program itself is the one object the loader keeps without a name.
    if (! found || map == nullptr || map->l_name == nullptr || map->l_name[0] != '\0')
        return named;

    const juce::File self ("/proc/self/exe");
    auto program = self.getLinkedTarget();
    if (program == self)
        return named;
    // A program replaced on disk while it runs (a new build) is named with this mark: its files
    // are beside the new one.
    const juce::String replacedMark (" (deleted)");
    if (! program.exists() && program.getFullPathName().endsWith (replacedMark))
        program = juce::File (program.getFullPathName().dropLastCharacters (replacedMark.length()));
    return program;
}

/** Where the plug-in's own files travel: VST3 "Contents/Resources", the LV2 bundle folder, or a
    "Resources" folder beside any other module (the Standalone executable). Copying a bundle thus
    installs its content. */
juce::File resourcesOfModule (const juce::File& module)
{
    const auto folder = module.getParentDirectory();
    if (folder.getParentDirectory().getFileName() == "Contents")
        return folder.getParentDirectory().getChildFile ("Resources");
    if (folder.getFileExtension().equalsIgnoreCase (".lv2"))
        return folder;
    return folder.getChildFile ("Resources");
}
} // namespace

bool runsInHostExe()
{
    const auto host = juce::File::getSpecialLocation (juce::File::hostApplicationPath);
    return host.getFileName().equalsIgnoreCase ("host.exe");
}

//==================================================================================================
BasePlugin::BasePlugin (std::unique_ptr<ParameterManager> manager)
    : moduleFile (moduleOfThisCode()),
      userDataRoot (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)),
      parameterManager (std::move (manager)),
      midiControlMap (*parameterManager),
      developerDigest (TAMBOREL_DEVELOPER_DIGEST)
{
    jassert (parameterManager != nullptr);
    parameterManager->setSweeper (sweeper);
    commonDataRoot = resourcesOfModule (moduleFile);
    sampleRateConstants.setSampleRate (44100.0);

    parameterManager->loadDefinitions (parameterManager->getDefinitionData(), parameterManager->getDefinitionSize());
    parameterManager->takeDefinitionSnapshot();

    if (auto* quality = dynamic_cast<EnumParameter*> (parameterManager->findParameterByName (processingQualityName)))
    {
        auto realtime = quality->clone (realtimeQualityIndex, "Real-time Processing Quality");
        auto offline = quality->clone (offlineQualityIndex, "Offline Processing Quality");
        auto* realtimePointer = dynamic_cast<EnumParameter*> (realtime.get());
        auto* offlinePointer = dynamic_cast<EnumParameter*> (offline.get());
        const bool realtimeAdded = parameterManager->addParameter (std::move (realtime));
        const bool offlineAdded = parameterManager->addParameter (std::move (offline));

        // Only a complete trio drives the quality; a manager that refused a copy leaves it off.
        if (realtimeAdded && offlineAdded && realtimePointer != nullptr && offlinePointer != nullptr)
        {
            processingQuality = quality;
            realtimeQuality = realtimePointer;
            offlineQuality = offlinePointer;
        }
    }

    hostSlots.ensureStorageAllocated (numHostSlots);
    hostSlots.insertMultiple (0, nullptr, numHostSlots);
}

BasePlugin::~BasePlugin()
{
    // No sweep may reach a flag owner that is being torn down.
    sweeper.stop();

    // The host adapter deletes the editor first; an instance made without one still must not
    // leave an editor listening to parameters that die before it.
    deleteEditor();

    temporaryFolder.remove();
    logger.reset();
    // Sources write their pending tag and favourite files while they go; the detector stops
    // listening before the parameters it listens to go.
    factoryContentSource.reset();
    presetChangeDetector.reset();
    userContentSource.reset();
    currentPreset.reset();
    contentChangeNotificator.cancelPendingUpdate();

    // No parameter may call back into a plug-in that is going away.
    const auto& manager = *parameterManager;
    for (int i = 0; i < manager.getNumParameters(); ++i)
        if (auto* parameter = manager.getParameterAt (i))
            parameter->removeSyncListener (this);
}

//==================================================================================================
// Hooks: base behaviour

bool BasePlugin::producesMidi() { return false; }
int BasePlugin::getLatencySamples() { return 0; }

BasePlugin::IndexRanges BasePlugin::getHostParameterRanges()
{
    return hasMainPresetKind() ? getMainPresetParameterRanges() : IndexRanges();
}

bool BasePlugin::usesHostAutomationMap() { return false; }
bool BasePlugin::isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout&) { return true; }
juce::String BasePlugin::getMainPresetKindName() { return "Presets"; }
int BasePlugin::getMainPresetParameterCount() { return 0; }

BasePlugin::IndexRanges BasePlugin::getMainPresetParameterRanges()
{
    IndexRanges ranges;
    const int count = getMainPresetParameterCount();
    if (count >= 1)
        ranges.add ({ 0, count });
    return ranges;
}

juce::String BasePlugin::getMainPresetVersion() { return {}; }
int BasePlugin::getNumPresetKinds() { return hasMainPresetKind() ? 1 : 0; }
juce::String BasePlugin::getPresetKindName (int) { return getMainPresetKindName(); }
int BasePlugin::findPresetKind (const juce::String& name) { return name == getMainPresetKindName() ? 0 : -1; }

bool BasePlugin::willAssignHostSlot (int, Parameter*, bool) { return false; }
void BasePlugin::createContentSources() {}
void BasePlugin::initialisationFinished() {}
void BasePlugin::prepare (bool, bool) {}
void BasePlugin::release() {}
void BasePlugin::processBlock (ProcessContext&) {}
bool BasePlugin::keepsDumpFile() { return false; }

juce::String BasePlugin::getProductName() const { return "BasePlugin"; }
juce::String BasePlugin::getProductCode() const { return "XX"; }

juce::File BasePlugin::getDefaultStateFile()
{
    return userDataFolder.getChildFile (getProductName() + ".ini");
}

const char* BasePlugin::getFactoryStateData() { return nullptr; }
int BasePlugin::getFactoryStateSize() { return 0; }
void BasePlugin::factoryStateLoaded() {}
void BasePlugin::defaultStateLoaded() {}

juce::String BasePlugin::getParameterName (int index)
{
    return parameterManager->getParameterName (index);
}

//==================================================================================================
// Set-up and post-initialisation

void BasePlugin::setUp()
{
    setUpFolders();

    if (hasSuperpowers())
        openDeveloperLog();

    registerAsListener();
    if (hasMainPresetKind())
        setUpMainPresetKind();
    fillHostSlots();
    midiControlMap.setName (getProductName());
}

void BasePlugin::setUpFolders()
{
    const auto productName = getProductName();
    appDataFolder = commonDataRoot;
    userDataFolder = userDataRoot.getChildFile (makerFolderName).getChildFile (productName);
    temporaryFolder.create (makerFolderName, productName);

    // A build may keep its data apart from other builds in a sub-folder named after its id.
    const auto buildId = getBuildId();
    if (buildId.isNotEmpty())
    {
        if (userDataFolder.getChildFile (buildId).isDirectory())
            userDataFolder = userDataFolder.getChildFile (buildId);
        if (appDataFolder.getChildFile (buildId).isDirectory())
            appDataFolder = appDataFolder.getChildFile (buildId);
    }

    addNamedFolder ("AppData", appDataFolder, false);
    addNamedFolder ("UserData", userDataFolder, true);
    addNamedFolder ("UserStore", getNamedFolder ("UserData").getChildFile ("UserStore"), true);
    fileChooserFolders.setDefaultFolder (getNamedFolder ("UserData"));
}

void BasePlugin::openDeveloperLog()
{
    const auto productName = getProductName();
    auto suffix = getBranch();
    if (getReleaseVersion().isNotEmpty())
        suffix << "." << getReleaseVersion();
    suffix << ".txt";
    suffix = suffix.replaceCharacter ('/', '-');

    const auto welcome = productName + " (" + getBuildId() + " | " + getBuildDate() + " | " + getBranch() + ")\n";
    logger.reset (juce::FileLogger::createDateStampedLogger (makerFolderName + "/" + productName,
                                                             productName + "Log_", suffix, welcome));
}

void BasePlugin::registerAsListener()
{
    const auto& manager = *parameterManager;
    for (int i = 0; i < manager.getNumParameters(); ++i)
        if (auto* parameter = manager.getParameterAt (i))
            parameter->addSyncListener (this);
}

void BasePlugin::postInitialise()
{
    // Every parameter exists by now (a product adds its dynamic ones before this call).
    parameterManager->freeze (sweeper);

    if (auto* core = getCore())
        core->pushAllParameters();

    if (editor == nullptr)
    {
        editor = createEditor();
        if (editor != nullptr)
        {
            editor->startEditor ([this] (const juce::AudioProcessorListener::ChangeDetails& details)
            {
                if (wrapperCalls != nullptr)
                    wrapperCalls->updateHostDisplay (details);
                else if (processor != nullptr)
                    processor->updateHostDisplay (details);
            });
        }
    }

    loadFactoryState();

    if (auto element = readXmlFile (getDefaultStateFile()))
    {
        setStateFromXml (element.get());
        defaultStateLoaded();
    }

    parameterManager->takeStartupSnapshot();

    for (int kind = 0; kind < getNumPresetKinds(); ++kind)
        updateCurrentPreset (kind);

    if (keepsDumpFile() || runsInHostExe())
        loadDumpFile();

    // Documents made on the host's thread from now on have the editor's element to give.
    refreshEditorStateSnapshot();
}

void BasePlugin::deleteEditor()
{
    if (editor != nullptr)
    {
        editor->stopEditor();
        editor.reset();
    }
}

//==================================================================================================
// Folders

bool BasePlugin::addNamedFolder (const juce::String& name, const juce::File& folder, bool create)
{
    if (name.isEmpty() || folder == juce::File() || namedFolders.contains (name))
        return false;

    namedFolders.set (name, folder);
    if (create && ! folder.isDirectory())
        folder.createDirectory();
    return true;
}

juce::File BasePlugin::getNamedFolder (const juce::String& name) const
{
    return namedFolders.contains (name) ? namedFolders[name] : juce::File();
}

//==================================================================================================
// Content-change notification

void BasePlugin::notifyContentChanged (int kind)
{
    if (kind < 0 || kind >= numContentKinds)
        return;
    contentChangeNotificator.raise (kind);
}

BasePlugin::ContentChangeNotificator::ContentChangeNotificator (BasePlugin& ownerToUse)
    : owner (ownerToUse)
{
    sweepNumber = owner.sweeper.add (*this);
}

BasePlugin::ContentChangeNotificator::~ContentChangeNotificator()
{
    owner.sweeper.remove (sweepNumber);
    cancelPendingUpdate();
}

void BasePlugin::ContentChangeNotificator::raise (int kind)
{
    flags[(size_t) kind].store (1);
    if (FlagSweeper::isMessageThread())
        triggerAsyncUpdate();
    else
        owner.sweeper.raise (sweepNumber);
}

void BasePlugin::ContentChangeNotificator::handleAsyncUpdate()
{
    for (size_t kind = 0; kind < flags.size(); ++kind)
        if (flags[kind].exchange (0) == 1 && owner.onContentChanged)
            owner.onContentChanged ((int) kind);
}

//==================================================================================================
// Identity and developer mode

bool BasePlugin::hasSuperpowers() const
{
    if (getBranch().equalsIgnoreCase ("master") || developerDigest.isEmpty())
        return false;

    const auto file = getNamedFolder ("UserData").getChildFile ("superpowers");
    // A digest is a few bytes: a file far longer is not read.
    const auto text = XmlDocumentReader::readFileText (file);
    return text.isNotEmpty() && text.equalsIgnoreCase (developerDigest);
}

juce::String BasePlugin::getWrapperTypeName() const
{
    if (processor == nullptr)
        return "Undefined";

    switch ((int) processor->wrapperType)
    {
        case 0: return "Undefined";
        case 1: return "VST";
        case 2: return "VST3";
        case 3: return "AU";
        case 4: return "AUv3";
        case 5: return "AAX";
        case 6: return "Standalone";
        case 7: return "Unity";
        case 8: return "LV2";
        default: return {};
    }
}

juce::String BasePlugin::getBuildDescription() const
{
    const auto branch = getBranch();
    const auto release = getReleaseVersion();
    const auto version = (branch.contains ("release") && release.isNotEmpty()) ? release : branch;

    juce::StringArray fields { getWrapperTypeName(), getArchitecture(), version, getBuildDate(), getBuildId() };
    return fields.joinIntoString (" | ");
}
