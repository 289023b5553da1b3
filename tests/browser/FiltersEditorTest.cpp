#include "BrowserTestHelpers.h"

#include "browser/FiltersEditor.h"
#include "core/XmlDocumentReader.h"
#include "support/LargeFiles.h"
#include "support/PluginTestFixtures.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TextCorruption.h"
#include "support/UnreadableFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace BrowserTests;

namespace
{
juce::String describe (const FilterDesign& design)
{
    juce::StringArray parts;
    for (const auto& g : design.groups)
        parts.add ((g.tagsOperator == TagsOperator::All ? "!" : "") + g.name + ":" + g.tags.joinIntoString ("|"));
    return parts.joinIntoString (",");
}

FilterDesign factoryDesign()
{
    FilterDesign design;
    design.name = "Factory";
    design.addGroup ("Genre", { "House", "Techno" }, TagsOperator::Any);
    design.addGroup ("Mood", { "Dark", "Warm" }, TagsOperator::All);
    return design;
}

struct EditorFixture : ::testing::Test
{
    void writeUser (const juce::String& text) { file.replaceWithText (text); }

    PluginTests::TemporaryRoot root;
    juce::File file { root.folder.getChildFile ("settings").getChildFile ("User.filter") };

    EditorFixture() { file.getParentDirectory().createDirectory(); }
};
} // namespace

TEST_F (EditorFixture, LoadingCombinesFactoryAndUserGroups)
{
    writeUser ("<Filter><group name=\"Genre\" tags=\"Disco\"/><group name=\"mood\" tags=\"Calm\"/>"
               "<group name=\"Mine\" tags=\"House|house|Fresh\"/><group name=\"Emptied\" tags=\"Techno\"/>"
               "<group name=\"\" tags=\"Loose\"/></Filter>");
    FiltersEditor editor (file);
    EXPECT_EQ (describe (editor.taxonomy), "Genre:Disco,mood:Calm,Mine:House|house|Fresh,Emptied:Techno,:Loose");

    int loaded = 0;
    editor.onDesignLoaded = [&loaded] { ++loaded; };
    editor.setFactoryDesign (factoryDesign());
    EXPECT_EQ (loaded, 1);
    // Same-case factory names are removed, other-case ones dropped by the merge; factory tags
    // leave the user groups, other-case tags stay.
    EXPECT_EQ (describe (editor.taxonomy), "Genre:House|Techno,!Mood:Dark|Warm,Mine:house|Fresh,Emptied:,:Loose");
    EXPECT_EQ (editor.taxonomy.name, "Factory");
    EXPECT_TRUE (editor.filterComp.design.equals (editor.taxonomy));
    EXPECT_FALSE (editor.filterComp.findRow ("Genre")->isEditable());
    EXPECT_TRUE (editor.filterComp.findRow ("Mine")->isEditable());

    // The same factory design again changes nothing.
    editor.setFactoryDesign (factoryDesign());
    EXPECT_EQ (loaded, 1);
}

TEST_F (EditorFixture, SavingWritesOnlyTheUserPartInTheDocumentForm)
{
    writeUser ("<Filter><group name=\"Mine\" tags=\"Fresh|House\"/><group name=\"\" tags=\"Loose\"/></Filter>");
    FiltersEditor editor (file);
    editor.setFactoryDesign (factoryDesign());
    auto taxonomy = editor.taxonomy;
    taxonomy.addGroup ("All Factory", {}, TagsOperator::Any);
    editor.setTaxonomy (taxonomy);
    ASSERT_TRUE (editor.saveDesignFile());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Filter name=\"Factory\">\r\n"
               "  <group name=\"Mine\" tags=\"Fresh\"/>\r\n  <group name=\"All Factory\" tags=\"\"/>\r\n</Filter>\r\n");
    EXPECT_NE (static_cast<const unsigned char*> (bytes.getData())[0], 0xef);

    // Read back: the empty group reappears empty.
    FiltersEditor again (file);
    again.setFactoryDesign (factoryDesign());
    EXPECT_EQ (describe (again.taxonomy), "Genre:House|Techno,!Mood:Dark|Warm,Mine:Fresh,All Factory:");
}

TEST_F (EditorFixture, AFailedSaveKeepsThePreviousFile)
{
    writeUser ("<Filter><group name=\"Mine\" tags=\"Fresh\"/></Filter>");
    const auto before = file.loadFileAsString();
    FiltersEditor editor (file);
    auto taxonomy = editor.taxonomy;
    taxonomy.addGroup ("Long", { juce::String::repeatedString ("x", 5000) }, TagsOperator::Any);
    editor.setTaxonomy (taxonomy);
    {
        const TestSupport::ScopedFileSizeLimit limit (1000);
        EXPECT_FALSE (editor.saveDesignFile());
    }
    EXPECT_EQ (file.loadFileAsString(), before);

    // An unwritable settings folder keeps the old file too.
    const auto folder = file.getParentDirectory().getFullPathName();
    ASSERT_EQ (chmod (folder.toRawUTF8(), 0500), 0);
    const bool saved = editor.saveDesignFile();
    chmod (folder.toRawUTF8(), 0700);
    if (geteuid() != 0)
    {
        EXPECT_FALSE (saved);
    }
    if (! saved)
    {
        EXPECT_EQ (file.loadFileAsString(), before);
    }
}

