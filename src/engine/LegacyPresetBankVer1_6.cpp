#include "engine/LegacyPresetBankVer1_6.h"

#include "core/BasePlugin.h"
#include "core/XmlDocumentReader.h"
#include "engine/Pattern.h"
#include "engine/PatternFiles.h"

#include <map>
#include <set>

namespace
{
const juce::Identifier nameId ("name");

bool hasBankEnding (const juce::File& bankFile)
{
    return bankFile.getFileName().endsWithIgnoreCase (".tbptrbH");
}
} // namespace

LegacyPresetBankVer1_6::LegacyPresetBankVer1_6 (PatternContentHost& host, const juce::File& bankFile)
    : PatternContent (host),
      ContentSource (host.getPatternPlugin(), bankFile.getFileNameWithoutExtension() + " v1.6", patternKind,
                     true, false, false),
      file (bankFile),
      extension (host.getPatternPlugin().getPresetFileExtension (patternKind))
{
    scanItems (false);
}

LegacyPresetBankVer1_6::~LegacyPresetBankVer1_6() = default;

juce::String LegacyPresetBankVer1_6::getDescriptionText()
{
    return "Pattern from imported legacy version's bank. It works in read-only mode.\n\n"
           "You can load it, edit and save in new format.";
}

void LegacyPresetBankVer1_6::nameChildren (juce::XmlElement& root)
{
    int position = 0;
    for (auto* child : root.getChildIterator())
    {
        if (child->getStringAttribute (nameId).isEmpty())
            child->setAttribute (nameId, "Pattern " + juce::String (position));
        ++position;
    }

    // The smallest free n of a name only grows during the pass (names are only ever added), so
    // the search for each name resumes where its last one ended: huge banks of equal names stay
    // near-linear.
    std::set<juce::String> taken;
    std::map<juce::String, int> nextNumber;
    for (auto* child : root.getChildIterator())
    {
        const auto asRead = child->getStringAttribute (nameId);
        auto unique = asRead;
        if (taken.count (unique) != 0)
        {
            int& n = nextNumber.emplace (asRead, 1).first->second;
            while (taken.count (unique = asRead + " (" + juce::String (n) + ")") != 0)
                ++n;
            ++n;
        }
        taken.insert (unique);
        child->setAttribute (nameId, unique);
    }
}

void LegacyPresetBankVer1_6::scanItems (const bool force)
{
    if (force)
        scanned = false;
    if (scanned || ! hasBankEnding (file))
        return;

    // Every bank of the legacy folder is read whenever a pattern browser is made, on the message
    // thread: a file too long to ever parse must cost nothing.
    document = XmlDocumentReader::readFile (file);

    juce::OwnedArray<ContentItem> found;
    if (document != nullptr)
    {
        nameChildren (*document);
        for (const auto* child : document->getChildIterator())
            found.add (new ContentItem (this, child->getStringAttribute (nameId)));
    }
    setItems (found);
    scanned = true;
}

bool LegacyPresetBankVer1_6::isBankDocument (const juce::XmlElement* root)
{
    if (root == nullptr)
        return false;
    for (const auto* child : root->getChildIterator())
        if (child->getTagName() == "Pattern")
            return true;
    return false;
}

std::unique_ptr<Pattern> LegacyPresetBankVer1_6::readChild (const juce::String& itemName) const
{
    if (document == nullptr)
        return nullptr;

    for (const auto* child : document->getChildIterator())
    {
        if (child->getStringAttribute (nameId) != itemName)
            continue;
        if (child->getTagName() != "Pattern")
            return nullptr;

        auto pattern = std::make_unique<Pattern>();
        pattern->readLegacyXml (*child, true);
        return pattern;
    }
    return nullptr;
}

bool LegacyPresetBankVer1_6::loadItem (const ContentItem& item)
{
    auto pattern = readChild (item.name);
    if (pattern == nullptr)
        return false;

    loadAsCurrentPattern (*pattern, getName(), item.name);
    return true;
}

juce::String LegacyPresetBankVer1_6::getItemText (const juce::String& itemName)
{
    const auto pattern = readChild (itemName);
    return pattern != nullptr ? pattern->toXmlText (false) : juce::String();
}

juce::String LegacyPresetBankVer1_6::exportItemTo (const juce::String& itemName, const juce::File& folder)
{
    const auto pattern = readChild (itemName);
    if (pattern == nullptr)
        return {};

    // Item names come from the bank file: one that names another folder is written under a
    // name of this folder or not at all.
    const auto target = folder.getChildFile (PatternFiles::legalName (itemName, extension, "Pattern") + extension);
    if (target.getParentDirectory() != folder || ! PatternFiles::replaceWithText (target, pattern->toXmlText (false)))
        return {};
    return target.getFullPathName();
}
