/*
 * Maps a command-line name to a layout through a fixed table. create builds a new layout or
 * returns null, and getNames lists the table's names in order.
 */
#include "SkinLayout.h"

#include "ProductSkinLayout.h"
#include "ShowcaseLayout.h"

namespace
{
struct LayoutMaker
{
    const char* name;
    std::unique_ptr<SkinLayout> (*make)();
};

template <typename LayoutType>
std::unique_ptr<SkinLayout> makeLayout()
{
    return std::make_unique<LayoutType>();
}

// One line per layout.
const LayoutMaker layoutMakers[] = {
    { "showcase", &makeLayout<ShowcaseLayout> },
    { "product", &makeLayout<ProductSkinLayout> },
};
} // namespace

std::unique_ptr<SkinLayout> SkinLayouts::create (const juce::String& name)
{
    // Names are matched exactly, and the first match wins.
    for (const auto& maker : layoutMakers)
        if (name == maker.name)
            return maker.make();
    return nullptr;
}

juce::StringArray SkinLayouts::getNames()
{
    juce::StringArray names;
    for (const auto& maker : layoutMakers)
        names.add (maker.name);
    return names;
}
