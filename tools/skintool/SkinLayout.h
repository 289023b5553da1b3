#pragma once

#include "SkinWriter.h"

#include <memory>

/** One skin design: where every widget goes, what it is bound to and how the background looks,
    in skin units at the layout's base width. The tool draws it at any reference width: the
    writer's scale is the reference width divided by the base width.

    To add a layout: derive from SkinLayout in its own file, and add one line to the table in
    SkinLayouts.cpp. */
class SkinLayout
{
public:
    virtual ~SkinLayout() = default;

    /** The name the tool's command line chooses it by ("showcase", ...). */
    virtual juce::String getName() const = 0;
    /** The editor width the layout is designed at (its 100 % size). */
    virtual int getBaseWidth() const = 0;
    /** The skin's name in the package manifest. */
    virtual juce::String getSkinName() const = 0;
    /** Draws the images and writes the descriptions into the writer; problems go to
        SkinWriter::error. */
    virtual void build (SkinWriter& writer) const = 0;
};

namespace SkinLayouts
{
/** The layout of that name, or null. */
std::unique_ptr<SkinLayout> create (const juce::String& name);
/** Every layout's name, for the tool's usage text. */
juce::StringArray getNames();
} // namespace SkinLayouts
