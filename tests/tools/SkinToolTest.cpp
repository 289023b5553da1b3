// The skin tool and the skin it draws: the same input gives the same bytes, every name in the
// descriptions is an entry of the package, every bound parameter exists and is of a kind its
// widget takes, every text fits, and the package opens with the build's key.

#include <gtest/gtest.h>

#include "ShowcaseLayout.h"
#include "ShowcaseParts.h"
#include "SkinTool.h"
#include "parameters/BoolParameter.h"
#include "parameters/EnumParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"
#include "content/PackageSigner.h"
#include "skin/PackageSkin.h"

#include <map>

namespace
{
// The path comes from the TAMBOREL_SOURCE_DIR macro, so finding the fonts does not depend on the
// working directory.
juce::File fontsFolder()
{
    return juce::File (TAMBOREL_SOURCE_DIR).getChildFile ("src/resources/fonts");
}

/** The showcase drawn once per width for the whole suite (drawing takes a second). */
const SkinTool::Result& showcase (int width)
{
    static std::map<int, SkinTool::Result> drawn;
    auto found = drawn.find (width);
    if (found == drawn.end())
        found = drawn.emplace (width, SkinTool::draw ("showcase", width, fontsFolder())).first;
    return found->second;
}

// Linear search by exact name; it returns the first match, or null when the name is absent, which
// the tests use to check that a referenced name exists.
const SkinPacker::Entry* findEntry (const SkinTool::Result& skin, const juce::String& name)
{
    for (const auto& entry : skin.entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

std::unique_ptr<juce::XmlElement> parseEntry (const SkinTool::Result& skin, const juce::String& name)
{
    const auto* entry = findEntry (skin, name);
    // Null when the entry is missing or its bytes are not well-formed XML, so one ASSERT_NE in a
    // caller covers both cases.
    return entry != nullptr ? juce::parseXML (entry->data.toString()) : nullptr;
}

/** Every element of a description, depth first. */
void collect (juce::XmlElement& element, juce::Array<juce::XmlElement*>& into)
{
    // The array holds raw pointers into the tree, so they stay valid only while the caller's root
    // element is alive.
    into.add (&element);
    for (auto* child : element.getChildIterator())
        collect (*child, into);
}

juce::Array<juce::XmlElement*> elementsOf (juce::XmlElement& root)
{
    juce::Array<juce::XmlElement*> all;
    collect (root, all);
    return all;
}

struct Manager : ParameterManager
{
    // Loads the definition data at construction, so a Manager can answer findParameterByName as
    // soon as it exists.
    Manager() { loadDefinitions (getDefinitionData(), getDefinitionSize()); }
};

/** Whether a widget of that tag takes a parameter of that kind (what its binding accepts). */
bool acceptsKind (const juce::String& tag, Parameter* parameter)
{
    // The kind is found by dynamic_cast; a null parameter makes every flag false, so each tag
    // listed below rejects it, and the fallback does too.
    const bool isFloat = dynamic_cast<FloatParameter*> (parameter) != nullptr;
    const bool isInt = dynamic_cast<IntParameter*> (parameter) != nullptr;
    const bool isEnum = dynamic_cast<EnumParameter*> (parameter) != nullptr;
    const bool isBool = dynamic_cast<BoolParameter*> (parameter) != nullptr;
    const bool isString = dynamic_cast<StringParameter*> (parameter) != nullptr;
    if (tag == "ImgKnob")
        return isFloat;
    if (tag == "ImgSlider")
        return isFloat || isInt || isBool;
    if (tag == "ImgButton")
        return isBool;
    if (tag == "ImgSwitch")
        return isInt;
    if (tag == "NumericDisplay")
        return isFloat || isInt;
    if (tag == "EnumDisplay")
        return isEnum;
    if (tag == "PresetNameDisplay" || tag == "TextDisplay")
        return isString;
    // Any tag not listed accepts every non-null parameter. For example, an ImgKnob bound to an
    // IntParameter fails, while an ImgSlider bound to the same parameter passes.
    return parameter != nullptr; // ImgAnim, ImgMixer and RoomVisualizer take any kind
}
} // namespace

// A cached drawing and a fresh one at 1200 are compared entry by entry, including their order, and
// then packed with one key; equal packages show that packing adds nothing that varies between runs
// for the same key.
TEST (SkinTool, TheSameInputGivesTheSameBytes)
{
    const auto& first = showcase (1200);
    ASSERT_TRUE (first.errors.isEmpty()) << first.errors.joinIntoString ("\n");
    const auto second = SkinTool::draw ("showcase", 1200, fontsFolder());
    ASSERT_EQ (first.entries.size(), second.entries.size());
    for (size_t i = 0; i < first.entries.size(); ++i)
    {
        EXPECT_EQ (first.entries[i].name, second.entries[i].name);
        EXPECT_TRUE (first.entries[i].data == second.entries[i].data) << first.entries[i].name;
    }

    juce::String publicKey, privateKey;
    // One fresh key pair per run; both packs use the same private key, so any difference between a
    // and b would come from packing itself.
    ASSERT_TRUE (PackageSigner::createKeyPair (publicKey, privateKey, 512));
    juce::MemoryBlock a, b;
    ASSERT_TRUE (SkinTool::pack (first, 1200, privateKey, a));
    ASSERT_TRUE (SkinTool::pack (second, 1200, privateKey, b));
    EXPECT_TRUE (a == b);
}

// Each bad input (an unknown layout name, a width of 99, a fonts folder that does not exist) must
// yield no entries and an error naming the reason.
TEST (SkinTool, ABadRequestDrawsNothingAndSaysWhy)
{
    struct Case
    {
        const char* layout;
        int width;
        juce::File fonts;
        const char* message;
    };
    const Case cases[] = {
        { "nonexistent", 1200, fontsFolder(), "unknown layout" },
        { "showcase", 99, fontsFolder(), "out of" },
        { "showcase", 1200, fontsFolder().getChildFile ("missing"), "cannot read" },
    };
    for (const auto& c : cases)
    {
        const auto result = SkinTool::draw (c.layout, c.width, c.fonts);
        EXPECT_TRUE (result.entries.empty()) << c.layout;
        ASSERT_FALSE (result.errors.isEmpty()) << c.layout;
        // Only the first error is checked, so the reason for the refusal must be reported before
        // any other error.
        EXPECT_TRUE (result.errors[0].contains (c.message)) << result.errors[0];
    }
}

TEST (SkinTool, TextThatDoesNotFitOrIsTooSmallIsAnError)
{
    const SkinFonts fonts (fontsFolder());
    juce::StringArray errors;
    // Scale 1 and the default palette; errors are appended to errors through the pointer, so the
    // count after each call shows whether that call failed.
    const SkinArt::Context context { 1.0f, fonts, SkinArt::defaultPalette(), &errors };
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    juce::Graphics g (image);
    const auto font = context.font (SkinFonts::sans, 12.0f);

    // A box 200 wide and 20 high easily holds four letters at 12 px, so no error is expected.
    SkinArt::text (g, context, "FITS", { 0.0f, 0.0f, 200.0f, 20.0f }, font, juce::Justification::centred, juce::Colours::white);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    // The same font in a box only 40 wide overflows horizontally, which gives the first error.
    SkinArt::text (g, context, "MUCH TOO LONG FOR THIS", { 0.0f, 0.0f, 40.0f, 20.0f }, font, juce::Justification::centred,
                   juce::Colours::white);
    EXPECT_EQ (errors.size(), 1);
    // The box is wide enough but only 8 high for a 12 px font, which gives the second error, so
    // height is checked as well as width.
    SkinArt::text (g, context, "TALL", { 0.0f, 0.0f, 200.0f, 8.0f }, font, juce::Justification::centred, juce::Colours::white);
    EXPECT_EQ (errors.size(), 2);
    // The box is large enough, but 8.5 px is below the smallest size the tool accepts, which gives
    // the third error.
    SkinArt::text (g, context, "tiny", { 0.0f, 0.0f, 200.0f, 20.0f }, context.font (SkinFonts::sans, 8.5f),
                   juce::Justification::centred, juce::Colours::white);
    EXPECT_EQ (errors.size(), 3);
}

// Checked at both widths: the main description is the first entry, the font licence is packed, and
// every name the two descriptions refer to resolves to an entry of the right sort.
TEST (SkinTool, EveryNameInTheDescriptionsIsAnEntryOfThePackage)
{
    for (const int width : { 1200, 2400 })
    {
        const auto& skin = showcase (width);
        ASSERT_TRUE (skin.errors.isEmpty()) << skin.errors.joinIntoString ("\n");
        ASSERT_GE (skin.entries.size(), 2u);
        EXPECT_EQ (skin.entries[0].name, "Showcase.orvogui") << "the main description comes first";
        EXPECT_NE (findEntry (skin, "DejaVu-LICENSE.txt"), nullptr);

        int names = 0;
        for (const auto* descriptionName : { "Showcase.orvogui", "ShowcaseDrums.orvogui" })
        {
            auto root = parseEntry (skin, descriptionName);
            ASSERT_NE (root, nullptr) << descriptionName;
            EXPECT_EQ (root->getTagName(), "PluginEditor");
            EXPECT_EQ (root->getStringAttribute ("gui_ver"), "01.01.01");
            ASSERT_NE (root->getChildByName ("Panel"), nullptr);
            for (auto* element : elementsOf (*root))
            {
                // Attributes that name images; each such name must be an entry that also decodes
                // as a valid image, not just any entry.
                for (const auto* attribute : { "img", "thumb", "background", "slider", "display", "pickerImg", "blackKeyShadow", "file" })
                {
                    // A switch's or a mixer's "thumb" is a size; only a slider's names an image.
                    if (! element->hasAttribute (attribute) || (juce::String (attribute) == "thumb" && ! element->hasTagName ("ImgSlider")))
                        continue;
                    {
                        const auto name = element->getStringAttribute (attribute);
                        const auto* entry = findEntry (skin, name);
                        ASSERT_NE (entry, nullptr) << element->getTagName() << " " << attribute << " " << name;
                        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (entry->data.getData(), entry->data.getSize()).isValid()) << name;
                        // Counts image references over both descriptions for this width; the count
                        // restarts for each width.
                        ++names;
                    }
                }
                if (element->hasTagName ("font"))
                {
                    // A font element's name must itself be an entry, so the font file is packed
                    // alongside the descriptions that use it.
                    EXPECT_NE (findEntry (skin, element->getStringAttribute ("name")), nullptr) << "font " << element->getStringAttribute ("name");
                }
                if (element->hasTagName ("Include"))
                {
                    // An Include names another description without its extension, so .orvogui is
                    // appended before the lookup; for example, a source of ShowcaseDrums must find
                    // ShowcaseDrums.orvogui.
                    EXPECT_NE (findEntry (skin, element->getStringAttribute ("source") + ".orvogui"), nullptr);
                }
            }
        }
        // The lower bound keeps a description that names few images from passing this test
        // trivially.
        EXPECT_GT (names, 60) << "every key, bar, knob and picture names its image";
    }
}

// Entries must pair one to one by name and order at 1200 and 2400, and each PNG at 2400 must be
// exactly twice the size, so 40 by 20 must become 80 by 40.
TEST (SkinTool, At200PercentEveryImageIsDrawnAtTwiceTheSize)
{
    const auto& normal = showcase (1200);
    const auto& doubled = showcase (2400);
    ASSERT_EQ (normal.entries.size(), doubled.entries.size());
    int images = 0;
    for (size_t i = 0; i < normal.entries.size(); ++i)
    {
        ASSERT_EQ (normal.entries[i].name, doubled.entries[i].name);
        if (! normal.entries[i].name.endsWith (".png"))
            continue;
        const auto small = juce::ImageFileFormat::loadFrom (normal.entries[i].data.getData(), normal.entries[i].data.getSize());
        const auto large = juce::ImageFileFormat::loadFrom (doubled.entries[i].data.getData(), doubled.entries[i].data.getSize());
        EXPECT_EQ (large.getWidth(), small.getWidth() * 2) << normal.entries[i].name;
        EXPECT_EQ (large.getHeight(), small.getHeight() * 2) << normal.entries[i].name;
        ++images;
    }
    // More than 30 PNGs must have been compared, so a skin with few images cannot pass trivially.
    EXPECT_GT (images, 30);

    // Positions double too.
    auto main = parseEntry (normal, "Showcase.orvogui");
    auto mainLarge = parseEntry (doubled, "Showcase.orvogui");
    // Both trees are flattened in document order, so equal sizes let elements be paired by index.
    const auto a = elementsOf (*main), b = elementsOf (*mainLarge);
    ASSERT_EQ (a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
    {
        for (const auto* attribute : { "x", "y", "w", "h" })
        {
            if (a[i]->hasAttribute (attribute))
            {
                // Positions and sizes must double exactly: x of 15 at 1200 must be 30 at 2400. An
                // attribute present only in the larger description is never checked.
                EXPECT_EQ (b[i]->getIntAttribute (attribute), a[i]->getIntAttribute (attribute) * 2)
                    << a[i]->getTagName() << " " << a[i]->getStringAttribute ("name") << " " << attribute;
            }
        }
    }
}

// Collects every name an element binds (its param attribute, an ImgMixer's parameters children, a
// RoomVisualizer's attributes ending in Param); each name must exist and be of a kind that
// acceptsKind allows for the tag.
TEST (SkinTool, EveryWidgetIsBoundToAParameterOfAKindItTakes)
{
    Manager manager;
    auto root = parseEntry (showcase (1200), "Showcase.orvogui");
    ASSERT_NE (root, nullptr);
    juce::StringArray kinds;
    for (auto* element : elementsOf (*root))
    {
        const auto tag = element->getTagName();
        juce::StringArray names;
        if (element->hasAttribute ("param"))
            names.add (element->getStringAttribute ("param"));
        if (tag == "ImgMixer")
            for (auto* param : element->getChildByName ("parameters")->getChildIterator())
                names.add (param->getStringAttribute ("name"));
        if (tag == "RoomVisualizer")
            for (int i = 0; i < element->getNumAttributes(); ++i)
                if (element->getAttributeName (i).endsWith ("Param"))
                    names.add (element->getAttributeValue (i));
        for (const auto& name : names)
        {
            auto* parameter = manager.findParameterByName (name);
            // ASSERT stops the test at the first unknown name, because acceptsKind would otherwise
            // be handed a null parameter.
            ASSERT_NE (parameter, nullptr) << tag << " names \"" << name << "\"";
            EXPECT_TRUE (acceptsKind (tag, parameter)) << tag << " cannot take \"" << name << "\"";
        }
        // A tag counts as shown bound once any of its elements binds at least one name.
        if (! names.isEmpty())
            kinds.addIfNotAlreadyThere (tag);
    }
    // Each of these eleven tags must appear bound at least once in the main description; the drums
    // description is not searched here.
    for (const auto* kind : { "ImgKnob", "ImgSlider", "ImgButton", "ImgSwitch", "ImgAnim", "TextDisplay", "PresetNameDisplay",
                              "NumericDisplay", "EnumDisplay", "ImgMixer", "RoomVisualizer" })
        EXPECT_TRUE (kinds.contains (kind)) << kind << " is not shown bound";
}

// Records tags from both descriptions along with their variants and names. Defaults fill in absent
// attributes: an ImgSlider without a style counts as Vertical, and an ImgSwitch without one counts
// as Rotary.
TEST (SkinTool, TheShowcaseShowsEveryKindAndEveryDecoration)
{
    auto root = parseEntry (showcase (1200), "Showcase.orvogui");
    auto drums = parseEntry (showcase (1200), "ShowcaseDrums.orvogui");
    ASSERT_NE (root, nullptr);
    ASSERT_NE (drums, nullptr);
    juce::StringArray seen;
    for (auto* description : { root.get(), drums.get() })
    {
        for (auto* element : elementsOf (*description))
        {
            seen.add (element->getTagName());
            if (element->hasTagName ("Container"))
                seen.add ("Container:" + element->getStringAttribute ("type"));
            if (element->hasTagName ("ImgSlider"))
                seen.add ("ImgSlider:" + element->getStringAttribute ("style", "Vertical"));
            if (element->hasTagName ("ImgSwitch"))
                seen.add ("ImgSwitch:" + element->getStringAttribute ("style", "Rotary"));
            if (element->hasTagName ("EnumDisplay"))
                seen.add ("EnumDisplay:" + element->getStringAttribute ("mode"));
            // An absent toggle reads as false, so a button without one counts as momentary.
            if (element->hasTagName ("ImgButton"))
                seen.add (juce::String ("ImgButton:") + (element->getBoolAttribute ("toggle") ? "toggle" : "momentary"));
            // Named elements are recorded too, so the Settings and preset controls must be present
            // under those exact names.
            if (element->hasAttribute ("name"))
                seen.add ("name:" + element->getStringAttribute ("name"));
        }
    }
    for (const auto* wanted : { "ImgKnob", "ImgSlider:Vertical", "ImgSlider:Horizontal", "ImgButton:toggle", "ImgButton:momentary",
                                "ImgSwitch:Rotary", "ImgSwitch:Vertical", "ImgSwitch:Horizontal", "ImgAnim", "TextDisplay",
                                "PresetNameDisplay", "NumericDisplay", "EnumDisplay:ComboBox", "EnumDisplay:CyclicButton",
                                "EnumDisplay:VerticalSlider", "ImgMixer", "RoomVisualizer", "ImgKeyboard", "ImgPictureDisplay",
                                "Include", "Container:LinearScale", "Container:CircularScale", "Container:Label", "Container:Frame",
                                "name:Settings", "name:PresetName", "name:PresetPrevious", "name:PresetNext", "name:PresetSave" })
        EXPECT_TRUE (seen.contains (wanted)) << wanted;
}

// Each enumerated parameter's items must equal the texts the showcase draws for it, in the same
// order; the cast yields null when the name is missing or the parameter is not an enum, which
// fails the ASSERT.
TEST (SkinTool, StripsOfParameterTextsFollowTheParameters)
{
    Manager manager;
    const std::pair<const char*, juce::StringArray> cases[] = {
        { "Processing Quality", ShowcaseTexts::quality() },
        { "Master MB Comp L.Ahead", ShowcaseTexts::lookAhead() },
        { "Pattern Scale Rate", ShowcaseTexts::scaleRate() },
    };
    for (const auto& [name, texts] : cases)
    {
        auto* parameter = dynamic_cast<EnumParameter*> (manager.findParameterByName (name));
        ASSERT_NE (parameter, nullptr) << name;
        EXPECT_EQ (parameter->getItems(), texts) << name;
    }
}

// Signs the 1200 showcase with the key read from TAMBOREL_PACKAGE_KEY_DIR, then opens the package
// as a skin and loads its description, the background image and a font entry from it.
TEST (SkinTool, ThePackageOpensWithTheBuildKeyAndItsDescriptionLoads)
{
    const auto privateKey = SkinTool::readPrivateKey (juce::File (TAMBOREL_PACKAGE_KEY_DIR));
    ASSERT_TRUE (privateKey.isNotEmpty());
    juce::MemoryBlock package;
    ASSERT_TRUE (SkinTool::pack (showcase (1200), 1200, privateKey, package));

    // The temporary file is deleted when it goes out of scope at the end of the test.
    const juce::TemporaryFile file (".orvoskin");
    ASSERT_TRUE (file.getFile().replaceWithData (package.getData(), package.getSize()));
    Manager manager;
    PackageSkin skin (file.getFile(), &manager);
    const auto description = skin.loadDescription ({});
    ASSERT_TRUE (description.isValid()) << skin.getResult().getErrorMessage();
    EXPECT_TRUE (Skin::findPanelElement (description).isValid());
    EXPECT_TRUE (skin.getImage ("background.png").isValid());
    EXPECT_TRUE (skin.hasEntry ("DejaVuSans-Bold.ttf"));

    // The build made the same package from the same input.
    const auto buildDir = juce::SystemStats::getEnvironmentVariable ("TAMBOREL_BUILD_DIR", {});
    const auto built = juce::File (buildDir).getChildFile ("test-skins/Showcase/1200.orvoskin");
    // The comparison runs only when TAMBOREL_BUILD_DIR is set and the build left a 1200 showcase
    // package there; otherwise this part is skipped without failing.
    if (buildDir.isNotEmpty() && built.existsAsFile())
    {
        juce::MemoryBlock builtBytes;
        ASSERT_TRUE (built.loadFileAsData (builtBytes));
        // Byte equality with the build's package relies on packing giving the same bytes for the
        // same input and key, as the first test checks.
        EXPECT_TRUE (builtBytes == package) << "the build tree's skin is not what the tool makes now";
    }
}
