/*
 * Tests saving and loading audio-outputs setup files: the 45 output and routing parameters
 * (indices 500–522, 550–554 and 560–576) written as a nameless Preset XML file and read back. Each
 * test works in a scratch temp path that the fixture deletes afterwards. The tests cover extension
 * completion and the overwrite question on the editor's save path, and the alerts shown by the
 * files object and by the editor. They also check that damaged, foreign or partial files only ever
 * move setup parameters, keeping them in range, and that a loaded routing is heard on the rendered
 * outputs.
 */
#include "ProductEditorFixture.h"

#include "content/Preset.h"
#include "dmeditor/AudioOutputsSetupFiles.h"
#include "engine/ScenePreset.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TextCorruption.h"

#include <vector>

namespace
{
constexpr int bassDrumNote = 36;

/** The parameters a setup holds, in index order. */
std::vector<int> setupIndices()
{
    std::vector<int> indices;
    // The ranges are half-open, so they yield 23 + 5 + 17 = 45 indices; isSetupIndex below states
    // the same sets with inclusive ends and must be kept in step with them.
    for (const auto range : { juce::Range<int> (500, 523), juce::Range<int> (550, 555), juce::Range<int> (560, 577) })
        for (int i = range.getStart(); i < range.getEnd(); ++i)
            indices.push_back (i);
    return indices;
}

bool isSetupIndex (int index)
{
    return (index >= 500 && index <= 522) || (index >= 550 && index <= 554) || (index >= 560 && index <= 576);
}

/** Every parameter's value, by registration position. */
std::vector<float> allValues (ParameterManager& manager)
{
    std::vector<float> values;
    // Values are collected by registration position, not by parameter index, so two snapshots
    // compare element by element only while the parameter set stays the same.
    for (int i = 0; i < manager.getNumParameters(); ++i)
        values.push_back (manager.getParameterAt (i)->getValue());
    return values;
}

struct AudioOutputsSetupFilesTest : ProductEditorTest
{
    void SetUp() override
    {
        ProductEditorTest::SetUp();
        // The files object is built from the rig's plugin and the editor, so TearDown drops it
        // before the base fixture tears those down.
        files = std::make_unique<AudioOutputsSetupFiles> (rig.plugin(), *editor);
    }

    void TearDown() override
    {
        files.reset();
        ProductEditorTest::TearDown();
    }

    /** A non-default value in every one of the 45 parameters. */
    void changeAllSetupParameters()
    {
        // Output parameters (below 550) get 1 + index % 16, always in 1..16 (506 gets 11); the
        // on/off ones are flipped between 0 and 1. The round-trip test checks that this moves all
        // 45 away from the saved values.
        for (const auto index : setupIndices())
            manager().setIntValue (index, index < 550 ? 1 + (index % 16) : 1 - manager().getIntValue (index));
    }

    /** A fresh path in the temporary folder, removed with everything in it afterwards. */
    struct ScratchPath
    {
        ~ScratchPath() { path.deleteRecursively(); }
        // Only a path is chosen here: each test creates the folder itself, or in one case writes a
        // plain file there. deleteRecursively removes either kind.
        juce::File path = juce::File::createTempFile ("setups");
    } scratch;
    juce::File folder() { return scratch.path; }

    /** The editor's shown messages that a file could not be written. */
    juce::Array<Orvo::AlertWindow*> shownSaveFailures() const
    {
        juce::Array<Orvo::AlertWindow*> failures;
        // Only the editor's alerts are searched, and only by message text, so an alert from the
        // files object is never counted here.
        for (auto* alert : shownAlerts (editor))
            if (alert->getMessage().getText().contains ("could not be written"))
                failures.add (alert);
        return failures;
    }
    std::unique_ptr<AudioOutputsSetupFiles> files;
};
} // namespace