TEST_F (EditorFixture, BadUserFilesReadAsEmptyOrLoseTheirBadGroups)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* expected;
    };
    const auto text = [] (const char* t) { return juce::MemoryBlock (t, strlen (t)); };
    const juce::String valid ("<Filter><group name=\"A\" tags=\"a|b\"/><group name=\"B\" tags=\"c\"/></Filter>");
    juce::MemoryOutputStream utf16;
    utf16.writeByte ((char) 0xff);
    utf16.writeByte ((char) 0xfe);
    for (auto c : valid)
        utf16.writeShort ((short) c);

    const Case cases[] = {
        { "empty", {}, "" },
        { "not xml", text ("this is no document"), "" },
        { "root filter", text ("<filter><group name=\"A\" tags=\"a\"/></filter>"), "" },
        { "cut short", text ("<Filter><group name=\"A\" tags=\"a\"/>"), "" },
        { "utf-16", utf16.getMemoryBlock(), "A:a|b,B:c" },
        { "breaking groups", text ("<Filter><group name=\"A\" tags=\"a\"/><group name=\"a\" tags=\"z\"/>"
                                   "<group name=\"B\" tags=\"z|a\"/><x name=\"C\" tags=\"c\"/></Filter>"), "A:a,C:c" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        file.replaceWithData (c.bytes.getData(), c.bytes.getSize());
        FiltersEditor editor (file);
        EXPECT_EQ (describe (editor.taxonomy), c.expected);
    }
    file.deleteFile();
    FiltersEditor missing (file);
    EXPECT_TRUE (missing.taxonomy.groups.isEmpty());
    EXPECT_FALSE (file.exists());
}

TEST_F (EditorFixture, AUserFileTooLongToEverLoadOrNoRegularFileReadsAsARefusedTextWithoutBeingRead)
{
    // A whole design followed by zeros: JUCE's text of the file would end at the first zero, so a
    // file read whole would load its group. The reader refuses an overlong text, so the file reads
    // as one whose text is no design. A pipe would hold the message thread until someone writes
    // into it, a link to a device would read without end: they read as a file too long does.
    const auto tooLong = (juce::int64) XmlDocumentReader::maximumTextBytes + 1;
    const juce::String design ("<Filter><group name=\"Big\" tags=\"b\"/></Filter>");
    const auto unblock = [this] { TestSupport::openWriteEndOf (file); };

    for (const auto& [kind, make] : TestSupport::filesNeverRead (tooLong))
    {
        SCOPED_TRACE (kind);
        // Loaded when the editor is made.
        ASSERT_TRUE (make (file, design));
        std::unique_ptr<FiltersEditor> made;
        const auto finished = TestSupport::finishesWithin (3.0, [&] {
            EXPECT_TRUE (TestSupport::readsLessThanAMebibyte ([&] { made = std::make_unique<FiltersEditor> (file); })) << "the file was read";
        }, unblock);
        EXPECT_TRUE (finished);
        ASSERT_NE (made, nullptr);
        EXPECT_TRUE (made->taxonomy.groups.isEmpty());

        // Grown that long (or replaced) after an editor read it: changed, with no user design;
        // the taxonomy stays.
        file.deleteFile();
        writeUser ("<Filter><group name=\"Old\" tags=\"Kept\"/></Filter>");
        FiltersEditor editor (file);
        ASSERT_EQ (describe (editor.taxonomy), "Old:Kept");
        ASSERT_TRUE (make (file, design));
        const auto identity = TestSupport::identityOf (file);
        bool changed = false;
        const auto reloaded = TestSupport::finishesWithin (3.0, [&] {
            EXPECT_TRUE (TestSupport::readsLessThanAMebibyte ([&] { changed = editor.reloadUserDesignIfChangedOnDisk(); })) << "the file was read";
        }, unblock);
        EXPECT_TRUE (reloaded);
        EXPECT_TRUE (changed);
        EXPECT_TRUE (editor.userDesign.groups.isEmpty());
        EXPECT_EQ (describe (editor.taxonomy), "Old:Kept");
        EXPECT_EQ (TestSupport::identityOf (file), identity);
        file.deleteFile();
    }
}

