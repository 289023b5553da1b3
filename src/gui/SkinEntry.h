#pragma once

#include <juce_core/juce_core.h>

/** One installed skin: the folder below "Skins" that holds its package ("." for a package
    directly in "Skins") and the package's file name without its extension. */
struct SkinEntry
{
    juce::String theme;
    juce::String name;

    /** Two entries name the same skin when both texts are equal ignoring case. */
    bool isSameSkin (const SkinEntry& other) const
    {
        return theme.equalsIgnoreCase (other.theme) && name.equalsIgnoreCase (other.name);
    }
    bool isEmpty() const { return theme.isEmpty() && name.isEmpty(); }
};
