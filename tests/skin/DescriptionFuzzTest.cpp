// Seeded damage of a GUI description that uses every tag: each result is built through the
// factory, painted and deleted without a crash or a hang; a few go through real signed packages.

#include "WidgetFixture.h"

#include "skin/ContainedComponent.h"
#include "skin/PackageSkin.h"
#include "support/PackageTestKeys.h"
#include "support/PluginTestFixtures.h"

using namespace WidgetTests;

namespace
{
const char* const everyTag = R"(<Panel name="Main" w="300" h="200" background="knob_64.png" header="Head" hdrPos="left" border="2;3;4;5" bkgCol="ff102030">
<controls>
<ImgKnob name="Knob" x="10" y="10" img="knob_64.png" param="Level"><Container type="Frame" header="K" border="3"/></ImgKnob>
<ImgSlider name="Slider" x="60" y="10" thumb="thumb.png" h="110" style="Vertical" dragOnly="1" param="Steps"/>
<ImgButton name="Button" x="90" y="10" img="button_4.png" toggle="1" clickOnPress="0" param="On"/>
<ImgSwitch name="Switch" x="130" y="10" img="switch_3.png" style="Vertical" border="20;20" thumb="10" imgFrames="1;3" imgHasExtraFrame="0" noDrag="1" param="Position"/>
<ImgAnim name="Anim" x="170" y="10" img="lamp_5.png" param="Mode"/>
<TextDisplay name="Text" x="10" y="130" w="100" h="20" placeholder="none" shadow="888" justification="centred" txtCol="ff000000" bkgCol="ffffffff" shdCol="20000000" param="Level"><font name="face.ttf" height="12" kerning="0.05"/></TextDisplay>
<PresetNameDisplay name="PresetName" x="120" y="130" w="150" h="24" showPrevNext="1" param="Kit Name"/>
<Include name="Inc" x="200" y="100" source="part"/>
<Panel name="Inner" x="5" y="160" w="50" h="30"><controls><Label name="L" text="a" bold="1"/></controls></Panel>
<NumericDisplay name="N" x="10" y="180" min="-12.5" max="100.25" continous="0" shdCol="30000000"><font height="14"/><Container type="Frame" border="1"/></NumericDisplay>
<NumericDisplay name="N2" x="10" y="200" param="Level"/>
<EnumDisplay name="E" x="60" y="180" param="Wave" mode="ComboBox" tilesInRow="2" shadow="8888" justification="centred" hideValues="0"><font height="12"/></EnumDisplay>
<EnumDisplay name="E2" x="90" y="180" img="lamp_4.png" pickerImg="lamp_5.png" mode="CyclicButton"/><EnumDisplay name="E3" x="120" y="180" mode="VerticalSlider"/>
<ImgMixer name="M" x="150" y="120" w="80" h="40" slider="lamp_5.png" display="lamp_4.png" thumb="6" borderGaps="1" readOnly="0"><parameters><param name="Level"/><param name="Steps"/><param name="Mode"/></parameters><Container type="LinearScale" scale="-.-" values="0;1" position="left" padding="1;2;3;4" bkgState="1" label="Mix"/></ImgMixer>
<ImgPictureDisplay name="P" x="240" y="10" w="30" h="30"><pictures><p file="knob_64.png"/><p file="missing.png"/><p file="lamp_5.png"/></pictures></ImgPictureDisplay>
<RoomVisualizer name="R" x="240" y="50" w="50" h="40" roomWidthParam="Level" roomLengthParam="Level" mic1XParam="Level" mic1YParam="Level" mic1AngleParam="Steps" spk1XParam="Level" spk2AngleParam="Mode" mic1Col="ff00ff00"/>
<ImgKeyboard name="KB" x="10" y="100" w="120" h="30" firstKey="60" lastKey="72" blackKeyShadow="lamp_5.png" blackKeyShadowOfsX="1" blackKeyShadowOfsY="2"><k x="0" img="lamp_4.png" left="1" right="2"/><k x="6" img="lamp_2.png" left="0" right="0"/><k x="10" img="lamp_4.png" left="2" right="1"/></ImgKeyboard>
<ImgKnob name="K2" x="200" y="150" img="knob_64.png" param="Level"><Container type="CircularScale" min="0" mid="5" max="10" scale="-...-" angle="-135" label="Gain;dB" txtCol="ff202020"/></ImgKnob>
<ImgButton name="B2" x="230" y="150" img="button_4.png"><Container type="Label" label="Go" justification="centredRight" offset="3" txtCol="ffffffff"/></ImgButton>
<ImgSwitch name="S2" x="260" y="150" img="switch_3.png" param="Position"><Container type="LinearScale" scale="-.-" values="a;b;c" position="right"/></ImgSwitch>
<CheckBox name="C" x="1" y="1" w="20" h="20" text="c"/><ColourEditor name="CE"/><ComboBox name="CB" w="40" h="20"/>
<Label name="La" text="x" justification="left" txtCol="ff00ff00" italic="yes"/><ListBox name="LB" w="30" h="30"/><Table name="T" w="30" h="30"/>
<TextButton name="TB" text="go" toggleState="1"/><TextEditor name="TE" w="40" h="20" text="t" inputLen="5" inputChars="abc" multiline="1" readOnly="1"/><TreeView name="TV" w="30" h="30"/>
</controls></Panel>)";

