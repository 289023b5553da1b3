// Reading definition documents: defaults, skipped elements and the group table, on small
// documents written for each rule.

#include <gtest/gtest.h>

#include "parameters/EnumParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/NoteParameter.h"
#include "parameters/ParameterFormatter.h"
#include "parameters/ParameterManager.h"

#include <limits>

namespace
{
// The number of parameters a manager holds before any definitions are read. Each refused element
// or rejected document leaves the count at this value.
constexpr int commonCount = 9;
// The int extremes serve both as an int param's min and max when none are given and as the start
// and end of a group's empty range.
constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

// A fixed output lets a check tell which parameter was handed this formatter.
class FixedFormatter : public ParameterFormatter
{
public:
    juce::String formatValue (const Parameter*) override { return "formatted"; }
};

/** Records what the reader asks of the hooks. */
class RecordingManager : public ParameterManager
{
public:
    void definitionsLoaded() override { ++definitionsLoadedCalls; }

    // Only index 7 gets a formatter; every other index gets nullptr.
    ParameterFormatter* getFormatterForIndex (int index) override
    {
        return index == 7 ? &formatter : nullptr;
    }

    // Records each float subtype in creation order, including empty strings for params without
    // one. It then defers to the base factory so the created parameter is unchanged.
    std::unique_ptr<Parameter> createFloatParameter (int index, const juce::String& name, float minimum, float maximum,
                                                     float defaultValue, const juce::String& subtype) override
    {
        floatSubtypes.add (subtype);
        return ParameterManager::createFloatParameter (index, name, minimum, maximum, defaultValue, subtype);
    }

    // The same recording for enum params, kept in a separate list.
    std::unique_ptr<Parameter> createEnumParameter (int index, const juce::String& name, const juce::String& items,
                                                    const juce::String& defaultText, const juce::String& subtype) override
    {
        enumSubtypes.add (subtype);
        return ParameterManager::createEnumParameter (index, name, items, defaultText, subtype);
    }

    int definitionsLoadedCalls = 0;
    juce::StringArray floatSubtypes, enumSubtypes;
    FixedFormatter formatter;
};

// A fatal assertion inside a void helper returns only from this helper, so the calling test keeps
// running after a parse failure.
void read (ParameterManager& manager, const juce::String& text)
{
    const auto root = juce::XmlDocument::parse (text);
    ASSERT_NE (root, nullptr) << text;
    manager.readDefinitions (*root);
}

juce::String document (const juce::String& body)
{
    // Wraps the body in the PluginParameters root that the reader accepts, with an application
    // attribute.
    return "<?xml version='1.0' encoding='utf-8'?>\n<PluginParameters application='Test'>" + body + "</PluginParameters>";
}
} // namespace

TEST (ParameterDefinitionReader, WrongRootRegistersNothingButKeepsTheApplication)
{
    RecordingManager manager;
    read (manager, "<Parameters application='Other'><param index='1' name='a'/></Parameters>");

    // With a foreign root no param is registered and definitionsLoaded is never called, yet the
    // application attribute is still taken from that root.
    EXPECT_EQ (manager.getNumParameters(), commonCount);
    EXPECT_EQ (manager.getApplication(), "Other");
    EXPECT_EQ (manager.definitionsLoadedCalls, 0);
}

TEST (ParameterDefinitionReader, RootAndElementTagsIgnoreCaseAttributesDoNot)
{
    RecordingManager manager;
    // Tag names match in any case, but the attribute name must be exactly index, so the second
    // param is refused.
    read (manager, "<pluginPARAMETERS><GROUP name='g'><PARAM index='1' name='a'/><param Index='2' name='b'/></GROUP>"
                   "<Param index='3' name='c'/></pluginPARAMETERS>");

    EXPECT_EQ (manager.definitionsLoadedCalls, 1);
    EXPECT_NE (manager.getParameter (1), nullptr);
    EXPECT_EQ (manager.findParameterByName ("b"), nullptr); // "Index" is not "index"
    EXPECT_NE (manager.getParameter (3), nullptr);
    // A root with no application attribute leaves the application empty.
    EXPECT_EQ (manager.getApplication(), "");
}

