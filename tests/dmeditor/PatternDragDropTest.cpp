// Patterns dragged into and out of the editor on the product skin: the selector's marks and slots,
// the editing area's veil and drop, and the file the export panel hands to the system's drag.

#include "ProductEditorFixture.h"

#include "content/ContentItem.h"
#include "dmeditor/PatternDragLayers.h"
#include "dmeditor/PatternLoader.h"
#include "engine/Pattern.h"
#include "engine/PatternContent.h"
#include "skin/ImgAnim.h"
#include "support/ScopedFileSizeLimit.h"

namespace
{
// Fixture for the product editor on its skin, with a scratch folder unique to each test. SetUp
// names all 48 slots "Slot N", so a test can tell which slots a drop wrote just by reading their
// names.
struct PatternDragDrop : ::testing::Test
{
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // product that did not install.
        ASSERT_TRUE (product.installed);
        folder.createDirectory();
        // Parameter 343 starts at 0, so the editing area writes slot 0 unless a test sets it to
        // another slot.
        product.set (343, 0);
        // The bank holds 48 slots, numbered 0 to 47, and every one is renamed so that no leftover
        // name can match an expected one.
        for (int i = 0; i < 48; ++i)
            bank().getPattern (i).setName ("Slot " + juce::String (i));
    }

    void TearDown() override { folder.deleteRecursively(); }

    // These accessors reach into the product each time they are called, so they always see the
    // editor the fixture currently holds.
    PatternBank& bank() { return product.rig.plugin().getSequencer().getBank(); }
    DrumMachineEditor::PatternSelectorDrag& selector() { return product.editor->getPatternSelectorDrag(); }
    DrumMachineEditor::PatternEditorDrag& area() { return product.editor->getPatternEditorDrag(); }

    /** A pattern file of this product whose bass drum plays the steps marked "x". */
    juce::String patternFile (const juce::String& fileName, const char* steps = "x...x...")
    {
        Pattern p;
        p.setLength ((int) std::strlen (steps));
        for (int i = 0; steps[i] != 0; ++i)
            p.tracks[0].setStep (i, steps[i] == 'x' ? 1 : 0);
        const auto file = folder.getChildFile (fileName);
        file.replaceWithText (p.toXmlText (false));
        return file.getFullPathName();
    }

    // The file stem becomes the loaded pattern's name. File i is "Dropped i.tb2seq", so the tests
    // expect slot names "Dropped i".
    juce::StringArray patternFiles (int count)
    {
        juce::StringArray files;
        for (int i = 0; i < count; ++i)
            files.add (patternFile ("Dropped " + juce::String (i) + ".tb2seq"));
        return files;
    }

    /** The centre of a slot's cell in the selector. */
    juce::Point<int> cellCentre (int slot)
    {
        // The selector is a grid of 4 columns and 3 rows. For slot 6 (column 2, row 1) on a 400 by
        // 300 layer, w is 100 and h is 100, so the centre is (250, 150).
        const float w = (float) selector().getWidth() / 4.0f, h = (float) selector().getHeight() / 3.0f;
        return { juce::roundToInt (((float) (slot % 4) + 0.5f) * w), juce::roundToInt (((float) (slot / 4) + 0.5f) * h) };
    }

    /** The slots whose mark centre the selector's painting changes. */
    juce::Array<int> markedSlots()
    {
        auto& layer = selector();
        // The marks are found by difference: paint once with dragCount forced to 0, which shows no
        // marks, then restore the count and paint again. Restoring the count matters because the
        // drop that follows still depends on the hover state.
        const int count = layer.dragCount;
        layer.dragCount = 0;
        const auto plain = layer.createComponentSnapshot (layer.getLocalBounds());
        layer.dragCount = count;
        const auto marked = layer.createComponentSnapshot (layer.getLocalBounds());
        juce::Array<int> slots;
        // Only the 12 visible cells are checked, so the result never exceeds 12 slots even when
        // more files hover.
        for (int slot = 0; slot < 12; ++slot)
        {
            // The mark's centre lies markOffset above the cell's centre.
            const auto c = cellCentre (slot).translated (0, juce::roundToInt (layer.markOffset));
            // Only one pixel is compared for each cell, so a mark counts only if it changes the
            // pixel at its own centre.
            if (plain.getPixelAt (c.x, c.y) != marked.getPixelAt (c.x, c.y))
                slots.add (slot);
        }
        return slots;
    }

