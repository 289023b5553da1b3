#include <gtest/gtest.h>

#include "core/BasePlugin.h"
#include "core/SafeFileWriter.h"
#include "support/PluginTestFixtures.h"
#include "support/ScopedFileSizeLimit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
juce::Array<juce::File> filesIn (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, false, "*");   // hidden files included
}

std::unique_ptr<juce::XmlElement> makeDocument (int items)
{
    auto root = std::make_unique<juce::XmlElement> ("Document");
    for (int i = 0; i < items; ++i)
        root->createNewChildElement ("item")->setAttribute ("name", "Item number " + juce::String (i));
    return root;
}

std::string octal (unsigned value)
{
    char text[16] {};
    std::snprintf (text, sizeof (text), "0%o", value);
    return text;
}
} // namespace

TEST (SafeFileWriter, XmlDocumentBytesAreDeclarationEmptyLineAndCrLf)
{
    PluginTests::TemporaryRoot root;
    const auto file = root.folder.getChildFile ("doc.xml");
    juce::XmlElement element ("Root");
    element.createNewChildElement ("item")->setAttribute ("name", "a");

    ASSERT_TRUE (BasePlugin::writeXmlFile (element, file));
    EXPECT_EQ (file.loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Root>\r\n  <item name=\"a\"/>\r\n</Root>\r\n");
    EXPECT_EQ (filesIn (root.folder).size(), 1);
}

TEST (SafeFileWriter, TextFormMakesEveryLineEndCrLf)
{
    PluginTests::TemporaryRoot root;
    const auto file = root.folder.getChildFile ("text.txt");
    ASSERT_TRUE (BasePlugin::writeTextFile ("one\ntwo\r\nthree\n", file));

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    EXPECT_EQ (bytes.toString(), "one\r\ntwo\r\nthree\r\n");
}

