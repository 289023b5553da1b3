#pragma once

#include "gui/BasePluginEditor.h"
#include "skin/PackageSkin.h"
#include "skin/ParameterController.h"
#include "support/EditorRigTest.h"
#include "support/ProductEditorRig.h"
#include "support/ShowsItsParameters.h"
#include "support/SkinFixtures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

// Skins and helpers for the tests of the product's editor with whole skins.
namespace ProductSkins
{
/** The product's editor opens Default/<its reference width>: the skins here are installed under
    that name and twice it. */
constexpr int referenceWidth = 1290;
inline const juce::String normalSize (referenceWidth), doubleSize (2 * referenceWidth);

/** The embedded monospaced face, as an entry of the same name, for the numeric display. */
inline SkinPacker::Entry monoFont()
{
    SkinPacker::Entry entry { "DejaVuSansMono.ttf", {} };
    juce::File (TAMBOREL_SOURCE_DIR).getChildFile ("src/resources/fonts/DejaVuSansMono.ttf").loadFileAsData (entry.data);
    return entry;
}

/** A small skin of the product's parameters with one widget of each film-strip kind, a
    numeric and an enumeration display, the "Settings" and preset widgets, drawn at the scale (1: the reference width). */
inline SkinFixtures::Entries fixtureSkin (int scale)
{
    const auto s = [scale] (int v) { return juce::String (v * scale); };
    const auto widget = [&] (const juce::String& tag, const juce::String& name, int x, int y, const juce::String& rest)
    { return "<" + tag + " name=\"" + name + "\" x=\"" + s (x) + "\" y=\"" + s (y) + "\" " + rest + "/>\n"; };
    juce::String body = "<Panel name=\"Main\" w=\"" + s (referenceWidth) + "\" h=\"" + s (400) + "\" bkgCol=\"ff202428\"><controls>\n";
    body << widget ("ImgButton", "Settings", 1150, 10, "img=\"button_2.png\"")
         << widget ("PresetNameDisplay", "PresetName", 400, 10, "w=\"" + s (300) + "\" h=\"" + s (24) + "\" param=\"Scene Preset\"")
         << widget ("ImgButton", "PresetPrevious", 360, 10, "img=\"button_2.png\"")
         << widget ("ImgButton", "PresetNext", 720, 10, "img=\"button_2.png\"")
         << widget ("ImgKnob", "Output", 40, 80, "img=\"knob_101.png\" param=\"Master Output Volume\"")
         << widget ("ImgKnob", "Tone", 120, 80, "img=\"knob_101.png\" param=\"BD Tone\"")
         << widget ("ImgSlider", "Decay", 200, 80, "thumb=\"thumb.png\" h=\"" + s (120) + "\" param=\"BD Decay\"")
         << widget ("ImgSlider", "Sweep", 240, 220, "thumb=\"hthumb.png\" style=\"Horizontal\" w=\"" + s (160) + "\" param=\"BD Sweep\"")
         << widget ("ImgAnim", "Meter", 300, 80, "img=\"lamp_5.png\" param=\"BD Tone\"")
         << widget ("ImgButton", "Mute", 340, 80, "img=\"button_2.png\" toggle=\"1\" param=\"BD Mute\"")
         << widget ("ImgButton", "Solo", 400, 80, "img=\"button_2.png\" param=\"BD Solo\"")
         << widget ("ImgSwitch", "Slot", 460, 80, "img=\"switch_3.png\" param=\"Trigger 1 Bus Slot\"")
         << widget ("ImgSwitch", "Route", 520, 80, "img=\"switch_3.png\" style=\"Vertical\" param=\"Trigger 1 Route\"")
         << widget ("TextDisplay", "ToneText", 120, 140, "w=\"" + s (80) + "\" h=\"" + s (20) + "\" param=\"BD Tone\"")
         << widget ("EnumDisplay", "LookAhead", 600, 80, "mode=\"CyclicButton\" img=\"choice_3.png\" param=\"Master MB Comp L.Ahead\"");
    body << "<NumericDisplay name=\"Shuffle\" x=\"" << s (680) << "\" y=\"" << s (80) << "\" param=\"Pattern Shuffle\" "
         << "txtCol=\"ffe0e0e0\" shdCol=\"ff404040\"><font name=\"DejaVuSansMono.ttf\" height=\"" << s (16) << "\"/></NumericDisplay>\n";
    body << "</controls></Panel>";
    return { SkinFixtures::text ("main.orvogui", SkinFixtures::description (body)),
             SkinFixtures::strip ("knob_101.png", 40 * scale, 40 * scale, 101),
             SkinFixtures::strip ("thumb.png", 20 * scale, 10 * scale, 1),
             SkinFixtures::strip ("hthumb.png", 10 * scale, 20 * scale, 1),
             SkinFixtures::strip ("lamp_5.png", 10 * scale, 10 * scale, 5),
             SkinFixtures::strip ("button_2.png", 30 * scale, 20 * scale, 2),
             SkinFixtures::strip ("switch_3.png", 30 * scale, 100 * scale, 3),
             SkinFixtures::strip ("choice_3.png", 40 * scale, 20 * scale, 3),
             monoFont() };
}

/** Installs the fixture skin as Default/<normalSize> and Default/<doubleSize> (signed with the build's key);
    false when the key cannot be read here. */
inline bool installFixtureSkins (const juce::File& skins)
{
    const auto folder = skins.getChildFile ("Default");
    folder.createDirectory();
    return SkinFixtures::writeBuildKeyPackage (folder.getChildFile (normalSize + ".orvoskin"), fixtureSkin (1))
           && SkinFixtures::writeBuildKeyPackage (folder.getChildFile (doubleSize + ".orvoskin"), fixtureSkin (2));
}

/** The build tree's showcase skin (the skin of every widget kind, drawn at 1200 and 2400 px):
    the folder holding both packages, or none. It lives in test-skins/Showcase, or in Skins/Default
    while it is the bundles' default skin. */
inline juce::File showcaseFolder()
{
    const auto skins = TestSupport::buildTreeSkins();
    if (skins == juce::File())
        return {};
    const auto build = skins.getParentDirectory();
    for (const auto& folder : { build.getChildFile ("test-skins").getChildFile ("Showcase"), skins.getChildFile ("Default") })
        if (folder.getChildFile ("1200.orvoskin").existsAsFile() && folder.getChildFile ("2400.orvoskin").existsAsFile())
            return folder;
    return {};
}

/** Installs the showcase's two packages (1200 and 2400 px wide) as Default/<normalSize> and
    Default/<doubleSize>: the product's editor shows them scaled by 1200 / its reference width. */
inline bool installShowcaseSkins (const juce::File& skins)
{
    const auto from = showcaseFolder();
    const auto to = skins.getChildFile ("Default");
    to.createDirectory();
    return from != juce::File() && from.getChildFile ("1200.orvoskin").copyFileTo (to.getChildFile (normalSize + ".orvoskin"))
           && from.getChildFile ("2400.orvoskin").copyFileTo (to.getChildFile (doubleSize + ".orvoskin"));
}

/** Installs the showcase or the fixture skin for a test of the editor with whole skins; why the
    test cannot run here (empty: installed). */
inline juce::String installSkins (const juce::File& skins, bool showcase)
{
    if (showcase && showcaseFolder() == juce::File())
        return "the build tree holds no showcase skin";
    const bool installed = showcase ? installShowcaseSkins (skins) : installFixtureSkins (skins);
    return installed ? juce::String() : juce::String ("the build's package key is not readable here");
}

/** Opens the rig's editor on Default/<normalSize>, whatever skin the product would pick itself. */
inline juce::AudioProcessorEditor* openOnDefaultSkin (TestSupport::ProductEditorRig& rig, bool onDesktop = true)
{
    rig.editor().requestSkin ({ "Default", normalSize }, false, false);
    return rig.open (onDesktop);
}

/** Every parameter-bound widget of the component's tree, depth first. */
inline void collectBoundWidgets (juce::Component& parent, std::vector<juce::Component*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* controller = dynamic_cast<ParameterController*> (child))
            if (controller->getFirstParameter() != nullptr)
                found.push_back (child);
        collectBoundWidgets (*child, found);
    }
}

