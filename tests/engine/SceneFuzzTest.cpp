/*
 * Builds a scene with a busy pattern bank from a fixed seed, writes it as file text, then damages
 * that text by truncation, random byte overwrites and named substitutions. The first test reads
 * each damaged text in full, checks the pattern limits of every text that reads, then loads it
 * into a playing instrument and expects finite samples. The second test writes every fourth
 * damaged text both as a file in a folder and as an entry of a signed package, then loads each
 * item by name directly and in the way the browser does.
 */
#include <gtest/gtest.h>

#include "engine/SceneContent.h"
#include "engine/ScenePreset.h"
#include "engine/Tamborel.h"
#include "parameters/ParameterManager.h"
#include "support/InstrumentRender.h"
#include "support/PackageTestKeys.h"
#include "support/PluginTestFixtures.h"

// Seeded damage of scene documents (files and package entries): reading never crashes, whatever
// is read stays within the patterns' limits, and the instrument keeps playing finite samples
// after loading it.
namespace
{
// sceneText and damagedTexts each seed their own generator with this value, so every run builds
// the same scene and the same damage.
constexpr int sceneSeed = 19;

/** A scene with a busy bank: every pattern has its own length, settings and steps. */
juce::String sceneText (Tamborel& product)
{
    juce::Random random (sceneSeed);
    auto& bank = product.getSequencer().getBank();
    for (int p = 0; p < PatternBank::numPatterns; ++p)
    {
        auto& pattern = bank.getPattern (p);
        // The ranges here (length 1 to 64, shuffle 0 to 100, rate 0 to 4) are the bounds that
        // expectWithinLimits checks.
        pattern.setLength (1 + random.nextInt (64));
        pattern.setShuffle (random.nextInt (101));
        pattern.setRate (random.nextInt (5));
        pattern.setModifier (random.nextInt (3));
        // Steps are set only below the pattern's length, on about one step in four.
        for (int t = 0; t < Pattern::numInstrumentTracks; ++t)
            for (int s = 0; s < pattern.length.load(); ++s)
                if (random.nextInt (4) == 0)
                    pattern.getTrack (t)->setStep (s, Track::stepWordForCharacter (juce::String ("oOxX2@3#4$")[random.nextInt (10)]));
        // Set after the setters above, as fillBank in the scene preset tests also does.
        pattern.setName ("Pattern " + juce::String (p + 1));
    }
    // 330 is the Int Seq parameter, so the stored scene carries the flag on.
    product.getParameterManager().setText (330, "On");
    ScenePreset scene;
    product.storePreset (&scene, 0);
    return scene.createFileText (&product.getParameterManager());
}

// An ASSERT here returns from this helper only; the calling test goes on with its next statement.
void expectWithinLimits (const ScenePreset& scene, const juce::String& what)
{
    for (int p = 0; p < PatternBank::numPatterns; ++p)
    {
        const auto& pattern = scene.getBank().getPattern (p);
        ASSERT_GE (pattern.length.load(), 1) << what;
        ASSERT_LE (pattern.length.load(), 64) << what;
        ASSERT_GE (pattern.rate.load(), 0) << what;
        ASSERT_LE (pattern.rate.load(), 4) << what;
        ASSERT_LE (pattern.shuffle.load(), 100) << what;
        for (int t = 0; t < Pattern::numInstrumentTracks; ++t)
        {
            ASSERT_GE (pattern.getTrack (t)->getLength(), 1) << what;
            ASSERT_LE (pattern.getTrack (t)->getLength(), 64) << what;
        }
    }
}

// Returns 120 cuts, 200 flip cases and 10 substitutions, 330 labelled texts in all.
std::vector<std::pair<juce::String, juce::String>> damagedTexts (const juce::String& text)
{
    std::vector<std::pair<juce::String, juce::String>> cases;
    const auto bytes = text.toStdString();
    juce::Random random (sceneSeed);

    for (int i = 1; i <= 120; ++i)
    {
        // i runs from 1 to 120 over 121 parts, so a cut is never empty and never whole. For a
        // 12100-byte text the cuts fall at 100, 200, … 12000, and a cut may split a multi-byte
        // character.
        const auto cut = bytes.size() * (size_t) i / 121;
        cases.emplace_back ("cut at " + juce::String ((int) cut), juce::String::fromUTF8 (bytes.data(), (int) cut));
    }
    for (int i = 0; i < 200; ++i)
    {
        auto damaged = bytes;
        // One to four bytes each get a random value; the same position can be hit twice.
        for (int flips = 1 + random.nextInt (4); flips > 0; --flips)
            damaged[(size_t) random.nextInt ((int) damaged.size())] = (char) random.nextInt (256);
        cases.emplace_back ("flips " + juce::String (i), juce::String::fromUTF8 (damaged.data(), (int) damaged.size()));
    }

    const std::pair<const char*, const char*> named[] = {
        { "<ExtraData>", "<ExtraDatum>" }, { "<Sequencer>", "<sequencer>" }, { "<Patterns>", "<Pattern>" },
        { "steps=\"", "steps=\"oOxX2@3#4$oOxX2@3#4$oOxX2@3#4$oOxX2@3#4$oOxX2@3#4$oOxX2@3#4$oOxX2@3#4$" },
        { "shuffle=\"", "shuffle=\"-99999" }, { "rate=\"1/16\"", "rate=\"1/0\"" }, { "value=\"On\"", "value=\"\xe2\x80\x8b\"" },
        { "<GA ", "<XX " }, { "normalVelocity=\"", "normalVelocity=\"4294967296" }, { "</Patterns>", "<Pattern/><Pattern/></Patterns>" } };
    // juce::String::replace changes every occurrence of the key, not only the first.
    for (const auto& [from, to] : named)
        cases.emplace_back (juce::String ("replaced ") + from, text.replace (from, to));
    return cases;
}
} // namespace

