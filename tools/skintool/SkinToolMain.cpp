// The skin tool: draws a skin layout at a reference width, packs and signs it.
//
//   tamborel_skin_tool <layout> <reference width> <fonts folder> <key folder> <output .orvoskin>
//       [--unpacked <folder>]   also writes the package's entries as files, to look at
//       [--preview <png>]       also builds the package's main panel with the real widgets and
//                               writes a picture of it
//
// The build runs it for Skins/Default/<width>.orvoskin. The same arguments always give the same
// bytes.

#include "SkinTool.h"
#include "parameters/ParameterManager.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    auto option = [&args] (const char* name) {
        juce::File file;
        if (const int i = args.indexOf (name); i >= 0 && i + 1 < args.size())
        {
            file = juce::File::getCurrentWorkingDirectory().getChildFile (args[i + 1]);
            args.removeRange (i, 2);
        }
        return file;
    };
    const auto unpacked = option ("--unpacked");
    const auto preview = option ("--preview");

    if (args.size() != 5)
    {
        std::cerr << "usage: tamborel_skin_tool <layout> <reference width> <fonts folder> <key folder> <output>"
                     " [--unpacked <folder>] [--preview <png>]\nlayouts: "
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

    if (preview != juce::File())
    {
        const auto manager = SkinTool::createParameterManager();
        const auto image = SkinTool::renderPackage (output, *manager);
        juce::FileOutputStream out (preview);
        if (! image.isValid() || ! out.openedOk() || ! out.setPosition (0) || ! out.truncate().wasOk()
            || ! juce::PNGImageFormat().writeImageToStream (image, out))
        {
            std::cerr << "tamborel_skin_tool: cannot write the preview " << preview.getFullPathName() << std::endl;
            return 1;
        }
    }

    std::cout << output.getFullPathName() << ": " << package.getSize() << " bytes, " << skin.entries.size()
              << " entries" << std::endl;
    return 0;
}
