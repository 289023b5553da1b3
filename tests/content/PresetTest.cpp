// The preset document: metadata and rating, the XML form and its older layout, the extra-data
// hooks, and reading and writing files, streams and text.

#include <gtest/gtest.h>

#include "content/Preset.h"
#include "parameters/Parameter.h"
#include "parameters/ParameterManager.h"
#include "support/PluginTestFixtures.h"

namespace
{
// Builds the parameters from the definition data the manager itself provides. Index 2 is "BD Tone"
// and index 3 is "BD Decay", as the tests below rely on.
std::unique_ptr<ParameterManager> loadedManager()
{
    auto manager = std::make_unique<ParameterManager>();
    manager->loadDefinitions (manager->getDefinitionData(), manager->getDefinitionSize());
    manager->takeDefinitionSnapshot();
    return manager;
}

/** Writes bytes exactly as given. */
void writeBytes (const juce::File& file, const void* data, size_t size)
{
    // The old file is deleted first because a JUCE FileOutputStream appends to an existing file,
    // which would leave earlier bytes in front.
    file.deleteFile();
    juce::FileOutputStream out (file);
    out.write (data, size);
}

/** The text as UTF-16 with a byte-order mark in the given byte order. */
juce::MemoryBlock utf16Bytes (const juce::String& text, bool bigEndian)
{
    // Byte-order mark: FF FE marks little-endian, FE FF marks big-endian.
    juce::MemoryOutputStream out;
    out.writeByte (bigEndian ? (char) 0xfe : (char) 0xff);
    out.writeByte (bigEndian ? (char) 0xff : (char) 0xfe);
    for (auto c : text)
    {
        // The test texts are all inside the basic plane.
        const auto unit = (juce::uint16) c;
        // writeShort writes little-endian; writeShortBigEndian writes the high byte first.
        if (bigEndian)
            out.writeShortBigEndian ((short) unit);
        else
            out.writeShort ((short) unit);
    }
    return out.getMemoryBlock();
}

/** A preset whose extra data is one element of its own, as scene presets keep their patterns. */
class ExtraPreset : public Preset
{
public:
    // Records the Bank element's id, or "none" when the extra data has no Bank child.
    void readExtraData (const juce::XmlElement& extraData, ParameterManager*) override
    {
        extraRead = extraData.getChildByName ("Bank") != nullptr ? extraData.getChildByName ("Bank")->getStringAttribute ("id") : "none";
    }
    void writeExtraData (juce::XmlElement& extraData, ParameterManager*) const override
    {
        // Adds nothing while extraWritten is empty, so the test can show that ExtraData is then
        // left out of the document.
        if (extraWritten.isNotEmpty())
            extraData.createNewChildElement ("Bank")->setAttribute ("id", extraWritten);
    }
    // Records how many values the preset holds when the hook runs. The value -1 stays if the hook
    // is never called.
    void valuesLoaded (ParameterManager*) override { valuesSeen = getNumValues(); }

    juce::String extraWritten, extraRead;
    int valuesSeen = -1;
};

class PresetTest : public ::testing::Test
{
protected:
    // Each test gets a fresh manager and its own temporary folder.
    std::unique_ptr<ParameterManager> manager = loadedManager();
    PluginTests::TemporaryRoot root;
};
} // namespace

TEST_F (PresetTest, EmptyPresetHasDefaultRatingNotSet)
{
    const Preset preset;
    EXPECT_EQ (preset.getNumValues(), 0);
    // With no rating read or set, the rating reads as 3 and counts as not set.
    EXPECT_EQ (preset.getRating(), 3);
    EXPECT_FALSE (preset.isRatingSet());
    EXPECT_TRUE (preset.getName().isEmpty());
    EXPECT_TRUE (preset.getTags().isEmpty());
}

TEST_F (PresetTest, AttributesAreWrittenInOrderEachUnderItsCondition)
{
    Preset preset;
    preset.setName ("Kit");
    preset.setApplication ("Tamborel 2");
    preset.setCategory ("Drums");
    preset.setVersion ("2.0.3");
    preset.setAuthor ("Me");
    preset.setDescription ("Loud");
    preset.setRating (4);
    preset.setTags ({ "a", "b" });
    preset.setContentPath ("User/Kit");

    // The second argument of createXml decides whether the name is written. The attributes come in
    // this fixed order, and the content path is never written.
    const auto withName = preset.createXml (manager.get(), true)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    EXPECT_EQ (withName, "<Preset name=\"Kit\" application=\"Tamborel 2\" category=\"Drums\" version=\"2.0.3\" author=\"Me\" "
                         "desc=\"Loud\" rating=\"4\" tags=\"a|b\"><Parameters/></Preset>");

    // Empty texts, an unset rating and no tags write nothing; the content path never appears.
    Preset bare;
    bare.setName ("Kit");
    const auto withoutName = bare.createXml (manager.get(), false)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    EXPECT_EQ (withoutName, "<Preset><Parameters/></Preset>");
}

