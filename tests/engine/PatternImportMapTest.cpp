/*
 * Tests the maps that rename a sibling source's pattern tracks into TB tracks. They cover the
 * default entries written into the import state element and how reading that element routes each
 * child to a map by its exact source code. They also check that conversion copies a pattern's
 * properties and renames its tracks, how codes and file extensions map to source indexes, and that
 * randomly damaged state still leaves every map able to convert and serialise.
 */
#include <gtest/gtest.h>

#include "engine/Pattern.h"
#include "engine/PatternImportMap.h"

#include <random>

namespace
{
// Drops the XML header and forces "\n" line endings, so the expected strings below compare byte
// for byte on every platform.
juce::String xmlOf (const juce::ValueTree& tree)
{
    auto format = juce::XmlElement::TextFormat().withoutHeader();
    format.newLineChars = "\n";
    return tree.createXml()->toString (format);
}

// Builds a pattern tree shaped like a sibling product's: shuffle, rate and author properties, a
// Dynamics child and a Tracks child holding one child per track, named by the track, with its
// steps text. The conversion tests check that these values survive.
juce::ValueTree siblingPattern (std::initializer_list<std::pair<const char*, const char*>> tracks)
{
    juce::ValueTree pattern ("Pattern");
    pattern.setProperty ("shuffle", "20", nullptr).setProperty ("rate", "1/16", nullptr).setProperty ("author", "Sib", nullptr);
    juce::ValueTree dynamics ("Dynamics");
    dynamics.setProperty ("normalVelocity", "70", nullptr);
    pattern.appendChild (dynamics, nullptr);
    juce::ValueTree trackTrees ("Tracks");
    for (const auto& [name, steps] : tracks)
    {
        juce::ValueTree t (name);
        t.setProperty ("steps", steps, nullptr);
        trackTrees.appendChild (t, nullptr);
    }
    pattern.appendChild (trackTrees, nullptr);
    return pattern;
}
} // namespace

TEST (PatternImportMap, DefaultElementIsExactlyThis)
{
    // In the expected element, each child tag is the TB target track and its from attribute is the
    // source track. KS has eleven entries, with CY fed from RD, and MV has eight identity entries.
    const PatternImportMap ks ("TB", "KS"), mv ("TB", "MV");
    const auto expected = juce::String ("<PatternImport>\n"
                                        "  <PatternImportMap from=\"KS\">\n"
                                        "    <GA from=\"GA\"/>\n    <BD from=\"BD\"/>\n    <SD from=\"SD\"/>\n    <RS from=\"RS\"/>\n"
                                        "    <CP from=\"CP\"/>\n    <LT from=\"LT\"/>\n    <MT from=\"MT\"/>\n    <HT from=\"HT\"/>\n"
                                        "    <CH from=\"CH\"/>\n    <OH from=\"OH\"/>\n    <CY from=\"RD\"/>\n"
                                        "  </PatternImportMap>\n"
                                        "  <PatternImportMap from=\"MV\">\n"
                                        "    <GA from=\"GA\"/>\n    <BD from=\"BD\"/>\n    <SD from=\"SD\"/>\n    <LT from=\"LT\"/>\n"
                                        "    <HT from=\"HT\"/>\n    <CH from=\"CH\"/>\n    <OH from=\"OH\"/>\n    <CY from=\"CY\"/>\n"
                                        "  </PatternImportMap>\n"
                                        "</PatternImport>\n");
    EXPECT_EQ (xmlOf (createPatternImportXml (ks, mv)), expected);

    // A TB-to-TB map starts with a single GA entry, and a missing key yields an empty source
    // rather than a failure.
    const PatternImportMap tb ("TB", "TB");
    EXPECT_EQ (tb.getEntries().size(), 1);
    EXPECT_EQ (tb.getSourceFor ("ga"), "GA") << "keys ignore case";
    EXPECT_EQ (tb.getSourceFor ("BD"), "");
}

