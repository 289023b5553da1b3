// The pattern loader: files of this product, of its siblings and of the older single-pattern form
// dropped onto the pattern area, pattern text pasted, and files that are no patterns.

#include "DmEditorTestSupport.h"

#include "core/XmlDocumentReader.h"
#include "dmeditor/PatternLoader.h"
#include "engine/DrumMachine.h"
#include "engine/InstrumentType.h"
#include "engine/Pattern.h"
#include "support/LargeFiles.h"
#include "support/UnreadableFiles.h"

namespace
{
// Linear search over the 18 track indices; -1 when no track has the abbreviation.
int trackOf (const char* abbreviation)
{
    for (int t = 0; t < 18; ++t)
        if (TAMBOREL::trackAbbreviation (t) == abbreviation)
            return t;
    return -1;
}

struct LoaderTest : DmEditorTest
{
    // Removes the temporary folder and every file a test wrote into it.
    ~LoaderTest() override { folder.deleteRecursively(); }

    // Marks bank pattern 5 with a name, length, shuffle, one step and one accent step that
    // expectUntouched later compares against; loads counts onLoaded calls.
    void SetUp() override
    {
        DmEditorTest::SetUp();
        folder.createDirectory();
        set (343, 5);
        auto& p = selected();
        p.setLength (12);
        p.setShuffle (20);
        p.tracks[3].setStep (2, 3);
        p.globalAccentTrack.setStep (1, 1);
        p.setName ("Before");
        loads = 0;
        loader().onLoaded = [this] { ++loads; };
    }

    PatternLoader& loader() { return editor->getPatternLoader(); }
    // The pattern the tests read the loader's result from.
    Pattern& selected() { return rig.plugin().getSequencer().getBank().getPattern (5); }

    juce::File write (const juce::String& name, const juce::String& text)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    }

    /** The selected pattern is still the one SetUp made. */
    void expectUntouched()
    {
        auto& p = selected();
        EXPECT_EQ (p.getName(), "Before");
        EXPECT_EQ (p.length.load(), 12);
        EXPECT_EQ (p.shuffle.load(), 20);
        EXPECT_EQ (p.tracks[3].getStep (2), 3);
        EXPECT_EQ (p.globalAccentTrack.getStep (1), 1);
        // Any onLoaded call means something was loaded, even if the values happened to stay the
        // same.
        EXPECT_EQ (loads, 0);
    }

    // A Uuid in the folder name keeps each fixture's files apart.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dm-loader-" + juce::Uuid().toDashedString()) };
    int loads = 0;
};

// Four tracks (GA, BD, RD, CY) with shuffle 30, used as both the Kestrune and the Mirovan file
// text.
const char* const siblingDocument = "<Pattern shuffle=\"30\" rate=\"1/8\" name=\"Stored\"><Tracks><GA steps=\"o...\"/>"
                                    "<BD steps=\"o.o.\"/><RD steps=\"..oo\"/><CY steps=\"o..o\"/></Tracks></Pattern>";
} // namespace

