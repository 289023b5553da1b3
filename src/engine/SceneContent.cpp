#include "engine/SceneContent.h"

namespace
{
/** Empties a scene: no name, no values, 48 empty patterns. */
void resetScene (ScenePreset& scene)
{
    const ScenePreset empty;
    scene.clearValues();
    scene.setName ({});
    scene.setItemInfo ({});
    scene.setVersion ({});
    scene.setIntSeq (false);
    scene.getBank().copyFrom (empty.getBank());
}

/** A name that leaves the folder or the package's flat list names no scene. */
bool isPlainName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\");
}
} // namespace

//==================================================================================================

SceneDirectoryContent::SceneDirectoryContent (BasePlugin& ownerToUse, const juce::String& sourceName, int kindToServe,
                                              const juce::File& folderToUse, const juce::String& extensionToUse)
    : PresetsDirectoryContent<ScenePreset> (ownerToUse, sourceName, kindToServe, folderToUse, extensionToUse)
{
}

SceneDirectoryContent::~SceneDirectoryContent() = default;

void SceneDirectoryContent::loadScene (ScenePreset& scene, const juce::String& sceneName)
{
    resetScene (scene);
    if (! isPlainName (sceneName))
        return;

    // Read whole with the plug-in's manager; loadFromFile names the scene after the file even
    // when the file is missing or holds no scene.
    scene.loadFromFile (getFolder().getChildFile (sceneName + getExtension()), &getOwner().getParameterManager(), false);
}

//==================================================================================================

ScenePackageContent::ScenePackageContent (BasePlugin& ownerToUse, int kindToServe, const juce::File& packageFile,
                                          const juce::String& extensionToUse, const juce::String& publicKey)
    : PresetsPackageContent<ScenePreset> (ownerToUse, kindToServe, packageFile, extensionToUse, publicKey)
{
}

ScenePackageContent::~ScenePackageContent() = default;

void ScenePackageContent::loadScene (ScenePreset& scene, const juce::String& sceneName)
{
    resetScene (scene);
    if (! isPlainName (sceneName))
        return;

    if (auto entry = openEntry (sceneName))
        scene.readFromStream (*entry, &getOwner().getParameterManager(), false);

    scene.setName ({});
}