TEST (PatternImportMap, ReadingTheStateElement)
{
    PatternImportMap ks ("TB", "KS"), mv ("TB", "MV"), tb ("TB", "TB");
    // readPatternImportXml fills these maps from children whose from attribute matches a source
    // code exactly.
    PatternImportMap* const maps[3] = { &ks, &mv, &tb };

    // Children from "TB", "XX" and "ks" are ignored; the maps keep their entries.
    readPatternImportXml (juce::ValueTree::fromXml ("<patternimport><PatternImportMap from=\"TB\"/><PatternImportMap from=\"XX\"/>"
                                                    "<PatternImportMap from=\"ks\"/></patternimport>"),
                          maps);
    EXPECT_EQ (ks.getEntries().size(), 11);
    EXPECT_EQ (mv.getEntries().size(), 8);
    EXPECT_EQ (tb.getEntries().size(), 1);

    // An empty "KS" map empties Kestrune's, even of GA; a child of another tag still clears.
    readPatternImportXml (juce::ValueTree::fromXml ("<PatternImport><PatternImportMap from=\"KS\"/><Other from=\"MV\"><BD from=\"SD\"/></Other></PatternImport>"),
                          maps);
    EXPECT_EQ (ks.getEntries().size(), 0);
    EXPECT_EQ (mv.getEntries().size(), 0);

    // readFromXml on one map ignores the element's from attribute, so a KS element still fills the
    // MV map. A child without a from attribute is kept as a key with an empty source.
    mv.readFromXml (juce::ValueTree::fromXml ("<PatternImportMap from=\"KS\"><CY from=\"OH\"/><BD/></PatternImportMap>"));
    EXPECT_EQ (mv.getSourceFor ("CY"), "OH");
    EXPECT_EQ (mv.getSourceFor ("BD"), "");
    EXPECT_TRUE (mv.getEntries().containsKey ("BD"));
    EXPECT_EQ (mv.getSourceCode(), "MV") << "the code is never read";

    mv.readFromXml (juce::ValueTree ("Preset"));
    EXPECT_EQ (mv.getEntries().size(), 0) << "a foreign tree clears";
}

TEST (PatternImportMap, ConvertsSiblingPatterns)
{
    const PatternImportMap ks ("TB", "KS"), mv ("TB", "MV");
    // The converted KS pattern keeps GA and BD, turns RD into CY and drops CR because no entry
    // takes it. That leaves three tracks, with CY landing at index 13 and BD at index 0 after
    // reading.
    const auto kestrune = siblingPattern ({ { "GA", "o..." }, { "BD", "o.o." }, { "RD", "oooo" }, { "CR", "O..." } });
    Pattern fromKestrune;
    fromKestrune.readFromValueTree (ks.convertPattern (kestrune));
    EXPECT_EQ (fromKestrune.tracks[13].getStepsText(), "oooo") << "RD becomes CY";
    EXPECT_EQ (fromKestrune.tracks[0].getStepsText(), "o.o.");
    EXPECT_EQ (fromKestrune.shuffle.load(), 20);
    EXPECT_EQ (fromKestrune.normalVelocity.load(), 70);
    EXPECT_EQ (fromKestrune.getItemInfo().author, "Sib");
    const auto converted = ks.convertPattern (kestrune).getChildWithName ("Tracks");
    EXPECT_FALSE (converted.getChildWithName ("CR").isValid()) << "the crash is not imported";
    EXPECT_EQ (converted.getNumChildren(), 3);
    EXPECT_EQ (kestrune.getChildWithName ("Tracks").getNumChildren(), 4) << "the source stays";

    const auto mirovan = siblingPattern ({ { "GA", "o." }, { "BD", "oo" } });
    EXPECT_FALSE (mv.convertPattern (mirovan).getChildWithName ("Tracks").getChildWithName ("CY").isValid());

    // Two targets, LC and HC, both taken from BD, each receive a copy of the BD steps, seen at
    // track indexes 5 and 7.
    PatternImportMap twice ("TB", "TB");
    juce::StringPairArray entries;
    entries.set ("GA", "GA");
    entries.set ("LC", "BD");
    entries.set ("HC", "BD");
    twice.setEntries (entries);
    Pattern both;
    both.readFromValueTree (twice.convertPattern (siblingPattern ({ { "GA", "...." }, { "BD", "o.X." } })));
    EXPECT_EQ (both.tracks[5].getStepsText(), "o.X.");
    EXPECT_EQ (both.tracks[7].getStepsText(), "o.X.");

    juce::ValueTree noTracks ("Pattern");
    noTracks.setProperty ("shuffle", 5, nullptr);
    // A pattern without a Tracks child comes back equivalent to its input.
    EXPECT_TRUE (ks.convertPattern (noTracks).isEquivalentTo (noTracks));
}