TEST_F (AudioOutputsSetupFilesTest, ASavedSetupIsANamelessPresetOfTheFortyFiveParametersInIndexOrder)
{
    ASSERT_TRUE (folder().createDirectory());
    set (506, 3);
    set (560, 0);
    const auto file = folder().getChildFile ("mine.tbouts");
    // write is called directly, with an extension already given, so no name completion or
    // overwrite question is involved.
    ASSERT_TRUE (files->write (file));

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Preset");
    EXPECT_FALSE (xml->hasAttribute ("name"));
    // The file carries no preset metadata at all, only the Parameters element.
    for (const auto* metadata : { "author", "description", "tags", "category", "version" })
        EXPECT_FALSE (xml->hasAttribute (metadata)) << metadata;
    const auto* parameters = xml->getChildByName ("Parameters");
    ASSERT_NE (parameters, nullptr);
    const auto indices = setupIndices();
    ASSERT_EQ (parameters->getNumChildElements(), 45);
    ASSERT_EQ ((int) indices.size(), 45);
    for (int i = 0; i < 45; ++i)
    {
        const auto* param = parameters->getChildElement (i);
        EXPECT_EQ (param->getTagName(), "param");
        // Each child's name and value must match the manager's display name and text for the index
        // at the same position. Values are stored as text, not as raw numbers.
        EXPECT_EQ (param->getStringAttribute ("name"), manager().getParameterName (indices[(size_t) i])) << i;
        EXPECT_EQ (param->getStringAttribute ("value"), manager().getText (indices[(size_t) i])) << i;
    }
    EXPECT_EQ (parameters->getChildElement (0)->getStringAttribute ("name"), "Master Out");
    EXPECT_EQ (parameters->getChildElement (44)->getStringAttribute ("name"), "CB Out Routing Enabled");
    // Child 6 is index 506, because indices 500–505 take positions 0–5, so the 3 set above is
    // written as "Output 3".
    EXPECT_EQ (parameters->getChildElement (6)->getStringAttribute ("value"), "Output 3");
}

TEST_F (AudioOutputsSetupFilesTest, LoadingASavedSetupAfterChangingAllFortyFiveRestoresThem)
{
    ASSERT_TRUE (folder().createDirectory());
    set (500, 2);
    set (515, 7);
    set (552, 0);
    std::vector<int> saved;
    for (const auto index : setupIndices())
        saved.push_back (value (index));
    const auto file = folder().getChildFile ("roundtrip.tbouts");
    ASSERT_TRUE (files->write (file));

    changeAllSetupParameters();
    const auto indices = setupIndices();
    int changed = 0;
    for (size_t i = 0; i < indices.size(); ++i)
        changed += value (indices[i]) != saved[i] ? 1 : 0;
    // Every parameter must have moved, otherwise a load that skipped one would still pass the
    // restore check below.
    ASSERT_EQ (changed, 45);

    EXPECT_TRUE (files->load (file));
    for (size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ (value (indices[i]), saved[i]) << indices[i];
    // A successful load shows no alert from the files object.
    EXPECT_TRUE (shownAlerts (files.get()).isEmpty());
}

TEST_F (AudioOutputsSetupFilesTest, ChosenNamesGetTheSetupExtension)
{
    ASSERT_TRUE (folder().createDirectory());
    struct Case
    {
        const char* chosen;
        const char* written;
    };
    // The name chosen is kept whole: what follows a dot in it is part of the name, and an
    // extension typed in capitals is the user's spelling.
    const Case cases[] = { { "x.txt", "x.txt.tbouts" }, { "y", "y.tbouts" },         { "z.tbouts", "z.tbouts" },
                           { "w.TBOUTS", "w.TBOUTS" },  { "Live v1.5", "Live v1.5.tbouts" } };
    for (const auto& c : cases)
    {
        const auto chosen = folder().getChildFile (c.chosen);
        // saveSetupFile is the editor's dialog path, which completes the chosen name. write,
        // called above with full names, does not.
        EXPECT_TRUE (editor->saveSetupFile (chosen)) << c.chosen;
        EXPECT_TRUE (folder().getChildFile (c.written).existsAsFile()) << c.chosen;
        if (juce::String (c.chosen) != c.written)
        {
            EXPECT_FALSE (chosen.exists()) << c.chosen;
        }
    }
    // Exactly five entries means each save wrote only its completed name and left nothing at the
    // name as typed.
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), (int) std::size (cases)) << "one file a name";
    // None of the completed names existed yet, so no overwrite question was raised.
    EXPECT_EQ (editor->getOverwriteQuestion(), nullptr);
    EXPECT_EQ (files->getExtension(), ".tbouts");
}

TEST_F (AudioOutputsSetupFilesTest, ASetupOfOnlyTheMasterOutReturnsEveryOtherParameterToItsDefault)
{
    ASSERT_TRUE (folder().createDirectory());
    const auto file = folder().getChildFile ("master.tbouts");
    // The file names only the master; the other 44 parameters are absent from it.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset><Parameters>"
                                       "<param name=\"Master Out\" value=\"Output 5\"/></Parameters></Preset>"));
    changeAllSetupParameters();

    EXPECT_TRUE (files->load (file));
    EXPECT_EQ (manager().getText (500), "Output 5");
    for (const auto index : setupIndices())
        if (index != 500)
        {
            // Absent parameters are not left at their changed values: they return to the
            // definition's default text.
            EXPECT_EQ (manager().getText (index), manager().getDefinitionText (index)) << index;
        }
}