TEST_F (EditorFixture, ClicksMakeTheSelectionWithTheRowsOperators)
{
    FiltersEditor editor (file);
    editor.setFactoryDesign (factoryDesign());
    int changes = 0;
    editor.onSelectionChanged = [&changes] { ++changes; };
    auto& comp = editor.filterComp;

    // Toggling the operator of a group without selected tags changes the row, not the selection.
    comp.findRow ("Genre")->operatorButton.triggerClick();
    TestSupport::pumpMessages();
    EXPECT_EQ (comp.design.findGroup ("Genre")->tagsOperator, TagsOperator::All);
    EXPECT_TRUE (editor.selection.groups.isEmpty());
    EXPECT_EQ (changes, 0);

    auto& techno = *comp.findRow ("Genre")->tagButtons[1];
    techno.mouseUp (eventFor (techno, left));
    EXPECT_EQ (describe (editor.selection), "!Genre:Techno");
    EXPECT_EQ (editor.selection.name, "State");
    EXPECT_EQ (changes, 1);

    const auto state = editor.getState();
    EXPECT_EQ (state.getType().toString(), "FiltersEditor");
    const auto xml = state.createXml();
    EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<FiltersEditor active=\"1\"><Filter name=\"State\"><group name=\"Genre\" tags=\"Techno\" all=\"1\"/>"
               "</Filter></FiltersEditor>");

    // Switching off disables every tag button and notifies once; on again likewise.
    editor.setActive (false);
    EXPECT_EQ (changes, 2);
    EXPECT_FALSE (techno.isEnabled());
    editor.setActive (false);
    EXPECT_EQ (changes, 2);
    editor.setActive (true);
    EXPECT_EQ (changes, 3);
    EXPECT_TRUE (techno.isEnabled());

    // Restored in a second editor: selection, operator shown on the row, tag states.
    FiltersEditor restored (file);
    restored.setFactoryDesign (factoryDesign());
    restored.setState (juce::ValueTree::fromXml (*xml));
    EXPECT_EQ (describe (restored.selection), "!Genre:Techno");
    EXPECT_EQ (restored.filterComp.design.findGroup ("Genre")->tagsOperator, TagsOperator::All);
    EXPECT_EQ (restored.filterComp.findRow ("Genre")->tagButtons[1]->state, TagState::On);
    EXPECT_EQ (restored.filterComp.onTags, juce::StringArray ("Techno"));
}

TEST_F (EditorFixture, StatesOfOtherKindsOrNamesAreIgnoredAsThePartsSay)
{
    FiltersEditor editor (file);
    editor.setFactoryDesign (factoryDesign());
    editor.setState (juce::ValueTree::fromXml ("<FiltersEditor active=\"1\"><Filter name=\"State\">"
                                               "<group name=\"Mood\" tags=\"Dark|Gone\"/></Filter></FiltersEditor>"));
    EXPECT_EQ (describe (editor.selection), "Mood:Dark");

    // Another name: the selection stays, "active" applies.
    editor.setState (juce::ValueTree::fromXml ("<FiltersEditor active=\"0\"><Filter name=\"Other\">"
                                               "<group name=\"Genre\" tags=\"House\"/></Filter></FiltersEditor>"));
    EXPECT_EQ (describe (editor.selection), "Mood:Dark");
    EXPECT_FALSE (editor.active);

    // Another type: nothing at all.
    editor.setState (juce::ValueTree::fromXml ("<Filters active=\"1\"><Filter name=\"State\"/></Filters>"));
    EXPECT_FALSE (editor.active);
    EXPECT_EQ (describe (editor.selection), "Mood:Dark");

    // "active" missing reads as on.
    editor.setState (juce::ValueTree ("FiltersEditor"));
    EXPECT_TRUE (editor.active);
}

// With an empty factory design (the hidden developer mode) every named group is the user's:
// editable and saved back.
TEST_F (EditorFixture, WithoutAFactoryDesignEveryGroupIsTheUsers)
{
    writeUser ("<Filter name=\"Factory\"><group name=\"Genre\" tags=\"House\"/><group name=\"Mood\" tags=\"Dark\"/></Filter>");
    FiltersEditor editor (file);
    EXPECT_TRUE (editor.filterComp.findRow ("Genre")->isEditable());
    EXPECT_TRUE (editor.filterComp.findRow ("Mood")->isEditable());
    ASSERT_TRUE (editor.saveDesignFile());
    EXPECT_TRUE (readFilterDesignText (file.loadFileAsString()).equals (editor.taxonomy));
}

