// The editor's skins: the installed list, the default choice, requests, and the system scale.

#include "gui/BasePluginEditor.h"

#include "core/BasePlugin.h"

#include <cmath>

namespace
{
const juce::String skinExtension (".orvoskin");

/** Not finite reads as 1 (a clamp would let NaN through), then 1..4. */
float clampSystemScale (double scale)
{
    if (! std::isfinite (scale))
        return 1.0f;
    return (float) juce::jlimit (1.0, 4.0, scale);
}

juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToFind, const juce::String& wildcard)
{
    auto children = folder.findChildFiles (whatToFind, false, wildcard);
    children.sort();
    return children;
}
} // namespace

juce::File BasePluginEditor::getSkinsFolder() const
{
    const auto appData = plugin.getNamedFolder ("AppData");
    return appData == juce::File() ? juce::File() : appData.getChildFile ("Skins");
}

juce::File BasePluginEditor::getSkinFile (const SkinEntry& entry) const
{
    const auto folder = getSkinsFolder();
    const auto themeFolder = entry.theme == "." ? folder : folder.getChildFile (entry.theme);
    return themeFolder.getChildFile (entry.name + skinExtension);
}

void BasePluginEditor::scanSkins()
{
    skinList.clearQuick();
    const auto skinsFolder = getSkinsFolder();
    if (skinsFolder != juce::File() && skinsFolder.isDirectory())
    {
        // The file system's order is arbitrary; sorted, the list is the same on every machine.
        juce::Array<juce::File> folders { skinsFolder };
        folders.addArray (sortedChildren (skinsFolder, juce::File::findDirectories, "*"));

        for (const auto& folder : folders)
        {
            auto theme = folder.getRelativePathFrom (skinsFolder);
            if (theme.isEmpty() || folder == skinsFolder)
                theme = ".";
            for (const auto& file : sortedChildren (folder, juce::File::findFiles, "*" + skinExtension))
                skinList.add ({ theme, file.getFileNameWithoutExtension() });
        }
    }

    const SkinEntry choices[] = { { getDefaultTheme(), juce::String (getReferenceWidth()) },
                                  { "_prototype_", "_prototype_" },
                                  { ".", "_base_" } };
    defaultSkin = {};
    for (const auto& choice : choices)
        if (const int index = findSkinEntry (choice); index >= 0)
        {
            defaultSkin = skinList.getReference (index);
            break;
        }
}

int BasePluginEditor::findSkinEntry (const SkinEntry& entry) const
{
    for (int i = 0; i < skinList.size(); ++i)
        if (skinList.getReference (i).isSameSkin (entry))
            return i;
    return -1;
}

void BasePluginEditor::requestSkin (const SkinEntry& entry, bool confirm, bool restoring)
{
    // The shown skin needs no load, unless another one is on its way: then this request is the
    // newest and wins over it.
    if (entry.isSameSkin (currentSkin) && ! isSkinRequestPending())
        return;

    // Only listed skins load, under the names the file system gives them: a request names a
    // skin, it never forms a path of its own.
    const int index = findSkinEntry (entry);
    if (index < 0)
        return;

    requestedSkin = skinList.getReference (index);
    confirmAfterLoad = confirm;
    restoringSkin = restoring;

    if (openedOnce)
        triggerAsyncUpdate();
}

void BasePluginEditor::handleAsyncUpdate()
{
    // A request for the shown skin that came after one still waiting leaves nothing to load.
    if (requestedSkin.isSameSkin (currentSkin) && (skinLoader == nullptr || ! skinLoader->isBusy()))
        return;
    loadRequestedSkin (true);
}

bool BasePluginEditor::isSkinRequestPending() const
{
    return isUpdatePending() || (skinLoader != nullptr && skinLoader->isBusy());
}

//==================================================================================================
// System scale

void BasePluginEditor::onSystemScaleChanged (float scale, bool silent, bool silentToo)
{
    const float s = clampSystemScale (scale);
    if (s == systemScale)
        return;

    previousSystemScale = systemScale;
    systemScale = s;

    if (runsUnderAax())
        return;

    setTransform (juce::AffineTransform::scale (1.0f / systemScale));
    if (! silent && ! silentToo)
    {
        scaleConfirmation.reset();
        scaleConfirmation = std::make_unique<Orvo::TimeLimitedAlert> (
            *this, "System scale was changed", "Do you want to keep this settings?\n\nPrevious scale will be restored in");
    }
}

void BasePluginEditor::setSystemScaleSilently (double scale)
{
    const float s = clampSystemScale (scale);
    if (s == systemScale)
        return;
    previousSystemScale = systemScale;
    systemScale = s;
    if (! runsUnderAax())
        setTransform (juce::AffineTransform::scale (1.0f / systemScale));
}
