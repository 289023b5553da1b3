/*
 * Checks the factory state text embedded in the product, both against what the factory sources
 * build and against the layout the product expects. The helpers read the embedded bytes as UTF-8,
 * find the Preset element under a named child of the state root, and collect its Parameters as
 * name and value pairs. One test rebuilds the state and compares it to the embedded text. One
 * checks the order and counts of its parts. One applies the state to a product and stores it back
 * to compare values. One checks each content browser's starting setup in the editor.
 */
#include <gtest/gtest.h>

#include "core/XmlDocumentReader.h"
#include "engine/FactoryContentBuilder.h"
#include "engine/InstrumentType.h"
#include "engine/PatternBank.h"
#include "engine/Tamborel.h"
#include "support/PluginTestFixtures.h"

namespace
{
juce::File factorySources()
{
    return juce::File (TAMBOREL_SOURCE_DIR).getChildFile ("src/resources/factory");
}

juce::String embeddedText (Tamborel& product)
{
    // The embedded size is passed with the data, so the text ends at that size and needs no
    // terminating zero.
    return juce::String::fromUTF8 (product.getFactoryStateData(), product.getFactoryStateSize());
}

/** name -> value of a Preset element's parameters. */
juce::StringPairArray valuesOf (const juce::XmlElement* preset)
{
    // A null preset, or one without Parameters, gives an empty set. The comparisons then fail on
    // counts instead of crashing. When two parameters share a name, set keeps the last value.
    juce::StringPairArray values;
    if (preset != nullptr)
        if (const auto* parameters = preset->getChildByName ("Parameters"))
            for (const auto* param : parameters->getChildIterator())
                values.set (param->getStringAttribute ("name"), param->getStringAttribute ("value"));
    return values;
}

const juce::XmlElement* presetIn (const juce::XmlElement& state, const char* child)
{
    const auto* element = state.getChildByName (child);
    // Null when either the named child or its Preset is missing; valuesOf accepts that null.
    return element != nullptr ? element->getChildByName ("Preset") : nullptr;
}
} // namespace

TEST (FactoryState, IsWhatTheFactorySourcesGive)
{
    // Fails until "cmake --build build --target tamborel_factory_state" rewrote the file after a
    // change of the sources (or of what the instrument stores).
    Tamborel product;
    FactoryContentBuilder builder (factorySources());
    // Builder errors are reported joined one per line but do not stop the comparison below.
    const auto built = builder.createFactoryStateText();
    EXPECT_TRUE (builder.getErrors().isEmpty()) << builder.getErrors().joinIntoString ("\n");
    ASSERT_TRUE (built.isNotEmpty());
    // The comparison is exact, so any difference in spacing, attribute order or line endings
    // fails.
    EXPECT_TRUE (built == embeddedText (product)) << "src/resources/FactoryState.xml is out of date";
}

