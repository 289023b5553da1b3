// The browser's jobs change a source from a worker thread while the message thread keeps
// searching and refreshing: the list must stay whole, and end up as the folder is.

#include "ContentFixture.h"

#include "content/FilterDesign.h"

#include <atomic>
#include <thread>

using namespace ContentTests;

TEST_F (ContentFixture, AWorkerChangingItemsWhileTheMessageThreadReadsLeavesTheListAsTheFolderIs)
{
    for (int i = 0; i < 10; ++i)
        writeItem ("Item " + juce::String (i) + ".txi", "start", [] { ContentItemInfo info; info.tags = { "t" }; return info; }());

    TextDirectoryContent source (plugin, folder);
    source.refresh (true);
    int itemsChangedCalls = 0;
    source.onItemsChanged = [&] { ++itemsChangedCalls; };

    const auto outside = root.folder.getChildFile ("Import.txi");
    BasePlugin::writeXmlFile (*TextItemFormat::makeDocument ("imported"), outside);

    std::atomic<bool> done { false };
    std::thread worker ([&] {
        for (int round = 0; round < 40; ++round)
        {
            juce::String imported;
            {
                // The import job holds the message-manager lock, as the browser's does.
                const juce::MessageManagerLock lock;
                imported = source.importFile (outside);
            }
            source.setState ("round " + juce::String (round));
            source.saveItem ("Item " + juce::String (round % 10));
            source.rewriteItem ("Item " + juce::String ((round + 3) % 10));
            if (imported.isNotEmpty() && round % 2 == 0)
                source.removeItem (imported);
            source.removeItem ("Item " + juce::String (round % 7) + " gone");
            if (round % 5 == 0)
                source.saveItem ("Created " + juce::String (round));
            if (round % 10 == 9)
                source.removeItem ("Created " + juce::String (round - 9));
        }
        done = true;
    });

    const FilterDesign anyTag { "State", { TagGroup { "", { "t" }, TagsOperator::Any } } };
    int searches = 0;
    while (! done)
    {
        for (auto* item : source.search (anyTag, "", false, false))
            EXPECT_TRUE (item->name.isNotEmpty() && item->source == &source);
        for (auto* item : source.search ({}, "item", false, false))
            EXPECT_TRUE (item->name.startsWithIgnoreCase ("item"));
        if (const auto copy = source.getItemCopy ("Item 4"))
        {
            EXPECT_EQ (copy->name, "Item 4");
        }
        source.refresh (++searches % 50 == 0);
        TestSupport::pumpMessages (1);
    }
    worker.join();
    TestSupport::pumpMessages (100);

    auto listed = source.getItemNames();
    listed.sort (false);
    juce::StringArray onDisk;
    for (const auto& fileName : fileNamesIn (folder))
        onDisk.add (fileName.upToLastOccurrenceOf (".", false, false));
    onDisk.sort (false);
    EXPECT_EQ (listed.joinIntoString (","), onDisk.joinIntoString (","));

    source.refresh (true);
    listed = source.getItemNames();
    listed.sort (false);
    EXPECT_EQ (listed.joinIntoString (","), onDisk.joinIntoString (","));
    EXPECT_GT (itemsChangedCalls, 40);
    EXPECT_EQ (fileNamesIn (folder, true), fileNamesIn (folder));    // no temporary left behind
}

TEST_F (ContentFixture, AChangePostedByAWorkerFindsADestroyedSourceGone)
{
    writeItem ("A.txi", "a");
    auto source = std::make_unique<TextDirectoryContent> (plugin, folder);
    source->refresh (true);

    std::thread worker ([&] { EXPECT_TRUE (source->removeItem ("A")); });
    worker.join();
    EXPECT_EQ (source->getNumItems(), 1);    // posted, not yet run
    source.reset();
    TestSupport::pumpMessages (50);
    EXPECT_FALSE (folder.getChildFile ("A.txi").exists());
}