TEST_F (AudioOutputsSetupFilesTest, FilesHoldingNoSetupChangeNothingAndSayIt)
{
    ASSERT_TRUE (folder().createDirectory());
    const auto empty = folder().getChildFile ("empty.tbouts");
    // The six files below cover an empty file, binary data, a scene preset of another kind, plain
    // text, a different XML root and a path that does not exist. All of them carry the setup
    // extension.
    ASSERT_TRUE (empty.create());
    const auto png = folder().getChildFile ("picture.tbouts");
    {
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::FileOutputStream stream (png);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }
    const auto scene = folder().getChildFile ("scene.tbouts");
    {
        ScenePreset preset;
        rig.plugin().storePreset (&preset, 0);
        // A scene preset holds more than 100 values, so it is a real preset file of a different
        // kind, not a setup.
        ASSERT_GT (preset.getNumValues(), 100);
        ASSERT_TRUE (preset.saveToFile (scene, &manager()));
    }
    const auto text = folder().getChildFile ("text.tbouts");
    ASSERT_TRUE (text.replaceWithText ("Master Out = Output 3"));
    const auto otherRoot = folder().getChildFile ("other.tbouts");
    ASSERT_TRUE (otherRoot.replaceWithText ("<Setup><Parameters><param name=\"Master Out\" value=\"Output 3\"/></Parameters></Setup>"));

    changeAllSetupParameters();
    const auto before = allValues (manager());
    for (const auto& file : { empty, png, scene, text, otherRoot, folder().getChildFile ("missing.tbouts") })
    {
        EXPECT_FALSE (files->load (file)) << file.getFileName();
        // Messages are pumped before the checks so that any alert or deferred change the load
        // posts has arrived.
        TestSupport::pumpMessages();
        EXPECT_EQ (allValues (manager()), before) << file.getFileName();
        const auto alerts = shownAlerts (files.get());
        // The count is one on every pass, so successive failures never leave several alerts from
        // the files object showing at once.
        ASSERT_EQ (alerts.size(), 1) << file.getFileName();
        EXPECT_EQ (alerts[0], files->getFailureAlert());
        EXPECT_TRUE (alerts[0]->getMessage().getText().contains (file.getFileName()));
        EXPECT_EQ (alerts[0]->getNumButtons(), 1);
        EXPECT_EQ (alerts[0]->getButton (0)->getButtonText(), "OK");
    }
}

TEST_F (AudioOutputsSetupFilesTest, AFailedSaveIsReportedAndLeavesNoFile)
{
    // A folder that is a file: no permission bits involved, so it fails for root too.
    ASSERT_TRUE (folder().replaceWithText ("not a folder"));
    const auto target = folder().getChildFile ("setup.tbouts");
    // The files object itself reports nothing, as the last check shows. Only the editor's
    // saveSetupFile shows the failure alert.
    EXPECT_FALSE (files->write (target));
    EXPECT_FALSE (editor->saveSetupFile (target));
    EXPECT_FALSE (target.exists());
    // The file standing where the folder should be is left untouched.
    EXPECT_EQ (folder().loadFileAsString(), "not a folder");
    const auto alerts = shownSaveFailures();
    ASSERT_EQ (alerts.size(), 1);
    EXPECT_EQ (alerts[0], editor->getSaveFailureAlert());
    EXPECT_EQ (alerts[0]->getTitle(), "Save Audio Outputs Setup");
    // The full path is quoted in the message, so the text after it begins with a closing quote.
    EXPECT_TRUE (alerts[0]->getMessage().getText().contains (target.getFullPathName() + "\" could not be written"));
    EXPECT_TRUE (shownAlerts (files.get()).isEmpty()) << "told once, by the dialog";
}

