#pragma once

#include "content/ContentItemInfo.h"

class BasePlugin;
class Pattern;
class PatternImportMap;

/** What the pattern content sources ask of the drum-machine plug-in they serve: its framework
    side, its current pattern and its import maps. The plug-in implements it; the sources keep no
    pattern of their own. Message thread, unless a call says otherwise. */
class PatternContentHost
{
public:
    virtual ~PatternContentHost() = default;

    /** The plug-in object the sources belong to (folders, extensions, settings). */
    virtual BasePlugin& getPatternPlugin() = 0;

    /** Makes a copy of the pattern the current pattern: the slot chosen by "Selected Pattern" in
        the sequencer's bank and in the backup bank; then marks the scene changed and tells the
        editor that the patterns changed. */
    virtual void loadPatternIntoSelectedSlot (const Pattern& pattern) = 0;

    /** Copies tags, author, description and content path into the current pattern (both banks)
        and tells the editor. */
    virtual void setSelectedPatternItemInfo (const ContentItemInfo& info) = 0;

    /** The current pattern: the sequencer bank's pattern at "Selected Pattern". */
    virtual const Pattern& getSelectedPattern() = 0;

    /** The import map of a pattern source: 0 Kestrune, 1 Mirovan, 2 this product. */
    virtual const PatternImportMap& getPatternImportMap (int source) = 0;
};
