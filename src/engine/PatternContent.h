#pragma once

#include "engine/PatternContentHost.h"

#include <juce_core/juce_core.h>

#include <memory>

class Pattern;

/** The part every pattern content source shares (the user folder, the factory package, legacy
    banks): the drum-machine plug-in it serves and the content kind of patterns. It is the second
    base of each source, after its content-source base.

    Every load goes through the plug-in's current-pattern operation. A loaded pattern carries the
    path of the item it came from (source name, "/", item name), so edits of an item's tags,
    author or description reach the current pattern only when it is that item. An item that is no
    pattern (text that is not XML, or whose element is not "Pattern") is listed but never loaded:
    loading it would replace the user's pattern by an empty one. */
class PatternContent
{
public:
    static constexpr int patternKind = 3;

    explicit PatternContent (PatternContentHost& host) noexcept : drumMachine (host) {}

    PatternContentHost& getDrumMachine() const noexcept { return drumMachine; }
    int getContentKind() const noexcept { return contentKind; }

    /** The pattern of a "Pattern" document text; a non-empty name replaces the document's. Null
        when the text is no pattern document. */
    static std::unique_ptr<Pattern> readPatternText (const juce::String& text, const juce::String& name);

    /** The pattern of a pattern file (".tbptrH": the older single-pattern form), named after the
        file. Null when the file is missing, holds no pattern document or is larger than any
        document the plug-in reads (then it is not read at all). */
    static std::unique_ptr<Pattern> readPatternFile (const juce::File& file);

    /** The path a source gives its items: "<source>/<item>". */
    static juce::String itemPath (const juce::String& sourceName, const juce::String& itemName);

protected:
    /** Stamps the item's path on the pattern and makes the plug-in take it as its current pattern. */
    void loadAsCurrentPattern (Pattern& pattern, const juce::String& sourceName, const juce::String& itemName) const;

private:
    PatternContentHost& drumMachine;
    const int contentKind = patternKind;
};
