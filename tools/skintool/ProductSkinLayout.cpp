#include "ProductSkinLayout.h"

#include "ProductLayout.h"

#include <cmath>

void ProductSkinLayout::build (SkinWriter& writer) const
{
    // The product is drawn at whole multiples of its design width, never scaled from pixels.
    const int factor = juce::roundToInt (writer.getScale());
    if (factor < 1 || std::abs (writer.getScale() - (float) factor) > 1.0e-4f)
    {
        writer.error ("the product skin is drawn at whole multiples of 1290, not at scale " + juce::String (writer.getScale()));
        return;
    }
    ProductSkin::SkinWriter product (writer, factor);
    writer.addDescription ("Tamborel", *ProductSkin::buildProductDescription (product));
}
