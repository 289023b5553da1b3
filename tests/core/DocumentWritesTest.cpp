// Writes that could lose a file: a preset file and the default-state file are replaced whole or
// not at all. A hard link to the old file keeps the old bytes (the new file is a new inode), and
// a write cut short by the file-size limit fails, reports it and leaves the target as it was.

#include <gtest/gtest.h>

#include "content/Preset.h"
#include "core/PresetTestPlugin.h"
#include "parameters/ParameterManager.h"
#include "support/ScopedFileSizeLimit.h"

#include <unistd.h>

using namespace PluginTests;

namespace
{
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

class DocumentWritesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin.setUp();
        // Long texts make the documents large enough to cross the limit part-way.
        for (int i = 0; i < 200; ++i)
            plugin.getParameterManager().setText (372, plugin.getParameterManager().getText (372) + "0123456789");
    }

    /** Writes the document, checks a hard link keeps the old bytes, then checks a write cut
        short keeps the target. */
    void checkReplacedWholeOrNotAtAll (const juce::File& target, const std::function<bool()>& write)
    {
        ASSERT_TRUE (target.replaceWithText ("old bytes"));
        const auto link = root.folder.getChildFile ("link-to-old");
        ASSERT_EQ (::link (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        ASSERT_TRUE (write());
        EXPECT_EQ (link.loadFileAsString(), "old bytes") << "the old file was rewritten in place";
        const auto written = bytesOf (target);
        EXPECT_GT (written.getSize(), 4096u);

        plugin.getParameterManager().setText (2, "12");
        {
            const TestSupport::ScopedFileSizeLimit limit (2048);
            ASSERT_TRUE (limit.active);
            EXPECT_FALSE (write()) << "a write cut short reports failure";
        }
        EXPECT_EQ (bytesOf (target), written) << "the target keeps its bytes";
        link.deleteFile();
    }

    TemporaryRoot root;
    MainKindPlugin plugin { root.folder };
};
} // namespace

TEST_F (DocumentWritesTest, APresetFileIsReplacedWholeOrNotAtAll)
{
    const auto file = root.folder.getChildFile ("Kit.preset");
    checkReplacedWholeOrNotAtAll (file, [&]
                                  {
                                      Preset preset;
                                      plugin.storePreset (&preset, 0);
                                      return preset.saveToFile (file, &plugin.getParameterManager());
                                  });
}

TEST_F (DocumentWritesTest, TheDefaultStateFileIsReplacedWholeOrNotAtAll)
{
    checkReplacedWholeOrNotAtAll (plugin.getDefaultStateFile(), [&] { return plugin.saveDefaultState(); });
}
