// The preset kinds of the plug-in base: the kind records, storing and applying presets of a kind,
// the load bracket and the modified marker, and the main kind the base manages itself.
#include "core/BasePlugin.h"

#include "content/Preset.h"
#include "content/PresetsDirectoryContent.h"
#include "content/PresetsPackageContent.h"
#include "core/BasePluginCore.h"
#include "core/PresetChangeDetector.h"
#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"

namespace
{
// Valid kinds run from 0 to numContentKinds - 1. Every per-kind entry point below checks through
// this test, so an out-of-range kind is ignored or answers an empty value or null rather than
// indexing the kind arrays.
bool isKind (int kind) noexcept
{
    return kind >= 0 && kind < BasePlugin::numContentKinds;
}
} // namespace

//==================================================================================================
// Kind records and per-kind answers

void BasePlugin::setPresetKind (const IndexRanges& ranges, int presetNameIndex, int kind, const juce::String& version)
{
    if (! isKind (kind))
        return;

    auto& record = presetKinds[(size_t) kind];
    // The caller's ranges are not kept as given: the record holds the copy
    // PresetKind::sortedRanges returns, and storing, applying and containsIndex all work on that
    // copy.
    record.ranges = PresetKind::sortedRanges (ranges);
    record.presetNameIndex = presetNameIndex;
    record.version = version;
}

const PresetKind* BasePlugin::getPresetKind (int kind) const noexcept
{
    return isKind (kind) ? &presetKinds[(size_t) kind] : nullptr;
}

int BasePlugin::getPresetNameParameterIndex (int kind)
{
    // By default only the main kind has a name parameter, the manager's fixed preset-name slot;
    // every other kind answers -1 unless a product overrides this.
    return kind == 0 ? (int) ParameterManager::presetNameIndex : -1;
}

// The answer goes to applyPresetValues on every apply of the kind. The default gives true for
// every kind.
bool BasePlugin::resetsUnlistedPresetValues (int) { return true; }

int BasePlugin::findPresetKindOfParameter (int index)
{
    // Only the main kind's record is asked. An index listed only in another kind answers -1, so
    // revertParameterToCurrentPreset leaves it alone unless a product overrides this.
    return presetKinds[0].containsIndex (index) ? 0 : -1;
}

juce::String BasePlugin::getPresetFileExtension (int) { return {}; }
juce::String BasePlugin::getInitPresetName (int) { return {}; }

juce::String BasePlugin::getPresetName (int kind)
{
    if (! isKind (kind))
        return {};

    // Only a text parameter holds a name; a kind pointing at a number has none.
    const auto* name = dynamic_cast<const StringParameter*> (parameterManager->getParameter (presetKinds[(size_t) kind].presetNameIndex));
    return name != nullptr ? name->getText() : juce::String();
}

void BasePlugin::setPresetName (const juce::String& name, int kind)
{
    if (! isKind (kind))
        return;

    const int index = presetKinds[(size_t) kind].presetNameIndex;
    if (dynamic_cast<const StringParameter*> (parameterManager->getParameter (index)) != nullptr)
        parameterManager->setText (index, name);
}

Preset* BasePlugin::getCurrentPreset (int kind)
{
    // There is a current preset only for kind 0, and only once the main kind is set up. Other
    // kinds get null, so reloadCurrentPreset and revertParameterToCurrentPreset do nothing for
    // them.
    return kind == 0 && hasMainPresetKind() ? currentPreset.get() : nullptr;
}

void BasePlugin::updateCurrentPreset (int kind)
{
    if (! FlagSweeper::isMessageThread())
    {
        // The editor reads the current presets on the message thread while they would change
        // under it: the values are stored there, as they are by then.
        if (isKind (kind))
        {
            // The mark is only a per-kind request. A bad kind is dropped here; on the message
            // thread, storePreset checks the kind instead.
            currentPresetsToStore[(size_t) kind].store (1);
            currentPresetsFlag.raise();
        }
        return;
    }

    storePreset (getCurrentPreset (kind), kind);
}

void BasePlugin::storeMarkedCurrentPresets()
{
    // exchange(0) clears each mark as it is read. A mark raised again during the sweep therefore
    // survives for the next one, and each mark causes one store. This sweep stores directly only
    // when it runs on the message thread.
    for (int kind = 0; kind < numContentKinds; ++kind)
        if (currentPresetsToStore[(size_t) kind].exchange (0) != 0)
            updateCurrentPreset (kind);
}

void BasePlugin::reloadCurrentPreset (int kind)
{
    if (const auto* preset = getCurrentPreset (kind))
    {
        // This is the same bracket loadPreset uses, without its skip test, so the current preset
        // is applied again even when nothing changed.
        beginPresetLoad (kind);
        applyPreset (preset, kind);
        endPresetLoad (preset, kind, true);
    }
}

PresetChangeDetector* BasePlugin::getPresetChangeDetector (int kind)
{
    return kind == 0 ? presetChangeDetector.get() : nullptr;
}

