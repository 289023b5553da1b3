/*
 * Keeps, for a foreign drum product, which of its track abbreviations feeds each track of this
 * one, and rewrites a pattern tree's tracks to match. The map is a string pair array from
 * destination to source, guarded by a lock. convertPattern and the copy constructor work on a
 * snapshot taken through getEntries. Free functions relate sources 0..2 to product codes, names
 * and file extensions. Two more write the two foreign maps under one "PatternImport" element or
 * read them back.
 */
#include "engine/PatternImportMap.h"

namespace
{
struct Entry
{
    const char* destination;
    const char* source;
};

// Destination first, source second. The Kestrune default feeds this product's CY track from the
// source's RD track.
const Entry kestruneDefaults[] = { { "BD", "BD" }, { "SD", "SD" }, { "RS", "RS" }, { "CP", "CP" }, { "LT", "LT" },
                                   { "MT", "MT" }, { "HT", "HT" }, { "CH", "CH" }, { "OH", "OH" }, { "CY", "RD" } };
const Entry mirovanDefaults[] = { { "BD", "BD" }, { "SD", "SD" }, { "LT", "LT" }, { "HT", "HT" },
                                  { "CH", "CH" }, { "OH", "OH" }, { "CY", "CY" } };

const juce::Identifier fromId ("from");
} // namespace

PatternImportMap::PatternImportMap (const PatternImportMap& other)
    : entries (other.getEntries()), sourceCode (other.sourceCode)
{
}

PatternImportMap::PatternImportMap (const juce::String&, const juce::String& code)
    : sourceCode (code)
{
    // GA maps to itself for every code. "KS" and "MV" add their defaults, and any other code gets
    // GA alone.
    entries.set ("GA", "GA");
    if (code == "KS")
        for (const auto& e : kestruneDefaults)
            entries.set (e.destination, e.source);
    else if (code == "MV")
        for (const auto& e : mirovanDefaults)
            entries.set (e.destination, e.source);
}

