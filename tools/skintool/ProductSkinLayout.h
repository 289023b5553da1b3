#pragma once

#include "SkinLayout.h"

/** The product's own skin: the whole drum-machine surface, designed at 1290 and drawn at any whole
    multiple of it (the bundles carry 1290 and 2580). Its layout and drawings are in
    ProductLayout*.cpp and ProductArt.cpp; this class hands them to the skin tool. */
class ProductSkinLayout : public SkinLayout
{
public:
    juce::String getName() const override { return "product"; }
    int getBaseWidth() const override { return 1290; }
    juce::String getSkinName() const override { return "Default"; }
    void build (SkinWriter& writer) const override;
};
