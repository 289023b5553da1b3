#pragma once

#include "engine/Tamborel.h"
#include "skin/PackageSkin.h"
#include "skin/Panel.h"
#include "support/InstrumentRender.h"

#include <cstdlib>
#include <memory>

namespace ProductSkinTests
{
/** The build tree: TAMBOREL_BUILD_DIR, or the folder above the test executable's when run by hand
    (build/tests/<executable>). */
inline juce::File buildTree()
{
    if (const auto* dir = std::getenv ("TAMBOREL_BUILD_DIR"))
        return juce::File (dir);
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
}

/** The build tree's product package of a width (1290 or 2580). */
inline juce::File productPackage (int width)
{
    return buildTree().getChildFile ("Skins/Default/" + juce::String (width) + ".orvoskin");
}

/** The build tree's showcase package of a width (1200 or 2400): a skin of widgets that is no
    drum-machine surface. */
inline juce::File showcasePackage (int width)
{
    return buildTree().getChildFile ("test-skins/Showcase/" + juce::String (width) + ".orvoskin");
}

/** A product package opened on a real plug-in's parameters and built, as the skin loader does. */
struct BuiltProductSkin
{
    explicit BuiltProductSkin (int width) : skin (productPackage (width), &rig.plugin().getParameterManager())
    {
        const auto description = skin.loadDescription ({});
        root.reset (skin.createComponent (Skin::findPanelElement (description)));
    }

    template <typename T>
    T* find (const juce::String& name) { return skin.findComponent<T> (name); }

    /** Bounds of a component in the root panel's coordinates. */
    juce::Rectangle<int> onRoot (juce::Component& c) const
    {
        return root->getLocalArea (c.getParentComponent(), c.getBounds());
    }

    TestSupport::InstrumentRig rig;
    PackageSkin skin;
    std::unique_ptr<juce::Component> root;
};
} // namespace ProductSkinTests