    /** The external drag started from the export panel: what it was handed. */
    struct Drag
    {
        // count records how many drags were started. The other three fields keep only the
        // arguments of the latest drag.
        int count = 0;
        juce::StringArray files;
        juce::Component* source = nullptr;
        std::function<void()> done;
    };

    Drag& catchDrags()
    {
        // Replacing externalDrag means no system drag begins. The completion callback is stored so
        // the test can end the drag itself.
        area().externalDrag = [this] (const juce::StringArray& files, juce::Component* source, std::function<void()> done) {
            ++drag.count;
            drag.files = files;
            drag.source = source;
            drag.done = std::move (done);
        };
        // The reference is to the fixture's own member, which a test can clear between presses
        // with drag = {}.
        return drag;
    }

    // These are the first drum-map note of each of the 17 tracks. They are used both for the
    // direct export and to predict the note numbers in the MIDI file.
    std::array<int, 17> drumMapNotes()
    {
        std::array<int, 17> notes {};
        for (int i = 0; i < 17; ++i)
            notes[(size_t) i] = product.rig.plugin().getDrumMap().getFirstNote (i);
        return notes;
    }

    juce::File temporaryFolder() { return product.rig.plugin().getTemporaryFolder(); }

    ProductSkinTests::ProductEditor product;
    // A fresh UUID keeps each fixture's files apart. TearDown deletes the folder afterwards.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dm-dragdrop-" + juce::Uuid().toDashedString()) };
    Drag drag;
};
} // namespace

//==================================================================================================
// The pattern selector

TEST_F (PatternDragDrop, ThreeFilesOverTheThirdCellOfTheSecondRowMarkAndFillSlotsSixToEight)
{
    const auto files = patternFiles (3);
    ASSERT_TRUE (selector().isInterestedInFileDrag (files));
    const auto at = cellCentre (6);
    // Three files entering over cell 6 mark that cell and the two after it, one mark per file.
    selector().fileDragEnter (files, at.x, at.y);
    EXPECT_EQ (markedSlots(), juce::Array<int> ({ 6, 7, 8 }));

    // Both the move and the drop land one pixel right of the centre, which is still inside cell 6,
    // so the drop starts at slot 6.
    selector().fileDragMove (files, at.x + 1, at.y);
    selector().filesDropped (files, at.x + 1, at.y);
    // Messages are pumped before checking, so anything the drop posts to the message loop has run.
    TestSupport::pumpMessages();
    EXPECT_EQ (selector().dragCount, 0);
    // Slots 5 and 9 stay untouched, which proves the drop wrote exactly three slots.
    EXPECT_EQ (bank().getPattern (5).getName(), "Slot 5");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (bank().getPattern (6 + i).getName(), "Dropped " + juce::String (i));
    EXPECT_EQ (bank().getPattern (9).getName(), "Slot 9");
}

TEST_F (PatternDragDrop, FiveFilesOverTheLastCellShowOneMark)
{
    const auto files = patternFiles (5);
    const auto at = cellCentre (11);
    selector().fileDragEnter (files, at.x, at.y);
    // Slot 11 is the last visible cell, so only one of the five files can show a mark.
    EXPECT_EQ (markedSlots(), juce::Array<int> ({ 11 }));
    selector().fileDragExit (files);
    EXPECT_TRUE (markedSlots().isEmpty());
}