TEST (FactoryState, HoldsTheDocumentsPartsInOrderWithTheirCounts)
{
    Tamborel product;
    const auto text = embeddedText (product);
    // The embedded size must count UTF-8 bytes, not characters.
    EXPECT_EQ ((int) text.getNumBytesAsUTF8(), product.getFactoryStateSize());
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    // Only bare newlines are allowed, wherever the file was written.
    EXPECT_FALSE (text.containsChar ('\r'));

    const auto state = XmlDocumentReader::parse (text);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "PluginState");
    EXPECT_EQ (state->getStringAttribute ("application"), product.getProductName());

    juce::StringArray children;
    for (const auto* child : state->getChildIterator())
        children.add (child->getTagName());
    // The children are compared as one joined string, so a missing, extra or moved part fails.
    EXPECT_EQ (children.joinIntoString (","),
               "ProcessingQuality,ParametersState,NotPresetableParams,MidiControlMap,HostAutomationMap,Editor,DrumMap,PatternImport");

    const auto quality = valuesOf (presetIn (*state, "ProcessingQuality"));
    EXPECT_EQ (quality.size(), 2);
    for (const auto& value : quality.getAllValues())
        EXPECT_EQ (value, "Normal");

    const auto* scene = presetIn (*state, "ParametersState");
    ASSERT_NE (scene, nullptr);
    EXPECT_EQ (scene->getStringAttribute ("version"), "2.0.2");
    EXPECT_TRUE (scene->getStringAttribute ("name").isNotEmpty());
    EXPECT_TRUE (scene->getStringAttribute ("tags").isNotEmpty());
    const auto sceneValues = valuesOf (scene);
    // Counted on the element itself, because valuesOf would merge parameters with duplicate names.
    EXPECT_EQ (scene->getChildByName ("Parameters")->getNumChildElements(), 808);
    EXPECT_EQ (sceneValues["Int Seq"], "Off") << "host MIDI plays the kit at once";

    const auto* patterns = scene->getChildByName ("ExtraData")->getChildByName ("Sequencer")->getChildByName ("Patterns");
    ASSERT_NE (patterns, nullptr);
    // Only the first pattern of the bank holds content, with a 32-step BD track; every other slot
    // carries the empty name.
    ASSERT_EQ (patterns->getNumChildElements(), PatternBank::numPatterns);
    const auto* first = patterns->getChildElement (0);
    EXPECT_NE (first->getStringAttribute ("name"), "- Empty -");
    EXPECT_EQ (first->getChildByName ("Tracks")->getChildByName ("BD")->getStringAttribute ("steps").length(), 32);
    for (int i = 1; i < PatternBank::numPatterns; ++i)
        EXPECT_EQ (patterns->getChildElement (i)->getStringAttribute ("name"), "- Empty -") << i;

    const auto* notPresetable = presetIn (*state, "NotPresetableParams");
    ASSERT_NE (notPresetable, nullptr);
    EXPECT_EQ (notPresetable->getStringAttribute ("version"), "1.0");
    const auto kept = valuesOf (notPresetable);
    // Counted on the element, like the scene's parameters; solo and mute of the four checked
    // instruments must start off.
    EXPECT_EQ (notPresetable->getChildByName ("Parameters")->getNumChildElements(), 82);
    for (const auto* abbreviation : { "BD", "LG", "SD", "CB" })
    {
        EXPECT_EQ (kept[juce::String (abbreviation) + " Solo"], "Off");
        EXPECT_EQ (kept[juce::String (abbreviation) + " Mute"], "Off");
    }
    EXPECT_EQ (kept["Master Out"], "Output 1");

    const auto* controllers = state->getChildByName ("MidiControlMap");
    EXPECT_EQ (controllers->getStringAttribute ("name"), "Tamborel 2");
    // Both maps are named but start empty; the automation map carries the same version as the
    // scene.
    EXPECT_EQ (controllers->getNumChildElements(), 0);
    const auto* automation = state->getChildByName ("HostAutomationMap");
    EXPECT_EQ (automation->getStringAttribute ("name"), "Tamborel 2");
    EXPECT_EQ (automation->getStringAttribute ("ver"), "2.0.2");
    EXPECT_EQ (automation->getNumChildElements(), 0);

    const auto* editor = state->getChildByName ("Editor");
    EXPECT_EQ (editor->getStringAttribute ("systemScale"), "1.0");
    EXPECT_EQ (editor->getChildByName ("Skin")->getStringAttribute ("theme"), "Default");
    EXPECT_EQ (editor->getChildByName ("Skin")->getStringAttribute ("name"), "1290");
    EXPECT_EQ (editor->getChildByName ("Preset")->getChildByName ("Parameters")->getNumChildElements(), 14);

    // Only direct children are counted here.
    EXPECT_EQ (state->getChildByName ("DrumMap")->getNumChildElements(), 28);
    EXPECT_EQ (state->getChildByName ("PatternImport")->getNumChildElements(), 2);
}

