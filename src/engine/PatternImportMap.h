#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Which track of a sibling product's pattern feeds which track of this product's when such a
    pattern is imported: destination abbreviation -> source abbreviation, in insertion order. One
    map per pattern source; the user edits them and the state carries them ("PatternImport").

    Any thread but the audio thread: the editor uses a map on the message thread while the host
    may save or restore the state on its own. Each operation holds the map's lock for its length
    and no longer; nothing it calls takes another lock. */
class PatternImportMap
{
public:
    /** GA <- GA, then the defaults for the source code ("KS", "MV"; none for "TB"). */
    PatternImportMap (const juce::String& ownCode, const juce::String& sourceCode);
    /** The other map's entries as they are now, and its source code. */
    PatternImportMap (const PatternImportMap& other);
    PatternImportMap& operator= (const PatternImportMap&) = delete;

    /** "PatternImportMap" with "from" = the source code and one child per entry (tag =
        destination, "from" = source). */
    juce::ValueTree createXml() const;
    /** Clears the entries, then reads them from a "PatternImportMap" tree (any other tree leaves
        the map empty). The source code is not read. */
    void readFromXml (const juce::ValueTree& tree);

    /** A deep copy of a "Pattern" tree whose "Tracks" are rebuilt from the entries: for each
        entry whose source track exists, a track of the destination's name with the source's
        properties. Unchanged when the tree has no "Tracks". */
    juce::ValueTree convertPattern (const juce::ValueTree& pattern) const;

    /** The source of a destination (case ignored); empty when there is no entry. */
    juce::String getSourceFor (const juce::String& destination) const;
    /** Replaces all entries at once; the source code stays. */
    void setEntries (const juce::StringPairArray& newEntries);
    /** A copy of the entries. */
    juce::StringPairArray getEntries() const;
    const juce::String& getSourceCode() const noexcept { return sourceCode; }

private:
    mutable juce::CriticalSection lock;
    juce::StringPairArray entries { true };
    const juce::String sourceCode;
};

/** "KS" 0, "MV" 1, "TB" 2 (exact); -1 for any other code. */
int patternSourceFromProductCode (const juce::String& code);
/** The two letters after the extension's dot, upper-cased, as a product code: ".ks2seq" 0,
    ".mv2seq" 1, ".tb2seq" and ".tbptrH" 2. */
int patternSourceFromFileExtension (const juce::String& extension);
/** "Kestrune 2", "Mirovan 2", "Tamborel 2" for 0..2; empty otherwise. */
juce::String patternSourceProductName (int source);
/** The product code of a source: "KS", "MV", "TB"; empty otherwise. */
juce::String patternSourceProductCode (int source);
/** The pattern file extension of a source: ".ks2seq", ".mv2seq", ".tb2seq"; empty otherwise. */
juce::String patternSourceFileExtension (int source);
/** The pattern extensions of the sources other than the own one, in source order, joined by ";". */
juce::String foreignPatternExtensions (int ownSource);
/** The own extension, ".tbptrH", then the foreign extensions, joined by ";". */
juce::String patternFileWildcard (int ownSource);

/** The "PatternImport" element: the maps of sources 0 and 1, in that order. */
juce::ValueTree createPatternImportXml (const PatternImportMap& kestrune, const PatternImportMap& mirovan);
/** Reads a "PatternImport" element (tag compared ignoring case): each child goes to the map of
    the source its "from" names, for sources 0 and 1 only. maps[0..2] are the three sources' maps. */
void readPatternImportXml (const juce::ValueTree& element, PatternImportMap* const maps[3]);
