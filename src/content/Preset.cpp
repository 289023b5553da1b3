/*
 * Presets are XML documents with header attributes, parameter values and an optional ExtraData
 * element. Files, streams and text all pass through XmlDocumentReader to readFromXml. That
 * function reads the attributes and, unless only the header is wanted, reads the values and calls
 * the subclass hooks readExtraData and valuesLoaded. createXml builds the document back from the
 * stored values and writeExtraData. Values are kept as parameter indices, and ParameterManager
 * maps them to and from parameter names, so nothing is read or written without a manager.
 */
#include "content/Preset.h"

#include "content/TagsText.h"
#include "core/BasePlugin.h"
#include "core/XmlDocumentReader.h"
#include "parameters/Parameter.h"
#include "parameters/ParameterManager.h"

namespace
{
const juce::String presetTag ("Preset");
const juce::String parametersTag ("Parameters");
const juce::String legacyParamTag ("param");
const juce::String extraDataTag ("ExtraData");

const juce::Identifier nameAttribute ("name");
const juce::Identifier applicationAttribute ("application");
const juce::Identifier categoryAttribute ("category");
const juce::Identifier versionAttribute ("version");
const juce::Identifier authorAttribute ("author");
const juce::Identifier descAttribute ("desc");
const juce::Identifier ratingAttribute ("rating");
const juce::Identifier tagsAttribute ("tags");
const juce::Identifier valueAttribute ("value");

bool isValidRating (int rating) noexcept
{
    // A rating outside 1 to 5 counts as absent.
    return rating >= 1 && rating <= 5;
}

/** Child elements are found ignoring letter case, as every document of the plug-in. */
const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tag)
{
    // The first child that matches wins.
    for (const auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

void setIfNotEmpty (juce::XmlElement& element, const juce::Identifier& attribute, const juce::String& text)
{
    if (text.isNotEmpty())
        element.setAttribute (attribute, text);
}
} // namespace

int Preset::Comparator::compareElements (const ParameterValue* first, const ParameterValue* second) const
{
    // The sign is all that matters; comparing rather than subtracting cannot overflow.
    return first->index < second->index ? -1 : (first->index > second->index ? 1 : 0);
}

Preset::Preset (const juce::File& file, ParameterManager* manager, bool headerOnly)
{
    loadFromFile (file, manager, headerOnly);
}

Preset::Preset (juce::InputStream& stream, const juce::String& presetName, ParameterManager* manager, bool headerOnly)
{
    // The caller's name replaces any name the document gives, even when reading fails.
    readFromStream (stream, manager, headerOnly);
    name = presetName;
}

//==================================================================================================
// Files and hooks

bool Preset::loadFromFile (const juce::File& file, ParameterManager* manager, bool headerOnly)
{
    const auto element = XmlDocumentReader::readFile (file, headerOnly);
    // When the file cannot be read as XML, the document is not parsed, but the name below is still
    // set.
    const bool read = element != nullptr && readFromXml (element.get(), manager, headerOnly);

    // A preset file is named by its file, whatever the document says.
    name = file.getFileNameWithoutExtension();
    return read;
}

bool Preset::saveToFile (const juce::File& file, ParameterManager* manager)
{
    // False leaves the name out, since loadFromFile takes it from the file name.
    const auto element = createXml (manager, false);
    return element != nullptr && BasePlugin::writeXmlFile (*element, file);
}

// The default hooks do nothing; a subclass overrides them to keep extra state or to react once the
// values are in.
void Preset::readExtraData (const juce::XmlElement&, ParameterManager*) {}
void Preset::writeExtraData (juce::XmlElement&, ParameterManager*) const {}
void Preset::valuesLoaded (ParameterManager*) {}

//==================================================================================================
// XML

bool Preset::readFromXml (const juce::XmlElement* element, ParameterManager* manager, bool headerOnly)
{
    // The values are cleared before anything is checked, so a rejected document leaves none.
    // Header fields from an earlier read stay until they are overwritten.
    clearValues();

    if (element == nullptr || ! element->getTagName().equalsIgnoreCase (presetTag))
        return false;

    name = element->getStringAttribute (nameAttribute);
    application = element->getStringAttribute (applicationAttribute);
    category = element->getStringAttribute (categoryAttribute);
    version = element->getStringAttribute (versionAttribute);
    itemInfo.author = element->getStringAttribute (authorAttribute);
    itemInfo.desc = element->getStringAttribute (descAttribute);
    itemInfo.tags = parseTagsText (element->getStringAttribute (tagsAttribute));

    // A rating the document does not give, or gives outside 1-5, leaves the one already held.
    if (element->hasAttribute (ratingAttribute.toString()))
        setRating (element->getIntAttribute (ratingAttribute));

    // A header-only read skips the values, ExtraData and valuesLoaded.
    if (headerOnly)
        return true;

    // Without a Parameters child, "param" elements directly under the preset are read instead.
    // Inside Parameters, every child is read whatever its tag.
    if (const auto* parameters = findChildIgnoringCase (*element, parametersTag))
        readParameters (*parameters, manager);
    else
        readLegacyParameters (*element, manager);

    if (const auto* extraData = findChildIgnoringCase (*element, extraDataTag))
        readExtraData (*extraData, manager);

    valuesLoaded (manager);
    return true;
}

void Preset::readParameters (const juce::XmlElement& parameters, ParameterManager* manager)
{
    // Without a manager, names cannot become indices, so no values are kept.
    if (manager == nullptr)
        return;

    for (const auto* child : parameters.getChildIterator())
    {
        // A name the manager does not know is dropped. A name given twice is added twice, and
        // findValue returns the earlier one.
        if (const auto* parameter = manager->findParameterByName (child->getStringAttribute (nameAttribute)))
            addValue (parameter->getIndex(), child->getStringAttribute (valueAttribute));
    }
}

void Preset::readLegacyParameters (const juce::XmlElement& preset, ParameterManager* manager)
{
    if (manager == nullptr)
        return;

    for (const auto* child : preset.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase (legacyParamTag))
            continue;

        if (const auto* parameter = manager->findParameterByName (child->getStringAttribute (nameAttribute)))
            addValue (parameter->getIndex(), child->getStringAttribute (valueAttribute));
    }
}

