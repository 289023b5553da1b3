#pragma once

#include "content/ContentItemInfo.h"

class ContentSource;

/** One entry of a content source's item list. Copying copies everything; moving one entry onto
    another moves name and info and copies the source, the flags and the location. */
class ContentItem
{
public:
    ContentItem() = default;
    ContentItem (ContentSource* owningSource, const juce::String& itemName, const ContentItemInfo& itemInfo = {})
        : source (owningSource), name (itemName), info (itemInfo)
    {
    }

    /** The owning source; not owned. */
    ContentSource* source = nullptr;
    /** The name the source shows: a file or entry name without its extension. */
    juce::String name;
    ContentItemInfo info;
    bool pinned = false;
    bool favourite = false;
    /** Where the source found the item: the full path of its file (folder sources) or its entry
        name (packages). Names are case-sensitive on Linux, so an item's file is the one its scan
        found, never a path rebuilt from its name. Empty where the source does not use it. */
    juce::String location;
};