TEST (ParameterDefinitionReader, SkippedParams)
{
    struct Case
    {
        const char* element;
        const char* why;
    };

    // Without its flaw, each element would be a valid float param at index 5. The last two collide
    // with a common parameter, one by index and one by name.
    const Case cases[] = {
        { "<param name='x'/>", "no index" },
        { "<param index='-1' name='x'/>", "index -1" },
        { "<param index='5'/>", "no name" },
        { "<param index='5' name=''/>", "empty name" },
        { "<param index='5' name='x' type='double'/>", "unknown type" },
        { "<param index='5' name='x' type='Float'/>", "type compared with case" },
        { "<param index='5' name='x' type=''/>", "an empty type is not an absent one" },
        { "<param index='100000' name='x'/>", "index of a common parameter" },
        { "<param index='5' name='Preset Name'/>", "name of a common parameter" },
    };

    for (const auto& c : cases)
    {
        RecordingManager manager;
        // Each element sits inside a group, so the case also shows that a refused param leaves the
        // group's range untouched.
        read (manager, document (juce::String ("<group name='g'>") + c.element + "</group>"));

        EXPECT_EQ (manager.getNumParameters(), commonCount) << c.why;
        EXPECT_EQ (manager.getParameter (5), nullptr) << c.why;
        EXPECT_EQ (manager.definitionsLoadedCalls, 1) << c.why;

        // The group registered nothing: the empty range that never matches.
        const auto& group = manager.getGroup (manager.getNumGroups() - 1);
        EXPECT_EQ (group.name, "g") << c.why;
        // A group with no params keeps both start and end at int max. That zero-length range never
        // contains anything, so findGroupIndex returns -1 even for int max itself.
        EXPECT_EQ (group.range.getStart(), intMax) << c.why;
        EXPECT_EQ (group.range.getEnd(), intMax) << c.why;
        EXPECT_EQ (manager.findGroupIndex (intMax), -1) << c.why;
    }
}

TEST (ParameterDefinitionReader, DuplicatesAreRefusedAndCountForNoGroup)
{
    RecordingManager manager;
    // Index 10 is taken by 'a' first, so 'b' at 10 is refused, and 'a' again at 20 is refused by
    // name. Only 'c' at 15 joins the second group.
    read (manager, document ("<group name='first'><param index='10' name='a' value='0.25'/></group>"
                             "<group name='second'><param index='10' name='b'/><param index='20' name='a'/>"
                             "<param index='15' name='c'/></group>"));

    EXPECT_EQ (manager.getNumParameters(), commonCount + 2);
    EXPECT_EQ (manager.getParameterName (10), "a");
    EXPECT_FLOAT_EQ (manager.getParameter (10)->getValue(), 0.25f);
    EXPECT_EQ (manager.findParameterByName ("b"), nullptr);
    EXPECT_EQ (manager.getParameter (20), nullptr);

    ASSERT_EQ (manager.getNumGroups(), 3);
    EXPECT_EQ (manager.getGroup (0).name, "first");
    // Ranges are half-open: a single param at 10 gives 10..11, and the second group's lone param
    // at 15 gives 15..16.
    EXPECT_EQ (manager.getGroup (0).range, juce::Range<int> (10, 11));
    EXPECT_EQ (manager.getGroup (1).name, "second");
    EXPECT_EQ (manager.getGroup (1).range, juce::Range<int> (15, 16));
}

TEST (ParameterDefinitionReader, ParamUnderTheRootBelongsToNoGroup)
{
    RecordingManager manager;
    // A param directly under the root is registered but belongs to no group. The group that
    // follows still gets table position 0.
    read (manager, document ("<param index='50' name='loose'/><group name='g'><param index='3' name='a'/></group>"));

    ASSERT_NE (manager.getParameter (50), nullptr);
    EXPECT_EQ (manager.findGroupIndex (50), -1);
    EXPECT_EQ (manager.findGroupIndex (3), 0);
}

