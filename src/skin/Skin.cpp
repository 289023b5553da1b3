/*
 * Loads one skin's GUI description and builds components from it, on top of entry access that
 * subclasses supply. loadDescription resets the per-load state, reads the root's id and version
 * header, rejects any version mismatch, and pushes the main description onto the stack of sources
 * being built. createComponent then builds elements under a nesting limit and registers each under
 * its name, while beginBuildingSource and endBuildingSource keep an include from re-entering a
 * source already in progress. findNamedEntries walks the same tree and its includes without
 * building anything. Fonts are made from font entries and cached by name for the skin's lifetime.
 */
#include "skin/Skin.h"

#include "core/XmlDocumentReader.h"
#include "skin/FontData.h"
#include "skin/Include.h"
#include "skin/SkinValues.h"

#include <unordered_set>

Skin::Skin (ParameterManager* manager) : parameterManager (manager) {}

Skin::~Skin()
{
    // The map holds raw pointers only; the components belong to whoever took them from
    // createComponent, so clearing it deletes none of them.
    nameMap.clear();
    fontCache.clear();
}

juce::Component* Skin::getRegistered (const juce::String& name) const
{
    // An unknown name gives null without inserting anything into the map.
    return nameMap.contains (name) ? nameMap[name] : nullptr;
}

juce::ValueTree Skin::findPanelElement (const juce::ValueTree& description)
{
    return description.getChildWithName ("Panel");
}

void Skin::readDescriptionHeader (const juce::ValueTree& description)
{
    // The id's hexadecimal digits at the positions of the 8-4-4-4-12 groups, two per byte.
    const auto idText = description.getProperty ("id").toString();
    juce::String digits;
    for (const auto& [start, end] : { std::pair { 0, 8 }, { 9, 13 }, { 14, 18 }, { 19, 23 }, { 24, 36 } })
        digits << idText.substring (start, end);
    juce::uint8 bytes[16] = {};
    int nibble = 0;
    // Non-hex characters are skipped without using up a nibble, and anything after 32 nibbles is
    // ignored; a short or empty id leaves the remaining bytes zero. For digits "12ab…", byte 0
    // becomes 0x12 and byte 1 becomes 0xab.
    for (auto p = digits.getCharPointer(); ! p.isEmpty() && nibble < 32;)
    {
        const auto value = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());
        if (value < 0)
            continue;
        // Even nibbles fill the high half of a byte and odd nibbles the low half; the
        // zero-initialised array lets OR assemble each byte.
        bytes[nibble / 2] = (juce::uint8) (bytes[nibble / 2] | (nibble % 2 == 0 ? value << 4 : value));
        ++nibble;
    }
    id = juce::Uuid (bytes);

    // gui_ver is read as hexadecimal, so it matches only when its digits spell the packed version:
    // "00010101" gives 0x10101 = 65793, which equals parseVersionText("1.1.1").
    guiVersion = (int) SkinValues::parseHex32 (description.getProperty ("gui_ver").toString());
    application = description.getProperty ("application").toString();
}

juce::ValueTree Skin::loadDescription (const juce::String& name)
{
    // Every load starts with an empty name map, include stack and depth, so nothing from an
    // earlier load carries into this one.
    nameMap.clear();
    sourcesBeingBuilt.clear();
    nestingDepth = 0;

    problem = {};
    loadedEntryName = {};

    auto description = getDescription (name);
    if (! description.isValid())
    {
        problem = describeMissingDescription (name);
        return {};
    }

    readDescriptionHeader (description);
    const auto codeVersion = parseVersionText (codeVersionText);
    // Any difference fails, whether the skin is newer or older; the message says which side is
    // behind.
    if (guiVersion != codeVersion)
    {
        result = juce::Result::fail (juce::String ("Skin is not compatible. ")
                                     + (guiVersion < codeVersion ? "Skin is older than current code."
                                                                 : "Current code is older than skin."));
        problem = result.getErrorMessage();
        return {};
    }

    // The main description stays on the stack for the whole load, so an include of it is refused.
    loadedEntryName = getDescriptionEntryName (name);
    if (loadedEntryName.isNotEmpty())
        sourcesBeingBuilt.add (loadedEntryName);
    return description;
}

juce::String Skin::describeMissingDescription (const juce::String& name)
{
    return name.isEmpty() ? juce::String ("The skin holds no GUI description.")
                          : "The skin holds no GUI description \"" + name + "\".";
}

