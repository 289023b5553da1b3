#include <gtest/gtest.h>

#include "dmeditor/TamborelEditor.h"
#include "engine/Pattern.h"
#include "support/InstrumentRender.h"
#include "support/MessagePump.h"

using TestSupport::InstrumentRig;

TEST (DrumMachineEditor, TheProductsEditorIsMadeOnceAndFollowsScenesAndPatternsOnly)
{
    InstrumentRig rig;
    auto& plugin = rig.plugin();
    auto* editor = dynamic_cast<TamborelEditor*> (plugin.getEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (&editor->getDrumMachine(), &plugin);
    TestSupport::pumpMessages();

    const int start = editor->getPatternStateRefreshCount();
    for (const int kind : { 1, 2, 4, 20, 21, 29, 30, 31 })
        plugin.notifyContentChanged (kind);
    TestSupport::pumpMessages();
    EXPECT_EQ (editor->getPatternStateRefreshCount(), start) << "kits, master bus and instruments are not the pattern's";

    plugin.notifyContentChanged (0);
    TestSupport::pumpMessages();
    EXPECT_EQ (editor->getPatternStateRefreshCount(), start + 1);
    plugin.notifyContentChanged (3);
    TestSupport::pumpMessages();
    EXPECT_EQ (editor->getPatternStateRefreshCount(), start + 2);

    // What the pattern sources do when an item loads.
    Pattern pattern;
    pattern.setName ("Loaded");
    plugin.loadPatternIntoSelectedSlot (pattern);
    TestSupport::pumpMessages();
    EXPECT_EQ (editor->getPatternStateRefreshCount(), start + 3);
    EXPECT_EQ (plugin.getSequencer().getBank().getPattern (0).getName(), "Loaded");
    EXPECT_EQ (plugin.getBackupBank().getPattern (0).getName(), "Loaded");
}