TEST_F (LoaderTest, DroppedFilesOfEachProductLoadIntoTheSelectedPattern)
{
    Pattern own;
    own.setLength (8);
    own.tracks[(size_t) trackOf ("SD")].setStep (4, 19);
    own.setShuffle (44);
    own.setName ("Stored Name");

    struct Case
    {
        const char* fileName;
        juce::String text;
        const char* track;
        int step, word, shuffle;
    };
    // Each case names a track, a step and the word it must hold. Example: in "o.o." step 2 of BD
    // is set, so it reads 1; in "o..o" step 3 of CY is set.
    const Case cases[] {
        // This product's documents carry no name: the file names the pattern.
        { "Own Beat.tb2seq", own.toXmlText (false), "SD", 4, 19, 44 },
        { "Kestrune Beat.ks2seq", siblingDocument, "BD", 2, 1, 30 },
        // The sibling's cymbal; the Kestrune map takes the ride into it instead.
        { "Mirovan Beat.mv2seq", siblingDocument, "CY", 3, 1, 30 },
        { "Old Beat.tbptrH", "<Pattern name=\"ignored\" length=\"6\"><BD>o..o..</BD><AC>O.....</AC></Pattern>", "BD", 3, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto file = write (c.fileName, c.text);
        loader().loadPatternFile (file);
        auto& p = selected();
        // The pattern takes the file name without its extension, even where the document carries a
        // name of its own, as the old form does.
        EXPECT_EQ (p.getName(), file.getFileNameWithoutExtension());
        EXPECT_EQ (p.getTrack (trackOf (c.track))->getStep (c.step), c.word);
        EXPECT_EQ (p.shuffle.load(), c.shuffle);
        // A step from SetUp that no file sets has to be cleared.
        EXPECT_EQ (p.tracks[3].getStep (2), 0) << "the whole pattern is replaced";
        EXPECT_EQ (loader().getFailureAlert(), nullptr);
    }
    EXPECT_EQ (loads, 4);
    // After the last case the loader's sourceKind reads 2.
    EXPECT_EQ (loader().sourceKind, 2);
}

TEST_F (LoaderTest, AFileThatIsNoPatternLeavesTheSelectedPatternAndNamesTheFile)
{
    // The first bytes of a JPEG file.
    const char jpegBytes[] { '\xff', '\xd8', '\xff', '\xe0', 0, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0 };
    const auto jpeg = folder.getChildFile ("Photo.mv2seq");
    jpeg.replaceWithData (jpegBytes, sizeof (jpegBytes));

    // Cut-off XML, non-text bytes under a pattern extension, an empty old-form file, a wrong root
    // element and a missing file. Each must leave the pattern as it was and raise an alert naming
    // the file.
    const juce::File files[] {
        write ("Corrupt.tb2seq", "<Pattern length=\"4\"><Tracks><BD steps=\"o.o"),
        jpeg,
        write ("Empty.tbptrH", ""),
        write ("Sheet.ks2seq", "<Sheet><Tracks/></Sheet>"),
        folder.getChildFile ("Missing.tb2seq"),
    };

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        loader().loadPatternFile (file);
        expectUntouched();
        auto* alert = loader().getFailureAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_TRUE (alert->getMessage().getText().contains (file.getFileName()));
        EXPECT_TRUE (alert->isVisible() && editor->isParentOf (alert));
        EXPECT_EQ (alert->getNumButtons(), 1);
        // Dismissing the one-button alert and pumping messages must clear getFailureAlert.
        alert->getButton (0)->triggerClick();
        TestSupport::pumpMessages();
        EXPECT_EQ (loader().getFailureAlert(), nullptr);
    }
}

TEST_F (LoaderTest, AFileTooLongToEverLoadOrNoRegularFileIsNamedWithoutBeingRead)
{
    // Whole documents followed by zeros: JUCE's text of such a file ends at the first zero, so a
    // file read whole would load. A pipe would hold the message thread until someone writes into
    // it, a link to a device would read without end: they are refused as a file too long is.
    Pattern own;
    own.setLength (4);
    own.tracks[0].setStep (0, 1);
    const std::pair<const char*, juce::String> cases[] {
        { "Own Beat.tb2seq", own.toXmlText (false) },
        { "Kestrune Beat.ks2seq", siblingDocument },
        { "Old Beat.tbptrH", "<Pattern length=\"6\"><BD>o..o..</BD></Pattern>" },
    };
    // One byte over the reader's limit.
    const auto tooLong = (juce::int64) XmlDocumentReader::maximumTextBytes + 1;

    // Every kind of file that must never be read is tried with each of the three documents.
    for (const auto& [kind, make] : TestSupport::filesNeverRead (tooLong))
        for (const auto& [fileName, start] : cases)
        {
            SCOPED_TRACE (juce::String (fileName) + ", " + kind);
            const auto file = folder.getChildFile (fileName);
            ASSERT_TRUE (make (file, start));
            // Taken before loading and compared afterwards, so the file must not be changed or
            // replaced.
            const auto identity = TestSupport::identityOf (file);
            // The load must finish within 3 seconds and read less than a mebibyte. The second
            // callback opens the file's write end so that a read held on a pipe can end.
            const auto finished = TestSupport::finishesWithin (3.0, [&] {
                EXPECT_TRUE (TestSupport::readsLessThanAMebibyte ([&] { loader().loadPatternFile (file); })) << "the file was read";
            }, [&] { TestSupport::openWriteEndOf (file); });
            EXPECT_TRUE (finished);

            expectUntouched();
            EXPECT_EQ (TestSupport::identityOf (file), identity);
            auto* alert = loader().getFailureAlert();
            ASSERT_NE (alert, nullptr);
            EXPECT_TRUE (alert->getMessage().getText().contains (file.getFileName()));
            alert->getButton (0)->triggerClick();
            TestSupport::pumpMessages();
        }
}