TEST (FactoryState, AppliedThenStoredGivesTheSameValues)
{
    PluginTests::TemporaryRoot root;
    Tamborel product;
    product.setUserDataRoot (root.folder.getChildFile ("user"));
    product.setCommonDataRoot (root.folder.getChildFile ("common"));
    product.setUp();
    // The data roots point into a temporary folder and are set before setUp; only then is the
    // factory state applied.
    product.loadFactoryState();

    const auto factory = XmlDocumentReader::parse (embeddedText (product));
    ASSERT_NE (factory, nullptr);
    const auto stored = product.createStateXml (0);
    ASSERT_NE (stored, nullptr);

    for (const auto* part : { "ParametersState", "NotPresetableParams", "ProcessingQuality" })
    {
        const auto expected = valuesOf (presetIn (*factory, part));
        const auto actual = valuesOf (presetIn (*stored, part));
        // Sizes are compared first, because checking only the factory's names would miss extra
        // parameters in the stored state.
        EXPECT_EQ (actual.size(), expected.size()) << part;
        for (const auto& name : expected.getAllKeys())
            EXPECT_EQ (actual[name], expected[name]) << part << ": " << name;
    }

    const auto* factoryScene = presetIn (*factory, "ParametersState");
    const auto* storedScene = presetIn (*stored, "ParametersState");
    EXPECT_EQ (storedScene->getStringAttribute ("name"), factoryScene->getStringAttribute ("name"));
    // Passing false makes attribute order count as well, so the stored element must match in order
    // too.
    EXPECT_TRUE (storedScene->getChildByName ("ExtraData")->isEquivalentTo (factoryScene->getChildByName ("ExtraData"), false));
    EXPECT_TRUE (stored->getChildByName ("DrumMap")->isEquivalentTo (factory->getChildByName ("DrumMap"), false));
    EXPECT_TRUE (stored->getChildByName ("PatternImport")->isEquivalentTo (factory->getChildByName ("PatternImport"), false));
}

TEST (FactoryState, TheEditorHoldsEveryBrowserAtItsStart)
{
    Tamborel product;
    const auto state = XmlDocumentReader::parse (embeddedText (product));
    ASSERT_NE (state, nullptr);
    const auto* editor = state->getChildByName ("Editor");
    ASSERT_NE (editor, nullptr);
    // Browsers must be the editor's last child, not merely present.
    EXPECT_EQ (editor->getChildElement (editor->getNumChildElements() - 1)->getTagName(), "Browsers") << "the last child";
    const auto* browsers = editor->getChildByName ("Browsers");
    ASSERT_NE (browsers, nullptr);
    // One browser per content kind: scenes, kits, master bus, patterns and the 17 instruments.
    ASSERT_EQ (browsers->getNumChildElements(), 4 + TAMBOREL::numInstruments);

    // A browser's index is its content kind, so its name must equal the kind name for that index.
    for (int kind = 0; kind < browsers->getNumChildElements(); ++kind)
    {
        const auto* browser = browsers->getChildElement (kind);
        const auto kindName = product.getPresetKindName (kind);
        EXPECT_EQ (browser->getTagName(), "ContentBrowser") << kindName;
        EXPECT_EQ (browser->getStringAttribute ("name"), kindName) << "kind order";
        // At the start no browser stores search text, pins or favourites.
        for (const auto* property : { "search", "pinned", "favorite" })
            EXPECT_FALSE (browser->hasAttribute (property)) << kindName << ": " << property;

        const auto* sources = browser->getChildByName ("SourcesManager");
        ASSERT_NE (sources, nullptr) << kindName;
        // Both sources are active in this order, and no source holds user attributes.
        EXPECT_EQ (sources->getStringAttribute ("activeSources"), "Factory;User") << kindName;
        for (const auto* source : sources->getChildByName ("Sources")->getChildIterator())
            EXPECT_EQ (source->getChildByName ("UserAttributes")->getNumChildElements(), 0) << kindName << ": nothing pinned";

        const auto* filters = browser->getChildByName ("FiltersEditor");
        ASSERT_NE (filters, nullptr) << kindName;
        EXPECT_EQ (filters->getStringAttribute ("active"), "1") << kindName;
        // The filter editor is active but has no tag selected.
        EXPECT_EQ (filters->getChildByName ("Filter")->getNumChildElements(), 0) << kindName << ": no tag selected";
    }
}
