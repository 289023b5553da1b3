// Items of a kind's user folder that the browser lists but no load can read (a file cut short,
// random bytes, blank, empty, another document), clicked in the open browser of every content
// kind of the drum machine: the editor says so in the browser's words, the row of the item that
// is loaded stays the highlighted one, and the kind's values, name and sound stay as they were.

#include "DmEditorTestSupport.h"

#include "browser/ContentBrowser.h"
#include "browser/ResultsList.h"
#include "content/ContentSource.h"
#include "engine/Pattern.h"
#include "engine/ScenePreset.h"
#include "skin/PresetNameDisplay.h"
#include "support/MouseClicks.h"
#include "support/SignalChecks.h"

#include <functional>
#include <vector>

namespace
{
constexpr int patternBrowserKind = 3;
constexpr int kitKind = 1;
constexpr int firstInstrumentKind = 4;
constexpr int numKinds = 21;

/** The bytes of one way a file can be unreadable, made from a good item's file and a document of
    another kind. */
struct Damage
{
    const char* name;
    std::function<juce::MemoryBlock (const juce::MemoryBlock& good, const juce::String& otherDocument)> bytes;
};

const std::vector<Damage>& damages()
{
    static const std::vector<Damage> all {
        { "Cut Short", [] (const juce::MemoryBlock& good, const juce::String&) { return juce::MemoryBlock (good.getData(), good.getSize() / 2); } },
        { "Random Bytes", [] (const juce::MemoryBlock&, const juce::String&) {
             juce::MemoryBlock block (3000);
             juce::Random random (57);
             for (size_t i = 0; i < block.getSize(); ++i)
                 block[i] = (char) random.nextInt (256);
             return block;
         } },
        { "Blank", [] (const juce::MemoryBlock&, const juce::String&) {
             const juce::String blank (" \r\n\t  \r\n");
             return juce::MemoryBlock (blank.toRawUTF8(), blank.getNumBytesAsUTF8());
         } },
        { "Empty", [] (const juce::MemoryBlock&, const juce::String&) { return juce::MemoryBlock(); } },
        { "Another Document", [] (const juce::MemoryBlock&, const juce::String& other) {
             return juce::MemoryBlock (other.toRawUTF8(), other.getNumBytesAsUTF8());
         } },
    };
    return all;
}

/** The bytes as the whole file; unlike File::replaceWithData, no bytes make an empty file. */
bool writeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    if (! file.deleteFile())
        return false;
    {
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getSize()))
            return false;
    }
    return file.existsAsFile() && file.getSize() == (juce::int64) bytes.getSize();
}

/** The alert of that caller shown anywhere below the component. */
Orvo::AlertWindow* shownAlertOf (juce::Component& parent, const Orvo::AlertWindow::Caller* caller)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* alert = dynamic_cast<Orvo::AlertWindow*> (child); alert != nullptr && alert->isShowing() && alert->getCaller() == caller)
            return alert;
        if (auto* found = shownAlertOf (*child, caller))
            return found;
    }
    return nullptr;
}

/** The browser of one kind opened in the editor on the display, with the kind's state saved as
    "Good" and applied; the files the test writes into the user folder go with it. */
struct UnloadableItemTest : DmEditorShownTest, ::testing::WithParamInterface<int>
{
    void SetUp() override
    {
        DmEditorShownTest::SetUp();
        // Notes play the instruments, not the sequencer's patterns.
        set (330, 0);
        source = rig.plugin().getUserContentSource (kind());
        ASSERT_NE (source, nullptr);
        folder = rig.plugin().getUserPresetsFolder (kind());
        extension = rig.plugin().getPresetFileExtension (kind());
        editor->handlePresetCommand (kind(), PresetNameDisplay::browse);
        TestSupport::pumpMessages();
        ASSERT_TRUE (browser().isShowing());
    }

    void TearDown() override
    {
        browser().close (true);
        for (const auto& file : written)
            file.deleteFile();
        DmEditorShownTest::TearDown();
    }

    int kind() const { return GetParam(); }
    ContentBrowser& browser() { return *editor->getContentBrowser (kind()); }
    const Orvo::AlertWindow::Caller* caller() { return &browser(); }
    ResultsList& list() { return browser().getResultsList(); }

    juce::File itemFile (const juce::String& name)
    {
        const auto file = folder.getChildFile (name + extension);
        written.addIfNotAlreadyThere (file);
        return file;
    }