TEST_F (PresetTest, RatingIsTakenOnlyInsideOneToFive)
{
    struct Case
    {
        const char* attribute;
        int rating;
        bool set;
    };
    // Missing, 0, 6, non-numeric and negative ratings all give the default 3 and leave the rating
    // unset. The bounds 1 and 5 are taken, and only a set rating is written back.
    const Case cases[] = { { "", 3, false }, { "rating=\"0\"", 3, false }, { "rating=\"6\"", 3, false },
                           { "rating=\"abc\"", 3, false }, { "rating=\"-2\"", 3, false },
                           { "rating=\"1\"", 1, true }, { "rating=\"5\"", 5, true } };

    for (const auto& c : cases)
    {
        Preset preset;
        EXPECT_TRUE (preset.readFromText (juce::String ("<Preset ") + c.attribute + "/>", manager.get(), false));
        EXPECT_EQ (preset.getRating(), c.rating) << c.attribute;
        EXPECT_EQ (preset.isRatingSet(), c.set) << c.attribute;

        const auto xml = preset.createXml (manager.get(), true);
        EXPECT_EQ (xml->hasAttribute ("rating"), c.set) << c.attribute;
    }

    // A later document without a valid rating keeps the one read before.
    Preset preset;
    // Reading "9" after "2" keeps 2, because an out-of-range rating is ignored instead of
    // resetting the earlier one.
    preset.readFromText ("<Preset rating=\"2\"/>", manager.get(), false);
    preset.readFromText ("<Preset rating=\"9\"/>", manager.get(), false);
    EXPECT_EQ (preset.getRating(), 2);
    EXPECT_TRUE (preset.isRatingSet());
}

TEST_F (PresetTest, ReadsMetadataAndTagsInBothForms)
{
    Preset preset;
    // The root name in lower case is accepted. In "genre:house|techno;mood:dark", groups are split
    // by ";" and values by "|", and each group's "name:" prefix is dropped, giving house, techno
    // and dark.
    ASSERT_TRUE (preset.readFromText ("<preset name=\"N\" application=\"A\" category=\"C\" version=\"V\" author=\"Au\" desc=\"D\" "
                                      "tags=\"genre:house|techno;mood:dark\"/>",
                                      manager.get(), false));
    EXPECT_EQ (preset.getName(), "N");
    EXPECT_EQ (preset.getApplication(), "A");
    EXPECT_EQ (preset.getCategory(), "C");
    EXPECT_EQ (preset.getVersion(), "V");
    EXPECT_EQ (preset.getAuthor(), "Au");
    EXPECT_EQ (preset.getDescription(), "D");
    EXPECT_EQ (preset.getTags(), juce::StringArray ({ "house", "techno", "dark" }));

    // Absent attributes read as empty; attribute names are exact.
    ASSERT_TRUE (preset.readFromText ("<Preset Author=\"x\" tags=\"Drums|Loud\"/>", manager.get(), false));
    EXPECT_TRUE (preset.getName().isEmpty());
    EXPECT_TRUE (preset.getAuthor().isEmpty());
    EXPECT_EQ (preset.getTags(), juce::StringArray ({ "Drums", "Loud" }));
}

TEST_F (PresetTest, ParametersChildrenOfAnyTagWithKnownNamesCount)
{
    Preset preset;
    // The PARAMETERS element is found despite its capitals, and its children count whatever their
    // tag. Of its five children three are kept: "BD Tone" 70, "BD Decay" 10, and the second "BD
    // Tone" with an empty value. The unknown name and the lower-case "bd tone" are dropped, and
    // the param outside PARAMETERS is not read.
    ASSERT_TRUE (preset.readFromText ("<Preset><PARAMETERS>"
                                      "<param name=\"BD Tone\" value=\"70\"/>"
                                      "<anything name=\"BD Decay\" value=\"10\"/>"
                                      "<param name=\"No Such Parameter\" value=\"1\"/>"
                                      "<param name=\"bd tone\" value=\"1\"/>"
                                      "<param name=\"BD Tone\"/>"
                                      "</PARAMETERS><param name=\"BD Sweep\" value=\"5\"/></Preset>",
                                      manager.get(), false));

    // Document order, duplicates kept, names exact, a missing value an empty text; the legacy
    // child beside Parameters is not read.
    ASSERT_EQ (preset.getNumValues(), 3);
    EXPECT_EQ (preset.getValueAt (0).index, 2);
    EXPECT_EQ (preset.getValueAt (0).value, "70");
    EXPECT_EQ (preset.getValueAt (1).index, 3);
    EXPECT_EQ (preset.getValueAt (1).value, "10");
    EXPECT_EQ (preset.getValueAt (2).index, 2);
    EXPECT_EQ (preset.getValueAt (2).value, "");
    EXPECT_TRUE (preset.containsIndex (2));
    EXPECT_TRUE (preset.containsIndex (3));
    EXPECT_FALSE (preset.containsIndex (4));
}

