// The pattern's document forms: the "Pattern" tree and its text, pattern files, the older
// single-pattern form and the export of a pattern as a file.

#include "engine/Pattern.h"

#include "core/XmlDocumentReader.h"
#include "engine/InstrumentType.h"
#include "engine/PatternFiles.h"
#include "engine/StepRate.h"
#include "parameters/NumberText.h"

#include <cmath>

namespace
{
const juce::Identifier shuffleId ("shuffle"), rateId ("rate"), modifierId ("modifier"), nameId ("name"),
    dynamicsId ("Dynamics"), normalVelocityId ("normalVelocity"), accentedVelocityId ("accentedVelocity"),
    globalAccentBoostId ("globalAccentBoost"), flamId ("Flam"), graceDelayId ("graceDelay"),
    graceVolumeId ("graceVolume"), subStepId ("SubStep"), startVolumeId ("startVolume"), endVolumeId ("endVolume"),
    tracksId ("Tracks"), stepsId ("steps");

// Inverse of modifierFromName for 0..2. Any other value is written as an empty string, which
// modifierFromName reads back as 0.
juce::String modifierName (const int modifier)
{
    switch (modifier)
    {
        case 0: return "Full";
        case 1: return "Dotted";
        case 2: return "Triplet";
        default: return {};
    }
}

// Names are matched exactly and case-sensitively. Anything else, including a missing property,
// gives rate 0.
int rateFromName (const juce::String& name)
{
    if (name == "1/4") return 4;
    if (name == "1/8") return 3;
    if (name == "1/16") return 2;
    if (name == "1/32") return 1;
    return 0;
}

int modifierFromName (const juce::String& name)
{
    if (name == "Dotted") return 1;
    if (name == "Triplet") return 2;
    return 0;
}

/** An integer property as JUCE reads one from text (saturating instead of wrapping), limited. */
int readInteger (const juce::ValueTree& tree, const juce::Identifier& id, const int fallback, const int minimum,
                 const int maximum)
{
    // An absent property yields the fallback, and so does an invalid tree left by getChildWithName
    // when no such child exists. The fallback is limited too. For example, a normalVelocity of
    // "300" gives 127, and a missing Dynamics child gives 64.
    const int value = tree.hasProperty (id) ? NumberText::readInt (tree[id].toString()) : fallback;
    return juce::jlimit (minimum, maximum, value);
}

/** x x 100 + 0.5 rounded down, limited to 0..100, with the number limited before any conversion
    to an integer (JUCE reads "nan", "inf" and 1e400 as non-finite numbers). */
int percentFromFraction (const double x)
{
    // Example: 0.124 gives floor (12.9) = 12. +inf gives 100 and -inf gives 0. NaN is caught
    // before the cast to int.
    const double scaled = std::floor (x * 100.0 + 0.5);
    if (std::isnan (scaled))
        return 0;
    return (int) juce::jlimit (0.0, 100.0, scaled);
}
} // namespace

// --- Tracks ------------------------------------------------------------------------------------------

juce::ValueTree Track::createValueTree (const int count) const
{
    // The element is named by the instrument's abbreviation, which readFromValueTree maps back to
    // a track. count is the pattern's length, passed to getStepsText.
    juce::ValueTree tree (TAMBOREL::trackAbbreviation (instrument));
    tree.setProperty (stepsId, getStepsText (count), nullptr);
    return tree;
}

void Track::readFromValueTree (const juce::ValueTree& tree) noexcept
{
    parseStepsText (tree[stepsId].toString());
}

// --- The "Pattern" tree ------------------------------------------------------------------------------

Pattern::Pattern (const juce::String& documentText, const juce::String& newName)
    : Pattern()
{
    const auto element = PatternFiles::parseDocument (documentText);
    // Text that does not parse yields an invalid tree, so every value takes its fallback and all
    // steps are cleared.
    readFromValueTree (element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree());
    if (newName.isNotEmpty())
        setName (newName);
}

