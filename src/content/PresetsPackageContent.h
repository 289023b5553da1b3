#pragma once

#include "content/PackageContent.h"
#include "content/Preset.h"
#include "core/BasePlugin.h"
#include "parameters/ParameterManager.h"

/** A factory package of presets of one preset kind: the entry format of a package source for
    `Preset` documents (or a type derived from it), connected to the plug-in's preset operations.
    An entry that is not a preset document is listed (named after the entry) but never applied. */
template <typename PresetType>
class PresetsPackageContent : public PackageContent
{
public:
    PresetsPackageContent (BasePlugin& ownerToUse, int kindToServe, const juce::File& packageFile,
                           const juce::String& extensionToUse, const juce::String& publicKey = {})
        : PackageContent (ownerToUse, kindToServe, packageFile, extensionToUse, publicKey)
    {
    }

    ContentItem readItemInfo (juce::InputStream& entry, const juce::String& itemName) override
    {
        const PresetType preset (entry, itemName, manager(), true);
        auto info = preset.getItemInfo();
        info.path = getName() + "/" + itemName;
        return { this, itemName, info };
    }

    bool loadEntry (juce::InputStream& entry, const juce::String& itemName) override
    {
        PresetType preset;
        if (! preset.readFromStream (entry, manager(), false))
            return false;

        preset.setName (itemName);
        preset.setContentPath (getName() + "/" + itemName);
        getOwner().loadPreset (&preset, getKind(), true);
        return true;
    }

private:
    ParameterManager* manager() const { return &getOwner().getParameterManager(); }
};
