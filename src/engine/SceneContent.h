#pragma once

#include "content/PresetsDirectoryContent.h"
#include "content/PresetsPackageContent.h"
#include "engine/ScenePreset.h"

/** What a scene source offers beyond listing and loading its items: a scene read by name into a
    given `ScenePreset`, values and patterns included, without applying it (the scene browser shows
    the patterns of a scene this way).

    It has no virtual destructor on purpose: a scene source is owned and deleted through its
    content-source base, never through this interface. */
class SceneContent
{
public:
    /** Fills the scene with the scene of that name from the source. */
    virtual void loadScene (ScenePreset& scene, const juce::String& sceneName) = 0;

protected:
    SceneContent() = default;
    ~SceneContent() = default;
    SceneContent (const SceneContent&) = default;
    SceneContent& operator= (const SceneContent&) = default;
};

/** The user's folder of scene files. */
class SceneDirectoryContent : public SceneContent,
                              public PresetsDirectoryContent<ScenePreset>
{
public:
    SceneDirectoryContent (BasePlugin& ownerToUse, const juce::String& sourceName, int kindToServe,
                           const juce::File& folderToUse, const juce::String& extensionToUse);
    ~SceneDirectoryContent() override;

    /** The file named after the scene with the source's extension; the scene is named after the
        file. A missing file gives that name with no values and 48 empty patterns. */
    void loadScene (ScenePreset& scene, const juce::String& sceneName) override;
};

/** The factory package of scenes. */
class ScenePackageContent : public SceneContent,
                            public PresetsPackageContent<ScenePreset>
{
public:
    ScenePackageContent (BasePlugin& ownerToUse, int kindToServe, const juce::File& packageFile,
                         const juce::String& extensionToUse, const juce::String& publicKey = {});
    ~ScenePackageContent() override;

    /** The entry named after the scene with the source's extension; the scene's name is empty.
        Without such an entry the scene is empty. */
    void loadScene (ScenePreset& scene, const juce::String& sceneName) override;
};