juce::ValueTree Pattern::createValueTree (const bool includeName) const
{
    juce::ValueTree tree ("Pattern");
    const int r = rate.load();
    tree.setProperty (shuffleId, shuffle.load(), nullptr);
    // Rates 0..4 are written as divisionName (12 - r); for example, rate 2 gives divisionName
    // (10). A rate outside 0..4 is written as divisionName (0).
    tree.setProperty (rateId, divisionName (r >= 0 && r <= 4 ? 12 - r : 0), nullptr);
    tree.setProperty (modifierId, modifierName (modifier.load()), nullptr);
    if (includeName)
        tree.setProperty (nameId, getName(), nullptr);
    getItemInfo().writeToValueTree (tree);

    juce::ValueTree dynamics (dynamicsId);
    dynamics.setProperty (normalVelocityId, normalVelocity.load(), nullptr);
    dynamics.setProperty (accentedVelocityId, accentedVelocity.load(), nullptr);
    dynamics.setProperty (globalAccentBoostId, globalAccentBoost.load(), nullptr);
    tree.appendChild (dynamics, nullptr);

    juce::ValueTree flam (flamId);
    flam.setProperty (graceDelayId, graceDelay.load(), nullptr);
    flam.setProperty (graceVolumeId, graceVolume.load(), nullptr);
    tree.appendChild (flam, nullptr);

    juce::ValueTree subStep (subStepId);
    subStep.setProperty (startVolumeId, startVolume.load(), nullptr);
    subStep.setProperty (endVolumeId, endVolume.load(), nullptr);
    tree.appendChild (subStep, nullptr);

    // The length is read once, so the accent track and every instrument track are written with the
    // same count.
    const int count = length.load();
    juce::ValueTree trackTrees (tracksId);
    trackTrees.appendChild (globalAccentTrack.createValueTree (count), nullptr);
    for (const auto& track : tracks)
        trackTrees.appendChild (track.createValueTree (count), nullptr);
    tree.appendChild (trackTrees, nullptr);
    return tree;
}

void Pattern::readFromValueTree (const juce::ValueTree& tree)
{
    // Raised for the whole read and lowered at the end without restoring an earlier value.
    loading = true;

    rate = rateFromName (tree[rateId].toString());
    modifier = modifierFromName (tree[modifierId].toString());
    shuffle = readInteger (tree, shuffleId, 0, 0, 100);

    // A missing child is an invalid tree, so each of its properties falls back: velocities
    // 64/96/32, flam 25/50, sub-step volumes 100/100.
    const auto dynamics = tree.getChildWithName (dynamicsId);
    normalVelocity = readInteger (dynamics, normalVelocityId, 64, 0, 127);
    accentedVelocity = readInteger (dynamics, accentedVelocityId, 96, 0, 127);
    globalAccentBoost = readInteger (dynamics, globalAccentBoostId, 32, 0, 127);

    const auto flam = tree.getChildWithName (flamId);
    graceDelay = readInteger (flam, graceDelayId, 25, 0, 100);
    graceVolume = readInteger (flam, graceVolumeId, 50, 0, 100);

    const auto subStep = tree.getChildWithName (subStepId);
    startVolume = readInteger (subStep, startVolumeId, 100, 0, 100);
    endVolume = readInteger (subStep, endVolumeId, 100, 0, 100);

    // The name is kept when the tree has none. saveToFile and exportFile write without it, and
    // loadFromFile then takes the name from the file.
    if (tree.hasProperty (nameId))
        setName (tree[nameId].toString());
    auto info = getItemInfo();
    info.readFromValueTree (tree);
    setItemInfo (info);

    // Every step of every track up to and including the accent track is cleared first, so a track
    // absent from the tree ends empty rather than keeping its old steps.
    for (int number = 0; number <= globalAccentTrackNumber; ++number)
        for (int i = 0; i < Track::maxSteps; ++i)
            getTrack (number)->setStep (i, 0);

    // Children are matched by abbreviation in any order. A name that maps to no track is skipped,
    // and when a name repeats, the later child wins.
    for (const auto& child : tree.getChildWithName (tracksId))
    {
        const int number = TAMBOREL::instrumentTypeFromAbbreviation (child.getType().toString());
        if (auto* track = getTrack (number))
            track->readFromValueTree (child);
    }

    // The accent track's parsed length sets the pattern length, kept within 1..maxSteps. The other
    // tracks are reset to it only when it differs from the current length.
    const int accentLength = juce::jlimit (1, Track::maxSteps, globalAccentTrack.getLength());
    if (accentLength != length.load())
    {
        length = accentLength;
        for (auto& track : tracks)
            track.setLength (accentLength);
        globalAccentTrack.setLength (accentLength);
    }

    loading = false;
}

juce::String Pattern::toXmlText (const bool includeName) const
{
    // The text has CRLF line ends and lines wrapped at 150 characters.
    const auto element = createValueTree (includeName).createXml();
    auto format = juce::XmlElement::TextFormat();
    format.lineWrapLength = 150;
    format.newLineChars = "\r\n";
    return element->toString (format);
}

// --- Files ---------------------------------------------------------------------------------------

bool Pattern::saveToFile (const juce::File& file) const
{
    // Saved without the name; loadFromFile takes the name from the file name instead.
    return PatternFiles::replaceWithText (file, toXmlText (false));
}

