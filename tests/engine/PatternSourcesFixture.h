#pragma once

#include "engine/PatternBank.h"
#include "engine/PatternContentHost.h"
#include "engine/PatternImportMap.h"
#include "support/MessagePump.h"
#include "support/PluginTestFixtures.h"

#include <gtest/gtest.h>

namespace PatternSourceTests
{
/** A plug-in of the framework that serves the pattern sources as the drum machine does: a bank
    of 48 patterns with a selected slot, a backup bank, the three import maps, and a patterns
    folder and extension for the patterns kind. It counts what the sources ask of it. */
class PatternPlugin : public PluginTests::TestPlugin, public PatternContentHost
{
public:
    explicit PatternPlugin (const juce::File& root)
        : TestPlugin (root), patternsFolder (root.getChildFile ("patterns"))
    {
        patternsFolder.createDirectory();
    }

    juce::String getProductCode() const override { return "TB"; }
    juce::File getUserPresetsFolder (int kind) override { return kind == 3 ? patternsFolder : juce::File(); }
    juce::String getPresetFileExtension (int kind) override { return kind == 3 ? ".tb2seq" : juce::String(); }

    BasePlugin& getPatternPlugin() override { return *this; }

    void loadPatternIntoSelectedSlot (const Pattern& pattern) override
    {
        bank.getPattern (selected).copyFrom (pattern);
        backup.getPattern (selected).copyFrom (pattern);
        ++patternsLoaded;
    }

    void setSelectedPatternItemInfo (const ContentItemInfo& info) override
    {
        for (auto* pattern : { &bank.getPattern (selected), &backup.getPattern (selected) })
            pattern->setItemInfo (info);
        ++infoChanges;
    }

    const Pattern& getSelectedPattern() override { return bank.getPattern (selected); }
    const PatternImportMap& getPatternImportMap (int source) override { return maps[(size_t) juce::jlimit (0, 2, source)]; }

    Pattern& current() { return bank.getPattern (selected); }

    juce::File patternsFolder;
    PatternBank bank { "" };
    PatternBank backup { "PatternsBackup" };
    std::array<PatternImportMap, 3> maps { { { "TB", "KS" }, { "TB", "MV" }, { "TB", "TB" } } };
    int selected = 5;
    int patternsLoaded = 0, infoChanges = 0;
};

/** A temporary root with the plug-in. */
class PatternSourcesFixture : public ::testing::Test
{
protected:
    PluginTests::TemporaryRoot root;
    PatternPlugin plugin { root.folder };

    static void pump() { TestSupport::pumpMessages(); }

    /** A file of the given text below the root. */
    juce::File writeFile (const juce::String& relativePath, const juce::String& text) const
    {
        const auto file = root.folder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    static juce::StringArray visibleFileNames (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }
};

/** A pattern document text: the steps of BD and GA, with optional extra attributes. */
inline juce::String patternText (const juce::String& bdSteps, const juce::String& extraAttributes = {},
                                 const juce::String& gaSteps = {})
{
    const auto ga = gaSteps.isNotEmpty() ? gaSteps : juce::String::repeatedString (".", bdSteps.length());
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Pattern shuffle=\"20\" rate=\"1/8\" modifier=\"Dotted\""
           + extraAttributes + "><Dynamics normalVelocity=\"70\" accentedVelocity=\"110\" globalAccentBoost=\"10\"/>"
           + "<Tracks><GA steps=\"" + ga + "\"/><BD steps=\"" + bdSteps + "\"/></Tracks></Pattern>\r\n";
}
} // namespace PatternSourceTests
