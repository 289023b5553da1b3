/*
 * Tests the skin's value parsers in SkinValues and the free parse helpers, then the factory that
 * builds components from skin XML. Factory cases use a MemorySkin, whose created list records each
 * component passed to the creation hook and whose findComponent looks up built widgets by name and
 * class. The name map fills as widgets are built, keeps the first widget for each name, and is
 * emptied when a description loads.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterManager.h"
#include "skin/Panel.h"
#include "skin/SkinValues.h"
#include "support/SkinFixtures.h"

using namespace SkinFixtures;

namespace
{
juce::ValueTree parse (const juce::String& xml)
{
    // Malformed XML gives an invalid ValueTree instead of a null element, so factory cases can
    // still pass the result on.
    const auto element = juce::parseXML (xml);
    return element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
}
} // namespace

TEST (SkinValues, Colours)
{
    // Colours accept an optional # or 0x prefix and either case. Six digits give zero alpha, more
    // than eight keep the last eight, and empty or non-hex text gives 0.
    const std::pair<const char*, juce::uint32> cases[] = {
        { "ff102030", 0xff102030 }, { "#ff102030", 0xff102030 }, { "FF102030", 0xff102030 },
        { "0xff102030", 0xff102030 }, { "102030", 0x00102030 }, { "12ff102030", 0xff102030 },
        { "", 0 }, { "zz", 0 },
    };
    for (const auto& [text, argb] : cases)
        EXPECT_EQ (SkinValues::parseColour (text).getARGB(), argb) << text;
}

TEST (SkinValues, BooleansAndIntegers)
{
    // Booleans are trimmed and case-blind. 1, true and yes are true, and so is a nonzero number
    // such as -3; anything else is false.
    for (const auto* yes : { "1", "true", "  YES  ", "TRUE", "-3" })
        EXPECT_TRUE (SkinValues::parseBoolean (yes)) << yes;
    for (const auto* no : { "0", "false", "no", "", "maybe" })
        EXPECT_FALSE (SkinValues::parseBoolean (no)) << no;

    // Integers skip leading spaces, accept a sign and stop at the first non-digit, so -7px gives
    // -7. Text with no digits gives 0, and overflow clamps to the int range.
    const std::pair<const char*, int> integers[] = {
        { "12", 12 }, { "  -7px", -7 }, { "+5", 5 }, { "abc", 0 }, { "", 0 },
        { "99999999999", 2147483647 }, { "-99999999999", -2147483647 - 1 },
    };
    for (const auto& [text, value] : integers)
        EXPECT_EQ (SkinValues::parseInteger (text), value) << text;

    juce::ValueTree element ("X");
    element.setProperty ("w", "99999999999", nullptr);
    // getPixels clamps the same overflowing text further, to maximumPixels.
    EXPECT_EQ (SkinValues::getPixels (element, "w"), SkinValues::maximumPixels);
    EXPECT_EQ (SkinValues::parseNumber ("1e999"), 0.0) << "a non-finite number falls back";
    EXPECT_EQ (SkinValues::parseNumber ("2.5"), 2.5);
}

TEST (SkinValues, Parsers)
{
    // Justification names are case-sensitive. centred gives 36, while Centred and the empty string
    // fall back to 9, which is top (8) plus left (1). bottomRight is 2 + 16 = 18.
    EXPECT_EQ (parseJustification ("centred").getFlags(), 36);
    EXPECT_EQ (parseJustification ("Centred").getFlags(), 9);
    EXPECT_EQ (parseJustification ("").getFlags(), 9);
    EXPECT_EQ (parseJustification ("bottomRight").getFlags(), 18);
    EXPECT_EQ (parseJustification ("horizontallyJustified").getFlags(), 64);

    // One value fills all four slots. Fewer than four values leave the rest at 0, and values past
    // the fourth are dropped.
    EXPECT_EQ (parseFourInts ("5"), (std::array<int, 4> { 5, 5, 5, 5 }));
    EXPECT_EQ (parseFourInts ("1;2"), (std::array<int, 4> { 1, 2, 0, 0 }));
    EXPECT_EQ (parseFourInts (""), (std::array<int, 4> { 0, 0, 0, 0 }));
    EXPECT_EQ (parseFourInts ("1;2;3;4;5"), (std::array<int, 4> { 1, 2, 3, 4 }));

    // Ranges are put in low-to-high order, and a single value gives an empty range at that value.
    // An empty second part counts as 0, so "5;" gives 0 to 5.
    EXPECT_EQ (parseIntRange ("7;3"), juce::Range<int> (3, 7));
    EXPECT_EQ (parseIntRange ("4"), juce::Range<int> (4, 4));
    EXPECT_EQ (parseIntRange (""), juce::Range<int> (0, 0));
    EXPECT_EQ (parseIntRange ("5;"), juce::Range<int> (0, 5));

    juce::Label label;
    // Semicolons become line breaks and the number of lines is returned. Empty text gives 0 lines
    // and clears the label.
    EXPECT_EQ (parseTextLines (label, "a;b;c"), 3);
    EXPECT_EQ (label.getText(), "a\nb\nc");
    EXPECT_EQ (parseTextLines (label, ""), 0);
    EXPECT_EQ (label.getText(), "");

    const juce::Font font (20.0f);
    float widest = -1.0f;
    // Empty entries still count, so i;wwww;; gives four items, and widest ends as the width of
    // wwww. An empty list resets widest to 0.
    EXPECT_EQ (parseItemList (label, "i;wwww;;", font, widest), 4);
    EXPECT_FLOAT_EQ (widest, font.getStringWidthFloat ("wwww"));
    EXPECT_EQ (parseItemList (label, "", font, widest), 0);
    EXPECT_EQ (widest, 0.0f);
}

TEST (WidgetFactory, TagsAreExactAndUnknownOnesBuildNothing)
{
    ParameterManager manager;
    MemorySkin skin (&manager, {});
    // An empty tree, a lower-case tag and an unknown tag each build nothing and register no name.
    EXPECT_EQ (skin.createComponent ({}), nullptr);
    EXPECT_EQ (skin.createComponent (parse ("<panel name=\"p\"/>")), nullptr);
    EXPECT_EQ (skin.createComponent (parse ("<Gadget name=\"g\"/>")), nullptr);
    EXPECT_EQ (skin.findComponent<juce::Component> ("p"), nullptr);
    EXPECT_TRUE (skin.created.isEmpty()) << "the hook is not called for nothing";

    std::unique_ptr<juce::Component> panel (skin.createComponent (parse ("<Panel name=\"p\"/>")));
    ASSERT_NE (panel, nullptr);
    // A built component goes to the hook once and is registered under its name, which also becomes
    // its component ID.
    EXPECT_EQ (skin.created, juce::Array<juce::Component*> { panel.get() });
    EXPECT_EQ (skin.findComponent<Panel> ("p"), panel.get());
    EXPECT_EQ (skin.findComponent<juce::Label> ("p"), nullptr) << "another class gives null";
    EXPECT_EQ (panel->getComponentID(), "p");
}

TEST (WidgetFactory, TheFirstOfTwoEqualNamesWins)
{
    ParameterManager manager;
    MemorySkin skin (&manager, {});
    // Children are built and registered before their panel. The first Label therefore claims
    // PresetName, and the panel finds the name already taken.
    std::unique_ptr<juce::Component> panel (skin.createComponent (parse (
        "<Panel name=\"PresetName\"><controls>"
        "<Label name=\"PresetName\" text=\"first\"/><Label name=\"PresetName\" text=\"second\"/>"
        "<Label text=\"unnamed\"/><Label text=\"unnamed too\"/>"
        "</controls></Panel>")));
    ASSERT_NE (panel, nullptr);
    auto* found = skin.findComponent<juce::Label> ("PresetName");
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (found->getText(), "first");
    // Child index 1 is the second Label, which keeps its name but gets no ID.
    auto* second = dynamic_cast<juce::Label*> (panel->getChildComponent (1));
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getComponentID(), "") << "only the registered one has the ID";
    EXPECT_EQ (second->getName(), "PresetName");
    EXPECT_EQ (panel->getComponentID(), "") << "a panel named like its own widget is not registered";
    EXPECT_EQ (skin.findComponent<juce::Label> ("")->getText(), "unnamed") << "no name is the empty name";
    // Five components reach the hook: the four labels first and then the panel.
    EXPECT_EQ (skin.created.size(), 5);
    EXPECT_EQ (skin.created.getLast(), panel.get()) << "a container is registered after its children";
}

TEST (WidgetFactory, LoadingADescriptionClearsTheNameMap)
{
    ParameterManager manager;
    MemorySkin skin (&manager, { text ("main.orvogui", description ("<Panel name=\"Main\"/>")) });
    std::unique_ptr<juce::Component> stray (skin.createComponent (parse ("<Label name=\"L\"/>")));
    ASSERT_NE (skin.findComponent<juce::Label> ("L"), nullptr);
    // Loading a description empties the name map, so the Label L built before it can no longer be
    // found.
    ASSERT_TRUE (skin.loadDescription ({}).isValid());
    EXPECT_EQ (skin.findComponent<juce::Label> ("L"), nullptr);
}

TEST (WidgetFactory, NestingDeeperThanTheLimitBuildsNothingBelowIt)
{
    ParameterManager manager;
    MemorySkin skin (&manager, {});
    juce::String xml, close;
    // Builds 200 nested panels named p0 to p199. The test expects panels up to index
    // maximumNestingDepth - 1 to exist and none below that.
    for (int i = 0; i < 200; ++i)
    {
        xml << "<Panel name=\"p" << i << "\"><controls>";
        close = "</controls></Panel>" + close;
    }
    std::unique_ptr<juce::Component> panel (skin.createComponent (parse (xml + close)));
    ASSERT_NE (panel, nullptr);
    EXPECT_NE (skin.findComponent<Panel> ("p" + juce::String (Skin::maximumNestingDepth - 1)), nullptr);
    EXPECT_EQ (skin.findComponent<Panel> ("p" + juce::String (Skin::maximumNestingDepth)), nullptr);
}
