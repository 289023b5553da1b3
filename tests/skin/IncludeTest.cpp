/*
 * Tests Include, which shows the panel of another description, named by its source attribute, at
 * its own position inside the panel being built. Its bounds take the include's x and y and the
 * included panel's width and height, and named controls inside the included panel can be found
 * through the skin's name map, while the outer panel's listener wiring does not reach them. A
 * source that is missing, not XML, without a panel, named with a different case or with its
 * extension, or already being built higher up the chain shows a 100 x 100 placeholder instead.
 */
#include "WidgetFixture.h"

#include "skin/ImgKnob.h"
#include "skin/Include.h"
#include "skin/Panel.h"

using namespace WidgetTests;
using SkinFixtures::description;
using SkinFixtures::text;

namespace
{
// Gives each test a way to build the whole main description as a Panel.
struct IncludeTest : WidgetFixture
{
    std::unique_ptr<Panel> loadMain()
    {
        const auto main = skin.loadDescription ("main.orvogui");
        // The result is null if the created component is not a Panel; the unique_ptr owns it
        // either way.
        return std::unique_ptr<Panel> (dynamic_cast<Panel*> (skin.createComponent (Skin::findPanelElement (main))));
    }
};
} // namespace

TEST_F (IncludeTest, ShowsTheSourcesPanelAndJoinsTheNameMap)
{
    skin.add (text ("main.orvogui", description ("<Panel w=\"300\" h=\"200\"><controls><Include name=\"inc\" x=\"20\" y=\"30\" source=\"part\"/></controls></Panel>")));
    // The included description's root element and its unknown version attribute do not matter: the
    // Panel inside it is what gets shown.
    skin.add (text ("part.orvogui", "<Anything gui_ver=\"9.9.9\"><Panel w=\"80\" h=\"50\"><controls><ImgKnob name=\"Inner\" img=\"knob_64.png\" param=\"Level\"/></controls></Panel></Anything>"));
    auto panel = loadMain();
    ASSERT_NE (panel, nullptr);
    auto* include = skin.findComponent<Include> ("inc");
    ASSERT_NE (include, nullptr);
    // Position from the include, size from the included panel's 80 x 50.
    EXPECT_EQ (include->getBounds(), juce::Rectangle<int> (20, 30, 80, 50));
    ASSERT_NE (include->getContent(), nullptr);
    EXPECT_EQ (include->placeholder, nullptr);
    auto* inner = skin.findComponent<ImgKnob> ("Inner");
    ASSERT_NE (inner, nullptr);

    EditorProbe editor;
    panel->addListenerToControllers (&editor);
    inner->notifyListeners();
    EXPECT_EQ (editor.calls, 0) << "the panel does not enter an include";
}

TEST_F (IncludeTest, SourcesThatAreNotThereShowThePlaceholder)
{
    skin.add (text ("part.orvogui", description ("<Panel w=\"80\" h=\"50\"/>")));
    skin.add (text ("bad.orvogui", "not xml"));
    skin.add (text ("nopanel.orvogui", description ("<Other/>")));
    // Only the exact name without extension finds part.orvogui: "Part" and "part.orvogui" fail
    // like a missing, broken or panel-less source or an empty name.
    for (const auto* source : { "Part", "part.orvogui", "missing", "bad", "nopanel", "" })
    {
        auto include = build<Include> (juce::String ("<Include x=\"4\" y=\"5\" source=\"") + source + "\"/>");
        ASSERT_NE (include, nullptr);
        EXPECT_EQ (include->getContent(), nullptr) << source;
        EXPECT_EQ (include->getBounds(), juce::Rectangle<int> (4, 5, 100, 100)) << source;
        EXPECT_NE (include->placeholder, nullptr) << source;
        const auto image = GuiTest::render (*include);
        // The left edge halfway down must be black, the outline of the placeholder.
        EXPECT_EQ (image.getPixelAt (0, 50), juce::Colour (0xff000000)) << "the black outline";
    }
}

TEST_F (IncludeTest, IncludeLoopsStayEmpty)
{
    // M includes itself and A; A includes B; B includes A again and C twice.
    skin.add (text ("main.orvogui", description ("<Panel name=\"M\"><controls><Include name=\"self\" source=\"main\"/>"
                                                 "<Include name=\"toA\" source=\"a\"/></controls></Panel>")));
    skin.add (text ("a.orvogui", description ("<Panel name=\"A\"><controls><Include name=\"toB\" source=\"b\"/></controls></Panel>")));
    skin.add (text ("b.orvogui", description ("<Panel name=\"B\"><controls><Include name=\"backToA\" source=\"a\"/>"
                                              "<Include name=\"twiceC1\" source=\"c\"/><Include name=\"twiceC2\" source=\"c\"/>"
                                              "</controls></Panel>")));
    skin.add (text ("c.orvogui", description ("<Panel name=\"C\" w=\"10\" h=\"10\"/>")));
    auto panel = loadMain();
    ASSERT_NE (panel, nullptr);

    // A source already being built up the chain yields an empty include, so self-inclusion and A
    // to B to A both stop, while the same source twice side by side builds twice.
    EXPECT_EQ (skin.findComponent<Include> ("self")->getContent(), nullptr) << "a description including itself";
    EXPECT_NE (skin.findComponent<Include> ("toA")->getContent(), nullptr);
    EXPECT_NE (skin.findComponent<Include> ("toB")->getContent(), nullptr);
    EXPECT_EQ (skin.findComponent<Include> ("backToA")->getContent(), nullptr) << "A -> B -> A";
    EXPECT_NE (skin.findComponent<Include> ("twiceC1")->getContent(), nullptr) << "one source side by side builds twice";
    EXPECT_NE (skin.findComponent<Include> ("twiceC2")->getContent(), nullptr);
    EXPECT_NE (skin.findComponent<Include> ("backToA")->placeholder, nullptr);
}