TEST_F (PatternDragDrop, TheEdgesOfTheSelectorBelongToItsLastCells)
{
    auto& layer = selector();
    const int w = layer.getWidth(), h = layer.getHeight();
    struct Case
    {
        juce::Point<int> at;
        int slot;
    };
    // The expected slots show that points on or past the right and bottom edges land in the last
    // column and row, and that negative points land in slot 0. For example, (w, h) gives column 3
    // and row 2, so slot 2 * 4 + 3 = 11.
    const Case cases[] { { { w, h }, 11 }, { { w, 0 }, 3 }, { { 0, h }, 8 }, { { w + 50, h + 50 }, 11 }, { { -5, -5 }, 0 }, { { 0, 0 }, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (layer.slotAt (c.at), c.slot) << c.at.toString();

    const juce::StringArray one { patternFile ("Edge.tb2seq") };
    // A single file dropped exactly on the corner goes into slot 11 and nowhere else.
    layer.filesDropped (one, w, h);
    TestSupport::pumpMessages();
    EXPECT_EQ (bank().getPattern (11).getName(), "Edge");
    EXPECT_EQ (bank().getPattern (12).getName(), "Slot 12") << "no slot of the next row";
}

TEST_F (PatternDragDrop, AThousandFilesFillTheSlotsToTheLastPatternOnly)
{
    const auto files = patternFiles (1000);
    const auto at = cellCentre (0);
    selector().fileDragEnter (files, at.x, at.y);
    // The marks stop at the 12 visible cells, even though 1000 files hover.
    EXPECT_EQ (markedSlots().size(), 12);
    selector().filesDropped (files, at.x, at.y);
    TestSupport::pumpMessages();
    // The drop fills all 48 slots and drops the remaining 952 files. ASSERT_EQ stops at the first
    // wrong slot instead of reporting dozens of failures.
    for (int i = 0; i < 48; ++i)
        ASSERT_EQ (bank().getPattern (i).getName(), "Dropped " + juce::String (i));
}

TEST_F (PatternDragDrop, TheSelectorTakesPatternFilesOnly)
{
    struct Case
    {
        juce::String name;
        bool wanted;
    };
    // A directory carries a pattern extension, so the check must look at what the path is, not
    // only at its name.
    folder.getChildFile ("Folder.tb2seq").createDirectory();
    // Four extensions are accepted, and their case does not matter ("A.TB2SEQ"). A name that only
    // contains the extension, such as "A.tb2seq.txt", is refused.
    const Case cases[] { { patternFile ("A.tb2seq"), true },     { patternFile ("A.mv2seq"), true },  { patternFile ("A.ks2seq"), true },
                         { patternFile ("A.tbptrH"), true },     { patternFile ("A.TB2SEQ"), true },  { patternFile ("A.xml"), false },
                         { patternFile ("A.tb2seq.txt"), false }, { folder.getChildFile ("Folder.tb2seq").getFullPathName(), false } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (selector().isInterestedInFileDrag (juce::StringArray (c.name)), c.wanted) << c.name;
        // The selector and the editing area must apply the same rule to the same path.
        EXPECT_EQ (area().isInterestedInFileDrag (juce::StringArray (c.name)), c.wanted) << c.name;
    }
    // An empty file list is refused.
    EXPECT_FALSE (selector().isInterestedInFileDrag ({}));
}

TEST_F (PatternDragDrop, PatternBrowserItemsLoadIntoConsecutiveSlots)
{
    // The user's pattern folder, as the pattern browser lists it.
    auto* source = product.rig.plugin().getUserContentSource (PatternContent::patternKind);
    ASSERT_NE (source, nullptr);
    // The check of track 4 step 3 in slot 22 expects the items created next to carry this content.
    auto& current = bank().getPattern (0);
    current.setLength (5);
    current.tracks[4].setStep (3, 3);
    current.setName ("Saved");
    product.rig.plugin().loadPatternIntoSelectedSlot (current);
    ASSERT_TRUE (source->createItem ("Browser One"));
    ASSERT_TRUE (source->createItem ("Browser Two"));
    ContentItem one (source, "Browser One"), two (source, "Browser Two"), missing (source, "Not There");

    // Setting 369 on and then off makes bank index 1 current, which the next assertion confirms.
    product.set (369, 1); // bank B
    product.set (369, 0);
    ASSERT_EQ (product.editor->getCurrentBank(), 1);
    // The index is relative to the current bank: 12 * 1 + 10 = 22. Each item takes the next
    // position whether it reads or not, so "Not There" leaves slot 23 alone and "Browser Two"
    // lands in slot 24.
    product.editor->loadPatternItemsAt ({ &one, &missing, &two }, 10);
    TestSupport::pumpMessages();
    EXPECT_EQ (bank().getPattern (22).getName(), "Browser One");
    EXPECT_EQ (bank().getPattern (22).tracks[4].getStep (3), 3);
    EXPECT_EQ (bank().getPattern (23).getName(), "Slot 23") << "an item that does not read keeps its slot";
    EXPECT_EQ (bank().getPattern (24).getName(), "Browser Two") << "continuing into the next bank";
    // Parameter 343 ends on the first slot that was written.
    EXPECT_EQ (product.manager().getIntValue (343), 22);
    // The items are deleted so the user's pattern folder is left as it was found.
    source->deleteItem (one);
    source->deleteItem (two);
}

//==================================================================================================
// The editing area

TEST_F (PatternDragDrop, TheVeilShowsWhileFilesHoverOverTheEditingArea)
{
    auto& layer = area();
    // An empty zone would make its centre meaningless, so the test stops here if the zone is
    // empty.
    ASSERT_FALSE (layer.dropZone.isEmpty());
    const juce::StringArray files { patternFile ("Hover.tb2seq") };
    const auto inside = layer.dropZone.getCentre();
    ASSERT_TRUE (layer.isInterestedInFileDrag (files));

    layer.fileDragEnter (files, inside.x, inside.y);
    TestSupport::pumpMessages();
    EXPECT_TRUE (layer.background.isVisible());
    EXPECT_TRUE (layer.dropLabel.isVisible());
    EXPECT_EQ (layer.dropLabel.getText(), "Drop here to load");
    EXPECT_EQ (layer.background.getBounds(), layer.dropZone);
    EXPECT_EQ (layer.dropLabel.getBounds().getCentreY(), layer.dropZone.getHeight() / 2);
    // The label is 10% of the zone's height, truncated. A 300-pixel zone gives 30.
    EXPECT_EQ (layer.dropLabel.getHeight(), (int) (0.1 * layer.dropZone.getHeight()));
    // The last child is painted last, so the veil covers the other children.
    EXPECT_EQ (layer.getIndexOfChildComponent (&layer.background), layer.getNumChildComponents() - 1) << "the veil on top";

    // Five pixels past the zone's right edge is still inside the layer, but the veil must hide
    // there.
    layer.fileDragMove (files, layer.dropZone.getRight() + 5, inside.y);
    TestSupport::pumpMessages();
    EXPECT_FALSE (layer.background.isVisible()) << "outside the zone";
    // The pointer moves back inside before the exit, so the exit alone is what must hide the veil
    // and label.
    layer.fileDragMove (files, inside.x, inside.y);
    layer.fileDragExit (files);
    TestSupport::pumpMessages();
    EXPECT_FALSE (layer.background.isVisible());
    EXPECT_FALSE (layer.dropLabel.isVisible());
}

TEST_F (PatternDragDrop, TheFirstDroppedFileLoadsIntoTheSelectedPattern)
{
    // Slot 3 is made the target for the editing area's drop.
    product.set (343, 3);
    // The "x.x.x.x." steps give slot 3 a step 2 that a default file would not have, which proves
    // the content arrived and not just the name.
    const juce::StringArray files { patternFile ("First Beat.tb2seq", "x.x.x.x."), patternFile ("Second Beat.tb2seq") };
    const auto inside = area().dropZone.getCentre();
    area().fileDragEnter (files, inside.x, inside.y);
    area().filesDropped (files, inside.x, inside.y);
    TestSupport::pumpMessages();
    EXPECT_EQ (bank().getPattern (3).getName(), "First Beat");
    EXPECT_EQ (bank().getPattern (3).tracks[0].getStep (2), 1);
    // Only the first file loads; the second file does not spill into slot 4.
    EXPECT_EQ (bank().getPattern (4).getName(), "Slot 4");
    EXPECT_FALSE (area().background.isVisible());
    EXPECT_EQ (product.manager().getParameter (372)->getText(), "First Beat") << "the pattern fields follow the load";
}

TEST_F (PatternDragDrop, AFileDeletedBetweenHoverAndDropLoadsNothingAndIsNamed)
{
    const juce::StringArray files { patternFile ("Gone.tb2seq") };
    const auto inside = area().dropZone.getCentre();
    ASSERT_TRUE (area().isInterestedInFileDrag (files));
    // Interest is decided at hover and the file is read only at the drop. Deleting the file in
    // between tests the read failing.
    area().fileDragEnter (files, inside.x, inside.y);
    juce::File (files[0]).deleteFile();
    area().filesDropped (files, inside.x, inside.y);
    TestSupport::pumpMessages();
    EXPECT_EQ (bank().getPattern (0).getName(), "Slot 0");
    // The failure alert belongs to the pattern loader and names the file that could not be read.
    auto* alert = product.editor->getPatternLoader().getFailureAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (alert->getMessage().getText().contains ("Gone.tb2seq"));
}

TEST_F (PatternDragDrop, TheExportPanelRefusesDrops)
{
    const juce::StringArray files { patternFile ("Refused.tb2seq") };
    // After 391 is set on and then off, the next assertion expects exportMode to be set.
    product.set (391, 1);
    product.set (391, 0);
    ASSERT_TRUE (area().exportMode);
    // While the export panel shows, the area refuses pattern files but keeps its veil and drag
    // panel visible.
    EXPECT_FALSE (area().isInterestedInFileDrag (files));
    EXPECT_TRUE (area().background.isVisible());
    ASSERT_NE (area().dragPanel, nullptr);
    EXPECT_TRUE (area().dragPanel->isVisible());
    // Hiding the panel restores the area's interest in files and hides the veil.
    area().hideExportPanel();
    EXPECT_TRUE (area().isInterestedInFileDrag (files));
    EXPECT_FALSE (area().background.isVisible());
}

//==================================================================================================
// Drag-out

TEST_F (PatternDragDrop, TheMidiSourceHandsOverTheExportedMidiFile)
{
    auto& pattern = bank().getPattern (0);
    // Copying a default pattern clears slot 0, so the MIDI file holds only the three steps written
    // here.
    pattern.copyFrom (Pattern());
    pattern.tracks[0].setStep (0, 3);  // accented bass drum
    pattern.tracks[2].setStep (4, 1);  // snare
    pattern.tracks[11].setStep (6, 1); // closed hi-hat
    pattern.setName ("*Foo");

    // The drag hook is installed before the panel opens, so the first press is caught.
    catchDrags();
    product.set (391, 1);
    product.set (391, 0);
    auto* midiSource = area().midiDragSource;
    ASSERT_NE (midiSource, nullptr);
    ASSERT_TRUE (midiSource->isShowing());
    // The source is cast to ImgAnim so the test can read and set its frames.
    auto* anim = dynamic_cast<ImgAnim*> (midiSource);
    ASSERT_NE (anim, nullptr);

    product.move (*midiSource, midiSource->getLocalBounds().getCentre());
    // Hovering shows frame 1 when the animation has more than one frame.
    EXPECT_EQ (anim->getFrame(), anim->getNumFrames() > 1 ? 1 : 0);
    product.press (*midiSource, midiSource->getLocalBounds().getCentre());
    // The press alone starts the drag; the release comes later, after the done callback.
    ASSERT_EQ (drag.count, 1);
    ASSERT_EQ (drag.files.size(), 1);
    EXPECT_EQ (drag.source, midiSource);

    const juce::File handed (drag.files[0]);
    EXPECT_EQ (handed.getFileName(), "Foo.mid") << "the modified mark is not part of the name";
    EXPECT_EQ (handed.getParentDirectory(), temporaryFolder());

    // The same pattern is exported directly into the fixture folder. Its bytes must equal those of
    // the handed file.
    const auto direct = pattern.exportFile (folder, 1, drumMapNotes(), ".tb2seq");
    ASSERT_TRUE (direct.isNotEmpty());
    juce::MemoryBlock handedBytes, directBytes;
    handed.loadFileAsData (handedBytes);
    juce::File (direct).loadFileAsData (directBytes);
    EXPECT_EQ (handedBytes, directBytes);

    juce::FileInputStream in (handed);
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (in));
    // The file's time format must be 960.
    EXPECT_EQ (midi.getTimeFormat(), 960);
    std::vector<std::pair<int, int>> notes; // note, velocity
    // Note-ons are gathered across all tracks in file order. The expected order therefore follows
    // steps 0, 4 and 6: the accented bass drum, then the snare and the hi-hat at normal velocity.
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* event : *midi.getTrack (t))
            if (event->message.isNoteOn())
                notes.emplace_back (event->message.getNoteNumber(), event->message.getVelocity());
    const auto map = drumMapNotes();
    const std::vector<std::pair<int, int>> expected { { map[0], pattern.accentedVelocity.load() },
                                                      { map[2], pattern.normalVelocity.load() },
                                                      { map[11], pattern.normalVelocity.load() } };
    EXPECT_EQ (notes, expected);

    // The drag's end puts the sources back to their first frame.
    anim->setFrame (1);
    ASSERT_TRUE (drag.done != nullptr);
    drag.done();
    EXPECT_EQ (anim->getFrame(), 0);
    product.release (*midiSource, midiSource->getLocalBounds().getCentre());

    // The exported file dragged back onto the area is refused.
    area().hideExportPanel();
    // The handed file lies in the plug-in's temporary folder, and the area refuses it even with
    // the panel hidden.
    EXPECT_FALSE (area().isInterestedInFileDrag (drag.files));
}

