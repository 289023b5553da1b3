#pragma once

#include "support/MessagePump.h"
#include "support/PluginTestFixtures.h"
#include "support/TextContentSources.h"

#include <gtest/gtest.h>

namespace ContentTests
{
/** A plug-in whose content settings folder is a folder of the test's root. */
class ContentTestPlugin : public PluginTests::TestPlugin
{
public:
    explicit ContentTestPlugin (const juce::File& root)
        : TestPlugin (root), settings (root.getChildFile ("settings"))
    {
    }

    juce::File getContentSettingsFolder (int) override { return settings; }

    juce::File settings;
};

/** A temporary root with a plug-in, an items folder and helpers to put item files in it. */
class ContentFixture : public ::testing::Test
{
protected:
    PluginTests::TemporaryRoot root;
    ContentTestPlugin plugin { root.folder };
    juce::File folder { root.folder.getChildFile ("items") };

    void SetUp() override { folder.createDirectory(); }

    juce::File writeItem (const juce::String& fileName, const juce::String& state,
                          const ContentItemInfo& info = {}) const
    {
        const auto file = folder.getChildFile (fileName);
        BasePlugin::writeXmlFile (*TextItemFormat::makeDocument (state, info), file);
        return file;
    }

    static juce::String stateIn (const juce::File& file)
    {
        return TextItemFormat::read (file).getProperty ("state").toString();
    }

    /** The names of the visible files of a folder, sorted. */
    static juce::StringArray fileNamesIn (const juce::File& dir, bool includeHidden = false)
    {
        juce::StringArray names;
        for (const auto& f : dir.findChildFiles (juce::File::findFiles | (includeHidden ? 0 : juce::File::ignoreHiddenFiles), false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    static juce::StringArray namesOf (const juce::Array<ContentItem*>& items)
    {
        juce::StringArray names;
        for (auto* item : items)
            names.add (item->name);
        return names;
    }

    static void pump() { TestSupport::pumpMessages (20); }
};
} // namespace ContentTests