TEST_F (PresetTest, OlderLayoutReadsParamChildrenInAnyLetterCase)
{
    Preset preset;
    // With no Parameters element, the direct children named param in any letter case are read.
    // "other" is skipped even though its name is a known parameter.
    ASSERT_TRUE (preset.readFromText ("<Preset><PARAM name=\"BD Tone\" value=\"70\"/><Param name=\"BD Decay\" value=\"10\"/>"
                                      "<other name=\"BD Sweep\" value=\"5\"/></Preset>",
                                      manager.get(), false));
    ASSERT_EQ (preset.getNumValues(), 2);
    EXPECT_EQ (preset.getValueAt (0).index, 2);
    EXPECT_EQ (preset.getValueAt (1).index, 3);
}

TEST_F (PresetTest, AnotherRootReadsNothingAndKeepsMetadata)
{
    Preset preset;
    ASSERT_TRUE (preset.readFromText ("<Preset name=\"Kept\" author=\"A\" rating=\"4\"><Parameters><p name=\"BD Tone\" value=\"1\"/></Parameters></Preset>",
                                      manager.get(), false));
    ASSERT_EQ (preset.getNumValues(), 1);

    // A different root fails and clears the values, but keeps the earlier name, author and rating.
    EXPECT_FALSE (preset.readFromText ("<Scene name=\"Other\"><Parameters><p name=\"BD Tone\" value=\"1\"/></Parameters></Scene>", manager.get(), false));
    EXPECT_EQ (preset.getNumValues(), 0);
    EXPECT_EQ (preset.getName(), "Kept");
    EXPECT_EQ (preset.getAuthor(), "A");
    EXPECT_EQ (preset.getRating(), 4);

    // A null element, an unfinished document and an empty text also fail and keep the name.
    EXPECT_FALSE (preset.readFromXml (nullptr, manager.get(), false));
    EXPECT_FALSE (preset.readFromText ("<Preset name=\"Cut\"><Parameters>", manager.get(), false));
    EXPECT_FALSE (preset.readFromText ({}, manager.get(), false));
    EXPECT_EQ (preset.getName(), "Kept");
}

TEST_F (PresetTest, HeaderOnlyGivesMetadataWithoutValues)
{
    Preset preset;
    // A header-only read takes just the metadata from the opening tag and adds no values.
    ASSERT_TRUE (preset.readFromText ("<Preset name=\"H\" author=\"A\" rating=\"2\"><Parameters><p name=\"BD Tone\" value=\"1\"/></Parameters>"
                                      "<ExtraData><Bank id=\"x\"/></ExtraData></Preset>",
                                      manager.get(), true));
    EXPECT_EQ (preset.getName(), "H");
    EXPECT_EQ (preset.getAuthor(), "A");
    EXPECT_EQ (preset.getRating(), 2);
    EXPECT_EQ (preset.getNumValues(), 0);

    // Only the outer element is parsed: a broken body does not stop a header-only read.
    EXPECT_TRUE (preset.readFromText ("<Preset name=\"Broken body\"><Parameters><p name=", manager.get(), true));
    EXPECT_EQ (preset.getName(), "Broken body");
}

TEST_F (PresetTest, ValuesOfUnknownIndicesAreNotWrittenBack)
{
    Preset preset;
    // Index 99999 is not a parameter, so createXml leaves it out. The remaining two keep their
    // order.
    preset.addValue (2, "70");
    preset.addValue (99999, "1");
    preset.addValue (3, "10");

    const auto xml = preset.createXml (manager.get(), false);
    const auto* parameters = xml->getChildByName ("Parameters");
    ASSERT_NE (parameters, nullptr);
    ASSERT_EQ (parameters->getNumChildElements(), 2);
    EXPECT_EQ (parameters->getChildElement (0)->getStringAttribute ("name"), "BD Tone");
    EXPECT_EQ (parameters->getChildElement (0)->getStringAttribute ("value"), "70");
    EXPECT_EQ (parameters->getChildElement (1)->getStringAttribute ("name"), "BD Decay");
}