ContentSource* BasePlugin::getUserContentSource (int kind)
{
    return kind == 0 ? userContentSource.get() : nullptr;
}

ContentSource* BasePlugin::getFactoryContentSource (int kind)
{
    return kind == 0 ? factoryContentSource.get() : nullptr;
}

juce::String BasePlugin::getPackagePublicKey() { return {}; }

ContentSource* BasePlugin::findContentSourceOfItem (const juce::String& itemName, int kind)
{
    // The user source wins when it holds the item. Otherwise the factory source is returned
    // whether it holds the item or not, and callers must still check findItem for null.
    if (auto* user = getUserContentSource (kind); user != nullptr && user->findItem (itemName) != nullptr)
        return user;
    return getFactoryContentSource (kind);
}

ContentItem* BasePlugin::findContentItem (const juce::String& itemName, int kind)
{
    auto* source = findContentSourceOfItem (itemName, kind);
    return source != nullptr ? source->findItem (itemName) : nullptr;
}

bool BasePlugin::loadContentItem (const juce::String& itemName, int kind)
{
    auto* source = findContentSourceOfItem (itemName, kind);
    if (source == nullptr)
        return false;

    const auto* item = source->findItem (itemName);
    // The item must belong to the source just chosen, so an entry whose source pointer names
    // another source is never loaded through this one.
    if (item == nullptr || item->source != source || ! source->loadItem (*item))
        return false;

    notifyContentChanged (kind);
    return true;
}

juce::File BasePlugin::getUserPresetsFolder (int kind)
{
    return kind == 0 && hasMainPresetKind() ? getNamedFolder ("UserPresets") : juce::File();
}

juce::File BasePlugin::getContentSettingsFolder (int kind)
{
    const auto folder = getUserPresetsFolder (kind);
    // A kind without a user folder also has no settings folder, instead of a child of an empty
    // path.
    return folder == juce::File() ? juce::File() : folder.getChildFile ("settings");
}

ContentItemInfo BasePlugin::getCurrentItemInfo (int kind) const
{
    if (! isKind (kind))
        return {};
    const juce::ScopedLock lock (itemInfoLock);
    // The record is copied while the lock is held, so a caller never sees a half-written info from
    // setCurrentItemInfo.
    return currentItemInfos[(size_t) kind];
}

void BasePlugin::setCurrentItemInfo (int kind, const ContentItemInfo& info)
{
    if (! isKind (kind))
        return;
    const juce::ScopedLock lock (itemInfoLock);
    currentItemInfos[(size_t) kind] = info;
}

//==================================================================================================
// Storing, applying and loading

void BasePlugin::storePreset (Preset* preset, int kind)
{
    if (preset == nullptr || ! isKind (kind))
        return;

    const auto& record = presetKinds[(size_t) kind];
    // Plain texts, as every preset holds them: display texts ("1.00kHz", "-inf.") do not read back.
    parameterManager->storeValues (*preset, record.ranges);
    preset->setName (getPresetName (kind));
    if (record.version.isNotEmpty())
        preset->setVersion (record.version);
    preset->setItemInfo (getCurrentItemInfo (kind));
}

void BasePlugin::applyPreset (const Preset* preset, int kind)
{
    if (preset == nullptr || ! isKind (kind))
        return;

    // Only the kind's sorted ranges are applied. The name is set afterwards, so the name parameter
    // ends up holding the preset's name even if the values touched it.
    parameterManager->applyPresetValues (*preset, presetKinds[(size_t) kind].ranges, resetsUnlistedPresetValues (kind));
    setPresetName (preset->getName(), kind);
}

void BasePlugin::beginPresetLoad (int kind)
{
    if (! isKind (kind))
        return;

    if (auto* core = getCore())
    {
        // The core hears of the load under the core lock from the message side. The change
        // detector is then held suspended until clearModifiedMark releases it at the end of the
        // load.
        const CoreLock::Scoped lock (coreLock, CoreLock::messageSide);
        core->beginPresetLoad (kind);
    }

    if (auto* detector = getPresetChangeDetector (kind))
        detector->setSuspended (true);
}

void BasePlugin::endPresetLoad (const Preset* preset, int kind, bool updateCurrent)
{
    if (preset == nullptr || ! isKind (kind))
        return;

    if (auto* core = getCore())
    {
        const CoreLock::Scoped lock (coreLock, CoreLock::messageSide);
        core->endPresetLoad (kind);
    }

    // The current preset is refreshed from the values now applied. Off the message thread this
    // only marks it for a later store.
    if (updateCurrent)
        updateCurrentPreset (kind);

    setCurrentItemInfo (kind, preset->getItemInfo());
    // The '*' is stripped and the detector resumed only after the new item info is in place.
    // Listeners are told last, when the load's whole state is final.
    clearModifiedMark (kind);
    notifyContentChanged (kind);
}