inline std::vector<juce::Component*> boundWidgetsOf (BasePluginEditor& editor)
{
    std::vector<juce::Component*> found;
    if (auto* panel = editor.getMainPanel())
        collectBoundWidgets (*panel, found);
    return found;
}

using TestSupport::showsItsParameters;
/** A widget of a description that names the parameter it is bound to. */
struct BoundElement
{
    juce::String tag, name, param;
};

inline void collectBoundElements (Skin& skin, const juce::ValueTree& element, std::set<juce::String>& sourcesSeen,
                                  std::vector<BoundElement>& found)
{
    const auto tag = element.getType().toString();
    const auto name = element.getProperty ("name").toString();
    if (element.hasProperty ("param") && name.isNotEmpty())
        found.push_back ({ tag, name, element.getProperty ("param").toString() });
    // The room names its parameters one attribute each ("roomWidthParam", "mic1XParam" ...).
    for (int i = 0; i < element.getNumProperties(); ++i)
    {
        const auto attribute = element.getPropertyName (i).toString();
        if (attribute.endsWith ("Param") && name.isNotEmpty())
            found.push_back ({ tag, name, element.getProperty (element.getPropertyName (i)).toString() });
    }
    for (const auto& child : element)
        if (child.hasType ("parameters"))
            for (const auto& param : child)
                if (param.hasType ("param") && name.isNotEmpty())
                    found.push_back ({ tag, name, param.getProperty ("name").toString() });

    if (element.hasType ("Include"))
    {
        const auto source = element.getProperty ("source").toString() + ".orvogui";
        if (sourcesSeen.insert (source).second)
            if (const auto xml = juce::parseXML (skin.getText (source)))
                collectBoundElements (skin, juce::ValueTree::fromXml (*xml), sourcesSeen, found);
    }
    for (const auto& child : element)
        if (! child.hasType ("parameters"))
            collectBoundElements (skin, child, sourcesSeen, found);
}

