// One package read from several threads at once, as the skin loader, the browsers' jobs and the
// host's thread do: every entry stream yields its own entry's bytes.

#include <gtest/gtest.h>

#include "content/PackageFile.h"
#include "support/PackageTestKeys.h"
#include "support/PluginTestFixtures.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace ContentTests;

namespace
{
/** A body of its own per entry, long enough to take more than one read. */
juce::String bodyOf (int index)
{
    juce::String body;
    for (int line = 0; body.length() < 600 + 37 * index; ++line)
        body << "entry " << index << " line " << line << "\n";
    return body;
}
} // namespace

TEST (PackageFileThreads, EntriesOpenedAndReadOnSeveralThreadsAtOnceYieldTheirOwnBytes)
{
    constexpr int numEntries = 24;
    // Stored and deflated entries: both kinds read the one content stream of the package.
    for (const int compressionLevel : { 0, 9 })
    {
        SCOPED_TRACE ("compression level " + juce::String (compressionLevel));
        Entries entries { { PackageFile::manifestEntryName, "<Package name=\"Threads\"/>" } };
        juce::StringArray names, bodies;
        for (int i = 0; i < numEntries; ++i)
        {
            names.add ("Item " + juce::String (i) + ".txi");
            bodies.add (bodyOf (i));
            entries.emplace_back (names[i], bodies[i]);
        }

        PluginTests::TemporaryRoot root;
        const auto file = root.folder.getChildFile ("threads.orvopkg");
        ASSERT_TRUE (writeSignedPackage (file, makeZip (entries, compressionLevel), getTestKeys().privateKey));
        const PackageFile package (file, getTestKeys().publicKey);
        ASSERT_TRUE (package.isValid());

        constexpr int numThreads = 4;
        constexpr int opensPerThread = 600;
        std::atomic<int> wrong { 0 };
        std::atomic<int> ready { 0 };
        std::vector<std::thread> readers;
        for (int t = 0; t < numThreads; ++t)
            readers.emplace_back ([&, t]
            {
                ready.fetch_add (1);
                while (ready.load() < numThreads)
                    std::this_thread::yield();

                for (int n = 0; n < opensPerThread; ++n)
                {
                    const int index = (n * 7 + t * 5) % numEntries;
                    const auto stream = package.openContentEntry (names[index]);
                    if (stream == nullptr || stream->readEntireStreamAsString() != bodies[index])
                        wrong.fetch_add (1);
                }
            });
        for (auto& reader : readers)
            reader.join();

        EXPECT_EQ (wrong.load(), 0) << "entry streams of " << numThreads * opensPerThread << " that gave other bytes";
    }
}
