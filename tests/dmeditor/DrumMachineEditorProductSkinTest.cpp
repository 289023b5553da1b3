/*
 * Checks the drum-machine editor with a skin package installed the way the loader installs it.
 * ProductEditor builds an instrument rig, takes its editor, loads the package's description,
 * creates the panel component from it and passes skin and panel to applySkin. The product package
 * is tried at two widths, for bound elements, placeholder layout, idle-refresh stability and whole
 * instrument names on keys. A showcase package of other widgets checks that the editor keeps
 * working with no bottom panels and no place for the pattern editor.
 */
#include "DmEditorTestSupport.h"
#include "ProductSkinFixture.h"

#include "dmeditor/PatternDragLayers.h"
#include "engine/InstrumentType.h"
#include "skin/ImgAnim.h"
#include "skin/ImgButton.h"
#include "skin/ImgSwitch.h"

namespace
{
/** The editor of a real instrument with a product package installed as the loader installs it. */
struct ProductEditor
{
    // Uses the product package for the given width under the "Default" theme.
    explicit ProductEditor (int width) : ProductEditor (ProductSkinTests::productPackage (width), "Default", width) {}

    ProductEditor (const juce::File& file, const juce::String& theme, int width)
    {
        editor = dynamic_cast<TamborelEditor*> (rig.plugin().getEditor());
        // Parameter 330 is set to 1 and its change delivered before the skin is applied.
        rig.plugin().getParameterManager().setIntValue (330, 1);
        TestSupport::pumpMessages();
        auto skin = std::make_unique<PackageSkin> (file, &rig.plugin().getParameterManager());
        // The description is loaded with an empty argument, and findPanelElement picks from it the
        // element the panel is created from.
        const auto description = skin->loadDescription ({});
        // The unique_ptr takes the created component only as a Panel; when it is something else
        // the pointer is null and installed stays false.
        std::unique_ptr<Panel> panel (dynamic_cast<Panel*> (skin->createComponent (Skin::findPanelElement (description))));
        installed = panel != nullptr;
        // Theme and width go in as strings with the package path; the editor takes ownership of
        // skin and panel, and the pump lets queued updates run.
        editor->applySkin ({ theme, juce::String (width) }, file.getFullPathName(), std::move (skin), std::move (panel));
        TestSupport::pumpMessages();
    }

    TestSupport::InstrumentRig rig;
    // Points into the rig's plugin, so it is only usable while rig lives.
    TamborelEditor* editor = nullptr;
    bool installed = false;
};
} // namespace

TEST (DrumMachineEditorOnTheProductSkin, BindsEveryElementAtBothWidths)
{
    // Each width builds a fresh rig and editor.
    for (const int width : { 1290, 2580 })
    {
        ProductEditor product (width);
        ASSERT_TRUE (product.installed) << width;
        auto* editor = product.editor;
        EXPECT_EQ (editor->getWidth(), width);
        EXPECT_NE (editor->getInternalBottomPanel(), nullptr);
        EXPECT_NE (editor->getExternalBottomPanel(), nullptr);
        EXPECT_EQ (editor->getDrumMapKeyboard().noteButtons.size(), 49);
        EXPECT_FALSE (editor->getDrumMapKeyboard().noteButtons.contains (nullptr)) << width;
        for (int t = 0; t < 17; ++t)
            EXPECT_NE (editor->getInstruments()[(size_t) t].levelKnob, nullptr) << t;
        for (const auto& bus : editor->getBuses())
        {
            EXPECT_NE (bus.selector, nullptr);
            EXPECT_NE (bus.selectorAlt, nullptr);
            EXPECT_NE (bus.moreButton, nullptr);
            // Each bus has five slots, and each needs its active, type and alt-R meter widgets
            // bound.
            for (int k = 0; k < 5; ++k)
                EXPECT_TRUE (bus.slotActive[(size_t) k] != nullptr && bus.slotType[(size_t) k] != nullptr && bus.slotMeterAltR[(size_t) k] != nullptr);
            EXPECT_EQ (bus.levelMeters[0].getLeds().size(), 5);
        }
        EXPECT_EQ (editor->getMasterMeters()[1].getLeds().size(), 7);
        EXPECT_EQ (editor->getStripMeter().getLeds().size(), 6);
        EXPECT_EQ (editor->getBandMeters()[2].reductionMeter.getLeds().size(), 7);
        EXPECT_NE (editor->getPatternEditor().getParentComponent(), nullptr);
        EXPECT_NE (editor->getPatternEditorDrag().dragPanel, nullptr);
        // The label is "C" plus parameter 350 divided by 12 in integer division, so 36 and 40 both
        // give "C3".
        EXPECT_EQ (editor->getDrumMapKeyboard().lowOctaveLabel.getText(), "C" + juce::String (product.rig.plugin().getParameterManager().getIntValue (350) / 12));

        // The editor's height follows "Int Seq".
        auto& manager = product.rig.plugin().getParameterManager();
        // With 330 at 0 the editor ends at the external panel's bottom; back at 1, at the internal
        // one.
        manager.setIntValue (330, 0);
        TestSupport::pumpMessages();
        EXPECT_EQ (editor->getHeight(), editor->getExternalPanelBottom()) << width;
        manager.setIntValue (330, 1);
        TestSupport::pumpMessages();
        EXPECT_EQ (editor->getHeight(), editor->getInternalPanelBottom()) << width;
    }
}

