/*
 * Checks that the scene browser lists the patterns a stored scene holds. Scenes are written into
 * the instrument's user scene folder, the content source is refreshed, and
 * createExtraInfoComponent is asked for a PatternAllocationComp of rows with slot label and name.
 * A list appears only for a readable scene from that source that has the internal sequencer on and
 * at least one step. Further tests cover slot labels, the row layout at 23 pixels apart, and the
 * colours a row paints in the light and dark schemes.
 */
#include "DmEditorTestSupport.h"

#include "content/ContentSource.h"
#include "dmeditor/PatternAllocationComp.h"
#include "dmeditor/SceneBrowser.h"
#include "engine/Pattern.h"
#include "engine/ScenePreset.h"
#include "gui/GlobalGuiTheme.h"

#include <functional>

namespace
{
/** Scenes stored in the instrument's user scene folder, looked at through the scene browser. */
struct SceneBrowserTest : DmEditorTest
{
    void SetUp() override
    {
        DmEditorTest::SetUp();
        // A fresh browser on the fixture's editor for each test.
        scenes = std::make_unique<SceneBrowser> (*editor);
    }

    /** Saves the instrument as a scene with Int Seq as given and the bank the filler makes of
        48 empty patterns. */
    void saveScene (const juce::String& name, bool intSeq, const std::function<void (PatternBank&)>& fill)
    {
        auto& plugin = rig.plugin();
        auto& bank = plugin.getSequencer().getBank();
        // Every one of the bank's patterns is reset to a default Pattern, so steps and names from
        // an earlier scene never leak into a later one.
        for (int i = 0; i < PatternBank::numPatterns; ++i)
            bank.getPattern (i).copyFrom (Pattern());
        fill (bank);
        set (330, intSeq ? 1 : 0);
        ScenePreset scene;
        plugin.storePreset (&scene, 0);
        const auto file = plugin.getUserPresetsFolder (0).getChildFile (name + plugin.getPresetFileExtension (0));
        ASSERT_TRUE (scene.saveToFile (file, &plugin.getParameterManager())) << file.getFullPathName();
        // Refreshing makes the new file visible to items looked up by name.
        plugin.getUserContentSource (0)->refresh (true);
    }

    std::unique_ptr<juce::Component> extraOf (const juce::String& name, ContentSource* source = nullptr)
    {
        // Defaults to user content source 0, where saveScene writes. Other sources are passed in
        // to check that they give no list.
        ContentItem item (source != nullptr ? source : rig.plugin().getUserContentSource (0), name);
        return scenes->createExtraInfoComponent (item);
    }

    std::unique_ptr<SceneBrowser> scenes;
};

void stepIn (Pattern& pattern, int track, int step)
{
    // Sets the step to value 1.
    pattern.getTrack (track)->setStep (step, 1);
}
} // namespace

TEST (SceneBrowser, SlotLabelsRunThroughTheFourBanks)
{
    // Twelve slots per bank letter. For example, 26 is 2 × 12 + 2, which gives C03, and 47 gives
    // D12.
    for (const auto& [index, label] : { std::pair { 0, "A01" }, std::pair { 9, "A10" }, std::pair { 11, "A12" },
                                        std::pair { 12, "B01" }, std::pair { 26, "C03" }, std::pair { 47, "D12" } })
        EXPECT_EQ (SceneBrowser::slotLabel (index), label) << index;
}

TEST_F (SceneBrowserTest, OnlyAStoredSceneWithTheInternalSequencerAndStepsListsItsPatterns)
{
    auto someSteps = [] (PatternBank& bank) {
        bank.getPattern (0).setName ("Intro");
        // Patterns 0 and 14 become slots A01 and B03, since 14 = 12 + 2.
        stepIn (bank.getPattern (0), 1, 0);
        bank.getPattern (14).setName ("Fill");
        stepIn (bank.getPattern (14), 5, 7);
    };
    saveScene ("Sequenced", true, someSteps);
    saveScene ("External", false, someSteps);
    saveScene ("Silent", true, [] (PatternBank&) {});
    // Steps only in the global-accent track of B03.
    saveScene ("Accents", true, [] (PatternBank& bank) {
        bank.getPattern (14).setName ("Accented");
        stepIn (bank.getPattern (14), 17, 3);
    });

    auto list = extraOf ("Sequenced");
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getName(), "Patterns");
    auto* patterns = dynamic_cast<PatternAllocationComp*> (list.get());
    ASSERT_NE (patterns, nullptr);
    // Only the two patterns with steps become rows, in slot order.
    ASSERT_EQ (patterns->getNumRows(), 2);
    EXPECT_EQ (patterns->getRow (0)->slotLabel.getText(), "A01");
    EXPECT_EQ (patterns->getRow (0)->nameLabel.getText(), "Intro");
    EXPECT_EQ (patterns->getRow (1)->slotLabel.getText(), "B03");
    EXPECT_EQ (patterns->getRow (1)->nameLabel.getText(), "Fill");

    EXPECT_EQ (extraOf ("External"), nullptr) << "saved without the internal sequencer";
    EXPECT_EQ (extraOf ("Silent"), nullptr) << "every pattern empty";
    auto accents = extraOf ("Accents");
    ASSERT_NE (accents, nullptr);
    auto* accented = dynamic_cast<PatternAllocationComp*> (accents.get());
    ASSERT_EQ (accented->getNumRows(), 1);
    EXPECT_EQ (accented->getRow (0)->slotLabel.getText(), "B03");
    EXPECT_EQ (accented->getRow (0)->nameLabel.getText(), "Accented");

    EXPECT_EQ (extraOf (""), nullptr) << "an item without a name";
    EXPECT_EQ (extraOf ("Sequenced", rig.plugin().getUserContentSource (3)), nullptr) << "a source of patterns";
    // No such file exists, so reading the scene fails and no list is made.
    EXPECT_EQ (extraOf ("Nowhere"), nullptr) << "a scene that cannot be read";
}

