/*
 * Checks that a factory filter design is read only from a signed package entry whose path is
 * exactly ".filter", and that a directory source or no source at all gives an empty design. The
 * fixture writes each set of entries into a new signed package file under a temporary root. It
 * then opens that file through the test plugin with the matching public key. Each case reads the
 * design with loadFactoryFilterDesign and compares the group names joined with commas.
 */
#include "content/FilterDesign.h"

#include "support/PackageTestKeys.h"
#include "support/PluginTestFixtures.h"
#include "support/TextContentSources.h"
#include "support/TextPackageContent.h"

#include <gtest/gtest.h>

using namespace ContentTests;

namespace
{
const char* const designText = "<Filter name=\"Factory\"><group name=\"Genre\" tags=\"House|Techno\"/>"
                               "<group name=\"Mood\" tags=\"Dark\" all=\"1\"/></Filter>";

class FactoryFilterDesignTest : public ::testing::Test
{
protected:
    PluginTests::TemporaryRoot root;
    PluginTests::TestPlugin plugin { root.folder };
    const KeyPair& keys = getTestKeys();

    // The counter gives each package its own file name (Factory1.orvopkg, Factory2.orvopkg, and so
    // on), so repeated calls within one test never reuse a file.
    std::unique_ptr<TextPackageContent> makePackage (const Entries& entries)
    {
        const auto file = root.folder.getChildFile ("Factory" + juce::String (++packages) + ".orvopkg");
        EXPECT_TRUE (writeSignedPackage (file, makeZip (entries), keys.privateKey));
        return std::make_unique<TextPackageContent> (plugin, file, keys.publicKey);
    }

    int packages = 0;
};
} // namespace

TEST_F (FactoryFilterDesignTest, ReadsOnlyTheEntryNamedExactlyDotFilter)
{
    struct Case
    {
        Entries entries;
        const char* expectedGroups;
    };
    // Only the first case holds an entry named exactly ".filter" with a valid document. The rest
    // change the letter case, folder or prefix of the path, or give empty, non-XML or
    // lowercase-root text, and each must yield no groups.
    const Case cases[] = {
        { { { "__desc__", "<Package/>" }, { "A.txi", "<Item/>" }, { ".filter", designText } }, "Genre,Mood" },
        { { { "__desc__", "<Package/>" }, { "A.txi", "<Item/>" } }, "" },
        { { { ".Filter", designText } }, "" },
        { { { "Sub/.filter", designText } }, "" },
        { { { "x.filter", designText } }, "" },
        { { { ".filter", "" } }, "" },
        { { { ".filter", "not a document" } }, "" },
        { { { ".filter", "<filter><group name=\"G\" tags=\"a\"/></filter>" } }, "" },
    };
    for (const auto& c : cases)
    {
        auto package = makePackage (c.entries);
        const auto design = loadFactoryFilterDesign (package.get());
        EXPECT_EQ (design.getGroupNames().joinIntoString (","), c.expectedGroups);
    }

    // A fresh package from the first case checks more than the names: the root's name attribute is
    // read, and all="1" on Mood reads as All.
    auto package = makePackage (cases[0].entries);
    const auto design = loadFactoryFilterDesign (package.get());
    EXPECT_EQ (design.name, "Factory");
    ASSERT_EQ (design.groups.size(), 2);
    EXPECT_EQ (design.groups[1].tagsOperator, TagsOperator::All);
}

TEST_F (FactoryFilterDesignTest, OtherSourcesGiveAnEmptyDesign)
{
    // A directory holding a valid ".filter" file still gives no groups, and a null source is
    // accepted and gives an empty design.
    const auto folder = root.folder.getChildFile ("User");
    folder.createDirectory();
    folder.getChildFile (".filter").replaceWithText (designText);
    TextDirectoryContent directory (plugin, folder);
    EXPECT_TRUE (loadFactoryFilterDesign (&directory).groups.isEmpty());
    EXPECT_TRUE (loadFactoryFilterDesign (nullptr).groups.isEmpty());
}
