// Frame indices stay inside the strip and parameters stay finite whatever numbers a skin gives:
// one-frame strips, ranges of a single value, tracks the border and lever fill, proportions that
// are not numbers, blink frames past the strip and absurd frame counts in names.

#include "WidgetFixture.h"

#include "skin/ImgAnim.h"
#include "skin/ImgButton.h"
#include "skin/ImgKnob.h"
#include "skin/ImgSlider.h"
#include "skin/ImgSwitch.h"

#include <cmath>

using namespace WidgetTests;

namespace
{
// Adds parameters of degenerate ranges (an int of 3 to 3, a float of 0.5 to 0.5, a bool) and two
// strips: three 8 x 8 frames whose name declares a count far beyond int range, and two 30 x 20
// frames small enough for a thumb or border to fill.
struct FrameIndexMends : WidgetFixture
{
    FrameIndexMends()
    {
        manager.addParameter (std::make_unique<IntParameter> (20, "Same", 3, 3, 3));
        manager.addParameter (std::make_unique<FloatParameter> (21, "Flat", 0.5f, 0.5f, 0.5f));
        manager.addParameter (std::make_unique<BoolParameter> (22, "Lamp", "Off"));
        // The name's digit string exceeds int range while the image holds only three frames, so
        // the frame count read from the name must be bounded.
        skin.add (SkinFixtures::strip ("k_99999999999.png", 8, 8, 3));
        skin.add (SkinFixtures::strip ("tight_2.png", 30, 20, 2));
    }
};

// Pairs a label for failure messages with the element to build.
struct Case
{
    const char* label;
    const char* xml;
};
} // namespace

// Every widget built from a case must be an AnimatedComponent; checks on frames, blink painting,
// stepping and finite values then run on each.
TEST_F (FrameIndexMends, EveryWidgetKeepsItsFrameInsideTheStrip)
{
    const Case cases[] = {
        { "knob, one frame", "<ImgKnob img=\"one_1.png\" param=\"Level\"/>" },
        { "knob, flat range", "<ImgKnob img=\"knob_64.png\" param=\"Flat\"/>" },
        { "knob, huge count", "<ImgKnob img=\"k_99999999999.png\" param=\"Level\"/>" },
        { "slider, one pixel", "<ImgSlider thumb=\"thumb.png\" h=\"1\" param=\"Level\"/>" },
        { "slider, one value", "<ImgSlider thumb=\"thumb.png\" h=\"50\" param=\"Same\"/>" },
        { "slider, flat range", "<ImgSlider thumb=\"thumb.png\" h=\"50\" param=\"Flat\"/>" },
        { "button, one frame", "<ImgButton img=\"one_1.png\" toggle=\"1\" param=\"On\"/>" },
        { "button, huge count", "<ImgButton img=\"k_99999999999.png\" param=\"On\"/>" },
        { "switch, one frame", "<ImgSwitch img=\"one_1.png\" param=\"Position\"/>" },
        { "switch, one value", "<ImgSwitch img=\"switch_3.png\" param=\"Same\"/>" },
        { "lever, one value", "<ImgSwitch img=\"switch_3.png\" style=\"Vertical\" param=\"Same\"/>" },
        { "lever, border fills", "<ImgSwitch img=\"switch_3.png\" style=\"Vertical\" border=\"60;60\" thumb=\"10\" param=\"Position\"/>" },
        { "lever, lever fills", "<ImgSwitch img=\"tight_2.png\" style=\"Horizontal\" thumb=\"400\" param=\"Position\"/>" },
        { "lever, extra frame of one", "<ImgSwitch img=\"one_1.png\" style=\"Vertical\" imgHasExtraFrame=\"1\" param=\"Position\"/>" },
        { "switch, huge count", "<ImgSwitch img=\"k_99999999999.png\" imgFrames=\"-5;99999999999\" param=\"Position\"/>" },
        { "anim, one frame", "<ImgAnim img=\"one_1.png\" param=\"Lamp\"/>" },
        { "anim, flat range", "<ImgAnim img=\"lamp_4.png\" param=\"Flat\"/>" },
        { "anim, huge count", "<ImgAnim img=\"k_99999999999.png\" param=\"Level\"/>" },
    };
    // Used as a proportion that is not a number.
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    for (const auto& c : cases)
    {
        std::unique_ptr<juce::Component> widget (skin.createComponent (parse (c.xml)));
        ASSERT_NE (widget, nullptr) << c.label;
        auto* animated = dynamic_cast<AnimatedComponent*> (widget.get());
        auto* controller = dynamic_cast<ParameterController*> (widget.get());
        ASSERT_NE (animated, nullptr) << c.label;
        auto* stripWidget = dynamic_cast<ImageStripComponent*> (widget.get());
        auto* slider = dynamic_cast<ImgSlider*> (widget.get());
        // A slider in integer mode numbers its frames by value (1 ... 16 for a range of 1 ... 16).
        const auto lowest = [&] { return slider != nullptr && slider->integerMode ? (int) slider->getMinimum() : 0; };
        // The highest frame allowed: the last strip frame for strip widgets, the maximum value for
        // an integer-mode slider, else the last animation frame; jmax keeps it at 0 for a strip of
        // one frame or none, as with one_1.png.
        const auto limit = [&] {
            if (stripWidget != nullptr)
                return juce::jmax (0, stripWidget->strip.getFrameCount() - 1);
            if (slider != nullptr && slider->integerMode)
                return (int) slider->getMaximum();
            return juce::jmax (0, animated->getNumFrames() - 1);
        };

        // Frames below the range, at its start, inside it, past it and far past it (1 << 30 is
        // 1073741824).
        for (const auto frame : { -7, 0, 1, 5, 1 << 30 })
        {
            animated->setFrame (frame);
            TestSupport::pumpMessages();
            EXPECT_GE (animated->getFrame(), lowest()) << c.label << " frame " << frame;
            EXPECT_LE (animated->getFrame(), limit()) << c.label << " frame " << frame;
        }
        // Proportions outside 0 to 1, infinite or not a number must still land on a frame within
        // the limits.
        for (const auto proportion : { nan, -1.0f, 0.5f, 2.0f, std::numeric_limits<float>::infinity() })
        {
            animated->setFrameFromProportion (proportion);
            TestSupport::pumpMessages();
            EXPECT_GE (animated->getFrame(), lowest()) << c.label << " proportion " << proportion;
            EXPECT_LE (animated->getFrame(), limit()) << c.label << " proportion " << proportion;
        }
        // Blink mode with a blink frame far past each end of the strip: the check is only that
        // painting finishes.
        animated->mode = AnimatedComponent::blink;
        animated->blinkOn = true;
        animated->blinkFrame = 1 << 30;
        GuiTest::render (64, 64, [&] (juce::Graphics& g) { widget->paintEntireComponent (g, true); });
        animated->blinkFrame = -(1 << 30);
        GuiTest::render (64, 64, [&] (juce::Graphics& g) { widget->paintEntireComponent (g, true); });
        animated->mode = AnimatedComponent::none;

        // Chained stepping from each result, three rounds, must keep values usable for the finite
        // checks below.
        for (int step = 0; step < 3; ++step)
        {
            animated->setFrame (animated->getStepUpFrame());
            animated->setFrame (animated->getStepDownFrame());
            animated->setFrame (animated->getNextFrame());
            animated->setFrame (animated->getPreviousFrame());
        }
        TestSupport::pumpMessages();
        if (auto* anySlider = dynamic_cast<juce::Slider*> (widget.get()))
        {
            EXPECT_TRUE (std::isfinite (anySlider->getValue())) << c.label;
        }
        auto* parameter = controller != nullptr ? controller->getFirstParameter() : nullptr;
        if (parameter != nullptr)
        {
            EXPECT_TRUE (std::isfinite (parameter->getValue())) << c.label;
            // A normalised value may fail to be finite only for "Flat", whose range has zero
            // width.
            EXPECT_TRUE (std::isfinite (parameter->getNormalisedValue()) || parameter->getName() == "Flat") << c.label;
        }
    }
}