std::unique_ptr<juce::XmlElement> Preset::createXml (ParameterManager* manager, bool withName) const
{
    auto element = std::make_unique<juce::XmlElement> (presetTag);

    if (withName)
        setIfNotEmpty (*element, nameAttribute, name);
    setIfNotEmpty (*element, applicationAttribute, application);
    setIfNotEmpty (*element, categoryAttribute, category);
    setIfNotEmpty (*element, versionAttribute, version);
    setIfNotEmpty (*element, authorAttribute, itemInfo.author);
    setIfNotEmpty (*element, descAttribute, itemInfo.desc);
    // The rating is written only when setRating accepted one.
    if (ratingSet)
        element->setAttribute (ratingAttribute, rating);
    if (! itemInfo.tags.isEmpty())
        element->setAttribute (tagsAttribute, itemInfo.tags.joinIntoString ("|"));

    // The Parameters element is always written, even when it stays empty.
    auto* parameters = element->createNewChildElement (parametersTag);
    if (manager != nullptr)
    {
        for (const auto* stored : values)
        {
            // Stored indices the manager has no parameter for are skipped. The others are written
            // in stored order as "param" elements inside Parameters.
            if (const auto* parameter = manager->getParameter (stored->index))
            {
                auto* param = parameters->createNewChildElement (legacyParamTag);
                param->setAttribute (nameAttribute, parameter->getName());
                param->setAttribute (valueAttribute, stored->value);
            }
        }
    }

    auto extraData = std::make_unique<juce::XmlElement> (extraDataTag);
    writeExtraData (*extraData, manager);
    // An ExtraData element is kept only when the hook added a child element; attributes alone do
    // not keep it.
    if (extraData->getNumChildElements() > 0)
        element->addChildElement (extraData.release());

    return element;
}

juce::String Preset::createFileText (ParameterManager* manager) const
{
    auto format = juce::XmlElement::TextFormat();
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    // createXml always returns an element, so this cannot dereference null.
    return createXml (manager, false)->toString (format);
}

//==================================================================================================
// Text and streams

bool Preset::readFromText (const juce::String& text, ParameterManager* manager, bool headerOnly)
{
    const auto element = XmlDocumentReader::parse (text, headerOnly);
    if (element == nullptr)
        return false;
    return readFromXml (element.get(), manager, headerOnly);
}

bool Preset::readFromStream (juce::InputStream& stream, ParameterManager* manager, bool headerOnly)
{
    const auto text = XmlDocumentReader::readText (stream);
    // Empty text, such as from an unreadable stream, fails without being parsed.
    return text.isNotEmpty() && readFromText (text, manager, headerOnly);
}

juce::String Preset::decodeDocumentBytes (const void* data, size_t size)
{
    return XmlDocumentReader::decode (data, size);
}

//==================================================================================================
// Values

void Preset::clearValues()
{
    // The list and the index set are cleared together, since addValue fills both.
    values.clear();
    indexSet.clear();
}

void Preset::addParameterValue (const Parameter* parameter)
{
    // A null parameter adds nothing; otherwise its current text is stored under its index.
    if (parameter != nullptr)
        addValue (parameter->getIndex(), parameter->getText());
}

void Preset::addValue (int index, const juce::String& text)
{
    // Duplicates are not merged; each call adds an entry.
    values.add (new ParameterValue { index, text });
    // The end of a range at the largest index saturates rather than wraps.
    if (index < std::numeric_limits<int>::max())
        indexSet.addRange ({ index, index + 1 });
}

void Preset::sortValues()
{
    Comparator comparator;
    // True keeps entries with the same index in the order they were added, so findValue still
    // finds the earliest one.
    values.sort (comparator, true);
}

const Preset::ParameterValue* Preset::findValue (int index) const
{
    // A linear search that returns the first value stored for the index.
    for (const auto* stored : values)
        if (stored->index == index)
            return stored;
    return nullptr;
}

void Preset::setRating (int newRating)
{
    // An invalid rating changes neither the rating nor whether one is set.
    if (! isValidRating (newRating))
        return;
    rating = newRating;
    ratingSet = true;
}