void BasePlugin::loadPreset (const Preset* preset, int kind, bool skipWhenLoaded)
{
    if (preset == nullptr || ! isKind (kind))
        return;

    if (skipWhenLoaded)
    {
        const auto* detector = getPresetChangeDetector (kind);
        // A pending mark means a change the name does not show yet, so the load must run even if
        // the name and path still match.
        const bool markPending = detector != nullptr && detector->isMarkPending();
        // A modified kind carries "*" in its name, so it never matches and always reloads.
        if (! markPending && getPresetName (kind) == preset->getName()
            && getCurrentItemInfo (kind).path == preset->getContentPath())
            return;
    }

    beginPresetLoad (kind);
    applyPreset (preset, kind);
    endPresetLoad (preset, kind, true);
}

PresetChangeDetector* BasePlugin::clearModifiedMark (int kind)
{
    if (! isKind (kind))
        return nullptr;

    const auto name = getPresetName (kind);
    if (name.startsWithChar ('*'))
        setPresetName (name.substring (1), kind);

    auto* detector = getPresetChangeDetector (kind);
    if (detector != nullptr)
    {
        detector->cancelPendingMark();
        detector->setSuspended (false);
    }
    return detector;
}

void BasePlugin::revertParameterToCurrentPreset (int index)
{
    // A locked parameter keeps its value. Otherwise the stored text of the current preset is set
    // again, and an index missing from that preset is left unchanged.
    if (parameterManager->isParameterLocked (index))
        return;

    const int kind = findPresetKindOfParameter (index);
    if (kind < 0)
        return;

    if (const auto* preset = getCurrentPreset (kind))
        if (const auto* stored = preset->findValue (index))
            parameterManager->setText (index, stored->value);
}

//==================================================================================================
// Preset elements of the state document

std::unique_ptr<juce::XmlElement> BasePlugin::createPresetXml (int kind)
{
    if (! isKind (kind))
        return nullptr;

    // A fresh preset is filled from the live values, so the element holds exactly the kind's
    // ranges, name, version and item info.
    Preset preset;
    storePreset (&preset, kind);
    return preset.createXml (parameterManager.get(), true);
}

void BasePlugin::applyPresetXml (const juce::XmlElement* element, int kind)
{
    if (element == nullptr || ! isKind (kind))
        return;

    // Only a preset is applied: another element would reset the kind to its defaults.
    Preset preset;
    // A failed read returns before beginPresetLoad, so no load bracket is opened and no value
    // changes.
    if (! preset.readFromXml (element, parameterManager.get(), false))
        return;
    beginPresetLoad (kind);
    applyPreset (&preset, kind);
    endPresetLoad (&preset, kind, true);
}

std::unique_ptr<juce::XmlElement> BasePlugin::createParametersStateXml()
{
    // The plug-in's parameter state is simply the main kind's preset element.
    return createPresetXml (0);
}

void BasePlugin::applyParametersStateXml (const juce::XmlElement* element)
{
    applyPresetXml (element, 0);
}

//==================================================================================================
// The main kind, set up by setUp() when the product asks for it

void BasePlugin::setUpMainPresetKind()
{
    // The record must be filled first: the detector is built on presetKinds[0], and the current
    // preset is stored through it. The current preset takes the values as they stand at set-up,
    // before the manager's start-up snapshot is taken.
    setPresetKind (getMainPresetParameterRanges(), getPresetNameParameterIndex (0), 0, getMainPresetVersion());
    presetChangeDetector = std::make_unique<PresetChangeDetector> (presetKinds[0], *parameterManager);

    currentPreset = std::make_unique<Preset>();
    storePreset (currentPreset.get(), 0);
    parameterManager->takeStartupSnapshot();

    // The user folder is registered before the user source is created, because that source is
    // given getUserPresetsFolder(0).
    addNamedFolder ("UserPresets", getNamedFolder ("UserStore").getChildFile (getMainPresetKindName()), true);

    const auto extension = getPresetFileExtension (0);
    userContentSource = std::make_unique<PresetsDirectoryContent<Preset>> (*this, "User", 0, getUserPresetsFolder (0), extension);

    const auto package = findMainFactoryPackage();
    if (package != juce::File())
    {
        factoryContentSource = std::make_unique<PresetsPackageContent<Preset>> (*this, 0, package, extension, getPackagePublicKey());
        // Only the factory package is scanned here. Without a package, no factory source exists
        // and getFactoryContentSource answers null.
        factoryContentSource->scanItems (false);
    }
}

juce::File BasePlugin::findMainFactoryPackage()
{
    // A package named after the main kind takes precedence. An AppData folder that does not exist
    // yields no package at all.
    const auto appData = getNamedFolder ("AppData");
    if (appData == juce::File())
        return {};

    const auto folder = appData.getChildFile ("Presets");
    const auto named = folder.getChildFile (getMainPresetKindName() + ".orvopkg");
    if (named.existsAsFile())
        return named;

    // Else the first factory package the listing gives, files only and not in sub-folders.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*Factory*.orvopkg", juce::File::findFiles))
        return entry.getFile();
    // No factory package was found, so there is no factory source.
    return {};
}