// Seeded damage of a saved state, as bytes and as trees: the editor keeps a selection inside its
// taxonomy whatever it reads.
TEST_F (EditorFixture, DamagedStatesLeaveASelectionInsideTheTaxonomy)
{
    FiltersEditor editor (file);
    editor.setFactoryDesign (factoryDesign());
    editor.setState (juce::ValueTree::fromXml ("<FiltersEditor active=\"1\"><Filter name=\"State\">"
                                               "<group name=\"Mood\" tags=\"Dark|Warm\" all=\"1\"/>"
                                               "<group name=\"Genre\" tags=\"House\"/></Filter></FiltersEditor>"));
    const auto text = editor.getState().toXmlString();
    const auto checkInside = [&editor]
    {
        const auto known = editor.taxonomy.getAllTags();
        for (const auto& tag : editor.selection.getAllTags())
            ASSERT_TRUE (known.contains (tag));
        for (const auto& group : editor.selection.groups)
            ASSERT_FALSE (group.tags.isEmpty());
        ASSERT_EQ (editor.selection.name, "State");
    };

    TestSupport::TextCorruption corruption (241);
    for (int i = 0; i < 300; ++i)
    {
        if (const auto xml = juce::parseXML (corruption.corrupt (text)))
            editor.setState (juce::ValueTree::fromXml (*xml));
        checkInside();
    }

    const auto tree = editor.getState();
    for (int i = 0; i < 200; ++i)
    {
        auto mutated = tree.createCopy();
        auto filter = mutated.getChild (0);
        switch (corruption.below (5))
        {
            case 0: mutated.setProperty ("active", juce::var (juce::Array<juce::var> { 1, 2 }), nullptr); break;
            case 1: filter.setProperty ("name", corruption.below (2) == 0 ? juce::var (7) : juce::var ("State"), nullptr); break;
            case 2: filter.appendChild (filter.createCopy(), nullptr); break;
            case 3: if (filter.getNumChildren() > 0) filter.getChild (0).setProperty ("tags", "Dark;;|:Warm|Nope", nullptr); break;
            default: mutated.appendChild (juce::ValueTree ("Filter").setProperty ("name", "State", nullptr), nullptr); break;
        }
        editor.setState (mutated);
        checkInside();
    }
}

TEST_F (EditorFixture, TwoInstancesOnOneUserFileKeepEachOthersGroups)
{
    // Two instances of the plug-in (two tracks) share the kind's user file.
    writeUser ("<Filter><group name=\"Old\" tags=\"Kept\"/></Filter>");
    FiltersEditor first (file), second (file);
    first.setFactoryDesign (factoryDesign());
    second.setFactoryDesign (factoryDesign());
    EXPECT_FALSE (second.reloadUserDesignIfChangedOnDisk());

    // The first adds a group holding a tag the second still has unassigned.
    auto firstTaxonomy = first.taxonomy;
    firstTaxonomy.addGroup ("Mine", { "Shared" }, TagsOperator::Any);
    first.setTaxonomy (firstTaxonomy);
    ASSERT_TRUE (first.saveDesignFile());
    EXPECT_FALSE (first.reloadUserDesignIfChangedOnDisk()) << "its own write is no change";

    // The second's sources gain tags and it adds a group of its own: it saves a taxonomy built
    // before "Mine" existed.
    auto secondTaxonomy = second.taxonomy;
    secondTaxonomy.addUncoveredTags ({ "Shared" }, {});
    secondTaxonomy.addGroup ("Theirs", { "New" }, TagsOperator::Any);
    second.setTaxonomy (secondTaxonomy);
    ASSERT_TRUE (second.saveDesignFile());

    // "Shared" left the unnamed group for the group the first made.
    EXPECT_EQ (describe (second.taxonomy), "Genre:House|Techno,!Mood:Dark|Warm,Old:Kept,Theirs:New,Mine:Shared");
    EXPECT_NE (second.filterComp.design.findGroup ("Mine"), nullptr);
    const auto written = readFilterDesignText (file.loadFileAsString());
    EXPECT_EQ (describe (written), "Old:Kept,Theirs:New,Mine:Shared");

    // The first sees the file changed by the second and reads its user design again.
    EXPECT_TRUE (first.reloadUserDesignIfChangedOnDisk());
    EXPECT_EQ (describe (first.userDesign), "Old:Kept,Theirs:New,Mine:Shared");
    EXPECT_FALSE (first.reloadUserDesignIfChangedOnDisk());
}

TEST_F (EditorFixture, AUserFileDeletedOnDiskReadsAsChangedAndEmpty)
{
    writeUser ("<Filter><group name=\"Old\" tags=\"Kept\"/></Filter>");
    FiltersEditor editor (file);
    ASSERT_TRUE (file.deleteFile());
    EXPECT_TRUE (editor.reloadUserDesignIfChangedOnDisk());
    EXPECT_TRUE (editor.userDesign.groups.isEmpty());
    // The taxonomy itself is the browser's to rebuild; saving writes it back whole.
    ASSERT_TRUE (editor.saveDesignFile());
    EXPECT_EQ (describe (readFilterDesignText (file.loadFileAsString())), "Old:Kept");
}