TEST (DrumMachineEditorOnTheProductSkin, KnobsAndPadsInTheProductsPlaceholders)
{
    ProductEditor product (1290);
    ASSERT_TRUE (product.installed);
    auto& pattern = product.editor->getPatternEditor();
    auto* placeholder = pattern.randomizerKnobs[0].getParentComponent();
    ASSERT_NE (placeholder, nullptr);
    const double width = placeholder->getWidth();
    // Four knobs per row with three 10-px gaps: a 230-px placeholder gives w = 50, so row two
    // starts at y = 60 and row five at 4 × 60 = 240.
    const double w = (width - 30.0) / 4.0;
    // Global accent first at the origin, bass drum beside it, the fifth knob on a second row.
    EXPECT_EQ (pattern.randomizerKnobs[17].getBounds(), juce::Rectangle<int> (0, 0, juce::roundToInt (w), juce::roundToInt (w)));
    EXPECT_EQ (pattern.randomizerKnobs[3].getY(), juce::roundToInt (w + 10.0));
    EXPECT_EQ (pattern.randomizerKnobs[16].getY(), juce::roundToInt (4.0 * (w + 10.0))) << "five rows, the last with two";
    auto* pads = pattern.tapButtons[0].getParentComponent();
    ASSERT_NE (pads, nullptr);
    const double p = (pads->getWidth() - 30.0) / 4.0;
    // Pads are laid out four to a row with 10-px gaps and are 1.4 times as tall as wide: a 230-px
    // parent gives p = 50 and the second row at y = 80.
    EXPECT_EQ (pattern.tapButtons[3].getY(), juce::roundToInt (1.4 * p + 10.0));
}

TEST (DrumMachineEditorOnTheProductSkin, AnIdleTickChangesNoWidgetOfTheProductSkin)
{
    ProductEditor product (1290);
    ASSERT_TRUE (product.installed);
    // With the processor's resources released, twenty refreshes run first so frames still changing
    // settle before the snapshot.
    product.rig.processor().releaseResources();
    for (int i = 0; i < 20; ++i)
        product.editor->refreshGui (true);
    std::vector<std::pair<int, int>> before, after;
    // Collects frame and mode of every ImageStripComponent depth-first; the same order on both
    // walks makes the vectors comparable, and std::function lets the lambda call itself.
    std::function<void (juce::Component&, std::vector<std::pair<int, int>>&)> walk = [&] (juce::Component& c, auto& out) {
        if (auto* strip = dynamic_cast<ImageStripComponent*> (&c))
            out.emplace_back (strip->getFrame(), strip->mode);
        for (auto* child : c.getChildren())
            walk (*child, out);
    };
    walk (*product.editor, before);
    product.editor->refreshGui (true);
    walk (*product.editor, after);
    EXPECT_EQ (after, before);
}

