#pragma once

#include "engine/Tamborel.h"
#include "skin/PackageSkin.h"
#include "skin/Panel.h"
#include "support/InstrumentRender.h"

#include <cstdlib>
#include <memory>

namespace ProductSkinTests
{
/** The build tree's product package of a width (1290 or 2580). */
inline juce::File productPackage (int width)
{
    juce::File build;
    if (const auto* dir = std::getenv ("TAMBOREL_BUILD_DIR"))
        build = juce::File (dir);
    else // run by hand: build/tests/<executable>
        build = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
    return build.getChildFile ("Skins/Default/" + juce::String (width) + ".orvoskin");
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
