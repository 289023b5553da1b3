#include <gtest/gtest.h>

#include "engine/Tamborel.h"
#include "GuiTestHelpers.h"
#include "gui/BasePluginEditor.h"
#include "gui/ScaledGUI.h"

namespace
{
/** Sets the process-wide factor for one test and puts it back to 1 afterwards. */
struct ScaleFixture : ::testing::Test
{
    // The instance outlives the test, so without this reset a factor set here would carry into
    // every later test in the process.
    void TearDown() override { ScaledGUI::getInstance().scale = 1.0f; }
    static void setScale (float factor) { ScaledGUI::getInstance().scale = factor; }
};

// mat00 and mat11 are the affine transform's x and y scale terms, which equal the applied factor
// when there is no rotation or shear.
float transformScaleX (const juce::Component& c) { return c.getTransform().mat00; }
float transformScaleY (const juce::Component& c) { return c.getTransform().mat11; }
} // namespace

using ScaledGUITest = ScaleFixture;

TEST_F (ScaledGUITest, StartsAtOneAndIsOneInstance)
{
    EXPECT_FLOAT_EQ (ScaledGUI::getInstance().scale, 1.0f);
    EXPECT_EQ (&ScaledGUI::getInstance(), &ScaledGUI::getInstance());
}

TEST_F (ScaledGUITest, ScaledBoundsRoundOutwardAndCarryTheFactor)
{
    struct Case
    {
        float factor;
        juce::Rectangle<int> area, bounds;
    };
    // Expected bounds are the area divided by the factor, with the near edge floored and the far
    // edge ceiled: at 2, x 11 gives 5.5 down to 5, the right edge 14 gives 7, so width 2, and
    // height 4 gives 2.
    const Case cases[] = {
        { 1.0f, { 50, 50, 700, 500 }, { 50, 50, 700, 500 } },
        { 1.5f, { 10, 10, 100, 100 }, { 6, 6, 68, 68 } }, // 6.67 down to 6, far edge 73.33 up to 74
        { 2.0f, { 11, 0, 3, 4 }, { 5, 0, 2, 2 } },         // 5.5 .. 7 held by 5 .. 7
    };
    for (const auto& c : cases)
    {
        setScale (c.factor);
        juce::Component component;
        ScaledGUI::setScaledBounds (component, c.area);
        EXPECT_EQ (component.getBounds(), c.bounds) << c.factor;
        EXPECT_FLOAT_EQ (transformScaleX (component), c.factor);
        EXPECT_FLOAT_EQ (transformScaleY (component), c.factor);
        // The component covers the asked area to within a pixel of rounding.
        const auto shown = component.getBoundsInParent();
        // Rounding outward moves the shown edges by up to one scaled unit: at 1.5 the left edge
        // shows at 6 × 1.5 = 9 against 10 and the right at 74 × 1.5 = 111 against 110.
        EXPECT_NEAR (shown.getX(), c.area.getX(), 1);
        EXPECT_NEAR (shown.getRight(), c.area.getRight(), 2);
    }
}

TEST_F (ScaledGUITest, ApplyScaleKeepsTheBoundsInReferenceUnits)
{
    setScale (1.25f);
    juce::Component component;
    component.setBounds (3, 4, 200, 100);
    // Unlike setScaledBounds, the bounds already set stay as they are and only the transform is
    // added.
    ScaledGUI::applyScale (component);
    EXPECT_EQ (component.getBounds(), juce::Rectangle<int> (3, 4, 200, 100));
    EXPECT_FLOAT_EQ (transformScaleX (component), 1.25f);
    EXPECT_FLOAT_EQ (transformScaleY (component), 1.25f);
    EXPECT_NEAR (component.getBoundsInParent().getWidth(), 250, 1);
    EXPECT_NEAR (component.getBoundsInParent().getY(), 5, 1) << "scaled about the parent's origin: y 4 shows at 5";
}

TEST_F (ScaledGUITest, PanelWidthSetsTheFactorAndAZeroWidthKeepsIt)
{
    auto& gui = ScaledGUI::getInstance();
    // 1290 / 1200 gives 1.075; the later calls with a zero width or a zero reference must leave
    // that value alone.
    gui.setFromPanelWidth (1290, 1200);
    EXPECT_NEAR (gui.scale, 1.075f, 1.0e-6f);
    gui.setFromPanelWidth (0, 1200);
    EXPECT_NEAR (gui.scale, 1.075f, 1.0e-6f) << "nothing to divide by later: the previous factor stays";
    gui.setFromPanelWidth (600, 0);
    EXPECT_NEAR (gui.scale, 1.075f, 1.0e-6f);
    gui.setFromPanelWidth (2400, 1200);
    EXPECT_FLOAT_EQ (gui.scale, 2.0f) << "no upper bound for a valid width";
}

TEST_F (ScaledGUITest, MenuTargetOutsideAnEditorStaysAlone)
{
    juce::Component parent, target;
    parent.setBounds (0, 0, 300, 300);
    target.setBounds (10, 10, 40, 20);
    parent.addAndMakeVisible (target);
    ScaledGUI::PopupMenuTargetComponent menuTarget (&target);
    EXPECT_EQ (menuTarget.getParentComponent(), nullptr);
    EXPECT_TRUE (menuTarget.getBounds().isEmpty());

    ScaledGUI::PopupMenuTargetComponent noTarget (nullptr);
    EXPECT_EQ (noTarget.getParentComponent(), nullptr);
}

TEST_F (ScaledGUITest, MenuTargetCoversTheWidgetOnTopOfTheEditorAndTakesNoClick)
{
    setScale (2.0f);
    Tamborel plugin;
    BasePluginEditor editor (plugin);
    editor.setBounds (0, 0, 800, 600);
    editor.setVisible (true);
    juce::Component panel, widget, other;
    panel.setBounds (100, 50, 400, 400);
    widget.setBounds (20, 30, 60, 40);
    other.setBounds (0, 0, 10, 10);
    editor.addAndMakeVisible (panel);
    editor.addAndMakeVisible (other);
    panel.addAndMakeVisible (widget);

    ScaledGUI::PopupMenuTargetComponent menuTarget (&widget);
    ASSERT_EQ (menuTarget.getParentComponent(), &editor);
    EXPECT_TRUE (menuTarget.isVisible());
    EXPECT_EQ (menuTarget.getBounds(), juce::Rectangle<int> (60, 40, 30, 20)) << "(120, 80, 60, 40) at scale 2";
    EXPECT_EQ (menuTarget.getBoundsInParent(), juce::Rectangle<int> (120, 80, 60, 40));
    EXPECT_EQ (editor.getIndexOfChildComponent (&menuTarget), GuiTest::topIndexBelowAlwaysOnTop (editor)) << "top-most";

    bool interceptsSelf = true, interceptsChildren = true;
    menuTarget.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf);
    EXPECT_FALSE (interceptsChildren);
    EXPECT_EQ (editor.getComponentAt (130, 90), &widget) << "a click there reaches the widget under it";
}