/** The damage of one iteration, chosen by the seeded generator. */
juce::String damage (juce::String text, juce::Random& random)
{
    const auto kind = random.nextInt (6);
    const auto length = text.length();
    if (length == 0)
        return text;
    const auto at = random.nextInt (length);
    switch (kind)
    {
        case 0:    // a flipped bit
        {
            auto utf8 = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
            const auto byte = (size_t) random.nextInt ((int) utf8.getSize());
            utf8[byte] = (char) (utf8[byte] ^ (1 << random.nextInt (7)));
            return juce::String::fromUTF8 ((const char*) utf8.getData(), (int) utf8.getSize());
        }
        case 1: return text.substring (0, at);                                            // truncated
        case 2: return text.substring (0, at) + text.substring (at, at + random.nextInt (400)) + text.substring (at);    // span duplicated
        case 3: return text.substring (0, at) + text.substring (at + random.nextInt (200));                              // span deleted
        case 4:    // a number made huge or negative
        {
            const auto quote = text.indexOfChar (at, '"');
            if (quote < 0)
                return text;
            const char* numbers[] = { "99999999999", "-99999999999", "-1", "0", "1e39", "nan", "2147483647", "-2147483648", "127", "128" };
            return text.substring (0, quote + 1) + numbers[random.nextInt (10)] + text.substring (quote + 1);
        }
        default:   // nesting duplicated many times
        {
            const auto open = text.indexOf (at, "<Panel");
            return open < 0 ? text : text.substring (0, open) + juce::String::repeatedString ("<Panel><controls>", random.nextInt (80)) + text.substring (open);
        }
    }
}

struct DescriptionFuzz : WidgetFixture
{
    DescriptionFuzz()
    {
        manager.addParameter (std::make_unique<EnumParameter> (40, "Wave", "Sine;Saw;Square", "Saw"));
        skin.add (SkinFixtures::text ("part.orvogui", SkinFixtures::description ("<Panel w=\"40\" h=\"40\"><controls><Include source=\"part\"/></controls></Panel>")));
    }

    void buildPaintAndDelete (const juce::ValueTree& description, Skin& into)
    {
        std::unique_ptr<juce::Component> built (into.createComponent (Skin::findPanelElement (description)));
        if (built != nullptr)
            GuiTest::render (128, 128, [&] (juce::Graphics& g) { built->paintEntireComponent (g, true); });
        built.reset();
        TestSupport::pumpMessages();
    }
};
} // namespace

TEST_F (DescriptionFuzz, DamagedDescriptionsBuildPaintAndGo)
{
    const auto original = SkinFixtures::description (everyTag);
    {
        // The undamaged description builds every widget this code knows.
        skin.add (SkinFixtures::text ("main.orvogui", original));
        const auto tree = skin.loadDescription ("main.orvogui");
        ASSERT_TRUE (tree.isValid());
        std::unique_ptr<juce::Component> built (skin.createComponent (Skin::findPanelElement (tree)));
        ASSERT_NE (built, nullptr);
        for (const auto* name : { "Knob", "Slider", "Button", "Switch", "Anim", "Text", "PresetName", "Inc", "Inner", "C", "TV",
                                  "N", "N2", "E", "E2", "E3", "M", "P", "R", "KB", "K2", "B2", "S2" })
            EXPECT_NE (skin.findComponent<juce::Component> (name), nullptr) << name;
        for (const auto* name : { "M", "K2", "B2", "S2" })
        {
            auto* decorated = dynamic_cast<ContainedComponent*> (skin.findComponent<juce::Component> (name));
            ASSERT_NE (decorated, nullptr) << name;
            EXPECT_NE (decorated->container, nullptr) << name;
        }
    }

    juce::Random random (0x7a3b0c21);
    constexpr int iterations = 250;
    for (int i = 0; i < iterations; ++i)
    {
        auto text = original;
        for (int n = 1 + random.nextInt (3); --n >= 0;)
            text = damage (text, random);
        SkinFixtures::MemorySkin damaged (&manager, { SkinFixtures::text ("main.orvogui", text) });
        for (const auto* name : { "knob_64.png", "thumb.png", "button_4.png", "switch_3.png", "lamp_5.png", "lamp_4.png", "lamp_2.png" })
            damaged.add (SkinFixtures::strip (name, 10, 10, 4));
        damaged.add (SkinFixtures::text ("part.orvogui", text));
        const auto tree = damaged.loadDescription ({});
        SCOPED_TRACE (i);
        buildPaintAndDelete (tree, damaged);
    }
}

TEST_F (DescriptionFuzz, DamagedDescriptionsInSignedPackages)
{
    PluginTests::TemporaryRoot root;
    juce::Random random (0x5eed);
    for (int i = 0; i < 6; ++i)
    {
        const auto text = damage (damage (SkinFixtures::description (everyTag), random), random);
        const auto file = root.folder.getChildFile ("fuzz" + juce::String (i) + ".orvoskin");
        ASSERT_TRUE (SkinFixtures::writeTestPackage (file, { SkinFixtures::text ("main.orvogui", text),
                                                            SkinFixtures::strip ("knob_64.png", 10, 10, 4),
                                                            SkinFixtures::text ("face.ttf", "not a font") }));
        PackageSkin packaged (file, &manager, ContentTests::getTestKeys().publicKey);
        SCOPED_TRACE (i);
        buildPaintAndDelete (packaged.loadDescription ({}), packaged);
    }
}
