// The factory content tool: expands the readable factory sources through a real instrument.
//
//   tamborel_factory_tool expand <source folder> <output folder>
//       Writes one folder per factory package (items, "__desc__" and the package's tag groups
//       ".filter", made from "Factory.filter" in the source folder) into the output folder; the
//       build packs and signs each into "<folder>.orvopkg".
//   tamborel_factory_tool state <source folder> <FactoryState.xml>
//       Rewrites the embedded factory state from the start-up scene.
//   tamborel_factory_tool check-state <source folder> <FactoryState.xml>
//       Fails when the file is not what the sources give.

#include "content/FilterDesign.h"
#include "content/TagsText.h"
#include "core/BasePlugin.h"
#include "core/SafeFileWriter.h"
#include "engine/FactoryContentBuilder.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
int report (const FactoryContentBuilder& builder)
{
    for (const auto& error : builder.getErrors())
        std::cerr << "tamborel_factory_tool: " << error << std::endl;
    return builder.getErrors().isEmpty() ? 0 : 1;
}

/** The tags the items of a package folder carry, in the order found. */
juce::StringArray collectItemTags (const juce::File& packageFolder)
{
    juce::StringArray tags;
    for (const auto& file : packageFolder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true))
    {
        if (file.getFileName() == "__desc__")
            continue;
        if (const auto xml = juce::parseXML (file))
            for (const auto& tag : parseTagsText (xml->getStringAttribute ("tags")))
                if (tag.isNotEmpty())
                    tags.addIfNotAlreadyThere (tag);
    }
    return tags;
}

/** Writes each package's ".filter": the factory groups with the tags its items carry. A tag no
    named group holds is an error, so every factory tag ships inside a group. */
bool writeFilterDesigns (const juce::File& sources, const juce::File& output)
{
    const auto designFile = sources.getChildFile ("Factory.filter");
    const auto design = readFilterDesignText (designFile.loadFileAsString());
    if (design.groups.isEmpty())
    {
        std::cerr << "tamborel_factory_tool: " << designFile.getFullPathName() << " holds no tag groups" << std::endl;
        return false;
    }

    bool ok = true;
    for (const auto& folderName : FactoryContentBuilder::getPackageFolderNames())
    {
        const auto folder = output.getChildFile (folderName);
        const auto tags = collectItemTags (folder);
        for (const auto& tag : tags)
            if (const auto* group = design.findGroupWithTag (tag); group == nullptr || group->name.isEmpty())
            {
                std::cerr << "tamborel_factory_tool: the tag \"" << tag << "\" of " << folderName
                          << " is in no group of " << designFile.getFileName() << std::endl;
                ok = false;
            }

        auto packageDesign = design;
        packageDesign.keepOnlyTags (tags, true);
        const auto xml = writeFilterDesign (packageDesign).createXml();
        if (xml == nullptr || ! BasePlugin::writeXmlFile (*xml, folder.getChildFile (".filter")))
        {
            std::cerr << "tamborel_factory_tool: cannot write the tag groups of " << folderName << std::endl;
            ok = false;
        }
    }
    return ok;
}

int expand (const juce::File& sources, const juce::File& output)
{
    FactoryContentBuilder builder (sources);
    const bool ok = builder.expandInto (output) && writeFilterDesigns (sources, output);
    const auto& counts = builder.getItemCounts();
    for (int i = 0; i < counts.size(); ++i)
        std::cout << counts.getAllKeys()[i] << ": " << counts.getAllValues()[i] << " items" << std::endl;
    return ok ? report (builder) : juce::jmax (1, report (builder));
}

int state (const juce::File& sources, const juce::File& target, bool checkOnly)
{
    FactoryContentBuilder builder (sources);
    const auto text = builder.createFactoryStateText();
    if (text.isEmpty())
        return juce::jmax (1, report (builder));

    if (checkOnly)
    {
        if (target.loadFileAsString() == text)
            return 0;
        std::cerr << "tamborel_factory_tool: " << target.getFullPathName()
                  << " is not what the factory sources give; rewrite it with the \"state\" command" << std::endl;
        return 1;
    }

    if (! SafeFileWriter::writeText (target, text, "\n"))
    {
        std::cerr << "tamborel_factory_tool: cannot write " << target.getFullPathName() << std::endl;
        return 1;
    }
    std::cout << target.getFullPathName() << ": " << text.getNumBytesAsUTF8() << " bytes" << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // The instrument objects post to the message thread; it never has to run here.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (args.size() == 3 && args[0] == "expand")
        return expand (cwd.getChildFile (args[1]), cwd.getChildFile (args[2]));
    if (args.size() == 3 && (args[0] == "state" || args[0] == "check-state"))
        return state (cwd.getChildFile (args[1]), cwd.getChildFile (args[2]), args[0] == "check-state");

    std::cerr << "usage: tamborel_factory_tool expand <source folder> <output folder>\n"
                 "       tamborel_factory_tool state <source folder> <FactoryState.xml>\n"
                 "       tamborel_factory_tool check-state <source folder> <FactoryState.xml>\n";
    return 2;
}
