// The product skin tool: draws the product's skin at one reference width and writes it as a folder
// (description, film strips, fonts), as a signed package, and on request as a preview picture of
// the surface built by the real widgets.
//
//   tamborel_product_skin <width 1290|2580> <output folder> [--pack <key folder> <package file>]
//                         [--preview <png file>]
//
// It fails (exit code 1, nothing packed) when a text of the skin is smaller than 9 reference
// pixels or overflows its box.

#include "ProductLayout.h"

#include "TamborelData.h"
#include "skin/Skin.h"
#include "skin/SkinPacker.h"

#include <iostream>

namespace
{
// Prints the message on the error stream after the tool's name and returns exit code 1, so main
// can end with "return fail (...)".
int fail (const juce::String& message)
{
    std::cerr << "tamborel_product_skin: " << message << std::endl;
    return 1;
}

/** The skin as the written folder holds it, for the preview. */
class FolderSkin : public Skin
{
public:
    // Passes nullptr to the Skin base and serves every entry straight from the written folder, so
    // the preview shows what is on disk rather than what is still in memory.
    explicit FolderSkin (const juce::File& f) : Skin (nullptr), folder (f) {}
    juce::Image getImage (const juce::String& name) override { return juce::ImageCache::getFromFile (folder.getChildFile (name)); }
    bool hasEntry (const juce::String& name) override { return folder.getChildFile (name).existsAsFile(); }
    juce::String getText (const juce::String& name) override { return folder.getChildFile (name).loadFileAsString(); }
    juce::ValueTree getDescription (const juce::String&) override
    {
        // The name argument is ignored: the description is always read from Tamborel.orvogui, and
        // a missing or unparsable file gives an empty ValueTree.
        auto xml = juce::parseXML (folder.getChildFile ("Tamborel.orvogui"));
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }
    void readEntry (const juce::String& name, juce::MemoryBlock& block) override
    {
        folder.getChildFile (name).loadFileAsData (block);
    }

private:
    juce::File folder;
};

// Clears the folder first so no entry from an earlier run survives. It then fills entries in a
// fixed order (the description, the writer's images in getImageOrder, the two fonts) and writes
// each one as a file; main hands the same entries to the packer. Returns false at the first
// failure, leaving the folder partly written.
bool writeFolder (ProductSkin::SkinWriter& writer, const juce::XmlElement& description, const juce::File& folder,
                  std::vector<SkinPacker::Entry>& entries)
{
    folder.deleteRecursively();
    if (! folder.createDirectory())
        return false;

    SkinPacker::Entry gui { "Tamborel.orvogui", {} };
    {
        juce::MemoryOutputStream out (gui.data, false);
        description.writeTo (out);
    }
    entries.push_back (gui);
    for (const auto& name : writer.getImageOrder())
    {
        SkinPacker::Entry e { name, {} };
        juce::MemoryOutputStream out (e.data, false);
        juce::PNGImageFormat png;
        if (! png.writeImageToStream (writer.getImages().at (name), out))
            return false;
        // The flush trims e.data to the encoded size before e is copied; the stream is still alive
        // at push_back, so without it the copy could carry the block's spare capacity.
        out.flush();
        entries.push_back (e);
    }
    entries.push_back ({ "DejaVuSans.ttf", juce::MemoryBlock (TamborelData::DejaVuSans_ttf, (size_t) TamborelData::DejaVuSans_ttfSize) });
    entries.push_back ({ "DejaVuSans-Bold.ttf",
                         juce::MemoryBlock (TamborelData::DejaVuSansBold_ttf, (size_t) TamborelData::DejaVuSansBold_ttfSize) });
    for (const auto& e : entries)
        if (! folder.getChildFile (e.name).replaceWithData (e.data.getData(), e.data.getSize()))
            return false;
    return true;
}

// Builds the real widget tree from the written folder, sets the visibility of named panels step by
// step and saves a PNG snapshot. Later steps override earlier ones, so the TAMBOREL_PREVIEW_SHOW
// list has the last word; names that match no component are skipped.
bool writePreview (const juce::File& folder, const juce::File& target)
{
    FolderSkin skin (folder);
    const auto description = skin.loadDescription ({});
    std::unique_ptr<juce::Component> root (skin.createComponent (Skin::findPanelElement (description)));
    // When no component is created the preview fails before any file is touched.
    if (root == nullptr)
        return false;
    // Show what the product shows at start: the Synth view and the internal sequencer in Draw mode.
    for (const auto* hidden : { "StripPanel", "Triggers Panel", "Master Bus Panel", "External Bottom Panel", "Pattern Host Panel",
                                "Pattern Tap Mode Panel", "Pattern Randomize Mode Panel", "Seq Drag Panel", "Flam Panel", "Sub Panel",
                                "Bus 1 Panel Alt", "Bus 2 Panel Alt", "Bus 1 Setup Panel", "Insert Type Light", "Insert Type Dark",
                                "Pattern Editor Placeholder", "Pattern Editor Tracks Placeholder", "Pattern Drag Placeholder" })
        if (auto* c = skin.findComponent<juce::Component> (hidden))
            c->setVisible (false);
    // One effect per bus, one alternative of each effect's sub-panels, the first instrument's strip.
    for (const auto* fx : { "EQ 1", "EQ 2", "Delay", "Reverb", "Bit Crusher", "Dynamics 1", "Dynamics 2", "Filter" })
        if (auto* c = skin.findComponent<juce::Component> (juce::String (fx) + " Panel"))
            c->setVisible (false);
    for (const auto* sub : { "Delay Sync Panel", "Compressor 1 Panel", "Compressor 2 Panel", "Filter LFO Panel", "Filter LFO Sync Panel" })
        if (auto* c = skin.findComponent<juce::Component> (sub))
            c->setVisible (false);
    for (const auto* strip : { "Laser Gun", "Snare Drum", "Rim Shot", "Hand Clap", "Low Conga", "Mid Conga", "Hi Conga", "Low Tom", "Mid Tom",
                               "Hi Tom", "Closed Hi Hat", "Open Hi Hat", "Cymbal", "Claves", "Maracas", "Cow Bell" })
        if (auto* c = skin.findComponent<juce::Component> (juce::String (strip) + " Strip Panel"))
            c->setVisible (false);
    // With TAMBOREL_PREVIEW_EXPANDED set to any non-empty value, the two bus panels and the
    // distortion and chorus panels are hidden and the next step shows the buses' Alt panels
    // instead; both tests read the same variable.
    if (juce::SystemStats::getEnvironmentVariable ("TAMBOREL_PREVIEW_EXPANDED", {}).isNotEmpty())
        for (const auto* name : { "Bus 1 Panel", "Bus 2 Panel", "Distortion Panel", "Chorus Panel" })
            if (auto* c = skin.findComponent<juce::Component> (name))
                c->setVisible (false);
    if (juce::SystemStats::getEnvironmentVariable ("TAMBOREL_PREVIEW_EXPANDED", {}).isNotEmpty())
        for (const auto* name : { "Bus 1 Panel Alt", "Bus 2 Panel Alt" })
            if (auto* c = skin.findComponent<juce::Component> (name))
                c->setVisible (true);
    // Hides the Alt panel of each effect and sub-panel, including those whose main panel was
    // hidden above.
    for (const auto* name : { "EQ 1 Panel Alt", "EQ 2 Panel Alt", "Delay Panel Alt", "Reverb Panel Alt", "Bit Crusher Panel Alt",
                              "Dynamics 1 Panel Alt", "Dynamics 2 Panel Alt", "Filter Panel Alt", "Delay Sync Panel Alt",
                              "Compressor 1 Panel Alt", "Compressor 2 Panel Alt", "Filter LFO Panel Alt" })
        if (auto* c = skin.findComponent<juce::Component> (name))
            c->setVisible (false);
    // TAMBOREL_PREVIEW_VIEW names a component to show in place of the Synthesis Panel; the
    // Synthesis Panel is hidden only when that name is found.
    const auto view = juce::SystemStats::getEnvironmentVariable ("TAMBOREL_PREVIEW_VIEW", {});
    if (view.isNotEmpty())
        if (auto* shown = skin.findComponent<juce::Component> (view))
        {
            if (auto* synth = skin.findComponent<juce::Component> ("Synthesis Panel"))
                synth->setVisible (false);
            shown->setVisible (true);
        }
    // Takes semicolon-separated names such as "Flam Panel;Sub Panel". Hiding runs before showing,
    // so a name in both lists ends up visible.
    for (const auto& name : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("TAMBOREL_PREVIEW_HIDE", {}), ";", ""))
        if (auto* c = skin.findComponent<juce::Component> (name))
            c->setVisible (false);
    for (const auto& name : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("TAMBOREL_PREVIEW_SHOW", {}), ";", ""))
        if (auto* c = skin.findComponent<juce::Component> (name))
            c->setVisible (true);
    auto area = root->getLocalBounds();
    // A part of the surface only, "x,y,w,h" in pixels of the package.
    const auto crop = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("TAMBOREL_PREVIEW_CROP", {}), ",", "");
    // Any other count of comma-separated values, including an unset variable, keeps the whole
    // surface. The rectangle is clipped to the root's bounds, so "0,0,5000,100" on a surface 1290
    // wide gives 1290 by 100.
    if (crop.size() == 4)
        area = area.getIntersection ({ crop[0].getIntValue(), crop[1].getIntValue(), crop[2].getIntValue(), crop[3].getIntValue() });
    // The snapshot is taken at scale 1, so the PNG has one pixel per package pixel.
    const auto image = root->createComponentSnapshot (area, true, 1.0f);
    // The file is deleted first because a JUCE FileOutputStream opened on an existing file writes
    // after its old contents.
    target.deleteFile();
    juce::FileOutputStream out (target);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace

// Reads the width and the output folder and builds the description at factor 1 (1290) or 2 (2580).
// It stops before writing anything if a text check recorded an error, then writes the folder and
// runs the options from left to right.
int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    if (args.size() < 2 || (args[0] != "1290" && args[0] != "2580"))
        return fail ("usage: tamborel_product_skin <1290|2580> <output folder> [--pack <key folder> <package>] [--preview <png>]");

    // Only "1290" and "2580" pass the check above, so the factor is 1 or 2.
    const int factor = args[0] == "1290" ? 1 : 2;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // A relative path is resolved against the current directory; an absolute one is used as given.
    const auto folder = cwd.getChildFile (args[1]);

    ProductSkin::SkinWriter writer (factor);
    const auto description = ProductSkin::buildProductDescription (writer);
    if (! writer.getErrors().isEmpty())
        return fail ("text of the skin does not read:\n  " + writer.getErrors().joinIntoString ("\n  "));

    std::vector<SkinPacker::Entry> entries;
    if (! writeFolder (writer, *description, folder, entries))
        return fail ("cannot write " + folder.getFullPathName());

    // Options may repeat and come in any order, and i skips past each option's operands. An option
    // without enough operands falls through to the unknown-argument error. A failure after an
    // earlier option leaves that option's output in place.
    for (int i = 2; i < args.size(); ++i)
    {
        if (args[i] == "--pack" && i + 2 < args.size())
        {
            // The signing key is the trimmed content of package.private in the key folder; a
            // missing or empty file gives an empty key, and the pack fails.
            const auto key = cwd.getChildFile (args[i + 1]).getChildFile ("package.private").loadFileAsString().trim();
            SkinPacker::Manifest manifest;
            // The manifest name carries the width, for example "Default 2580".
            manifest.name = "Default " + args[0];
            if (key.isEmpty() || ! SkinPacker::writePackage (entries, manifest, key, cwd.getChildFile (args[i + 2])))
                return fail ("cannot pack " + args[i + 2]);
            i += 2;
        }
        else if (args[i] == "--preview" && i + 1 < args.size())
        {
            // The preview reads the folder written above, not the in-memory writer.
            if (! writePreview (folder, cwd.getChildFile (args[i + 1])))
                return fail ("cannot write the preview " + args[i + 1]);
            ++i;
        }
        else
            return fail ("unknown argument " + args[i]);
    }
    return 0;
}