TEST (SafeFileWriter, ReplacesTheTargetInsteadOfRewritingIt)
{
    PluginTests::TemporaryRoot root;
    const auto file = root.folder.getChildFile ("doc.xml");
    const auto link = root.folder.getChildFile ("link.xml");
    ASSERT_TRUE (file.replaceWithText ("old bytes"));
    ASSERT_EQ (::link (file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE (BasePlugin::writeXmlFile (*makeDocument (3), file));

    EXPECT_EQ (link.loadFileAsString(), "old bytes");
    EXPECT_TRUE (file.loadFileAsString().contains ("Item number 2"));
    EXPECT_EQ (filesIn (root.folder).size(), 2);
}

TEST (SafeFileWriter, AWriteThatFailsPartWayLeavesTheTargetAndNoTemporary)
{
    PluginTests::TemporaryRoot root;
    const auto file = root.folder.getChildFile ("doc.xml");
    ASSERT_TRUE (file.replaceWithText ("the bytes before"));

    const auto document = makeDocument (500);    // well over the limit below
    juce::String bigText;
    for (int i = 0; i < 2000; ++i)
        bigText << "line " << i << "\n";
    juce::MemoryBlock bigData (50000, true);

    {
        const TestSupport::ScopedFileSizeLimit limit (4096);
        ASSERT_TRUE (limit.active);
        EXPECT_FALSE (BasePlugin::writeXmlFile (*document, file));
        EXPECT_FALSE (BasePlugin::writeTextFile (bigText, file));
        EXPECT_FALSE (SafeFileWriter::writeData (file, bigData.getData(), bigData.getSize()));
        juce::MemoryInputStream source (bigData, false);
        EXPECT_FALSE (SafeFileWriter::writeFromStream (file, source, (juce::int64) bigData.getSize()));
    }

    EXPECT_EQ (file.loadFileAsString(), "the bytes before");
    EXPECT_EQ (filesIn (root.folder).size(), 1);
}

TEST (SafeFileWriter, StreamCopyChecksTheSizeItWasPromised)
{
    PluginTests::TemporaryRoot root;
    const auto file = root.folder.getChildFile ("copy.bin");
    ASSERT_TRUE (file.replaceWithText ("earlier"));
    const juce::MemoryBlock data (1000, true);

    struct Case { juce::int64 claimed; bool ok; };
    const Case cases[] = { { 999, false }, { 1001, false }, { -1, false }, { 1000, true } };
    for (const auto& c : cases)
    {
        juce::MemoryInputStream source (data, false);
        EXPECT_EQ (SafeFileWriter::writeFromStream (file, source, c.claimed), c.ok) << c.claimed;
        EXPECT_EQ (file.getSize(), c.ok ? 1000 : 7) << c.claimed;
        EXPECT_EQ (filesIn (root.folder).size(), 1);
    }
}

TEST (SafeFileWriter, AFolderOrAMissingParentIsNotWritten)
{
    PluginTests::TemporaryRoot root;
    EXPECT_FALSE (BasePlugin::writeTextFile ("x", root.folder));
    EXPECT_FALSE (BasePlugin::writeTextFile ("x", root.folder.getChildFile ("missing/file.txt")));
    EXPECT_FALSE (BasePlugin::writeTextFile ("x", juce::File()));
    EXPECT_EQ (filesIn (root.folder).size(), 0);
}

TEST (SafeFileWriter, AFileItReplacesKeepsItsModeAndANewFileGetsTheUsersDefault)
{
    PluginTests::TemporaryRoot root;
    struct Case
    {
        mode_t before; // 0: no file there
        mode_t umask;
        mode_t after;
    };
    // A replaced file keeps its permission bits whatever the umask; the set-id bits are no
    // document's. A new file gets 0644 less the umask, as JUCE makes files.
    const Case cases[] = {
        { 0600, 022, 0600 }, { 0640, 022, 0640 }, { 0444, 022, 0444 }, { 0664, 077, 0664 }, { 0755, 022, 0755 },
        { 04755, 022, 0755 }, { 0, 022, 0644 }, { 0, 077, 0600 }, { 0, 002, 0644 },
    };
    const auto file = root.folder.getChildFile ("doc.xml");
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mode " + octal (c.before) + ", umask " + octal (c.umask));
        ::unlink (file.getFullPathName().toRawUTF8());
        if (c.before != 0)
        {
            ASSERT_TRUE (file.replaceWithText ("old bytes"));
            ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), c.before), 0);
        }
        const auto saved = ::umask (c.umask);
        const bool written = BasePlugin::writeXmlFile (*makeDocument (3), file);
        ::umask (saved);
        ASSERT_TRUE (written);
        struct stat status {};
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &status), 0);
        EXPECT_EQ (status.st_mode & 07777, c.after) << std::oct << "mode 0" << (status.st_mode & 07777);
        EXPECT_TRUE (file.loadFileAsString().contains ("Item number 2"));
        EXPECT_EQ (filesIn (root.folder).size(), 1);
    }
}

TEST (SafeFileWriter, AWriteThroughALinkThatFailsPartWayLeavesTheLinkTheFileAndNoTemporary)
{
    PluginTests::TemporaryRoot root;
    const auto here = root.folder.getChildFile ("here");
    const auto there = root.folder.getChildFile ("there");
    ASSERT_TRUE (here.createDirectory() && there.createDirectory());
    const auto file = there.getChildFile ("doc.xml");
    const auto link = here.getChildFile ("doc.xml");
    ASSERT_TRUE (file.replaceWithText ("the bytes before"));
    ASSERT_EQ (::symlink ("../there/doc.xml", link.getFullPathName().toRawUTF8()), 0);
    {
        const TestSupport::ScopedFileSizeLimit limit (4096);
        ASSERT_TRUE (limit.active);
        EXPECT_FALSE (BasePlugin::writeXmlFile (*makeDocument (500), link));
    }
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (file.loadFileAsString(), "the bytes before");
    EXPECT_EQ (filesIn (here).size(), 1);
    EXPECT_EQ (filesIn (there).size(), 1);

    ASSERT_TRUE (BasePlugin::writeXmlFile (*makeDocument (3), link));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (file.loadFileAsString().contains ("Item number 2"));
    EXPECT_EQ (filesIn (here).size(), 1);
    EXPECT_EQ (filesIn (there).size(), 1);
}

