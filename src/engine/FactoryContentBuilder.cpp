/*
 * Turns the readable factory sources into the shipped package folders and builds the embedded
 * factory state. expandInto recreates each package folder with its manifest. It then drives one
 * shared instance through the instrument, master-bus and kit presets and the patterns; scenes and
 * init items each get a fresh instance from makeInstance. Every item is applied through the
 * instance's own load and then stored back, so each written file holds every value of its kind,
 * not only the listed ones. Failures go through fail into errors without stopping the run.
 * createFactoryStateText builds the start-up scene, reloads it into a fresh instance and wraps the
 * stored state with a default editor part.
 */
#include "engine/FactoryContentBuilder.h"

#include "content/Preset.h"
#include "engine/InstrumentType.h"
#include "engine/Pattern.h"
#include "engine/ScenePreset.h"
#include "engine/Tamborel.h"
#include "parameters/ParameterManager.h"

namespace
{
// Kind numbers index both the instance's per-kind calls and getPackageFolderNames. Kinds 0 to 3
// are the scene, kit, master bus and pattern, and instrument type t is kind firstInstrumentKind +
// t; expandInto asserts that the folder-name list has numKinds entries.
constexpr int sceneKind = 0;
constexpr int kitKind = 1;
constexpr int masterBusKind = 2;
constexpr int patternKind = 3;
constexpr int firstInstrumentKind = 4;
constexpr int numKinds = 21;
// The default author of a scene document that names none, and the author and organization of every
// package manifest.
const juce::String factoryAuthor ("Orvo Group");
// Written into the factory state's Preset element and HostAutomationMap element as their version.
const juce::String factoryStateVersion ("2.0.2");

// Sorted by path, so items are processed in an order that does not depend on the file system's
// listing order, and the same duplicate pattern is always the one rejected.
juce::Array<juce::File> filesIn (const juce::File& folder, const juce::String& wildcard, bool recursive)
{
    auto files = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, recursive, wildcard);
    files.sort();
    return files;
}

// A missing element counts as zero children, so a document with no Parameters element compares 0
// against the preset's value count.
int countChildren (const juce::XmlElement* element)
{
    return element != nullptr ? element->getNumChildElements() : 0;
}

/** The "Browsers" element of the editor's part: each of the 21 browsers as a fresh editor
    writes it (panes at their start width, every block expanded, no search text, both toggles
    off, the kind's factory and user sources on with nothing pinned, the tag filter on with no
    tag selected), so that restoring the default state takes every browser back to its start. */
std::unique_ptr<juce::XmlElement> createBrowsersAtStart (Tamborel& instance)
{
    constexpr int startPaneWidth = 200;
    const juce::StringArray startSources { "Factory", "User" };

    auto browsers = std::make_unique<juce::XmlElement> ("Browsers");
    for (int kind = 0; kind < numKinds; ++kind)
    {
        auto* browser = browsers->createNewChildElement ("ContentBrowser");
        browser->setAttribute ("name", instance.getPresetKindName (kind));
        browser->setAttribute ("leftPane", startPaneWidth);
        browser->setAttribute ("rightPane", startPaneWidth);
        for (const auto* expanded : { "sourcesExpanded", "filtersExpanded", "tagsExpanded", "authorExpanded", "descExpanded" })
            browser->setAttribute (expanded, "1");

        // The active list is the two source names joined with ";", so both the factory and user
        // sources start switched on.
        auto* sourcesManager = browser->createNewChildElement ("SourcesManager");
        sourcesManager->setAttribute ("activeSources", startSources.joinIntoString (";"));
        auto* sourceList = sourcesManager->createNewChildElement ("Sources");
        for (const auto& name : startSources)
        {
            auto* source = sourceList->createNewChildElement ("ContentSource");
            source->setAttribute ("name", name);
            // Each source carries a "pinned" attribute element with no children, which is what
            // leaves nothing pinned.
            source->createNewChildElement ("UserAttributes")->setAttribute ("name", "pinned");
        }

        auto* filters = browser->createNewChildElement ("FiltersEditor");
        filters->setAttribute ("active", "1");
        filters->createNewChildElement ("Filter")->setAttribute ("name", "State");
    }
    return browsers;
}