TEST (ParameterDefinitionReader, GroupRangeSpansLowestToHighestAndTableIsSortedByFirstIndex)
{
    RecordingManager manager;
    // Params within a group may come in any order, and other children such as note are skipped.
    // The empty group keeps its range at int max and so sorts after every other group.
    read (manager, document ("<group name='late'><param index='40' name='d'/><param index='30' name='e'/></group>"
                             "<group name='early'><param index='9' name='a'/><note/><param index='2' name='b'/></group>"
                             "<group name='empty'/>"
                             "<other><param index='60' name='f'/></other>"));

    EXPECT_EQ (manager.getParameter (60), nullptr); // elements other than group and param are passed over
    ASSERT_EQ (manager.getNumGroups(), 4);
    EXPECT_EQ (manager.getGroup (0).name, "early");
    // The range runs from the lowest index 2 to one past the highest index 9, so the unused 5
    // still falls inside it.
    EXPECT_EQ (manager.getGroup (0).range, juce::Range<int> (2, 10));
    EXPECT_EQ (manager.getGroup (1).name, "late");
    EXPECT_EQ (manager.getGroup (1).range, juce::Range<int> (30, 41));
    EXPECT_EQ (manager.getGroup (2).name, "Common parameters");
    EXPECT_EQ (manager.getGroup (3).name, "empty");

    // Gaps inside a range still belong to the group.
    EXPECT_EQ (manager.findGroupIndex (5), 0);
    EXPECT_EQ (manager.findGroupIndex (35), 1);
}

TEST (ParameterDefinitionReader, AParamAtTheLargestIndexDoesNotWrapItsGroupRange)
{
    RecordingManager manager;
    // The range end, one past the index, cannot be int max + 1. The check therefore asks only that
    // the end did not wrap below the start.
    read (manager, document ("<group name='g'><param index='2147483647' name='top'/></group>"));

    ASSERT_NE (manager.getParameter (intMax), nullptr);
    const auto& group = manager.getGroup (manager.getNumGroups() - 1);
    EXPECT_EQ (group.range.getStart(), intMax);
    EXPECT_GE (group.range.getEnd(), group.range.getStart());
}

