// The skin tool: draws a skin layout at a reference width, packs and signs it.
//
//   tamborel_skin_tool <layout> <reference width> <fonts folder> <key folder> <output .orvoskin>
//       [--unpacked <folder>]   also writes the package's entries as files, to look at
//
// The build runs it for Skins/Default/<width>.orvoskin. The same arguments always give the same
// bytes.

#include "SkinTool.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::File unpacked;
    if (const int i = args.indexOf ("--unpacked"); i >= 0 && i + 1 < args.size())
    {
        unpacked = juce::File::getCurrentWorkingDirectory().getChildFile (args[i + 1]);
        args.removeRange (i, 2);
    }

    if (args.size() != 5)
    {
        std::cerr << "usage: tamborel_skin_tool <layout> <reference width> <fonts folder> <key folder> <output>"
                     " [--unpacked <folder>]\nlayouts: "
                  << SkinLayouts::getNames().joinIntoString (", ") << std::endl;
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const int width = args[1].getIntValue();
    const auto skin = SkinTool::draw (args[0], width, cwd.getChildFile (args[2]));
    for (const auto& error : skin.errors)
        std::cerr << "tamborel_skin_tool: " << error << std::endl;
    if (! skin.errors.isEmpty())
        return 1;

    const auto privateKey = SkinTool::readPrivateKey (cwd.getChildFile (args[3]));
    juce::MemoryBlock package;
    if (privateKey.isEmpty() || ! SkinTool::pack (skin, width, privateKey, package))
    {
        std::cerr << "tamborel_skin_tool: no usable private key in " << args[3] << std::endl;
        return 1;
    }

    const auto output = cwd.getChildFile (args[4]);
    if (! output.getParentDirectory().createDirectory() || ! output.replaceWithData (package.getData(), package.getSize()))
    {
        std::cerr << "tamborel_skin_tool: cannot write " << output.getFullPathName() << std::endl;
        return 1;
    }

    if (unpacked != juce::File())
    {
        unpacked.createDirectory();
        for (const auto& entry : skin.entries)
            unpacked.getChildFile (entry.name).replaceWithData (entry.data.getData(), entry.data.getSize());
    }

    std::cout << output.getFullPathName() << ": " << package.getSize() << " bytes, " << skin.entries.size()
              << " entries" << std::endl;
    return 0;
}