juce::ValueTree PatternImportMap::createXml() const
{
    juce::ValueTree tree ("PatternImportMap");
    tree.setProperty (fromId, sourceCode, nullptr);
    // The lock covers only the entry loop; sourceCode is read before it.
    const juce::ScopedLock scopedLock (lock);
    for (int i = 0; i < entries.size(); ++i)
    {
        // getAllKeys and getAllValues are index-aligned, so key i pairs with value i.
        const auto destination = entries.getAllKeys()[i];
        if (! juce::XmlElement::isValidXmlName (destination))
            continue; // a tag the document could not carry
        juce::ValueTree child (destination);
        child.setProperty (fromId, entries.getAllValues()[i], nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

void PatternImportMap::readFromXml (const juce::ValueTree& tree)
{
    // Built apart and assigned whole under the lock. A tree of another type, or an invalid one,
    // empties the map rather than leaving it as it was.
    juce::StringPairArray read (true);
    if (tree.isValid() && tree.getType().toString() == "PatternImportMap")
        for (const auto& child : tree)
            read.set (child.getType().toString(), child[fromId].toString());

    const juce::ScopedLock scopedLock (lock);
    entries = read;
}

juce::ValueTree PatternImportMap::convertPattern (const juce::ValueTree& pattern) const
{
    // Works on a copy, so the caller's tree is untouched. Without a "Tracks" child, the copy comes
    // back unchanged.
    auto copy = pattern.createCopy();
    auto tracks = copy.getChildWithName ("Tracks");
    if (! tracks.isValid())
        return copy;

    const auto sourceTracks = pattern.getChildWithName ("Tracks");
    tracks.removeAllChildren (nullptr);
    const auto map = getEntries();
    // Tracks are rebuilt in the map's order. Each destination takes the properties of the first
    // source track whose type equals its source, compared case-sensitively. A destination whose
    // source is absent gets no track, and source tracks that no entry names are dropped. For
    // example, CY from RD copies RD's steps under the name CY.
    for (int i = 0; i < map.size(); ++i)
    {
        const auto destination = map.getAllKeys()[i];
        const auto source = map.getAllValues()[i];
        if (! juce::XmlElement::isValidXmlName (destination))
            continue;
        for (const auto& child : sourceTracks)
        {
            if (child.getType().toString() == source)
            {
                juce::ValueTree track (destination);
                track.copyPropertiesFrom (child, nullptr);
                tracks.appendChild (track, nullptr);
                break;
            }
        }
    }
    return copy;
}

juce::String PatternImportMap::getSourceFor (const juce::String& destination) const
{
    const juce::ScopedLock scopedLock (lock);
    // An unmapped destination gives an empty string.
    return entries.containsKey (destination) ? entries[destination] : juce::String();
}

void PatternImportMap::setEntries (const juce::StringPairArray& newEntries)
{
    // The copy is set to ignore case before the lock is taken, so lookups match "bd" and "BD"
    // whatever the caller's array did.
    juce::StringPairArray copy (newEntries);
    copy.setIgnoresCase (true);
    const juce::ScopedLock scopedLock (lock);
    entries = copy;
}

juce::StringPairArray PatternImportMap::getEntries() const
{
    const juce::ScopedLock scopedLock (lock);
    return entries;
}

int patternSourceFromProductCode (const juce::String& code)
{
    if (code == "KS") return 0;
    if (code == "MV") return 1;
    if (code == "TB") return 2;
    return -1;
}

int patternSourceFromFileExtension (const juce::String& extension)
{
    // Takes the two letters after the first character: ".ks2seq" gives "KS" and so 0. An unknown
    // code gives -1.
    return patternSourceFromProductCode (extension.substring (1, 3).toUpperCase());
}

juce::String patternSourceProductName (const int source)
{
    switch (source)
    {
        case 0: return "Kestrune 2";
        case 1: return "Mirovan 2";
        case 2: return "Tamborel 2";
        default: return {};
    }
}

juce::String patternSourceProductCode (const int source)
{
    switch (source)
    {
        case 0: return "KS";
        case 1: return "MV";
        case 2: return "TB";
        default: return {};
    }
}

juce::String patternSourceFileExtension (const int source)
{
    const auto code = patternSourceProductCode (source);
    // Source 0 gives ".ks2seq"; an unknown source gives an empty string.
    return code.isEmpty() ? juce::String() : "." + code.toLowerCase() + "2seq";
}

juce::String foreignPatternExtensions (const int ownSource)
{
    juce::StringArray extensions;
    // For own source 2, this yields ".ks2seq;.mv2seq".
    for (int source = 0; source < 3; ++source)
        if (source != ownSource)
            extensions.add (patternSourceFileExtension (source));
    return extensions.joinIntoString (";");
}

juce::String patternFileWildcard (const int ownSource)
{
    // Example for own source 2: ".tb2seq;.tbptrH;.ks2seq;.mv2seq".
    return patternSourceFileExtension (ownSource) + ";.tbptrH;" + foreignPatternExtensions (ownSource);
}

juce::ValueTree createPatternImportXml (const PatternImportMap& kestrune, const PatternImportMap& mirovan)
{
    // Only the two foreign maps are written, each tagged by its "from" code.
    juce::ValueTree element ("PatternImport");
    element.appendChild (kestrune.createXml(), nullptr);
    element.appendChild (mirovan.createXml(), nullptr);
    return element;
}

void readPatternImportXml (const juce::ValueTree& element, PatternImportMap* const maps[3])
{
    if (! element.getType().toString().equalsIgnoreCase ("PatternImport"))
        return;
    for (const auto& child : element)
    {
        // Children are matched by their "from" code, not by their order. Only sources 0 and 1 are
        // read, and a null slot is skipped.
        const int source = patternSourceFromProductCode (child[fromId].toString());
        if ((source == 0 || source == 1) && maps[source] != nullptr)
            maps[source]->readFromXml (child);
    }
}