TEST (ParameterDefinitionReader, FloatDefaults)
{
    struct Case
    {
        const char* attributes;
        float minimum, maximum, value;
    };

    // With no type the param is a float over 0..1 with value 0. Unreadable numbers fall back to
    // these defaults, '100,' is read by its leading number, min above max swaps to 2..10, and a
    // value of 7 clamps to the top, 1.
    const Case cases[] = {
        { "", 0.0f, 1.0f, 0.0f },                                // float is the default type
        { "type='float' value='0.5'", 0.0f, 1.0f, 0.5f },
        { "type='float' min='-48' max='0' value='-12'", -48.0f, 0.0f, -12.0f },
        { "type='float' min='25' max='500' value='100,'", 25.0f, 500.0f, 100.0f },
        { "type='float' min='abc' max='10' value='x'", 0.0f, 10.0f, 0.0f },
        { "type='float' min='10' max='2' value='5'", 2.0f, 10.0f, 5.0f },
        { "type='float' value='7'", 0.0f, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        RecordingManager manager;
        read (manager, document (juce::String ("<param index='1' name='f' ") + c.attributes + "/>"));

        const auto* parameter = dynamic_cast<FloatParameter*> (manager.getParameter (1));
        ASSERT_NE (parameter, nullptr) << c.attributes;
        EXPECT_FLOAT_EQ (parameter->getMinimum(), c.minimum) << c.attributes;
        EXPECT_FLOAT_EQ (parameter->getMaximum(), c.maximum) << c.attributes;
        EXPECT_FLOAT_EQ (parameter->getValue(), c.value) << c.attributes;
    }
}

TEST (ParameterDefinitionReader, IntDefaults)
{
    struct Case
    {
        const char* attributes;
        int minimum, maximum, value;
    };

    // Without min or max an int spans the whole int range. A missing value is 0 and is then
    // clamped, so 1..5 starts at 1. ' -17x' reads -17, leading zeros read as decimal, and 7.9 is
    // truncated to 7.
    const Case cases[] = {
        { "", intMin, intMax, 0 },
        { "value=' -17x'", intMin, intMax, -17 },
        { "min='1' max='5'", 1, 5, 1 },
        { "min='01234' max='98765' value='01234'", 1234, 98765, 1234 },
        { "min='0' max='10' value='99'", 0, 10, 10 },
        { "min='0' max='10' value='7.9'", 0, 10, 7 },
    };

    for (const auto& c : cases)
    {
        RecordingManager manager;
        read (manager, document (juce::String ("<param index='1' name='i' type='int' ") + c.attributes + "/>"));

        const auto* parameter = dynamic_cast<IntParameter*> (manager.getParameter (1));
        ASSERT_NE (parameter, nullptr) << c.attributes;
        EXPECT_EQ (parameter->getMinimum(), c.minimum) << c.attributes;
        EXPECT_EQ (parameter->getMaximum(), c.maximum) << c.attributes;
        EXPECT_EQ (parameter->getIntValue(), c.value) << c.attributes;
    }
}

TEST (ParameterDefinitionReader, RandomIntStartsFromTheClockWithinItsRange)
{
    // The low 32 bits of the clock in milliseconds, clamped: over a wide range two managers built
    // a moment apart start at values that follow the clock, within the range.
    for (const auto* text : { "random", "RANDOM", "Random" })
    {
        RecordingManager manager;
        // The clock is sampled before and after the read, so a start value taken in between must
        // lie within those bounds. The casts keep only the low 32 bits, as a signed int.
        const auto before = (int) (juce::uint32) (juce::uint64) juce::Time::currentTimeMillis();
        read (manager, document (juce::String ("<param index='1' name='r' type='int' value='") + text + "'/>"));
        const auto after = (int) (juce::uint32) (juce::uint64) juce::Time::currentTimeMillis();

        const auto value = manager.getIntValue (1);
        // If those 32 bits wrap between the two samples, before exceeds after and no bound can be
        // checked.
        if (before <= after)
        {
            EXPECT_GE (value, before) << text;
            EXPECT_LE (value, after) << text;
        }

        RecordingManager narrow;
        // In the range 3..4 the clock value is clamped onto an end, whatever the time is.
        read (narrow, document (juce::String ("<param index='1' name='r' type='int' min='3' max='4' value='") + text + "'/>"));
        EXPECT_GE (narrow.getIntValue (1), 3) << text;
        EXPECT_LE (narrow.getIntValue (1), 4) << text;
    }
}

TEST (ParameterDefinitionReader, TwoStateTextAndNoteDefaults)
{
    struct Case
    {
        const char* attributes;
        const char* text;
    };

    // A bool reads a non-zero number or 'on' as true. A state answers On or Off in its own case.
    // An enum takes an item name, falls back to the first item for unknown text, and gives the
    // last item for 1. Note names are case sensitive, so 'c#5' gives C-0.
    const Case cases[] = {
        { "type='bool'", "false" },
        { "type='bool' value='on'", "true" },
        { "type='bool' value='0.7'", "true" },
        { "type='state'", "Off" },
        { "type='state' value='ON'", "On" },
        { "type='logic' value='1'", "1" },
        { "type='answer' value='yes'", "yes" },
        { "type='string'", "" },
        { "type='string' value='---'", "---" },
        { "type='enum' enum='a;b;c' value='c'", "c" },
        { "type='enum' enum='a;b;c'", "a" },
        { "type='enum' enum='a;b;c' value='Dynamics'", "a" },
        { "type='enum' enum='a;b;c' value='1'", "c" },
        { "type='note' value='C#5'", "C#5" },
        { "type='note' value='c#5'", "C-0" },
        { "type='note'", "C-0" },
    };

    for (const auto& c : cases)
    {
        RecordingManager manager;
        read (manager, document (juce::String ("<param index='1' name='p' ") + c.attributes + "/>"));

        ASSERT_NE (manager.getParameter (1), nullptr) << c.attributes;
        EXPECT_EQ (manager.getText (1), c.text) << c.attributes;
    }

    RecordingManager manager;
    read (manager, document ("<param index='1' name='n' type='note' value='C#5'/>"));
    // Text alone would not show the type; here the param must be a NoteParameter holding 61.
    const auto* note = dynamic_cast<NoteParameter*> (manager.getParameter (1));
    ASSERT_NE (note, nullptr);
    EXPECT_EQ (note->getIntValue(), 61);
}

TEST (ParameterDefinitionReader, Flags)
{
    struct Case
    {
        const char* text;
        bool set;
    };

    // 'on' sets none of these flags, even though a bool value of 'on' reads as true.
    const Case cases[] = {
        { "1", true },  { "true", true }, { "T", true },   { "yes", true }, { "Y", true },
        { "  t", true }, { "0", false },  { "false", false }, { "on", false }, { "", false },
    };

    for (const auto& c : cases)
    {
        RecordingManager manager;
        const juce::String value (c.text);
        read (manager, document ("<param index='1' name='a' auto='" + value + "'/><param index='2' name='b' meta='" + value
                                 + "'/><param index='3' name='c' affectLatency='" + value + "'/>"));

        EXPECT_EQ (manager.getParameter (1)->isAutomatable(), c.set) << c.text;
        EXPECT_EQ (manager.getParameter (2)->isMeta(), c.set) << c.text;
        EXPECT_EQ (manager.getParameter (3)->affectsLatency(), c.set) << c.text;
        // Each param carries only one flag attribute, so its other flags must stay off whatever
        // the value is.
        EXPECT_FALSE (manager.getParameter (1)->isMeta());
        EXPECT_FALSE (manager.getParameter (2)->affectsLatency());
        EXPECT_FALSE (manager.getParameter (3)->isAutomatable());
    }
}

TEST (ParameterDefinitionReader, UnitFormatSubtypesAndFormatter)
{
    RecordingManager manager;
    // The unit keeps its leading space. Format keywords match only in exact case, and unknown ones
    // leave the default. The subtype reaches the factory unchanged.
    read (manager, document ("<param index='1' name='a' unit=' Deg.' format='decimal.1'/>"
                             "<param index='2' name='b' format='Integer'/>"
                             "<param index='3' name='c' format='nonsense'/>"
                             "<param index='4' name='d' format='crossfade' subtype='EQFrqParameter'/>"
                             "<param index='5' name='e' type='enum' subtype='InstrTypeAbbr'/>"
                             "<param index='7' name='g'/>"
                             "<param index='8' name='h' min='2' max='22000' value='2000' subtype='freq2to22khz'/>"));

    EXPECT_EQ (manager.getParameter (1)->getUnit(), " Deg.");
    EXPECT_EQ (manager.getParameter (1)->getDisplayFormat(), Parameter::formatDecimal1);
    EXPECT_EQ (manager.getParameter (2)->getDisplayFormat(), Parameter::formatDefault); // keywords compare with case
    EXPECT_EQ (manager.getParameter (3)->getDisplayFormat(), Parameter::formatDefault);
    EXPECT_EQ (manager.getParameter (4)->getDisplayFormat(), Parameter::formatCrossfade);

    // Six float params in document order; param 5 is an enum and is recorded in the other list.
    EXPECT_EQ (manager.floatSubtypes.joinIntoString (","), ",,,EQFrqParameter,,freq2to22khz");
    // Subtypes compare with case: this one names no curve and builds a plain, linear float.
    EXPECT_EQ (typeid (*manager.getParameter (8)), typeid (FloatParameter));
    // The range is linear over 2..22000: (2000 - 2) / (22000 - 2) = 1998 / 21998.
    EXPECT_NEAR (manager.getParameter (8)->getNormalisedValue(), 1998.0f / 21998.0f, 1e-6f);
    EXPECT_EQ (manager.enumSubtypes.joinIntoString (","), "InstrTypeAbbr");

    EXPECT_EQ (manager.getParameter (1)->getFormatter(), nullptr);
    // Only index 7 received the formatter, and its display text comes from that formatter.
    EXPECT_EQ (manager.getParameter (7)->getFormatter(), &manager.formatter);
    EXPECT_EQ (manager.getParameter (7)->getDisplayText(), "formatted");
}

TEST (ParameterDefinitionReader, LoadDefinitionsReadsTheTextEncodings)
{
    // The same document is written in four encodings, and each must yield the same name and string
    // value.
    const auto text = document (juce::String (juce::CharPointer_UTF8 ("<param index='1' name='Gr\xc3\xbc\xc3\x9f"
                                                                      "e' type='string' value='\xc3\xa4'/>")));

    juce::MemoryOutputStream utf8;
    utf8.write (text.toRawUTF8(), text.getNumBytesAsUTF8());

    // The same UTF-8 bytes, preceded by three mark bytes.
    juce::MemoryOutputStream utf8WithMark;
    utf8WithMark.writeByte ((char) 0xef);
    utf8WithMark.writeByte ((char) 0xbb);
    utf8WithMark.writeByte ((char) 0xbf);
    utf8WithMark.write (text.toRawUTF8(), text.getNumBytesAsUTF8());

    juce::MemoryOutputStream utf16le;
    // With its second and third flags set, writeText writes UTF-16 with a leading byte-order mark.
    utf16le.writeText (text, true, true, nullptr);

    juce::MemoryOutputStream utf16be;
    utf16be.writeByte ((char) 0xfe);
    utf16be.writeByte ((char) 0xff);
    // Each character is written by hand as its high byte followed by its low byte, after the two
    // mark bytes.
    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++t)
    {
        const auto c = (juce::uint32) *t;
        utf16be.writeByte ((char) (c >> 8));
        utf16be.writeByte ((char) (c & 0xff));
    }

    for (const auto* data : { &utf8, &utf8WithMark, &utf16le, &utf16be })
    {
        RecordingManager manager;
        // loadDefinitions receives only raw bytes and a size, so the encoding has to be found from
        // the data itself.
        manager.loadDefinitions (static_cast<const char*> (data->getData()), (int) data->getDataSize());
        EXPECT_EQ (manager.getParameterName (1), juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e")));
        EXPECT_EQ (manager.getText (1), juce::String (juce::CharPointer_UTF8 ("\xc3\xa4")));
    }
}

TEST (ParameterDefinitionReader, LoadDefinitionsIgnoresNothingToRead)
{
    RecordingManager manager;
    // A null pointer or a zero size is ignored.
    manager.loadDefinitions (nullptr, 10);
    manager.loadDefinitions ("<PluginParameters/>", 0);
    EXPECT_EQ (manager.definitionsLoadedCalls, 0);

    // Each string is first checked to fail parsing, so the load really receives unparseable input.
    // Loading it calls no hook and adds no parameter.
    for (const juce::String broken : { "not a document", "<PluginParameters <param index='1' name='a'/>" })
    {
        ASSERT_EQ (juce::XmlDocument::parse (broken), nullptr) << broken;
        manager.loadDefinitions (broken.toRawUTF8(), (int) broken.getNumBytesAsUTF8());
    }
    EXPECT_EQ (manager.definitionsLoadedCalls, 0);
    EXPECT_EQ (manager.getNumParameters(), commonCount);
}