TEST_F (LoaderTest, OtherExtensionsLoadNothingAndSayNothing)
{
    // Neither a .xml extension nor a missing extension loads or raises an alert.
    loader().loadPatternFile (write ("Beat.xml", siblingDocument));
    loader().loadPatternFile (write ("Beat", siblingDocument));
    expectUntouched();
    EXPECT_EQ (loader().getFailureAlert(), nullptr);
}

TEST_F (LoaderTest, CopiedTextPastesBackWithItsName)
{
    Pattern source;
    source.setLength (24);
    source.tracks[7].setStep (20, 35);
    source.globalAccentTrack.setStep (0, 1);
    source.setName ("Copied Beat");
    // With true the text carries the pattern's name, so the paste keeps "Copied Beat". The files
    // above carry no name and take the file name instead.
    loader().loadPatternText (source.toXmlText (true));
    auto& p = selected();
    EXPECT_EQ (p.getName(), "Copied Beat");
    EXPECT_EQ (p.length.load(), 24);
    EXPECT_EQ (p.tracks[7].getStep (20), 35);
    EXPECT_EQ (p.globalAccentTrack.getStep (0), 1);
    EXPECT_EQ (loads, 1);
    EXPECT_EQ (loader().sourceKind, 2);
}

TEST_F (LoaderTest, TextTellsItsProductByTheNumberOfTracks)
{
    const auto document = [] (int tracks) {
        const char* const names[] { "GA", "BD", "SD", "CY", "CH", "OH", "LT", "MT", "HT", "RS", "CP", "CB",
                                    "CL", "MA", "LC", "MC", "HC", "LG", "XX" };
        // A declaration and CRLF, then the first tracks entries of the names list; 18 entries
        // reach "LG".
        juce::String text = juce::String (PatternLoader::xmlDeclaration) + "\r\n<Pattern name=\"Counted\"><Tracks>";
        for (int i = 0; i < tracks; ++i)
            text << "<" << names[i] << " steps=\"o.o.\"/>";
        return text + "</Tracks></Pattern>";
    };
    struct Case
    {
        int tracks;
        int source; // -1: ignored
    };
    // 8, 12 and 18 tracks set sourceKind to 1, 0 and 2; 17 or 0 tracks load nothing.
    const Case cases[] { { 8, 1 }, { 12, 0 }, { 18, 2 }, { 17, -1 }, { 0, -1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tracks);
        selected().setName ("Before");
        loads = 0;
        // Reset so a case that loads nothing leaves -1 to compare.
        loader().sourceKind = -1;
        loader().loadPatternText (document (c.tracks));
        EXPECT_EQ (loader().sourceKind, c.source);
        EXPECT_EQ (loads, c.source < 0 ? 0 : 1);
        EXPECT_EQ (selected().getName(), c.source < 0 ? "Before" : "Counted");
        if (c.source >= 0)
        {
            // The first four steps of track 0 must show "o.o.", whichever track count was given.
            EXPECT_EQ (selected().getTrack (0)->getStepsText().substring (0, 4), "o.o.") << "the bass drum read or converted";
        }
    }
    EXPECT_EQ (loader().getFailureAlert(), nullptr) << "text that is no pattern shows no message";
}

TEST_F (LoaderTest, NothingLoadsWhileNoPatternIsSelected)
{
    // With this value the editor has no selected pattern, which the next line checks.
    set (343, 48);
    ASSERT_EQ (editor->getSelectedBankPattern(), nullptr);
    Pattern source;
    source.setName ("Elsewhere");
    loader().loadPatternText (source.toXmlText (true));
    loader().loadPatternFile (write ("Beat.tb2seq", source.toXmlText (false)));
    EXPECT_EQ (loads, 0);
    // The file and the text must both leave pattern 47's name unchanged.
    EXPECT_EQ (rig.plugin().getSequencer().getBank().getPattern (47).getName().contains ("Elsewhere"), false);
    EXPECT_EQ (rig.plugin().getSequencer().getBank().getPattern (47).getName().contains ("Beat"), false);
}