TEST_F (SceneBrowserTest, AListOfEveryPatternIsElevenHundredFourHigh)
{
    saveScene ("Full", true, [] (PatternBank& bank) {
        // Tracks 0 to 16 and steps 0 to 15 in turn, so every pattern gets exactly one step.
        for (int i = 0; i < PatternBank::numPatterns; ++i)
            stepIn (bank.getPattern (i), i % 17, i % 16);
    });
    auto list = extraOf ("Full");
    auto* patterns = dynamic_cast<PatternAllocationComp*> (list.get());
    ASSERT_NE (patterns, nullptr);
    EXPECT_EQ (patterns->getNumRows(), 48);
    // 48 rows at 23 pixels each gives 1104. The width stays 0 until the list is resized.
    EXPECT_EQ (patterns->getHeight(), 1104);
    EXPECT_EQ (patterns->getWidth(), 0);
    EXPECT_EQ (patterns->getRow (47)->slotLabel.getText(), "D12");
}

TEST (PatternAllocationComp, RowsStackTwentyThreeApartAndTakeTheListsWidth)
{
    PatternAllocationComp list ({ { "A01", "Intro" }, { "C07", "Break" }, { "D12", "End" } });
    ASSERT_EQ (list.getNumRows(), 3);
    // Three rows at 23 pixels each gives 69.
    EXPECT_EQ (list.getHeight(), 69);
    // The list is made 0 wide, and every resize gives the rows its width.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (list.getRow (i)->getBounds(), juce::Rectangle<int> (0, 23 * i, 0, 20)) << i;
    PatternAllocationComp::Item alone ({ "A01", "Intro" });
    EXPECT_EQ (alone.getBounds(), juce::Rectangle<int> (0, 0, 100, 20)) << "a row's own size";
    list.setSize (260, list.getHeight());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (list.getRow (i)->getBounds(), juce::Rectangle<int> (0, 23 * i, 260, 20)) << i;

    auto& row = *list.getRow (1);
    EXPECT_EQ (row.slotLabel.getBounds(), juce::Rectangle<int> (0, 2, 40, 17)) << "centred at (20, 10)";
    // 219 is the list's 260 width less the name label's x of 41.
    EXPECT_EQ (row.nameLabel.getBounds(), juce::Rectangle<int> (41, 2, 219, 17)) << "from x 41 to the right edge";
    EXPECT_TRUE (row.slotLabel.getJustificationType().testFlags (juce::Justification::right));
    EXPECT_TRUE (row.nameLabel.getJustificationType().testFlags (juce::Justification::left));
    EXPECT_EQ (row.slotLabel.getBorderSize(), juce::BorderSize<int> (0, 5, 0, 5));
    EXPECT_EQ (row.slotLabel.getComponentID(), juce::String());
    EXPECT_EQ (row.nameLabel.getText(), "Break");
}

TEST (PatternAllocationComp, ARowPaintsItsSlotBoxOutlineAndSeparatorInTheSchemesColours)
{
    // The shared theme is switched for each pass and set back to light at the end, so later tests
    // see the light scheme.
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark);
        dark ? theme->setDarkScheme() : theme->setLightScheme();
        PatternAllocationComp::Item row ({ "B02", "Groove" });
        row.setSize (200, 20);
        EXPECT_EQ (row.slotLabel.findColour (juce::Label::textColourId), theme->colours[0]);
        // Starts fully transparent, so any pixel left unpainted reads as alpha 0.
        juce::Image image (juce::Image::ARGB, 200, 20, true);
        {
            juce::Graphics g (image);
            row.paint (g);
        }
        // Inside the slot box, away from the text; on the separator; on the outline's top edge.
        EXPECT_EQ (image.getPixelAt (3, 10), theme->colours[21]);
        EXPECT_EQ (image.getPixelAt (40, 10), theme->colours[3]);
        EXPECT_EQ (image.getPixelAt (120, 0), theme->colours[3]);
        EXPECT_EQ (image.getPixelAt (120, 10).getAlpha(), 0) << "the name area stays clear";
    }
    theme->setLightScheme();
}
