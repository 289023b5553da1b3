// The pattern sources on the instrument itself: a selected item becomes the pattern of the slot
// "Selected Pattern" chooses, in the sequencer's bank and in the backup bank, and nothing else.

#include <gtest/gtest.h>

#include "engine/FactoryPatterns.h"
#include "engine/InstrumentType.h"
#include "engine/LegacyPresetBankVer1_6.h"
#include "engine/Pattern.h"
#include "parameters/ParameterManager.h"
#include "support/InstrumentRender.h"
#include "support/PluginTestFixtures.h"

// Selecting slot 7 while keeping slot 6's text proves that a load changes the chosen slot and
// leaves its neighbour alone.
TEST (PatternSourcesOnTheInstrument, ItemsLoadIntoTheSelectedSlotOfBothBanks)
{
    TestSupport::InstrumentRig rig;
    auto& plugin = rig.plugin();
    plugin.getParameterManager().setIntValue (DrumMachine::selectedPatternIndex, 7);
    ASSERT_EQ (plugin.getParameterManager().getIntValue (DrumMachine::selectedPatternIndex), 7);
    const auto untouched = plugin.getSequencer().getBank().getPattern (6).toXmlText (true);

    PluginTests::TemporaryRoot root;
    const auto bankFile = root.folder.getChildFile ("Grooves.tbptrbH");
    // The bank holds one Pattern and one Scene. Both are listed as items, but only the Pattern can
    // load.
    ASSERT_TRUE (bankFile.replaceWithText ("<Bank><Pattern name=\"Beat\" length=\"6\" scale=\"6\"><BD>o..o..</BD>"
                                           "<AC>O.....</AC></Pattern><Scene name=\"Odd\"/></Bank>"));
    LegacyPresetBankVer1_6 legacy (plugin, bankFile);
    ASSERT_EQ (legacy.getItemNames(), juce::StringArray ({ "Beat", "Odd" }));

    // One load writes slot 7 of both the sequencer's bank and the backup bank with the same
    // pattern.
    ASSERT_TRUE (legacy.loadItemByName ("Beat"));
    for (auto* bank : { &plugin.getSequencer().getBank(), &plugin.getBackupBank() })
    {
        const auto& pattern = bank->getPattern (7);
        EXPECT_EQ (pattern.getName(), "Beat");
        EXPECT_EQ (pattern.length.load(), 6);
        // The legacy attribute scale="6" arrives as modifier 2.
        EXPECT_EQ (pattern.modifier.load(), 2);
        EXPECT_EQ (pattern.getTrack (TAMBOREL::BassDrum)->getStepsText(), "o..o..");
        // The path is the bank file's name without its extension plus " v1.6", then the item name.
        EXPECT_EQ (pattern.getItemInfo().path, "Grooves v1.6/Beat");
    }
    // The selected pattern is the sequencer's slot, not the backup copy.
    EXPECT_EQ (&plugin.getSelectedPattern(), &plugin.getSequencer().getBank().getPattern (7));
    EXPECT_EQ (plugin.getSequencer().getBank().getPattern (6).toXmlText (true), untouched);

    // An item that is no pattern leaves the slot as it was.
    const auto loaded = plugin.getSelectedPattern().toXmlText (true);
    EXPECT_FALSE (legacy.loadItemByName ("Odd"));
    EXPECT_EQ (plugin.getSelectedPattern().toXmlText (true), loaded);

    // A factory entry, named after the entry.
    FactoryPatterns factory (plugin, root.folder.getChildFile ("none.orvopkg"));
    const juce::String entryText ("<Pattern rate=\"1/8\"><Tracks><GA steps=\"....\"/><SD steps=\"o.o.\"/></Tracks></Pattern>");
    juce::MemoryInputStream entry (entryText.toRawUTF8(), entryText.getNumBytesAsUTF8(), false);
    // The factory entry takes its name and its "Factory/" path from the entry name, since the text
    // holds no name.
    ASSERT_TRUE (factory.loadEntry (entry, "Snare Walk"));
    EXPECT_EQ (plugin.getSelectedPattern().getName(), "Snare Walk");
    EXPECT_EQ (plugin.getSelectedPattern().getTrack (TAMBOREL::SnareDrum)->getStepsText(), "o.o.");
    EXPECT_EQ (plugin.getBackupBank().getPattern (7).getName(), "Snare Walk");
    EXPECT_EQ (plugin.getSelectedPattern().getItemInfo().path, "Factory/Snare Walk");
}