TEST_F (PatternDragDrop, ThePatternSourceHandsOverAFileThatLoadsBackEqual)
{
    auto& pattern = bank().getPattern (0);
    pattern.setLength (24);
    pattern.setShuffle (33);
    pattern.tracks[5].setStep (20, 19);
    pattern.globalAccentTrack.setStep (3, 1);
    pattern.setName ("Round Trip");

    catchDrags();
    product.set (391, 1);
    product.set (391, 0);
    auto* source = area().patternDragSource;
    ASSERT_NE (source, nullptr);
    // A press and release on the pattern source hand over a ".tb2seq" file named after the
    // pattern.
    product.press (*source, source->getLocalBounds().getCentre());
    product.release (*source, source->getLocalBounds().getCentre());
    ASSERT_EQ (drag.count, 1);
    const juce::File handed (drag.files[0]);
    EXPECT_EQ (handed.getFileName(), "Round Trip.tb2seq");
    const auto read = PatternContent::readPatternFile (handed);
    ASSERT_NE (read, nullptr);
    // Comparing the XML text covers length, shuffle, the step value of 19 and the global accent
    // together.
    EXPECT_EQ (read->toXmlText (true), pattern.toXmlText (true));
}

TEST_F (PatternDragDrop, ExportedNamesStayInsideTheTemporaryFolder)
{
    catchDrags();
    product.set (391, 1);
    product.set (391, 0);
    auto* source = area().midiDragSource;
    ASSERT_NE (source, nullptr);
    // The names include separators, parent references, a drive prefix, a wildcard and the empty
    // string. Each must still give a real file directly inside the temporary folder.
    for (const auto* name : { "../../x", "a/b", "..", "", "*", "c:\\evil", "/etc/passwd" })
    {
        bank().getPattern (0).setName (name);
        // The record is cleared for each name, so count must be exactly 1 for every press.
        drag = {};
        product.press (*source, source->getLocalBounds().getCentre());
        product.release (*source, source->getLocalBounds().getCentre());
        ASSERT_EQ (drag.count, 1) << name;
        const juce::File handed (drag.files[0]);
        EXPECT_EQ (handed.getParentDirectory(), temporaryFolder()) << name;
        EXPECT_TRUE (handed.existsAsFile()) << name;
    }
}

TEST_F (PatternDragDrop, NoDragWhenTheExportCannotBeWrittenOrNoPatternIsSelected)
{
    catchDrags();
    product.set (391, 1);
    product.set (391, 0);
    auto* source = area().midiDragSource;
    ASSERT_NE (source, nullptr);
    bank().getPattern (0).setName ("Unwritten");
    {
        // The size limit lasts only for this block, so the export fails here and the checks after
        // it run without the limit.
        const TestSupport::ScopedFileSizeLimit noRoom (0);
        product.press (*source, source->getLocalBounds().getCentre());
        product.release (*source, source->getLocalBounds().getCentre());
    }
    EXPECT_EQ (drag.count, 0);
    // A failed export starts no drag and leaves no file behind under the pattern's name.
    EXPECT_FALSE (temporaryFolder().getChildFile ("Unwritten.mid").exists());

    // Slots run from 0 to 47, so 48 selects no pattern. The panel is then reopened before the
    // press.
    product.set (343, 48);
    product.set (391, 1);
    product.set (391, 0);
    product.press (*source, source->getLocalBounds().getCentre());
    product.release (*source, source->getLocalBounds().getCentre());
    EXPECT_EQ (drag.count, 0);
}