TEST_F (AudioOutputsSetupFilesTest, AWriteCutShortKeepsTheOldFileWhole)
{
    ASSERT_TRUE (folder().createDirectory());
    const auto target = folder().getChildFile ("kept.tbouts");
    ASSERT_TRUE (files->write (target));
    juce::MemoryBlock old;
    // The first write is unlimited and gives a complete file, whose bytes are the reference for
    // the later check.
    ASSERT_TRUE (target.loadFileAsData (old));
    // The value is changed so that a new write would differ from the kept file.
    set (506, 9);
    {
        TestSupport::ScopedFileSizeLimit limit (256);
        ASSERT_TRUE (limit.active);
        // Under the size limit the new setup cannot be written completely, and the failed write
        // must not disturb the existing file.
        EXPECT_FALSE (files->write (target));
        // The dialog's path says so.
        EXPECT_FALSE (editor->saveSetupFile (folder().getChildFile ("other")));
    }
    juce::MemoryBlock after;
    ASSERT_TRUE (target.loadFileAsData (after));
    EXPECT_EQ (after, old);
    // A single entry means the failed writes left no temporary or partial file beside the kept
    // one.
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles | juce::File::findDirectories), 1) << "no temporary file left";
    const auto alerts = shownSaveFailures();
    ASSERT_EQ (alerts.size(), 1);
    EXPECT_EQ (alerts[0], editor->getSaveFailureAlert());
    // The dialog path completed "other" to "other.tbouts" before failing, and the alert names the
    // completed file.
    EXPECT_TRUE (alerts[0]->getMessage().getText().contains ("other.tbouts"));
}

TEST_F (AudioOutputsSetupFilesTest, ACompletedNameThatHitsAnExistingFileAsksBeforeOverwriting)
{
    // Asked by the save dialog's path, the one question there is.
    ASSERT_TRUE (installProductSkin());
    showOnDesktop();
    ASSERT_TRUE (folder().createDirectory());
    const auto existing = folder().getChildFile ("a.tbouts");
    ASSERT_TRUE (existing.replaceWithText ("the user's file"));
    set (506, 4);

    // Cancel keeps the file.
    EXPECT_FALSE (editor->saveSetupFile (folder().getChildFile ("a")));
    TestSupport::pumpMessages();
    auto* question = editor->getOverwriteQuestion();
    ASSERT_NE (question, nullptr);
    EXPECT_TRUE (shownAlerts (editor).contains (question));
    // The question names the completed file, quoted.
    EXPECT_TRUE (question->getMessage().getText().contains ("\"a.tbouts\""));
    ASSERT_NE (buttonOf (question, "Overwrite"), nullptr);
    ASSERT_NE (buttonOf (question, "Cancel"), nullptr);
    TestSupport::clickOn (*buttonOf (question, "Cancel"));
    TestSupport::pumpMessages();
    EXPECT_EQ (editor->getOverwriteQuestion(), nullptr);
    EXPECT_EQ (existing.loadFileAsString(), "the user's file");
    // Cancelling writes nothing at all, neither the completed name nor the name as typed.
    EXPECT_FALSE (folder().getChildFile ("a").exists());

    // Overwrite writes the setup.
    EXPECT_FALSE (editor->saveSetupFile (folder().getChildFile ("a")));
    TestSupport::pumpMessages();
    question = editor->getOverwriteQuestion();
    ASSERT_NE (question, nullptr);
    TestSupport::clickOn (*buttonOf (question, "Overwrite"));
    TestSupport::pumpMessages();
    EXPECT_EQ (editor->getOverwriteQuestion(), nullptr);
    const auto xml = juce::parseXML (existing);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Preset");
    // The setup's text replaces the user's file: the root is now Preset and the 4 set above shows
    // as "Output 4".
    EXPECT_TRUE (existing.loadFileAsString().contains ("Output 4"));

    // The whole name of an existing file is asked about too (the chooser no longer warns); a
    // completed name that is free is written without a question.
    set (506, 5);
    EXPECT_FALSE (editor->saveSetupFile (existing));
    TestSupport::pumpMessages();
    question = editor->getOverwriteQuestion();
    ASSERT_NE (question, nullptr);
    TestSupport::clickOn (*buttonOf (question, "Overwrite"));
    TestSupport::pumpMessages();
    EXPECT_TRUE (existing.loadFileAsString().contains ("Output 5"));
    // "b" completes to a free name, so the save goes through at once and returns true.
    EXPECT_TRUE (editor->saveSetupFile (folder().getChildFile ("b")));
    EXPECT_EQ (editor->getOverwriteQuestion(), nullptr);
    EXPECT_TRUE (folder().getChildFile ("b.tbouts").existsAsFile());
}

