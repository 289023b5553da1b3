#pragma once

#include "content/DirectoryContent.h"
#include "content/Preset.h"
#include "content/PresetFileEdits.h"
#include "core/BasePlugin.h"
#include "parameters/ParameterManager.h"

/** A user folder of preset files of one preset kind: the file format of a folder source for
    `Preset` documents (or a type derived from it, such as scene presets), connected to the
    plug-in's preset operations. Every preset is read and written with the plug-in's parameter
    manager.

    A file that is not a preset document is never applied nor imported: applying it would return
    the kind's parameters to their defaults while the user believes a preset was loaded. */
template <typename PresetType>
class PresetsDirectoryContent : public DirectoryContent
{
public:
    PresetsDirectoryContent (BasePlugin& ownerToUse, const juce::String& sourceName, int kindToServe,
                             const juce::File& folderToUse, const juce::String& extensionToUse)
        : DirectoryContent (ownerToUse, sourceName, kindToServe, folderToUse, extensionToUse)
    {
    }

    ContentItem readItemInfo (const juce::File& file) override
    {
        const PresetType preset (file, manager(), true);
        return { this, file.getFileNameWithoutExtension(), infoWithPath (preset, preset.getName()) };
    }

    juce::String currentStateText() override
    {
        PresetType preset;
        getOwner().storePreset (&preset, getKind());
        return preset.createFileText (manager());
    }

    bool saveCurrentStateTo (const juce::File& file) override
    {
        PresetType preset;
        getOwner().storePreset (&preset, getKind());
        return preset.saveToFile (file, manager());
    }

    std::unique_ptr<ContentItem> importFileTo (const juce::File& source, const juce::File& target) override
    {
        PresetType preset;
        if (! preset.loadFromFile (source, manager(), false))
            return nullptr;

        if (const auto* record = getOwner().getPresetKind (getKind()); record != nullptr && record->version.isNotEmpty())
            preset.setVersion (record->version);

        if (! preset.saveToFile (target, manager()))
            return nullptr;

        auto info = preset.getItemInfo();
        info.path = {};
        return std::make_unique<ContentItem> (this, target.getFileNameWithoutExtension(), info);
    }

    bool loadFile (const juce::File& file) override
    {
        PresetType preset;
        if (! preset.loadFromFile (file, manager(), false))
            return false;

        preset.setContentPath (getName() + "/" + preset.getName());
        getOwner().loadPreset (&preset, getKind(), true);
        return true;
    }

    bool applyText (const juce::String& text) override
    {
        PresetType preset;
        if (! preset.readFromText (text, manager(), false))
            return false;

        preset.setName ({});
        getOwner().beginPresetLoad (getKind());
        getOwner().applyPreset (&preset, getKind());
        getOwner().endPresetLoad (&preset, getKind(), true);
        return true;
    }

    bool writeTagsToFile (const juce::File& file, const juce::StringArray& tags) override
    {
        return edit (file, [&tags] (juce::XmlElement& root) { PresetFileEdits::setTags (root, tags); });
    }

    bool writeAuthorToFile (const juce::File& file, const juce::String& author) override
    {
        return edit (file, [&author] (juce::XmlElement& root) { PresetFileEdits::setText (root, "author", author); });
    }

    bool writeDescriptionToFile (const juce::File& file, const juce::String& desc) override
    {
        return edit (file, [&desc] (juce::XmlElement& root) { PresetFileEdits::setText (root, "desc", desc); });
    }

private:
    ParameterManager* manager() const { return &getOwner().getParameterManager(); }

    ContentItemInfo infoWithPath (const Preset& preset, const juce::String& itemName) const
    {
        auto info = preset.getItemInfo();
        info.path = getName() + "/" + itemName;
        return info;
    }

    /** Changes one attribute in the file's own document, so values of parameters this build does
        not know and anything else the file holds stay. When the edited item is the one loaded
        into the kind, the kind's item information follows, without its path, so the next
        selection of the item reloads it. */
    bool edit (const juce::File& file, const std::function<void (juce::XmlElement&)>& change)
    {
        return PresetFileEdits::editFile (file, change, [this, &file] (const juce::XmlElement& edited)
        {
            const auto itemPath = getName() + "/" + file.getFileNameWithoutExtension();
            if (getOwner().getCurrentItemInfo (getKind()).path != itemPath)
                return;

            PresetType header;
            header.readFromXml (&edited, manager(), true);
            auto info = header.getItemInfo();
            info.path = {};
            getOwner().setCurrentItemInfo (getKind(), info);
        });
    }
};
