#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <iterator>
#include <regex>

namespace
{
/** Where each built bundle keeps the files it carries beside its binary. */
struct Bundle
{
    const char* format;
    juce::File resources;
};

std::vector<Bundle> bundles()
{
    return { { "VST3", juce::File (TAMBOREL_VST3_BUNDLE).getChildFile ("Contents/Resources") },
             { "LV2", juce::File (TAMBOREL_LV2_FOLDER).getChildFile ("Tamborel 2.lv2") },
             { "Standalone", juce::File (TAMBOREL_STANDALONE_FOLDER).getChildFile ("Resources") } };
}
} // namespace

/** The typefaces are embedded in the binary, so their licence must reach the user with every
    bundle, naming every face the binary carries. */
TEST (BundleContents, EveryBundleCarriesTheLicenceOfEveryEmbeddedTypeface)
{
    const juce::File fonts (TAMBOREL_FONTS_FOLDER);
    const auto licence = fonts.getChildFile ("LICENSE.txt").loadFileAsString();
    ASSERT_TRUE (licence.contains ("Bitstream Vera")) << "the source licence is the DejaVu one";

    const auto faces = fonts.findChildFiles (juce::File::findFiles, false, "*.ttf");
    ASSERT_FALSE (faces.isEmpty());
    for (const auto& face : faces)
        EXPECT_TRUE (licence.contains (face.getFileName())) << face.getFileName() << " is not named in the licence";

    for (const auto& bundle : bundles())
    {
        const auto shipped = bundle.resources.getChildFile ("Licenses/DejaVu Fonts LICENSE.txt");
        ASSERT_TRUE (shipped.existsAsFile()) << bundle.format << ": no " << shipped.getFullPathName();
        EXPECT_EQ (shipped.loadFileAsString(), licence) << bundle.format;
    }
}

/** LV2 hosts list the bundle's presets by their labels: every label in its turtle files must
    have something to show, whatever the statement it labels (a preset, a port, a parameter). */
TEST (BundleContents, EveryLabelInTheLv2TurtleFilesHasText)
{
    const auto lv2 = juce::File (TAMBOREL_LV2_FOLDER).getChildFile ("Tamborel 2.lv2");
    const auto turtles = lv2.findChildFiles (juce::File::findFiles, false, "*.ttl");
    ASSERT_FALSE (turtles.isEmpty()) << "no turtle files in " << lv2.getFullPathName();

    const std::regex label (R"(rdfs:label\s)");
    const std::regex emptyLabel (R"(rdfs:label\s+""(?!"))");
    int labels = 0;
    for (const auto& turtle : turtles)
    {
        const auto text = turtle.loadFileAsString().toStdString();
        labels += (int) std::distance (std::sregex_iterator (text.begin(), text.end(), label), std::sregex_iterator());
        std::smatch match;
        EXPECT_FALSE (std::regex_search (text, match, emptyLabel))
            << turtle.getFileName() << " holds an empty label at character " << match.position (0);
    }
    EXPECT_GT (labels, 0) << "the turtle files name nothing";
}