/** Loads a preset of the kind as the editor does, inside the load bracket. */
void loadPreset (Tamborel& instance, const Preset& preset, int kind)
{
    // The same preset and kind go to all three calls, in this order, as the editor's own load
    // makes them.
    instance.beginPresetLoad (kind);
    instance.applyPreset (&preset, kind);
    instance.endPresetLoad (&preset, kind, true);
}
} // namespace

// Each builder gets its own scratch path under the temp folder, unique by a fresh Uuid; it is not
// created here.
FactoryContentBuilder::FactoryContentBuilder (const juce::File& sourceFolder)
    : sources (sourceFolder),
      scratch (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tamborel-factory-" + juce::Uuid().toString()))
{
}

FactoryContentBuilder::~FactoryContentBuilder()
{
    // Removes the data folders of every instance that makeInstance made under the scratch path.
    scratch.deleteRecursively();
}

juce::StringArray FactoryContentBuilder::getPackageFolderNames()
{
    juce::StringArray names { "Scene Presets", "Drum Kit Presets", "Master Bus Presets", "Sequencer Patterns" };
    for (int t = 0; t < TAMBOREL::numInstruments; ++t)
        names.add (TAMBOREL::instrumentTypeName (t) + " Presets");
    return names;
}

void FactoryContentBuilder::fail (const juce::String& message)
{
    errors.add (message);
}

std::unique_ptr<Tamborel> FactoryContentBuilder::makeInstance()
{
    // Its own data folders, empty: no user file and no package of this machine takes part.
    const auto root = scratch.getChildFile (juce::Uuid().toString());
    // Each call takes a new Uuid subfolder, so no two instances share user or common data.
    auto instance = std::make_unique<Tamborel>();
    instance->setUserDataRoot (root.getChildFile ("user"));
    instance->setCommonDataRoot (root.getChildFile ("common"));
    instance->setUp();
    return instance;
}

//==================================================================================================
// Presets

bool FactoryContentBuilder::readPresetSource (Tamborel& instance, const juce::File& file, Preset& preset)
{
    auto& manager = instance.getParameterManager();
    // On failure nothing more is read and the preset is left as loadFromFile left it.
    if (! preset.loadFromFile (file, &manager, false))
    {
        fail (file.getFullPathName() + ": no preset document");
        return false;
    }

    // Every listed value must reach a parameter: a misspelt name would otherwise vanish.
    const auto document = BasePlugin::readXmlFile (file);
    // The raw document is read a second time so the names it lists can be counted apart from the
    // values the preset kept.
    const auto listed = countChildren (document != nullptr ? document->getChildByName ("Parameters") : nullptr);
    if (listed != preset.getNumValues())
    {
        // For example, 12 listed values of which 11 matched a parameter give "1 value(s) name no
        // parameter".
        fail (file.getFullPathName() + ": " + juce::String (listed - preset.getNumValues()) + " value(s) name no parameter");
        return false;
    }
    return true;
}

bool FactoryContentBuilder::loadPresetSource (Tamborel& instance, int kind, const juce::File& file)
{
    // When reading fails the instance is not touched, so it keeps whatever the previous load left.
    Preset preset;
    if (! readPresetSource (instance, file, preset))
        return false;

    // Applying returns every value the source does not list to its default.
    loadPreset (instance, preset, kind);
    return true;
}

bool FactoryContentBuilder::expandPresets (Tamborel& instance, int kind, const juce::File& folder, const juce::File& target)
{
    const auto extension = instance.getPresetFileExtension (kind);
    const auto files = filesIn (folder, "*" + extension, false);
    // An empty folder makes the whole kind fail, yet its count is still recorded, as 0.
    if (files.isEmpty())
        fail (folder.getFullPathName() + ": no " + extension + " source");

    bool ok = ! files.isEmpty();
    for (const auto& file : files)
    {
        // A failed source is skipped; the remaining sources of the folder are still written.
        if (! loadPresetSource (instance, kind, file))
        {
            ok = false;
            continue;
        }

        Preset stored;
        // Stores the instance's full state for the kind, so the written file also holds every
        // default the source left out.
        instance.storePreset (&stored, kind);
        // Written under the source's own file name, so the target folder mirrors the source
        // folder's names.
        if (! stored.saveToFile (target.getChildFile (file.getFileName()), &instance.getParameterManager()))
        {
            fail ("cannot write " + target.getChildFile (file.getFileName()).getFullPathName());
            ok = false;
        }
    }
    // The count is the number of source files found, whether or not each one was written.
    itemCounts.set (target.getFileName(), juce::String (files.size()));
    return ok;
}

//==================================================================================================
// Patterns

juce::File FactoryContentBuilder::findPatternSource (const juce::String& name) const
{
    // Searches subfolders too, and the first match in path order wins; an empty File means no
    // match, which buildScene tests for.
    for (const auto& file : filesIn (sources.getChildFile ("patterns"), "*.tb2seq", true))
        if (file.getFileNameWithoutExtension() == name)
            return file;
    return {};
}

bool FactoryContentBuilder::expandPatterns (Tamborel& instance, const juce::File& target)
{
    // The same sorted, recursive list that findPatternSource searches, so the pattern written
    // under a name is the one a scene finds by that name.
    const auto files = filesIn (sources.getChildFile ("patterns"), "*.tb2seq", true);
    juce::StringArray names;
    bool ok = ! files.isEmpty();
    for (const auto& file : files)
    {
        const auto name = file.getFileNameWithoutExtension();
        // Names are compared without folder or extension: "a/Funk.tb2seq" and "b/Funk.tb2seq" are
        // both "Funk", and the target folder is flat, so the second would overwrite the first.
        if (names.contains (name))
        {
            fail (file.getFullPathName() + ": a second pattern of that name");
            ok = false;
            continue;
        }
        names.add (name);

        Pattern pattern;
        // The load's result is not used; an empty pattern is what rejects the file.
        pattern.loadFromFile (file);
        if (pattern.isEmpty())
        {
            fail (file.getFullPathName() + ": no step");
            ok = false;
            continue;
        }

        // Through the instrument's own pattern load, then stored from its bank.
        instance.loadPatternIntoSelectedSlot (pattern);
        // What is saved is the bank's selected pattern after the instrument's load, not the
        // pattern read from the file.
        if (! instance.getSelectedPattern().saveToFile (target.getChildFile (file.getFileName())))
        {
            fail ("cannot write " + target.getChildFile (file.getFileName()).getFullPathName());
            ok = false;
        }
    }
    // Counts distinct names, which includes names whose pattern was empty. For example, the files
    // A, a second A and an empty B give the count 2.
    itemCounts.set (target.getFileName(), juce::String (names.size()));
    return ok;
}

//==================================================================================================
// Scenes

std::unique_ptr<Tamborel> FactoryContentBuilder::buildScene (const juce::File& sceneDocument)
{
    const auto document = BasePlugin::readXmlFile (sceneDocument);
    // A file that cannot be parsed, or whose root element is not Scene, is rejected before any
    // instance is made.
    if (document == nullptr || ! document->hasTagName ("Scene"))
    {
        fail (sceneDocument.getFullPathName() + ": no Scene document");
        return nullptr;
    }

    // The scene's name defaults to the document's file name without its extension.
    const auto name = document->getStringAttribute ("name", sceneDocument.getFileNameWithoutExtension());
    auto instance = makeInstance();
    auto& manager = instance->getParameterManager();
    bool ok = true;

    // The kit, then the master bus over it.
    const std::pair<int, juce::File> presets[] = {
        { kitKind, sources.getChildFile ("kits").getChildFile (document->getStringAttribute ("kit") + ".tb2dmk") },
        { masterBusKind, sources.getChildFile ("masterbus").getChildFile (document->getStringAttribute ("masterBus") + ".tb2msb") }
    };
    // A missing file records an error and the loop goes on. The load is written before "&& ok" so
    // it still runs after an earlier failure.
    for (const auto& [kind, file] : presets)
    {
        if (! file.existsAsFile())
        {
            fail (sceneDocument.getFullPathName() + ": no source " + file.getFileName());
            ok = false;
        }
        else
            ok = loadPresetSource (*instance, kind, file) && ok;
    }

    // Pattern elements are copied straight into the bank's slots, not loaded through the
    // instrument's pattern load.
    auto& bank = instance->getSequencer().getBank();
    for (const auto* child : document->getChildWithTagNameIterator ("Pattern"))
    {
        // Slots are 1-based in the document: slot 1 goes to bank index 0. A missing slot attribute
        // reads as 0 and is rejected.
        const int slot = child->getIntAttribute ("slot");
        const auto file = findPatternSource (child->getStringAttribute ("name"));
        if (slot < 1 || slot > PatternBank::numPatterns || file == juce::File())
        {
            fail (sceneDocument.getFullPathName() + ": pattern \"" + child->getStringAttribute ("name") + "\" in slot "
                  + juce::String (slot));
            ok = false;
            continue;
        }
        Pattern pattern;
        pattern.loadFromFile (file);
        bank.getPattern (slot - 1).copyFrom (pattern);
    }

    // "On" when the document has no intSeq attribute. Like the Value entries below, it is set
    // after both preset loads, so those loads do not write over it.
    manager.setText (330, document->getStringAttribute ("intSeq", "On"));
    for (const auto* child : document->getChildWithTagNameIterator ("Value"))
    {
        // Looked up by name and set from text. An unknown name is an error, and the remaining
        // values are still set.
        if (const auto* parameter = manager.findParameterByName (child->getStringAttribute ("name")))
            manager.setText (parameter->getIndex(), child->getStringAttribute ("value"));
        else
        {
            fail (sceneDocument.getFullPathName() + ": no parameter \"" + child->getStringAttribute ("name") + "\"");
            ok = false;
        }
    }

    // Named and described as the scene; the kit and master bus keep their own names unmarked.
    manager.setText (327, name);
    // Cleared after every change, so none of the three kinds is stored as modified.
    for (int kind : { masterBusKind, kitKind, sceneKind })
        instance->clearModifiedMark (kind);
    ContentItemInfo info;
    info.author = document->getStringAttribute ("author", factoryAuthor);
    info.desc = document->getStringAttribute ("desc");
    // Tags are split on "|": "Rock|Live" gives two tags.
    info.tags = juce::StringArray::fromTokens (document->getStringAttribute ("tags"), "|", {});
    instance->setCurrentItemInfo (sceneKind, info);

    // Any error discards the whole instance, so a partly built scene is never written.
    return ok ? std::move (instance) : nullptr;
}

bool FactoryContentBuilder::expandScenes (const juce::File& target)
{
    const auto files = filesIn (sources.getChildFile ("scenes"), "*.xml", false);
    bool ok = ! files.isEmpty();
    for (const auto& file : files)
    {
        auto instance = buildScene (file);
        if (instance == nullptr)
        {
            ok = false;
            continue;
        }

        ScenePreset scene;
        instance->storePreset (&scene, sceneKind);
        // The output is named after the stored scene's name, not after its source file.
        const auto output = target.getChildFile (scene.getName() + instance->getPresetFileExtension (sceneKind));
        if (! scene.saveToFile (output, &instance->getParameterManager()))
        {
            fail ("cannot write " + output.getFullPathName());
            ok = false;
        }
    }
    // Counts the source documents, including scenes that failed.
    itemCounts.set (target.getFileName(), juce::String (files.size()));
    return ok;
}

//==================================================================================================
// Init items

bool FactoryContentBuilder::applyInitPreset (Tamborel& instance, int kind)
{
    // Applying a preset that lists nothing returns every value of the kind to its default.
    std::unique_ptr<Preset> init (kind == sceneKind ? new ScenePreset() : new Preset());
    init->setName (instance.getInitPresetName (kind));
    loadPreset (instance, *init, kind);
    // The init preset counts as applied only when the instance now reports the init name for the
    // kind.
    return instance.getPresetName (kind) == init->getName();
}

bool FactoryContentBuilder::writeInitItem (int kind, const juce::File& folder)
{
    // A fresh instance, so nothing from an earlier load reaches the init item.
    auto instance = makeInstance();
    const auto name = instance->getInitPresetName (kind);
    const auto file = folder.getChildFile (name + instance->getPresetFileExtension (kind));
    bool ok = true;
    if (kind == patternKind)
    {
        // The pattern init item is an empty pattern carrying the init name, saved through the
        // selected slot.
        Pattern empty;
        empty.setName (name);
        instance->loadPatternIntoSelectedSlot (empty);
        ok = instance->getSelectedPattern().saveToFile (file);
    }
    else
    {
        ok = applyInitPreset (*instance, kind);
        // The init scene (every slot of its bank empty) names the init kit and master bus.
        if (kind == sceneKind)
        {
            // The kit and master-bus inits go in after the scene init. Clearing the marks and then
            // checking the scene name confirms that the scene still carries its init name.
            ok = applyInitPreset (*instance, kitKind) && applyInitPreset (*instance, masterBusKind) && ok;
            for (int k : { masterBusKind, kitKind, sceneKind })
                instance->clearModifiedMark (k);
            ok = ok && instance->getPresetName (sceneKind) == name;
        }
        // A scene needs a ScenePreset to store into; every other kind uses a plain Preset.
        std::unique_ptr<Preset> stored (kind == sceneKind ? new ScenePreset() : new Preset());
        instance->storePreset (stored.get(), kind);
        ok = ok && stored->saveToFile (file, &instance->getParameterManager());
    }
    if (! ok)
        fail ("cannot write the init item " + file.getFullPathName());
    return ok;
}

//==================================================================================================

bool FactoryContentBuilder::writeManifest (const juce::File& folder, const juce::String& kindName)
{
    // Each package folder gets a manifest named "__desc__", whose type and name are both the
    // folder name.
    juce::XmlElement manifest ("PackageDescription");
    manifest.setAttribute ("product", "Tamborel 2");
    manifest.setAttribute ("module", "Factory");
    manifest.setAttribute ("type", kindName);
    manifest.setAttribute ("name", kindName);
    manifest.setAttribute ("revision", 1);
    manifest.setAttribute ("author", factoryAuthor);
    manifest.setAttribute ("organization", factoryAuthor);
    return BasePlugin::writeXmlFile (manifest, folder.getChildFile ("__desc__"));
}

bool FactoryContentBuilder::expandInto (const juce::File& outputFolder)
{
    // Both lists are cleared, so errors and counts reflect this run only.
    errors.clear();
    itemCounts.clear();

    const auto names = getPackageFolderNames();
    for (const auto& name : names)
    {
        const auto folder = outputFolder.getChildFile (name);
        // The old folder is deleted first, so items left from an earlier run do not remain.
        folder.deleteRecursively();
        // A folder that cannot be made or described stops the run before anything is expanded.
        if (! folder.createDirectory() || ! writeManifest (folder, name))
        {
            fail ("cannot write into " + folder.getFullPathName());
            return false;
        }
    }

    // One instance serves every preset kind and the patterns. Each apply returns the values a
    // source does not list to their defaults, so earlier items do not carry over.
    auto instance = makeInstance();
    bool ok = true;
    for (int t = 0; t < TAMBOREL::numInstruments; ++t)
    {
        const int kind = firstInstrumentKind + t;
        // names[kind] relies on the folder names being in kind order. For example, t = 0 gives
        // kind 4, whose folder is instrumentTypeName (0) + " Presets".
        ok = expandPresets (*instance, kind, sources.getChildFile ("instruments").getChildFile (TAMBOREL::instrumentTypeName (t)),
                            outputFolder.getChildFile (names[kind]))
             && ok;
    }
    ok = expandPresets (*instance, masterBusKind, sources.getChildFile ("masterbus"), outputFolder.getChildFile (names[masterBusKind])) && ok;
    ok = expandPresets (*instance, kitKind, sources.getChildFile ("kits"), outputFolder.getChildFile (names[kitKind])) && ok;
    ok = expandPatterns (*instance, outputFolder.getChildFile (names[patternKind])) && ok;
    ok = expandScenes (outputFolder.getChildFile (names[sceneKind])) && ok;
    // Each package's init item ("- Init -", the patterns' "- Empty -"), which the preset-name
    // display's Init loads.
    for (int kind = 0; kind < numKinds; ++kind)
        ok = writeInitItem (kind, outputFolder.getChildFile (names[kind])) && ok;
    jassert (names.size() == numKinds);
    // An error recorded by any step fails the run, even when that step itself returned true.
    return ok && errors.isEmpty();
}

juce::String FactoryContentBuilder::createFactoryStateText()
{
    // Only the errors are cleared; itemCounts keeps the last expandInto's values.
    errors.clear();
    const auto sceneBuilt = buildScene (sources.getChildFile ("scenes").getChildFile (juce::String (startUpSceneName) + ".xml"));
    if (sceneBuilt == nullptr)
        return {};

    ScenePreset scene;
    // Stored from the building instance, then loaded into a fresh instance, so the state reflects
    // a plain scene load.
    sceneBuilt->storePreset (&scene, sceneKind);

    // A fresh instance loads the scene as a project would: what it then stores is the state.
    auto instance = makeInstance();
    instance->beginPresetLoad (sceneKind);
    instance->applyPreset (&scene, sceneKind);
    instance->endPresetLoad (&scene, sceneKind, true);

    auto state = instance->createStateXml (0);
    if (state == nullptr)
    {
        fail ("no state document");
        return {};
    }

    // The version is set only when both the ParametersState element and its Preset element exist.
    if (auto* parameters = state->getChildByName ("ParametersState"))
        if (auto* preset = parameters->getChildByName ("Preset"))
            preset->setAttribute ("version", factoryStateVersion);

    // The editor's part as a fresh editor gives it, with the view values and the browsers.
    auto editor = std::make_unique<juce::XmlElement> ("Editor");
    editor->setAttribute ("systemScale", "1.0");
    auto* skin = editor->createNewChildElement ("Skin");
    skin->setAttribute ("theme", "Default");
    skin->setAttribute ("name", "1290");
    // The view element is added only when the instance returns one.
    if (auto view = instance->createPresetXml (30))
        editor->addChildElement (view.release());
    editor->addChildElement (createBrowsersAtStart (*instance).release());

    // After the host-automation map, where an editor puts its element.
    int position = state->getNumChildElements();
    // Position ends just after the last HostAutomationMap, or at the end when there is none. For
    // example, children [A, HostAutomationMap, B] give position 2, so the editor element goes
    // before B.
    for (int i = 0; i < state->getNumChildElements(); ++i)
        if (auto* child = state->getChildElement (i); child->hasTagName ("HostAutomationMap"))
        {
            child->setAttribute ("ver", factoryStateVersion);
            position = i + 1;
        }
    state->insertChildElement (editor.release(), position);

    juce::XmlElement::TextFormat format;
    // Sets the line endings to "\n" on every platform.
    format.newLineChars = "\n";
    return state->toString (format);
}
