#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <iostream>
#include <iterator>
#include <regex>
#include <string>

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
/** The binary each format loads or runs. */
struct Binary
{
    const char* format;
    juce::File file;
};

std::vector<Binary> binaries()
{
    const auto libraryIn = [] (const juce::File& folder) {
        const auto found = folder.findChildFiles (juce::File::findFiles, false, "*.so");
        return found.isEmpty() ? folder.getChildFile ("(no library)") : found.getFirst();
    };
    return { { "VST3", libraryIn (juce::File (TAMBOREL_VST3_BUNDLE).getChildFile ("Contents/x86_64-linux")) },
             { "LV2", libraryIn (juce::File (TAMBOREL_LV2_FOLDER).getChildFile ("Tamborel 2.lv2")) },
             { "Standalone", juce::File (TAMBOREL_STANDALONE_FOLDER).getChildFile ("Tamborel 2") } };
}

/** The binary's symbols that belong to the Standalone's window: the product's window and JUCE's
    Standalone window and plug-in holder that it is made of. */
juce::StringArray standaloneWindowSymbols (const juce::File& binary)
{
    juce::ChildProcess nm;
    juce::StringArray found;
    if (! nm.start (juce::StringArray { TAMBOREL_NM, "--demangle", "--defined-only", binary.getFullPathName() }))
    {
        ADD_FAILURE() << TAMBOREL_NM << " did not start";
        return found;
    }
    const auto symbols = juce::StringArray::fromLines (nm.readAllProcessOutput());
    EXPECT_EQ (nm.getExitCode(), 0u) << "nm could not read " << binary.getFullPathName();
    EXPECT_GT (symbols.size(), 1000) << "no symbol table in " << binary.getFullPathName();
    const std::regex window (R"(\b(StandaloneWindow|StandaloneFilterWindow|StandalonePluginHolder)\b)");
    for (const auto& symbol : symbols)
        if (symbol.contains ("Standalone") && std::regex_search (symbol.toStdString(), window))
            found.add (symbol);
    return found;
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

/** The Standalone's window is the Standalone's alone: the libraries that hosts load carry none of
    its code or of the objects it makes when the library loads. The Standalone has it, which shows
    the symbols were read. */
TEST (BundleContents, OnlyTheStandaloneCarriesTheStandalonesWindow)
{
    for (const auto& binary : binaries())
    {
        ASSERT_TRUE (binary.file.existsAsFile()) << binary.format << ": no " << binary.file.getFullPathName();
        const auto found = standaloneWindowSymbols (binary.file);
        std::cout << binary.format << ": " << found.size() << " symbols of the Standalone's window\n";
        if (juce::String (binary.format) == "Standalone")
        {
            EXPECT_FALSE (found.isEmpty()) << "the Standalone has no window of its own";
            continue;
        }
        juce::String firstFew;
        for (int i = 0; i < juce::jmin (5, found.size()); ++i)
            firstFew << "\n  " << found[i];
        EXPECT_TRUE (found.isEmpty()) << binary.format << " carries " << found.size() << " symbols of the Standalone's window:" << firstFew;
    }
}