/** The widgets of a skin package's main description and its includes that name a parameter. */
inline std::vector<BoundElement> boundElementsOf (const juce::File& package)
{
    PackageSkin skin (package, nullptr);
    std::vector<BoundElement> found;
    std::set<juce::String> sourcesSeen;
    const auto description = skin.loadDescription ({});
    collectBoundElements (skin, description, sourcesSeen, found);
    return found;
}

inline void collectNamedElements (Skin& skin, const juce::ValueTree& element, const juce::String& tag,
                                  std::set<juce::String>& sourcesSeen, juce::StringArray& found)
{
    if (element.hasType (juce::Identifier (tag)) && element.hasProperty ("name"))
        found.add (element.getProperty ("name").toString());
    if (element.hasType ("Include"))
    {
        const auto source = element.getProperty ("source").toString() + ".orvogui";
        if (sourcesSeen.insert (source).second)
            if (const auto xml = juce::parseXML (skin.getText (source)))
                collectNamedElements (skin, juce::ValueTree::fromXml (*xml), tag, sourcesSeen, found);
    }
    for (const auto& child : element)
        collectNamedElements (skin, child, tag, sourcesSeen, found);
}

/** The names of a package's elements of one tag, in its main description and its includes. */
inline juce::StringArray namedElementsOf (const juce::File& package, const juce::String& tag)
{
    PackageSkin skin (package, nullptr);
    juce::StringArray found;
    std::set<juce::String> sourcesSeen;
    collectNamedElements (skin, skin.loadDescription ({}), tag, sourcesSeen, found);
    return found;
}

/** The component registered under the name in the tree (skins give widgets their name as id). */
using TestSupport::findById;
} // namespace ProductSkins