TEST (SafeFileWriter, AReplacedFileKeepsItsExtendedAttributes)
{
    // An access control list that lets one other user read a file otherwise private (the mask
    // r--, so the mode reads 0640), and an attribute of the user's own: both stay, also at the
    // end of a link.
    const auto aclEntry = [] (std::string& bytes, unsigned tag, unsigned permissions, unsigned id)
    {
        const unsigned char entry[] = { (unsigned char) tag, 0, (unsigned char) permissions, 0, (unsigned char) (id & 0xff),
                                        (unsigned char) ((id >> 8) & 0xff), 0, 0 };
        bytes.append (reinterpret_cast<const char*> (entry), sizeof (entry));
    };
    std::string acl ("\x02\x00\x00\x00", 4);
    aclEntry (acl, 0x01, 6, 0xffffffffu);  // the owner: rw-
    aclEntry (acl, 0x02, 4, 4321);         // user 4321: r--
    aclEntry (acl, 0x04, 0, 0xffffffffu);  // the owning group: ---
    aclEntry (acl, 0x10, 4, 0xffffffffu);  // the mask: r--
    aclEntry (acl, 0x20, 0, 0xffffffffu);  // others: ---
    // The ids of the unnamed entries are all ones.
    for (const size_t at : { (size_t) 4, (size_t) 20, (size_t) 28, (size_t) 36 })
        acl[at + 4] = acl[at + 5] = acl[at + 6] = acl[at + 7] = '\xff';

    struct Attribute
    {
        const char* name;
        std::string value;
    };
    const Attribute attributes[] = { { "user.origin", "synced from the studio" }, { "system.posix_acl_access", acl } };

    PluginTests::TemporaryRoot root;
    const auto file = root.folder.getChildFile ("doc.xml");
    const auto link = root.folder.getChildFile ("link.xml");
    ASSERT_EQ (::symlink ("doc.xml", link.getFullPathName().toRawUTF8()), 0);
    int kept = 0;
    for (const auto& attribute : attributes)
    {
        for (const auto& saved : { file, link })
        {
            SCOPED_TRACE (std::string (attribute.name) + (saved == link ? " through a link" : ""));
            ASSERT_TRUE (file.replaceWithText ("old bytes"));
            ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0600), 0);
            const auto path = file.getFullPathName().toStdString();
            if (::setxattr (path.c_str(), attribute.name, attribute.value.data(), attribute.value.size(), 0) != 0)
            {
                std::cout << attribute.name << ": the file system takes no such attribute here (" << std::strerror (errno) << "), left out\n";
                break;
            }
            struct stat status {};
            ASSERT_EQ (::stat (path.c_str(), &status), 0);
            const auto modeBefore = status.st_mode & 07777;

            ASSERT_TRUE (BasePlugin::writeXmlFile (*makeDocument (3), saved));
            ASSERT_TRUE (file.loadFileAsString().contains ("Item number 2"));
            EXPECT_TRUE (link.isSymbolicLink());
            char value[256] {};
            const auto size = ::getxattr (path.c_str(), attribute.name, value, sizeof (value));
            const bool same = size == (ssize_t) attribute.value.size() && std::memcmp (value, attribute.value.data(), (size_t) size) == 0;
            EXPECT_TRUE (same) << "the attribute is gone or changed";
            ASSERT_EQ (::stat (path.c_str(), &status), 0);
            EXPECT_EQ (status.st_mode & 07777, modeBefore) << std::oct << "mode 0" << (status.st_mode & 07777);
            kept += same ? 1 : 0;
        }
    }
    RecordProperty ("kept", kept);
}