// Each lever's border or thumb fills its whole track, or a border is absurdly negative, and the
// mapping between value and proportion must stay finite.
TEST_F (FrameIndexMends, TrackMappingIsTheIdentityWhenNothingIsLeftOfTheTrack)
{
    const char* cases[] = {
        "<ImgSwitch img=\"switch_3.png\" style=\"Vertical\" border=\"60;60\"/>",
        "<ImgSwitch img=\"switch_3.png\" style=\"Vertical\" border=\"45;45\" thumb=\"10\"/>",
        "<ImgSwitch img=\"tight_2.png\" style=\"Horizontal\" thumb=\"400\"/>",
        "<ImgSwitch img=\"switch_3.png\" style=\"Vertical\" border=\"-99999999999;0\"/>",
    };
    for (const auto* xml : cases)
    {
        auto lever = build<ImgSwitch> (xml);
        ASSERT_NE (lever, nullptr);
        // trackScale and trackOffset are checked directly, as well as the mappings that use them.
        EXPECT_TRUE (std::isfinite (lever->trackScale)) << xml;
        EXPECT_TRUE (std::isfinite (lever->trackOffset)) << xml;
        EXPECT_TRUE (std::isfinite (lever->proportionOfLengthToValue (0.5))) << xml;
        EXPECT_TRUE (std::isfinite (lever->valueToProportionOfLength (0.5))) << xml;
        // Even a proportion that is not a number must map to a finite value.
        EXPECT_TRUE (std::isfinite (lever->proportionOfLengthToValue (std::numeric_limits<double>::quiet_NaN()))) << xml;
    }
    // With borders of 60 and 60, nothing is left of the track, so the mapping is the identity:
    // scale 1, offset 0.
    auto full = build<ImgSwitch> (cases[0]);
    EXPECT_DOUBLE_EQ (full->trackScale, 1.0);
    EXPECT_DOUBLE_EQ (full->trackOffset, 0.0);
}