    /** Saves the state as the browser's Save does and waits until the browser applied the item. */
    void saveAndApply (const juce::String& name)
    {
        browser().saveOverExisting (name);
        ASSERT_TRUE (itemFile (name).existsAsFile());
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] {
            const auto* current = list().getCurrentItem();
            return current != nullptr && current->name == name;
        }, 20000));
    }

    /** The kind's values as a preset document, the pattern bank for the pattern kind. */
    juce::String kindState()
    {
        auto& product = rig.plugin();
        if (kind() == patternBrowserKind)
            return product.getSequencer().getBank().createValueTree().toXmlString();
        ScenePreset preset;
        product.storePreset (&preset, kind());
        return preset.createFileText (&product.getParameterManager());
    }

    /** A document the kind cannot load: a pattern for the preset kinds, a drum kit for patterns. */
    juce::String otherDocument()
    {
        auto& product = rig.plugin();
        if (kind() != patternBrowserKind)
            return Pattern().toXmlText (true);
        ScenePreset kit;
        product.storePreset (&kit, kitKind);
        return kit.createFileText (&product.getParameterManager());
    }

    /** A hit of the kind's instrument (the bass drum for the other kinds) after a second of
        silence, in which an earlier hit has died away. */
    std::vector<float> hit()
    {
        const int instrument = kind() >= firstInstrumentKind ? kind() - firstInstrumentKind : 0;
        rig.render ((int) rig.getSampleRate());
        rig.noteAt (0, rig.plugin().getDrumMap().getFirstNote (instrument), 127);
        return rig.render ((int) rig.getSampleRate() / 4).output (0, 0);
    }

    /** A click on the row's name, a second after the last one (never a double click). */
    void clickRow (const juce::String& name, juce::ModifierKeys keys = {})
    {
        auto* cell = list().findCell ({ source, name });
        ASSERT_NE (cell, nullptr) << name << " is not listed";
        ASSERT_TRUE (cell->isShowing()) << name;
        mouse.time += 1000;
        mouse.click (editor->getLocalPoint (cell, juce::Point<int> (8, cell->getHeight() / 2)), keys);
        TestSupport::pumpMessages();
    }

    bool rowHighlighted (const juce::String& name)
    {
        const auto* cell = list().findCell ({ source, name });
        return cell != nullptr && cell->selected;
    }

    ContentSource* source = nullptr;
    juce::File folder;
    juce::String extension;
    juce::Array<juce::File> written;
    TestSupport::PeerMouse mouse { *editor };
};
} // namespace

TEST_P (UnloadableItemTest, SelectingAnUnreadableItemSaysSoAndLeavesTheSoundAndTheSelection)
{
    saveAndApply ("Good");
    juce::MemoryBlock good;
    ASSERT_TRUE (itemFile ("Good").loadFileAsData (good));
    ASSERT_GT (good.getSize(), 0u);
    const auto other = otherDocument();
    const auto state = kindState();
    const auto presetName = rig.plugin().getPresetName (kind());
    const auto sound = hit();
    ASSERT_GT (TestSupport::rms (sound), 1.0e-3) << "the kind's instrument sounds";

    for (const auto& damage : damages())
    {
        SCOPED_TRACE (damage.name);
        const juce::String name (damage.name);
        const auto bytes = damage.bytes (good, other);
        ASSERT_TRUE (writeFile (itemFile (name), bytes));
        source->refresh (true);
        TestSupport::pumpMessages();

        clickRow (name);

        auto* alert = shownAlertOf (*editor, caller());
        EXPECT_NE (alert, nullptr) << "nothing tells the user";
        if (alert != nullptr)
        {
            EXPECT_EQ (alert->getMessage().getText(), "'" + name + "' can't be loaded.");
        }
        EXPECT_FALSE (rowHighlighted (name)) << "highlighted as if loaded";
        EXPECT_TRUE (rowHighlighted ("Good")) << "the loaded item's row lost its highlight";
        const auto* current = list().getCurrentItem();
        EXPECT_EQ (current != nullptr ? current->name : juce::String ("(none)"), juce::String ("Good"));
        EXPECT_EQ (list().getSelected().size(), 1);
        EXPECT_EQ (kindState(), state) << "the kind's values changed";
        EXPECT_EQ (rig.plugin().getPresetName (kind()), presetName);

        // OK takes the message away and the browser goes on as before.
        if (alert != nullptr && alert->getDefaultButton() != nullptr)
        {
            TestSupport::clickOn (*alert->getDefaultButton());
            TestSupport::pumpMessages();
            EXPECT_EQ (shownAlertOf (*editor, caller()), nullptr);
        }
        itemFile (name).deleteFile();
    }

    // The same values sound alike, not alike to the sample: noise voices go on from where they
    // were and effect tails of earlier hits remain; here two hits of one kind differed by less than
    // 1.5 dB in level. Another preset, or a silenced instrument, is far off.
    const auto after = hit();
    EXPECT_TRUE (TestSupport::allFinite (after));
    EXPECT_NEAR (TestSupport::toDb (TestSupport::rms (after)), TestSupport::toDb (TestSupport::rms (sound)), 3.0)
        << "the instrument does not sound as before";
    EXPECT_TRUE (browser().isShowing());
}