TEST (PatternImportMap, SourcesCodesExtensionsAndNames)
{
    struct Case { juce::String text; int fromCode, fromExtension; };
    // Product codes match exactly, so "ks" and "" give -1, while extensions ignore case. Both TB
    // extensions map to index 2, and an unknown or too-short extension gives -1.
    const Case cases[] = { { "KS", 0, -1 }, { "MV", 1, -1 }, { "TB", 2, -1 }, { "ks", -1, -1 }, { "", -1, -1 },
                           { ".ks2seq", -1, 0 }, { ".KS2SEQ", -1, 0 }, { ".mv2seq", -1, 1 }, { ".tb2seq", -1, 2 },
                           { ".tbptrH", -1, 2 }, { ".xx2seq", -1, -1 }, { ".k", -1, -1 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (patternSourceFromProductCode (c.text), c.fromCode) << c.text;
        EXPECT_EQ (patternSourceFromFileExtension (c.text), c.fromExtension) << c.text;
    }
    EXPECT_EQ (patternSourceProductName (0), "Kestrune 2");
    EXPECT_EQ (patternSourceProductName (1), "Mirovan 2");
    EXPECT_EQ (patternSourceProductName (2), "Tamborel 2");
    EXPECT_EQ (patternSourceProductName (-1), "");
    EXPECT_EQ (patternSourceProductName (3), "");
    // The foreign list for TB holds only the other two sources' extensions. The wildcard puts TB's
    // own extensions first.
    EXPECT_EQ (foreignPatternExtensions (2), ".ks2seq;.mv2seq");
    EXPECT_EQ (patternFileWildcard (2), ".tb2seq;.tbptrH;.ks2seq;.mv2seq");
}

TEST (PatternImportMap, CorruptedStateElementsKeepTheMapsUsable)
{
    const auto original = xmlOf (createPatternImportXml (PatternImportMap ("TB", "KS"), PatternImportMap ("TB", "MV"))).toStdString();
    // A fixed seed makes the 400 rounds of three random edits repeat the same damaged texts on
    // every run.
    std::mt19937 random (99);
    int parsed = 0;
    for (int round = 0; round < 400; ++round)
    {
        std::string text = original;
        for (int edit = 0; edit < 3; ++edit)
        {
            const size_t at = random() % text.size();
            switch (random() % 4)
            {
                case 0: text[at] = (char) (text[at] ^ (1 << (random() % 8))); break;
                // The edits flip one bit, truncate while keeping at least one character, duplicate
                // a random slice of up to 29 characters, or erase up to 9 characters.
                case 1: text.resize (std::max<size_t> (at, 1)); break;
                case 2: text.insert (at, text.substr (random() % text.size(), random() % 30)); break;
                default: text.erase (at, random() % 10); break;
            }
        }
        const auto element = juce::parseXML (juce::String (text));
        if (element == nullptr)
            continue;
        ++parsed;
        PatternImportMap ks ("TB", "KS"), mv ("TB", "MV"), tb ("TB", "TB");
        PatternImportMap* const maps[3] = { &ks, &mv, &tb };
        readPatternImportXml (juce::ValueTree::fromXml (*element), maps);
        for (auto* map : maps)
        {
            Pattern p;
            p.readFromValueTree (map->convertPattern (siblingPattern ({ { "GA", "o" }, { "BD", "o" } })));
            EXPECT_FALSE (map->createXml().createXml() == nullptr);
        }
    }
    // Requiring more than 20 parseable texts ensures the reading path is actually exercised, not
    // skipped in every round.
    EXPECT_GT (parsed, 20);
}