TEST_F (PresetTest, ExtraDataIsWrittenOnlyWhenFilledAndReadBackBeforeValuesLoaded)
{
    ExtraPreset preset;
    preset.addValue (2, "70");
    // With nothing written by the hook, the document has no ExtraData element.
    EXPECT_EQ (preset.createXml (manager.get(), false)->getChildByName ("ExtraData"), nullptr);

    preset.extraWritten = "bank-1";
    const auto xml = preset.createXml (manager.get(), false);
    ASSERT_NE (xml->getChildByName ("ExtraData"), nullptr);
    // ExtraData comes after Parameters.
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "Parameters");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "ExtraData");

    ExtraPreset read;
    // A full read passes the Bank element to readExtraData and calls valuesLoaded with the one
    // value.
    ASSERT_TRUE (read.readFromXml (xml.get(), manager.get(), false));
    EXPECT_EQ (read.extraRead, "bank-1");
    EXPECT_EQ (read.valuesSeen, 1);

    // Header only reads neither extra data nor values, and tells nobody.
    ExtraPreset header;
    header.readFromXml (xml.get(), manager.get(), true);
    EXPECT_TRUE (header.extraRead.isEmpty());
    EXPECT_EQ (header.valuesSeen, -1);
}

TEST_F (PresetTest, FileRoundTripKeepsValuesOrderAndMetadataWithoutName)
{
    Preset preset;
    // The name attribute is not written to the file. On reading, the name comes from the file
    // name, "My Kit", and the values keep their order 4, 2, 3.
    preset.setName ("Not written");
    preset.setAuthor ("Author");
    preset.setDescription ("Description");
    preset.setVersion ("2.0.3");
    preset.setTags ({ "x", "y" });
    preset.setRating (5);
    preset.addValue (4, "12");
    preset.addValue (2, "70");
    preset.addValue (3, "10");

    const auto file = root.folder.getChildFile ("My Kit.preset");
    ASSERT_TRUE (preset.saveToFile (file, manager.get()));
    EXPECT_FALSE (file.loadFileAsString().contains ("name=\"Not written\""));

    Preset read;
    ASSERT_TRUE (read.loadFromFile (file, manager.get(), false));
    EXPECT_EQ (read.getName(), "My Kit");
    EXPECT_EQ (read.getAuthor(), "Author");
    EXPECT_EQ (read.getDescription(), "Description");
    EXPECT_EQ (read.getVersion(), "2.0.3");
    EXPECT_EQ (read.getTags(), juce::StringArray ({ "x", "y" }));
    EXPECT_EQ (read.getRating(), 5);
    EXPECT_TRUE (read.isRatingSet());
    ASSERT_EQ (read.getNumValues(), 3);
    const int order[] = { 4, 2, 3 };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (read.getValueAt (i).index, order[i]);
        EXPECT_EQ (read.getValueAt (i).value, preset.getValueAt (i).value);
    }
}

TEST_F (PresetTest, FileBytesHaveDeclarationEmptyLineWrapAndCrLf)
{
    Preset preset;
    // The long author and description push the opening tag past the wrap column.
    preset.setAuthor ("An author with a rather long name that goes on and on");
    preset.setDescription ("A description long enough to pass the wrap column");
    preset.addValue (2, "70");

    const auto file = root.folder.getChildFile ("Wrapped.preset");
    ASSERT_TRUE (preset.saveToFile (file, manager.get()));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Preset "));
    // A UTF-8 byte-order mark would begin with the byte 0xEF.
    EXPECT_NE ((unsigned char) bytes[0], 0xef); // no byte-order mark
    // Once every CRLF is removed, no lone LF may remain.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    // Attributes beyond column 60 go onto their own lines.
    EXPECT_TRUE (text.contains ("\r\n        desc="));
    // The file holds exactly the text that createFileText returns.
    EXPECT_EQ (preset.createFileText (manager.get()), text);
}

TEST_F (PresetTest, NameComesFromTheFileNotTheAttribute)
{
    const auto file = root.folder.getChildFile ("From File.preset");
    file.replaceWithText ("<Preset name=\"From Attribute\" author=\"A\"/>");

    // The constructor reads the file header-only. The name is taken from the file name, and the
    // name attribute is ignored.
    const Preset preset (file, manager.get(), true);
    EXPECT_EQ (preset.getName(), "From File");
    EXPECT_EQ (preset.getAuthor(), "A");
}