juce::String Skin::descriptionCalled (const juce::String& entryName)
{
    return entryName.isEmpty() ? juce::String ("GUI description") : "GUI description \"" + entryName + "\"";
}

void Skin::notePanelMissing (bool panelElementFound)
{
    const auto description = descriptionCalled (loadedEntryName);
    problem = panelElementFound ? "The panel of the " + description + " could not be built."
                                : "The " + description + " has no Panel element.";
}

struct Skin::NamedEntries
{
    juce::StringArray found;
    std::unordered_set<juce::String> valuesSeen, descriptionsSeen;
};

juce::StringArray Skin::findNamedEntries (const juce::ValueTree& description)
{
    NamedEntries entries;
    // Starts at depth 0 with empty seen-sets, so each call builds its list from scratch.
    collectNamedEntries (description, entries, 0);
    return entries.found;
}

void Skin::collectNamedEntries (const juce::ValueTree& element, NamedEntries& entries, int depth)
{
    // Each level the builders nest is an element and its "controls" (or an include and the
    // included document's root): past twice their limit nothing is built, and nothing is read.
    if (depth > 2 * (maximumNestingDepth + 1))
        return;

    for (int i = 0; i < element.getNumProperties(); ++i)
    {
        // Most attributes are numbers, colours and words, and many repeat: each value is looked
        // up once.
        const auto value = element.getProperty (element.getPropertyName (i)).toString();
        if (value.isNotEmpty() && entries.valuesSeen.insert (value).second && hasEntry (value))
            entries.found.add (value);
    }

    if (element.hasType ("Include"))
    {
        // Each included description once, however often it is included (or includes itself).
        const auto entryName = Include::getSourceEntryName (element);
        if (entries.descriptionsSeen.insert (entryName).second)
            if (const auto xml = XmlDocumentReader::parse (getText (entryName)))
                collectNamedEntries (juce::ValueTree::fromXml (*xml), entries, depth + 1);
    }

    // The element's own children, including those of an Include, are walked as well, one level
    // deeper.
    for (const auto& child : element)
        collectNamedEntries (child, entries, depth + 1);
}

juce::Font Skin::getFont (const juce::String& name)
{
    // hasEntry ignores case, but the cache and readEntry use the exact name.
    if (! hasEntry (name))
        return {};
    // Linear search by exact name; a hit reuses the typeface made earlier.
    for (const auto& [entryName, typeface] : fontCache)
        if (entryName == name)
            return juce::Font (typeface);

    juce::MemoryBlock data;
    readEntry (name, data);
    // Bytes that are no usable font would crash the typeface reader: the default font instead.
    if (! isUsableFontData (data.getData(), data.getSize()))
        return {};
    juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    // Failures are not cached, so a bad font entry is read again on every request.
    if (typeface == nullptr)
        return {};
    fontCache.emplace_back (name, typeface);
    return juce::Font (typeface);
}

bool Skin::beginBuildingSource (const juce::String& entryName)
{
    // A refused entry leaves the stack unchanged, so the caller must not call endBuildingSource
    // for it, or it would pop the outer occurrence.
    if (sourcesBeingBuilt.contains (entryName))
        return false;
    sourcesBeingBuilt.add (entryName);
    return true;
}

void Skin::endBuildingSource (const juce::String& entryName)
{
    // Searches from the top, so the innermost occurrence is removed; an entry that is not on the
    // stack is ignored.
    for (int i = sourcesBeingBuilt.size(); --i >= 0;)
        if (sourcesBeingBuilt[i] == entryName)
        {
            sourcesBeingBuilt.remove (i);
            return;
        }
}

juce::Component* Skin::createComponent (const juce::ValueTree& element)
{
    // At maximumNestingDepth the element and everything under it are dropped silently, returning
    // null just as for an unknown tag.
    if (! element.isValid() || nestingDepth >= maximumNestingDepth)
        return nullptr;

    // The depth is raised around buildComponent, so any createComponent call made while it runs
    // counts one level deeper; it is lowered again even when building fails.
    ++nestingDepth;
    auto* component = buildComponent (element);
    --nestingDepth;
    if (component == nullptr)
        return nullptr;

    const auto name = element.getProperty ("name").toString();
    // The first component with a given name keeps it; later ones with the same name get neither
    // the registration nor the component ID, yet are still passed to componentCreated.
    if (! nameMap.contains (name))
    {
        nameMap.set (name, component);
        component->setComponentID (name);
    }
    componentCreated (component);
    return component;
}
