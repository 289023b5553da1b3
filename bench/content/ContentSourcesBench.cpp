// Start-up cost of content: an instance opens up to 21 packages and scans its user folders.

#include "content/PackageFile.h"
#include "content/PackageSigner.h"
#include "support/PluginTestFixtures.h"
#include "support/TextContentSources.h"
#include "support/TextPackageContent.h"

#include <benchmark/benchmark.h>

namespace
{
struct BenchKeys
{
    juce::String publicKey, privateKey;
};

// Builds the key pair on the first call only; the function-local static keeps the 2048-bit
// generation out of every timed loop and gives the package writer and the readers the same pair.
const BenchKeys& keys()
{
    static const BenchKeys k = [] {
        BenchKeys made;
        PackageSigner::createKeyPair (made.publicKey, made.privateKey, 2048);
        return made;
    }();
    return k;
}

// Returns one item as a single XML element; item 20, for example, gets state "s20" and tag "Set2"
// from 20 % 9, and every item carries the same 60-word description, "word0 " to "word59 ".
juce::String itemText (int i)
{
    juce::String text = "<Item state=\"s" + juce::String (i) + "\" author=\"Bench\" tags=\"Kick|Dark|Set" + juce::String (i % 9) + "\" desc=\"";
    for (int w = 0; w < 60; ++w)
        text << "word" << w << " ";
    return text + "\"/>";
}

/** A signed package of the given number of items in a folder deleted at exit. */
const juce::File& packageWith (int items)
{
    // Static, so the folder and the packages in it last until program exit and are shared by every
    // benchmark that asks for them.
    static PluginTests::TemporaryRoot root;
    static std::map<int, juce::File> made;
    // operator[] inserts an empty File on the first request for a count, so a default File means
    // the package is not built yet; each count is built once (20 and 200 here, and the 200 package
    // is reused by the scan benchmark).
    auto& file = made[items];
    if (file == juce::File())
    {
        juce::ZipFile::Builder builder;
        // The descriptor literal is exactly 23 bytes. The builder owns each stream, and all
        // entries use compression level 9.
        builder.addEntry (new juce::MemoryInputStream (juce::MemoryBlock ("<Package name=\"Bench\"/>", 23), true), 9, "__desc__", {});
        for (int i = 0; i < items; ++i)
        {
            const auto text = itemText (i);
            // The stream keeps its own copy because text is destroyed at the end of this
            // iteration, long before the builder reads it.
            builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 9,
                              "Item " + juce::String (i) + ".txi", {});
        }
        juce::MemoryBlock inner;
        {
            juce::MemoryOutputStream out (inner, false);
            builder.writeToStream (out, nullptr);
        }
        file = root.folder.getChildFile ("bench" + juce::String (items) + ".orvopkg");
        // Signs the zip bytes with the private key; the benchmarks verify it with the matching
        // public key.
        PackageSigner::writePackage (inner, keys().privateKey, file);
    }
    return file;
}

void PackageFileOpenAndVerify (benchmark::State& state)
{
    // The package is fetched before the loop, so building and signing are never timed.
    const auto& file = packageWith ((int) state.range (0));
    for (auto _ : state)
    {
        PackageFile package (file, keys().publicKey);
        benchmark::DoNotOptimize (package.isValid());
    }
}
// Two sizes show how opening and verifying grow with the item count.
BENCHMARK (PackageFileOpenAndVerify)->Arg (20)->Arg (200)->Unit (benchmark::kMicrosecond);

void PackageContentScan200 (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PluginTests::TemporaryRoot root;
    PluginTests::TestPlugin plugin (root.folder);
    const auto& file = packageWith (200);
    for (auto _ : state)
    {
        // Each iteration builds a new source over the same 200-item package.
        ContentTests::TextPackageContent source (plugin, file, keys().publicKey);
        benchmark::DoNotOptimize (source.getNumItems());
    }
}
BENCHMARK (PackageContentScan200)->Unit (benchmark::kMillisecond);

void DirectoryContentScan500 (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PluginTests::TemporaryRoot root;
    PluginTests::TestPlugin plugin (root.folder);
    const auto folder = root.folder.getChildFile ("items");
    folder.createDirectory();
    // The 500 files are written before the loop, so only the rescans are timed.
    for (int i = 0; i < 500; ++i)
        folder.getChildFile ("Item " + juce::String (i) + ".txi").replaceWithText (itemText (i));

    // Built once; each iteration rescans the same folder through scanItems (true).
    ContentTests::TextDirectoryContent source (plugin, folder);
    for (auto _ : state)
    {
        source.scanItems (true);
        benchmark::DoNotOptimize (source.getNumItems());
    }
}
BENCHMARK (DirectoryContentScan500)->Unit (benchmark::kMillisecond);
} // namespace