TEST_F (PresetTest, MissingOrBrokenFileGivesAnEmptyPresetNamedAfterTheFile)
{
    Preset missing;
    // A missing file fails, but the preset still takes the file's name and holds no values.
    EXPECT_FALSE (missing.loadFromFile (root.folder.getChildFile ("Nowhere.preset"), manager.get(), false));
    EXPECT_EQ (missing.getName(), "Nowhere");
    EXPECT_EQ (missing.getNumValues(), 0);

    const auto broken = root.folder.getChildFile ("Broken.preset");
    broken.replaceWithText ("<Preset author=\"A\"><Parameters><param name=\"BD Tone\" value=\"1\"/>");
    Preset preset;
    preset.setAuthor ("Before");
    // A broken file fails, takes its file name and keeps the author set before, so metadata from a
    // broken document is not applied.
    EXPECT_FALSE (preset.loadFromFile (broken, manager.get(), false));
    EXPECT_EQ (preset.getName(), "Broken");
    EXPECT_EQ (preset.getAuthor(), "Before");
    EXPECT_EQ (preset.getNumValues(), 0);
}

TEST_F (PresetTest, Utf16InBothByteOrdersAndUtf8WithMarkReadLikeUtf8)
{
    // The author holds non-ASCII letters, so a wrong decoding would show up as a different author.
    const auto utf8 = juce::String::fromUTF8 ("<?xml version=\"1.0\"?>\r\n<Preset author=\"\xc3\xa9t\xc3\xa9\"><Parameters>"
                                              "<p name=\"BD Tone\" value=\"70\"/></Parameters></Preset>");

    // Form 0 is UTF-16 little-endian, form 1 is UTF-16 big-endian, and form 2 is UTF-8 with a
    // byte-order mark.
    for (int form = 0; form < 3; ++form)
    {
        juce::MemoryBlock bytes;
        if (form == 2)
        {
            const unsigned char mark[] = { 0xef, 0xbb, 0xbf };
            bytes.append (mark, 3);
            bytes.append (utf8.toRawUTF8(), utf8.getNumBytesAsUTF8());
        }
        else
        {
            bytes = utf16Bytes (utf8, form == 1);
        }

        const auto file = root.folder.getChildFile ("Encoded.preset");
        writeBytes (file, bytes.getData(), bytes.getSize());

        Preset preset;
        ASSERT_TRUE (preset.loadFromFile (file, manager.get(), false)) << form;
        EXPECT_EQ (preset.getAuthor(), juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9")) << form;
        ASSERT_EQ (preset.getNumValues(), 1) << form;
        EXPECT_EQ (preset.getValueAt (0).value, "70") << form;

        juce::MemoryInputStream stream (bytes, false);
        // The stream constructor names the preset with the given text and reads the same value as
        // the file does.
        Preset streamed (stream, "Streamed", manager.get(), false);
        EXPECT_EQ (streamed.getName(), "Streamed") << form;
        EXPECT_EQ (streamed.getNumValues(), 1) << form;
    }
}

TEST_F (PresetTest, AddParameterValueStoresPlainText)
{
    auto* tone = manager->getParameter (2);
    ASSERT_NE (tone, nullptr);
    // Setting "70" as text makes the plain text differ from the display text, so the test can tell
    // which one is stored.
    tone->setFromText ("70", false);

    Preset preset;
    preset.addParameterValue (tone);
    // A null parameter adds nothing.
    preset.addParameterValue (nullptr);
    ASSERT_EQ (preset.getNumValues(), 1);
    EXPECT_EQ (preset.getValueAt (0).value, tone->getText());
    EXPECT_NE (preset.getValueAt (0).value, tone->getDisplayText());

    // clearValues empties the list, and containsIndex then finds nothing.
    preset.clearValues();
    EXPECT_EQ (preset.getNumValues(), 0);
    EXPECT_FALSE (preset.containsIndex (2));
}

TEST_F (PresetTest, SaveIntoAMissingFolderFailsAndWritesNothing)
{
    Preset preset;
    const auto file = root.folder.getChildFile ("no such folder").getChildFile ("x.preset");
    // Saving into a missing folder fails and creates neither the folder nor the file.
    EXPECT_FALSE (preset.saveToFile (file, manager.get()));
    EXPECT_FALSE (file.exists());
}