TEST (DrumMachineEditorOnTheProductSkin, EveryInstrumentsNameReadsWholeOnEveryKey)
{
    // The label of a key is as wide as the key: a sharp key is narrow, and a name cut to "..."
    // tells the drummer nothing.
    for (const int width : { 1290, 2580 })
    {
        ProductEditor product (width);
        ASSERT_TRUE (product.installed) << width;
        const auto& labels = product.editor->getDrumMapKeyboard().noteLabels;
        ASSERT_EQ (labels.size(), 49);
        for (int i = 0; i < labels.size(); ++i)
        {
            auto* label = labels[i];
            // Laid out as the look-and-feel draws a label.
            auto& look = label->getLookAndFeel();
            // Rebuilds the font and text area the look-and-feel uses to draw the label, keeping
            // the label's own style when it is not plain.
            auto font = look.getLabelFont (*label);
            if (const auto style = label->getFont().getStyleFlags(); style != juce::Font::plain)
                font = font.withStyle (style);
            const auto area = look.getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());
            ASSERT_FALSE (area.isEmpty()) << i;
            // As many lines as whole font heights fit, at least one: a 30-px area with a 14-px
            // font gives 2.
            const int lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
            for (int t = 0; t < 17; ++t)
            {
                const auto name = TAMBOREL::instrumentTypeAbbreviation (t);
                juce::GlyphArrangement glyphs;
                // Fits the name with the label's justification, line count and minimum horizontal
                // scale, as drawing does; a name that does not fit comes back cut and differs from
                // the abbreviation.
                glyphs.addFittedText (font, name, 0.0f, 0.0f, (float) area.getWidth(), (float) area.getHeight(),
                                      label->getJustificationType(), lines, label->getMinimumHorizontalScale());
                juce::String shown;
                for (int g = 0; g < glyphs.getNumGlyphs(); ++g)
                    shown += juce::String::charToString (glyphs.getGlyph (g).getCharacter());
                EXPECT_EQ (shown.removeCharacters (" "), name) << "key " << i << " at " << width << ", " << label->getWidth() << " px wide";
            }
        }
    }
}

TEST (DrumMachineEditorOnTheShowcaseSkin, ASkinOfOtherWidgetsBindsAndTheEditorStaysUsable)
{
    for (const int width : { 1200, 2400 })
    {
        SCOPED_TRACE (width);
        // The showcase package must exist as a file before it is installed.
        const auto file = ProductSkinTests::showcasePackage (width);
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        ProductEditor showcase (file, "Showcase", width);
        ASSERT_TRUE (showcase.installed);
        auto* editor = showcase.editor;
        auto& manager = showcase.rig.plugin().getParameterManager();
        EXPECT_EQ (editor->getWidth(), width);
        EXPECT_EQ (editor->getInternalBottomPanel(), nullptr);
        EXPECT_EQ (editor->getExternalBottomPanel(), nullptr);
        EXPECT_EQ (editor->getPatternEditor().getParentComponent(), nullptr) << "no place for the pattern editor";
        // Kept to check that the editor's height stays the same once 330 changes.
        const int height = editor->getHeight();

        // Every reaction, the refresh of a playing instrument and the owned controls.
        for (int index = 0; index <= 441; ++index)
            if (auto* parameter = manager.getParameter (index))
                parameter->notifyValueChanged();
        manager.setIntValue (343, 50);
        manager.setIntValue (177, 11111);
        manager.setIntValue (350, 36);
        TestSupport::pumpMessages();
        // Note 36 at sample 0 and a 4096-sample render give the refreshes a playing instrument.
        showcase.rig.noteAt (0, 36);
        showcase.rig.render (4096);
        for (int tick = 0; tick < 3; ++tick)
            editor->refreshGui (true);
        editor->getBuses()[0].fxSwapButton.triggerClick();
        editor->getDrumMapKeyboard().octaveDownButton.triggerClick();
        TestSupport::pumpMessages();
        // 350 was set to 36; one octave down takes 12 off.
        EXPECT_EQ (manager.getIntValue (350), 24) << "the octave buttons the editor owns still work";
        manager.setIntValue (330, 0);
        TestSupport::pumpMessages();
        // With no bottom panel, switching 330 to 0 leaves the height as recorded.
        EXPECT_EQ (editor->getHeight(), height) << "no bottom panel to fit";
    }
}
