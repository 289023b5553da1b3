#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class Tamborel;

/** Turns the readable factory content sources (instrument, kit and master-bus presets listing only
    what differs from the defaults, pattern documents, and short scene documents) into what the
    product ships: every item expanded through a real instrument (applied, then stored) into one
    folder per factory package, and the embedded factory state made from the start-up scene.

    Message thread only: it builds and drives plug-in objects. Authoring faults (a parameter name
    no parameter has, a scene naming a kit or pattern that does not exist) are errors, so a typo
    never ships silently. */
class FactoryContentBuilder
{
public:
    /** The scene the factory state holds. */
    static constexpr const char* startUpSceneName = "Classic";

    explicit FactoryContentBuilder (const juce::File& sourceFolder);
    ~FactoryContentBuilder();

    /** Writes one folder per package into the output folder ("Scene Presets", "Drum Kit Presets",
        ..., each with its items, its init item and its "__desc__"); folders of the same names are
        replaced.
        False when anything failed; getErrors() says what. */
    bool expandInto (const juce::File& outputFolder);

    /** The factory state document text: the start-up scene loaded into a fresh instance, stored
        whole. Empty when it could not be built. */
    juce::String createFactoryStateText();

    /** The package folder names, one per preset kind in kind order: the kinds' names. */
    static juce::StringArray getPackageFolderNames();

    const juce::StringArray& getErrors() const noexcept { return errors; }
    /** Items written per package folder, by the last expandInto. */
    const juce::StringPairArray& getItemCounts() const noexcept { return itemCounts; }

private:
    std::unique_ptr<Tamborel> makeInstance();
    bool expandPresets (Tamborel& instance, int kind, const juce::File& sources, const juce::File& target);
    bool expandPatterns (Tamborel& instance, const juce::File& target);
    bool expandScenes (const juce::File& target);
    /** Builds the named scene document's scene into a fresh instance; null on failure. */
    std::unique_ptr<Tamborel> buildScene (const juce::File& sceneDocument);
    /** Reads a preset source with every value it lists; false (with an error) when a listed name
        is unknown or the file is no preset. */
    bool readPresetSource (Tamborel& instance, const juce::File& file, class Preset& preset);
    bool loadPresetSource (Tamborel& instance, int kind, const juce::File& file);
    juce::File findPatternSource (const juce::String& name) const;
    /** Loads the kind's init preset (no value listed: all the kind's defaults, the init name). */
    bool applyInitPreset (Tamborel& instance, int kind);
    /** Writes the kind's init item, made in a fresh instance, into the package folder. */
    bool writeInitItem (int kind, const juce::File& folder);
    bool writeManifest (const juce::File& folder, const juce::String& kindName);
    void fail (const juce::String& message);

    const juce::File sources;
    juce::File scratch;
    juce::StringArray errors;
    juce::StringPairArray itemCounts;
};