INSTANTIATE_TEST_SUITE_P (EveryKind, UnloadableItemTest, ::testing::Range (0, numKinds));

namespace
{
/** Two drum kits of the user's, "Alpha" and "Gamma", that differ in a kit-wide value, with an
    unreadable "Beta" listed between them. */
struct UnloadableKitTest : UnloadableItemTest
{
    void SetUp() override
    {
        UnloadableItemTest::SetUp();
        if (HasFatalFailure())
            return;
        const auto index = rig.plugin().getKitWideParameterRange().getStart();
        for (const auto& [name, value] : { std::pair<const char*, float> { "Alpha", 0.1f }, { "Gamma", 0.9f } })
        {
            rig.plugin().getParameterManager().getParameter (index)->setNormalisedValue (value, true);
            saveAndApply (name);
            states.set (name, kindState());
        }
        ASSERT_NE (states["Alpha"], states["Gamma"]);
        juce::MemoryBlock random (3000);
        juce::Random (7).fillBitsRandomly (random.getData(), random.getSize());
        ASSERT_TRUE (writeFile (itemFile ("Beta"), random));
        source->refresh (true);
        TestSupport::pumpMessages();
    }

    juce::String currentName()
    {
        const auto* current = list().getCurrentItem();
        return current != nullptr ? current->name : juce::String ("(none)");
    }

    /** The selected items' names in name order, joined by commas. */
    juce::String selectedNames()
    {
        juce::StringArray names;
        for (const auto* item : list().getSelected())
            names.add (item->name);
        names.sort (true);
        return names.joinIntoString (",");
    }

    /** The message shown for Beta, closed with its OK; false when there was none. */
    bool betaReported()
    {
        auto* alert = shownAlertOf (*editor, caller());
        if (alert == nullptr || alert->getDefaultButton() == nullptr)
            return false;
        const auto text = alert->getMessage().getText();
        TestSupport::clickOn (*alert->getDefaultButton());
        TestSupport::pumpMessages();
        return text == "'Beta' can't be loaded." && shownAlertOf (*editor, caller()) == nullptr;
    }

    juce::StringPairArray states;
};
} // namespace

TEST_P (UnloadableKitTest, AnUnreadableItemAddedToASelectionOrReachedByTheArrowsLeavesTheSelectionAsItWas)
{
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    clickRow ("Alpha");
    clickRow ("Gamma", ctrl);
    ASSERT_EQ (currentName(), juce::String ("Gamma"));
    ASSERT_EQ (selectedNames(), juce::String ("Alpha,Gamma"));
    ASSERT_EQ (kindState(), states["Gamma"]);

    // Beta added with Ctrl: both kits stay selected, Gamma current and loaded.
    clickRow ("Beta", ctrl);
    EXPECT_TRUE (betaReported());
    EXPECT_EQ (currentName(), juce::String ("Gamma"));
    EXPECT_EQ (selectedNames(), juce::String ("Alpha,Gamma"));
    EXPECT_EQ (kindState(), states["Gamma"]);

    // With the browser closed, the kit display's previous arrow reaches Beta.
    browser().close (true);
    TestSupport::pumpMessages();
    editor->handlePresetCommand (kind(), PresetNameDisplay::previous);
    TestSupport::pumpMessages();
    EXPECT_TRUE (betaReported());
    EXPECT_EQ (currentName(), juce::String ("Gamma"));
    EXPECT_EQ (kindState(), states["Gamma"]);
    EXPECT_EQ (rig.plugin().getPresetName (kind()), juce::String ("Gamma"));
}

INSTANTIATE_TEST_SUITE_P (DrumKit, UnloadableKitTest, ::testing::Values (kitKind));
