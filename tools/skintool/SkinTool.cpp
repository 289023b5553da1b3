/*
 * Checks a layout name, a reference width and a fonts folder, then builds the layout through a
 * SkinWriter scaled to that width and returns its entries, skin name and errors. pack wraps those
 * entries in a manifest named after the skin and width and hands them to SkinPacker for signing.
 * renderPackage reopens a finished package, builds its panel component, runs the message loop
 * briefly and paints the panel into an image. Call draw before pack, and check its errors first.
 */
#include "SkinTool.h"

#include "parameters/ParameterManager.h"
#include "skin/PackageSkin.h"

namespace
{
// Loads the parameter definitions in its constructor, so the manager from createParameterManager
// is filled before anyone uses it.
struct DefinedParameters : ParameterManager
{
    DefinedParameters() { loadDefinitions (getDefinitionData(), getDefinitionSize()); }
};
} // namespace

SkinTool::Result SkinTool::draw (const juce::String& layoutName, int referenceWidth, const juce::File& fontsFolder)
{
    Result result;
    const auto layout = SkinLayouts::create (layoutName);
    if (layout == nullptr)
    {
        result.errors.add ("unknown layout \"" + layoutName + "\" (known: " + SkinLayouts::getNames().joinIntoString (", ") + ")");
        return result;
    }
    // The float casts below keep the scale fractional: with a base width of 1000, a width of 1075
    // gives 1.075, not 1.
    if (referenceWidth < 100 || referenceWidth > 20000)
    {
        result.errors.add ("the reference width " + juce::String (referenceWidth) + " is out of 100 ... 20000");
        return result;
    }
    const SkinFonts fonts (fontsFolder);
    // Font errors replace all other errors, and the layout is never built without a complete set
    // of fonts.
    if (! fonts.isComplete())
    {
        result.errors = fonts.getErrors();
        return result;
    }

    SkinWriter writer (fonts, (float) referenceWidth / (float) layout->getBaseWidth());
    layout->build (writer);
    // Entries are returned even when the layout reported errors, so callers must check errors
    // before packing.
    result.errors = writer.getErrors();
    result.entries = writer.getEntries();
    result.skinName = layout->getSkinName();
    return result;
}

bool SkinTool::pack (const Result& skin, int referenceWidth, const juce::String& privateKey, juce::MemoryBlock& package)
{
    SkinPacker::Manifest manifest;
    // The width in the name tells sizes apart, for example "Default 1075".
    manifest.name = skin.skinName + " " + juce::String (referenceWidth);
    manifest.author = "Orvo Group";
    return SkinPacker::buildPackage (skin.entries, manifest, privateKey, package);
}

juce::String SkinTool::readPrivateKey (const juce::File& keyFolder)
{
    return keyFolder.getChildFile ("package.private").loadFileAsString().trim();
}

std::unique_ptr<ParameterManager> SkinTool::createParameterManager()
{
    return std::make_unique<DefinedParameters>();
}

juce::Image SkinTool::renderPackage (const juce::File& package, ParameterManager& manager)
{
    PackageSkin skin (package, &manager);
    const auto panelElement = Skin::findPanelElement (skin.loadDescription ({}));
    if (! panelElement.isValid())
        return {};
    std::unique_ptr<juce::Component> panel (skin.createComponent (panelElement));
    if (panel == nullptr || panel->getWidth() < 1 || panel->getHeight() < 1)
        return {};
    // Decorations move their controls into place on a later message; let them.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // A cleared ARGB software image holds its pixels in memory, ready for PNG encoding.
    juce::Image image (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    panel->paintEntireComponent (g, true);
    return image;
}
