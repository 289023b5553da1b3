#pragma once

#include "content/ContentItemInfo.h"
#include "parameters/PresetValues.h"

#include <juce_core/juce_core.h>

#include <memory>

class Parameter;
class ParameterManager;

/** A named set of parameter values with descriptive metadata: the unit of every preset kind, of
    the presets inside the state document and of the preset files. A value is a parameter index
    and that parameter's plain text (what Parameter::getText gives and setFromText reads back).

    The XML form is a `Preset` element; names of parameters are resolved through the parameter
    manager handed to each read and write, so a preset never holds a pointer to a parameter.
    A plain value object used by one thread at a time; it has no lock. Scene presets derive from
    it and put their own data under `ExtraData`. */
class Preset : public PresetValues
{
public:
    struct ParameterValue
    {
        int index = -1;
        juce::String value;
    };

    /** Orders values by parameter index. */
    class Comparator
    {
    public:
        virtual ~Comparator() = default;
        virtual int compareElements (const ParameterValue* first, const ParameterValue* second) const;
    };

    static constexpr int defaultRating = 3;

    /** Empty: no values, no metadata, rating 3 and not set. */
    Preset() = default;
    /** Read from a file (loadFromFile); named after the file whatever it holds. */
    Preset (const juce::File& file, ParameterManager* manager, bool headerOnly);
    /** Read from a stream (readFromStream), then named with the given name. */
    Preset (juce::InputStream& stream, const juce::String& presetName, ParameterManager* manager, bool headerOnly);
    virtual ~Preset() = default;

    Preset (const Preset&) = delete;
    Preset& operator= (const Preset&) = delete;

    //==============================================================================================
    // Files and hooks

    /** Reads the whole file (UTF-16 with either byte-order mark, else UTF-8 with a leading mark
        skipped) and then always takes the file name without its extension as the name. A file
        that is missing or does not hold a `Preset` element changes nothing else; the result
        says whether a `Preset` element was read. */
    virtual bool loadFromFile (const juce::File& file, ParameterManager* manager, bool headerOnly);

    /** Writes the preset without its name as a preset file (declaration and an empty line,
        attribute wrap 60, CR LF) through a temporary file that then replaces the target. False
        when the write failed; the target then keeps what it held. */
    virtual bool saveToFile (const juce::File& file, ParameterManager* manager);

    /** Reads what writeExtraData wrote; nothing here. */
    virtual void readExtraData (const juce::XmlElement& extraData, ParameterManager* manager);
    /** Fills the `ExtraData` element; it is written only when given at least one child. */
    virtual void writeExtraData (juce::XmlElement& extraData, ParameterManager* manager) const;
    /** Told after the values of a full read. */
    virtual void valuesLoaded (ParameterManager* manager);

    //==============================================================================================
    // XML, text and streams

    /** Replaces the values with those of a `Preset` element (tag compared ignoring case) and
        takes its metadata. A null element or another tag empties the values and keeps the
        metadata; the result says whether a `Preset` element was read. Header only stops after
        the attributes. */
    bool readFromXml (const juce::XmlElement* element, ParameterManager* manager, bool headerOnly);

    /** Appends a value for every child, whatever its tag, whose `name` the manager knows. */
    void readParameters (const juce::XmlElement& parameters, ParameterManager* manager);
    /** Appends a value for every `param` child (any letter case) whose `name` the manager knows. */
    void readLegacyParameters (const juce::XmlElement& preset, ParameterManager* manager);

    /** A new `Preset` element; values of indices the manager does not know are left out. State
        documents ask for the name, files do not. */
    std::unique_ptr<juce::XmlElement> createXml (ParameterManager* manager, bool withName) const;

    /** The text of a preset file: createXml without the name in the file format. */
    juce::String createFileText (ParameterManager* manager) const;

    /** Parses the text (only the outer element when header only) and reads it. */
    bool readFromText (const juce::String& text, ParameterManager* manager, bool headerOnly);
    /** Reads the whole stream as text (encodings as files) and reads it. */
    bool readFromStream (juce::InputStream& stream, ParameterManager* manager, bool headerOnly);

    /** The text of document bytes: UTF-16 when a UTF-16 byte-order mark leads (either byte
        order), otherwise UTF-8 with a leading UTF-8 mark skipped. */
    static juce::String decodeDocumentBytes (const void* data, size_t size);

    //==============================================================================================
    // Values

    /** Empties the values and the index set; the metadata stays. */
    void clearValues() override;

    /** Appends the parameter's index and current plain text; nothing for a null parameter. */
    void addParameterValue (const Parameter* parameter) override;

    /** Appends a value read from a document. Duplicate indices give duplicate values. */
    void addValue (int index, const juce::String& text);

    /** Sorts the values by index; values of the same index keep their order. */
    void sortValues() override;

    int getNumValues() const noexcept override { return values.size(); }
    const ParameterValue& getValueAt (int position) const { return *values.getUnchecked (position); }
    int getValueIndexAt (int position) const override { return getValueAt (position).index; }
    const juce::String& getValueTextAt (int position) const override { return getValueAt (position).value; }
    /** The first stored value of the index, or null. */
    const ParameterValue* findValue (int index) const;

    /** The indices present in the values, as sorted, merged ranges. */
    const juce::SparseSet<int>& getIndexSet() const noexcept { return indexSet; }
    bool containsIndex (int index) const override { return indexSet.contains (index); }

    //==============================================================================================
    // Metadata

    const juce::String& getName() const noexcept { return name; }
    void setName (const juce::String& newName) { name = newName; }

    const ContentItemInfo& getItemInfo() const noexcept { return itemInfo; }
    void setItemInfo (const ContentItemInfo& newInfo) { itemInfo = newInfo; }
    const juce::StringArray& getTags() const noexcept { return itemInfo.tags; }
    void setTags (const juce::StringArray& newTags) { itemInfo.tags = newTags; }
    const juce::String& getAuthor() const noexcept { return itemInfo.author; }
    void setAuthor (const juce::String& newAuthor) { itemInfo.author = newAuthor; }
    const juce::String& getDescription() const noexcept { return itemInfo.desc; }
    void setDescription (const juce::String& newDescription) { itemInfo.desc = newDescription; }
    /** The source name, "/" and the item name; set by content sources, never in XML. */
    const juce::String& getContentPath() const noexcept { return itemInfo.path; }
    void setContentPath (const juce::String& newPath) { itemInfo.path = newPath; }

    const juce::String& getApplication() const noexcept { return application; }
    void setApplication (const juce::String& newApplication) { application = newApplication; }
    const juce::String& getCategory() const noexcept { return category; }
    void setCategory (const juce::String& newCategory) { category = newCategory; }
    const juce::String& getVersion() const noexcept { return version; }
    void setVersion (const juce::String& newVersion) { version = newVersion; }

    int getRating() const noexcept { return rating; }
    bool isRatingSet() const noexcept { return ratingSet; }
    /** Sets the rating and marks it set, so it is written; a rating outside 1-5 is ignored. */
    void setRating (int newRating);

private:
    juce::OwnedArray<ParameterValue> values;
    juce::SparseSet<int> indexSet;
    juce::String name;
    ContentItemInfo itemInfo;
    juce::String application;
    juce::String category;
    int rating = defaultRating;
    bool ratingSet = false;
    juce::String version;

    JUCE_LEAK_DETECTOR (Preset)
};