void Pattern::loadFromFile (const juce::File& file)
{
    // A missing file or an empty path leaves the pattern unchanged, name included.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;

    const auto text = XmlDocumentReader::readFileText (file);
    if (file.getFileName().endsWithIgnoreCase (".tbptrH"))
    {
        // fromLegacyText always returns a pattern, a default one when the text does not parse, so
        // the dereference holds.
        copyFrom (*fromLegacyText (text));
    }
    else
    {
        const auto element = PatternFiles::parseDocument (text);
        readFromValueTree (element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree());
    }
    // Runs for both forms and replaces any name the document carried.
    setName (file.getFileNameWithoutExtension());
}

juce::String Pattern::exportFileName (const juce::String& patternName, const juce::String& extension)
{
    // One leading "*" is dropped, so "*Groove" exports as "Groove". A lone "*" leaves nothing, and
    // legalName then returns "Pattern".
    return PatternFiles::legalName (patternName.startsWith ("*") ? patternName.substring (1) : patternName,
                                    extension, "Pattern");
}

juce::String Pattern::exportFile (const juce::File& folder, const int kind, const std::array<int, 17>& notes,
                                  const juce::String& extension) const
{
    // Kind 0 writes the document with the caller's extension, and kind 1 writes a MIDI file. Any
    // other kind writes nothing and returns an empty string.
    if (kind != 0 && kind != 1)
        return {};
    const juce::String fileExtension = kind == 0 ? extension : ".mid";
    const auto target = folder.getChildFile (exportFileName (getName(), fileExtension) + fileExtension);
    // legalName already replaces separators and refuses "." and "..". This check also keeps the
    // target directly inside the folder.
    if (target.getParentDirectory() != folder)
        return {};

    bool written = false;
    if (kind == 0)
    {
        written = PatternFiles::replaceWithText (target, toXmlText (false));
    }
    else
    {
        juce::MemoryOutputStream bytes;
        // The MIDI file is built as type 1 in memory first, and the file is replaced only when
        // writing to memory succeeded.
        written = createMidiFile (notes).writeTo (bytes, 1)
                  && PatternFiles::replaceWithData (target, bytes.getData(), bytes.getDataSize());
    }
    // The full path tells the caller where the file went; an empty string means nothing was
    // written.
    return written ? target.getFullPathName() : juce::String();
}

// --- The older single-pattern form -------------------------------------------------------------------

std::unique_ptr<Pattern> Pattern::fromLegacyText (const juce::String& text)
{
    auto pattern = std::make_unique<Pattern>();
    // Unparseable text leaves the default pattern, never null.
    if (const auto element = PatternFiles::parseDocument (text))
        pattern->readLegacyXml (*element, false);
    return pattern;
}

void Pattern::readLegacyXml (const juce::XmlElement& element, const bool includeName)
{
    // The root tag must be "Pattern"; otherwise nothing changes.
    if (element.getTagName() != "Pattern")
        return;

    // Reading never marks the pattern modified.
    const bool wasLoading = loading.exchange (true);

    // Both callers shown pass false, keeping the name; loadFromFile and readPatternFile then set
    // it from the file name.
    if (includeName && element.hasAttribute ("name"))
        setName (element.getStringAttribute ("name"));
    // Each attribute is read only when present, so absent ones keep their current values.
    if (element.hasAttribute ("length"))
        setLength (NumberText::readInt (element.getStringAttribute ("length")));
    if (element.hasAttribute ("shuffle"))
    {
        const double x = element.getDoubleAttribute ("shuffle");
        // The fraction is clamped to 0..1, with NaN taken as 0, before scaling, so 0.5 becomes 50.
        shuffle = percentFromFraction (std::isnan (x) ? 0.0 : juce::jlimit (0.0, 1.0, x));
    }
    if (element.hasAttribute ("flam"))
        graceDelay = percentFromFraction (element.getDoubleAttribute ("flam"));
    if (element.hasAttribute ("scale"))
    {
        // Scale 3 becomes rate 3 Triplet ("1/8"), 4 becomes rate 2 Full ("1/16"), 6 becomes rate 2
        // Triplet, and 8 becomes rate 1 Full ("1/32"). Other values leave both unchanged.
        switch (NumberText::readInt (element.getStringAttribute ("scale")))
        {
            case 3: rate = 3; modifier = 2; break;
            case 4: rate = 2; modifier = 0; break;
            case 6: rate = 2; modifier = 2; break;
            case 8: rate = 1; modifier = 0; break;
            default: break;
        }
    }

    // Child elements are tracks named by abbreviation, and their steps come from all the enclosed
    // text. Unknown names are skipped, and tracks not listed keep their steps.
    for (const auto* child : element.getChildIterator())
        if (auto* track = getTrack (TAMBOREL::instrumentTypeFromAbbreviation (child->getTagName())))
            track->parseStepsText (child->getAllSubText());

    // Restores the earlier flag, so a read nested inside another load leaves loading raised.
    loading = wasLoading;
}
