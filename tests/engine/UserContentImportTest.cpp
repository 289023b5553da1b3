// Files brought into the product's user folders: names taken by listed items in other letters.

#include <gtest/gtest.h>

#include "content/ContentItem.h"
#include "content/ContentSource.h"
#include "engine/FactoryContentBuilder.h"
#include "engine/Tamborel.h"
#include "parameters/ParameterManager.h"
#include "support/MessagePump.h"
#include "support/PluginTestFixtures.h"

#include <cstdlib>

namespace
{
constexpr int bassDrumKind = 4;

juce::File buildPackage (const juce::String& kindName)
{
    const auto* buildDir = std::getenv ("TAMBOREL_BUILD_DIR");
    return juce::File (buildDir != nullptr ? buildDir : "").getChildFile ("packages").getChildFile (kindName + ".orvopkg");
}

/** The product as installed: the build's factory packages in its data folders, its content
    sources made as the host adapter makes them. */
struct UserContentImportTest : ::testing::Test
{
    void SetUp() override
    {
        const auto presets = root.folder.getChildFile ("common").getChildFile ("Presets");
        ASSERT_TRUE (presets.createDirectory());
        for (const auto& name : FactoryContentBuilder::getPackageFolderNames())
            ASSERT_TRUE (buildPackage (name).copyFileTo (presets.getChildFile (name + ".orvopkg"))) << name;

        product.setUserDataRoot (root.folder.getChildFile ("user"));
        product.setCommonDataRoot (root.folder.getChildFile ("common"));
        product.setUp();
        product.createContentSources();
    }

    ContentSource& user (int kind)
    {
        auto* source = product.getUserContentSource (kind);
        EXPECT_NE (source, nullptr) << kind;
        return *source;
    }

    PluginTests::TemporaryRoot root;
    PluginTests::TemporaryRoot outside;
    Tamborel product;
};
} // namespace

TEST_F (UserContentImportTest, AnImportedNameTakenInOtherLettersIsNumberedIgnoringLetterCase)
{
    auto& presets = user (bassDrumKind);
    const auto extension = product.getPresetFileExtension (bassDrumKind);
    ASSERT_TRUE (presets.saveItem ("Kick"));
    TestSupport::pumpMessages();
    ASSERT_EQ (presets.getItemNames(), juce::StringArray ({ "Kick" }));

    const auto folder = product.getUserPresetsFolder (bassDrumKind);
    const auto file = folder.getChildFile ("Kick" + extension);
    ASSERT_TRUE (file.existsAsFile());
    const auto lower = outside.folder.getChildFile ("kick" + extension);
    ASSERT_TRUE (file.copyFileTo (lower));
    const auto numbered = outside.folder.getChildFile ("KICK (1)" + extension);
    ASSERT_TRUE (file.copyFileTo (numbered));

    // Each import lands beside the listed items under a name none of them has in any letters.
    struct Case
    {
        juce::File file;
        const char* expected;
    };
    const Case cases[] = { { lower, "kick (1)" }, { lower, "kick (2)" }, { numbered, "KICK (1) (1)" }, { numbered, "KICK (1) (2)" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (presets.importFile (c.file), juce::String (c.expected)) << c.file.getFileName();
        TestSupport::pumpMessages();
    }
    EXPECT_EQ (presets.getNumItems(), 5);
    for (const auto& c : cases)
        EXPECT_TRUE (folder.getChildFile (c.expected + extension).existsAsFile()) << c.expected;
    EXPECT_TRUE (file.existsAsFile()) << "the listed item keeps its file";
}