// sceneText also leaves the rig's own bank filled before the first load.
TEST (SceneFuzz, DamagedSceneDocumentsReadWithinLimitsAndLoadedScenesPlayFinite)
{
    TestSupport::InstrumentRig rig (48000.0, 256);
    auto& product = rig.plugin();
    const auto text = sceneText (product);
    auto& manager = product.getParameterManager();

    int read = 0;
    for (const auto& [what, damaged] : damagedTexts (text))
    {
        ScenePreset scene;
        // A false third argument makes a full read that includes patterns; texts that fail to read
        // are skipped.
        if (! scene.readFromText (damaged, &manager, false))
            continue;
        ++read;
        expectWithinLimits (scene, what);

        // The load is bracketed by begin and end on slot 0. The play head runs only during the
        // render, so each case starts stopped.
        product.beginPresetLoad (0);
        product.applyPreset (&scene, 0);
        product.endPresetLoad (&scene, 0, true);
        rig.playHead().playing = true;
        const auto out = rig.render (1024);
        rig.playHead().playing = false;
        ASSERT_TRUE (out.allFinite()) << what;
    }
    // At least some of the damage must still read, or the limit checks would never run.
    EXPECT_GT (read, 10) << "some damage leaves a readable scene";
}

TEST (SceneFuzz, DamagedPackageEntriesAndFilesLoadAsScenesWithoutHarm)
{
    PluginTests::TemporaryRoot root;
    Tamborel product;
    product.setUserDataRoot (root.folder.getChildFile ("user"));
    product.setCommonDataRoot (root.folder.getChildFile ("common"));
    product.setUp();
    const auto text = sceneText (product);

    const auto folder = root.folder.getChildFile ("scenes");
    ASSERT_TRUE (folder.createDirectory());
    ContentTests::Entries entries;
    const auto cases = damagedTexts (text);
    // Taking every fourth of the 330 cases gives 83 items, drawn from cuts, flips and
    // substitutions alike.
    for (size_t i = 0; i < cases.size(); i += 4)
    {
        const auto name = "Damaged " + juce::String ((int) i);
        entries.emplace_back (name + ".tb2scn", cases[i].second);
        ASSERT_TRUE (folder.getChildFile (name + ".tb2scn").replaceWithText (cases[i].second));
    }

    const auto package = root.folder.getChildFile ("Scene Presets.orvopkg");
    const auto& keys = ContentTests::getOtherKeys();
    // The package is signed with the other test keys' private key, and the package source below
    // checks it with the matching public key.
    ASSERT_TRUE (ContentTests::writeSignedPackage (package, ContentTests::makeZip (entries), keys.privateKey));

    ScenePackageContent packaged (product, 0, package, ".tb2scn", keys.publicKey);
    SceneDirectoryContent files (product, "User", 0, folder, ".tb2scn");
    packaged.scanItems (false);
    files.scanItems (false);
    // Both sources list every item by name, whatever its content.
    EXPECT_EQ (packaged.getNumItems(), (int) entries.size());
    EXPECT_EQ (files.getNumItems(), (int) entries.size());

    for (const auto& [name, body] : entries)
    {
        // The item name is the entry name without its extension.
        const auto itemName = name.upToLastOccurrenceOf (".", false, false);
        for (SceneContent* source : { static_cast<SceneContent*> (&packaged), static_cast<SceneContent*> (&files) })
        {
            ScenePreset scene;
            source->loadScene (scene, itemName);
            expectWithinLimits (scene, itemName);
        }
        // Listed and loaded as the browser does: a damaged item applies nothing or a scene within limits.
        for (ContentSource* source : { static_cast<ContentSource*> (&packaged), static_cast<ContentSource*> (&files) })
            if (const auto* item = source->findItem (itemName))
                source->loadItem (*item);
        // Whatever was applied, the instrument's current scene must stay within the limits.
        expectWithinLimits (product.getCurrentScene(), itemName);
    }
}
