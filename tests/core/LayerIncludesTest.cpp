#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

// Layers include downwards only. The source tree is read as it is, so a new file that reaches
// upwards fails here before it becomes a cycle.
namespace
{
struct LayerRule
{
    const char* folder;
    std::vector<const char*> forbiddenFolders;
};

juce::StringArray upwardIncludes (const LayerRule& rule)
{
    juce::StringArray found;
    const juce::File root = juce::File (TAMBOREL_SOURCE_DIR).getChildFile ("src").getChildFile (rule.folder);
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*.h;*.cpp", juce::File::findFiles))
    {
        juce::StringArray lines;
        lines.addLines (entry.getFile().loadFileAsString());
        for (const auto& line : lines)
        {
            const auto text = line.trim();
            if (! text.startsWith ("#include \""))
                continue;
            const auto path = text.fromFirstOccurrenceOf ("\"", false, false);
            for (const auto* folder : rule.forbiddenFolders)
                if (path.startsWith (juce::String (folder) + "/"))
                    found.add (entry.getFile().getRelativePathFrom (root) + ": " + text);
        }
    }
    return found;
}
} // namespace

TEST (LayerIncludes, LowerLayersNeverIncludeTheLayersAboveThem)
{
    const std::vector<LayerRule> rules {
        // The plug-in base talks to its editor through core/PluginEditorInterface.h.
        { "core", { "gui", "skin", "browser", "dmeditor", "host" } },
        { "parameters", { "core", "gui", "content", "skin", "browser", "dmeditor", "host", "engine" } },
        // The voices derive from dsp/voices/DrumMachineInstrument, which owns the channel strip.
        { "dsp", { "core", "gui", "content", "skin", "browser", "dmeditor", "host", "engine" } },
        // Content sources filter by content/FilterDesign; the browser only edits designs.
        { "content", { "gui", "skin", "browser", "dmeditor", "host", "engine" } },
        // The drum map's save dialog is core/SaveFileChooser; the product's plug-in class alone
        // makes its editor (dmeditor).
        { "engine", { "gui", "skin", "browser", "host" } },
    };

    for (const auto& rule : rules)
    {
        ASSERT_TRUE (juce::File (TAMBOREL_SOURCE_DIR).getChildFile ("src").getChildFile (rule.folder).isDirectory())
            << rule.folder;
        const auto found = upwardIncludes (rule);
        EXPECT_TRUE (found.isEmpty()) << rule.folder << " includes upwards:\n" << found.joinIntoString ("\n");
    }
}