TEST_F (AudioOutputsSetupFilesTest, SeededDamagedSetupsChangeOnlyTheSetupParametersWithinTheirRanges)
{
    ASSERT_TRUE (folder().createDirectory());
    set (506, 3);
    set (560, 0);
    const auto original = folder().getChildFile ("original.tbouts");
    ASSERT_TRUE (files->write (original));
    const auto text = original.loadFileAsString();
    const auto damaged = folder().getChildFile ("damaged.tbouts");

    // Hand-made damage besides the random kinds: unknown outputs, odd states, other parameters.
    const juce::StringArray edits[] = {
        { "Output 3", "Output 99" }, { "Output 1", "Output -4" }, { "\"On\"", "\"maybe\"" },
        { "Master Out", "BD Level" }, { "BD Out\"", "Selected Pattern\"" }, { "CB Out Routing Enabled", "Int Seq" },
        { "Bus 1 Out", "Bus 1 Out\" value=\"Output 2\"/><param name=\"Bus 1 Out" },
    };

    // The corruption sequence comes from a fixed seed, so every run meets the same damaged texts.
    TestSupport::TextCorruption corruption (2911);
    for (int round = 0; round < 160; ++round)
    {
        juce::String damagedText;
        // The first seven rounds use the hand edits and the other 153 use random corruption.
        if (round < (int) std::size (edits))
            damagedText = text.replace (edits[round][0], edits[round][1]);
        else
            damagedText = corruption.corrupt (text);
        ASSERT_TRUE (damaged.replaceWithText (damagedText));

        const auto before = allValues (manager());
        // The return value is ignored: some damaged files may still load. What matters is which
        // parameters change and what values they take.
        files->load (damaged);
        TestSupport::pumpMessages();
        const auto after = allValues (manager());
        for (int i = 0; i < manager().getNumParameters(); ++i)
        {
            auto* parameter = manager().getParameterAt (i);
            if (after[(size_t) i] != before[(size_t) i])
            {
                // Only setup parameters may change, whatever the file names.
                EXPECT_TRUE (isSetupIndex (parameter->getIndex())) << round << " changed " << parameter->getName();
            }
            if (isSetupIndex (parameter->getIndex()))
            {
                const auto v = parameter->getIntValue();
                // Output parameters must stay within 0..16 and on/off parameters within 0..1. The
                // float value must equal the whole number, so no fractional value gets through.
                EXPECT_TRUE (v >= 0 && v <= (parameter->getIndex() < 550 ? 16 : 1)) << round << " " << parameter->getName() << " " << v;
                EXPECT_EQ ((float) v, parameter->getValue()) << round;
            }
        }
        // Start each round from the saved setup again.
        files->load (original);
    }
}

TEST_F (AudioOutputsSetupFilesTest, ASetupRoutingTheBassDrumToOutputThreeIsHeardThere)
{
    ASSERT_TRUE (folder().createDirectory());
    struct Case
    {
        bool routingOn;
        bool heardOnOutputOne;
    };
    for (const auto c : { Case { false, false }, Case { true, true } })
    {
        rig.setText (506, "Output 3");
        // With the routing off, the bass drum should play only on its own output. With it on, it
        // should also feed the master.
        rig.setText (560, c.routingOn ? "On" : "Off");
        const auto file = folder().getChildFile (c.routingOn ? "on.tbouts" : "off.tbouts");
        ASSERT_TRUE (files->write (file));
        // Back to the factory routing: the bass drum only on the master.
        rig.setText (506, "Disabled");
        rig.setText (560, "On");

        // The parameters are reset before loading, so the file alone must bring back both values.
        ASSERT_TRUE (files->load (file));
        EXPECT_EQ (manager().getText (506), "Output 3");
        rig.noteAt (0, bassDrumNote);
        const auto out = rig.render (4096);
        ASSERT_TRUE (out.allFinite());
        // Outputs are counted from zero: output (2) is "Output 3" and output (0) is the first
        // output.
        EXPECT_GT (TestSupport::InstrumentOutput::peak (out.output (2)), 0.01f) << c.routingOn;
        if (c.heardOnOutputOne)
            EXPECT_GT (TestSupport::InstrumentOutput::peak (out.output (0)), 0.01f);
        else
            EXPECT_EQ (TestSupport::InstrumentOutput::peak (out.output (0)), 0.0f);
        // No other output may carry any sound.
        for (int output = 3; output < 16; ++output)
            EXPECT_EQ (TestSupport::InstrumentOutput::peak (out.output (output)), 0.0f) << output;
        EXPECT_EQ (TestSupport::InstrumentOutput::peak (out.output (1)), 0.0f);
        // Let the note die away before the next case.
        rig.render (48000);
    }
}
