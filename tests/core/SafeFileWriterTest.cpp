/*
 * Checks file saving through BasePlugin::writeXmlFile and writeTextFile and the SafeFileWriter
 * calls beneath them. A save syncs its content in a new file, renames that file over the target
 * and then syncs the folder holding the target, so the target is either the old file or the whole
 * new one. A hard link keeping the old bytes, writes cut short under a file-size limit and a log
 * of sync and rename calls each show this. The tests also cover the exact bytes written, the mode,
 * attributes and links a replaced file keeps, and the refusal of folders and of anything not a
 * regular file. After each save, the folder's file count shows that no temporary was left.
 */
#include <gtest/gtest.h>

#include "core/BasePlugin.h"
#include "core/SafeFileWriter.h"
#include "support/FileSyncLog.h"
#include "support/PluginTestFixtures.h"
#include "support/ScopedFileSizeLimit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
// Lists the files directly inside folder, hidden ones included, so a leftover temporary shows in
// the count.
juce::Array<juce::File> filesIn (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, false, "*");   // hidden files included
}

std::unique_ptr<juce::XmlElement> makeDocument (int items)
{
    // Each item adds one line, so the count sets the size: 3 items make a small document, 500 one
    // far past a 4096-byte limit.
    auto root = std::make_unique<juce::XmlElement> ("Document");
    for (int i = 0; i < items; ++i)
        root->createNewChildElement ("item")->setAttribute ("name", "Item number " + juce::String (i));
    return root;
}

std::string octal (unsigned value)
{
    // Formats a mode in octal with a leading 0 for trace messages. 16 bytes hold any 32-bit
    // unsigned value written that way.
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
    // The expected bytes are the declaration, an empty line, two-space indentation, and CRLF after
    // every line, the last included.
    EXPECT_EQ (file.loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Root>\r\n  <item name=\"a\"/>\r\n</Root>\r\n");
    EXPECT_EQ (filesIn (root.folder).size(), 1);
}

TEST (SafeFileWriter, TextFormMakesEveryLineEndCrLf)
{
    PluginTests::TemporaryRoot root;
    const auto file = root.folder.getChildFile ("text.txt");
    // Mixed LF and CRLF input comes out as CRLF throughout, with no doubled CR where a CRLF
    // already stood.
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
    // The hard link shares the file's inode, so it shows whether the save wrote into that inode or
    // put a new file under the name.
    ASSERT_EQ (::link (file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE (BasePlugin::writeXmlFile (*makeDocument (3), file));

    // The link still reads the old bytes, so the name now points to a new file, and the two names
    // count as two files.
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
    // 50000 zero bytes, also far past the limit.
    juce::MemoryBlock bigData (50000, true);

    {
        // Under this limit each write path fails part way. Asserting active keeps the test from
        // passing when the limit could not be set.
        const TestSupport::ScopedFileSizeLimit limit (4096);
        ASSERT_TRUE (limit.active);
        EXPECT_FALSE (BasePlugin::writeXmlFile (*document, file));
        EXPECT_FALSE (BasePlugin::writeTextFile (bigText, file));
        EXPECT_FALSE (SafeFileWriter::writeData (file, bigData.getData(), bigData.getSize()));
        juce::MemoryInputStream source (bigData, false);
        // The stream form is told the true size, so only the limit makes it fail.
        EXPECT_FALSE (SafeFileWriter::writeFromStream (file, source, (juce::int64) bigData.getSize()));
    }

    // After four failed writes, the target keeps its bytes and no temporary remains.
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
    // Any claimed size other than the 1000 bytes the stream holds fails, -1 included. The correct
    // size comes last, since an earlier success would change the 7-byte size the failing cases
    // expect.
    const Case cases[] = { { 999, false }, { 1001, false }, { -1, false }, { 1000, true } };
    for (const auto& c : cases)
    {
        juce::MemoryInputStream source (data, false);
        EXPECT_EQ (SafeFileWriter::writeFromStream (file, source, c.claimed), c.ok) << c.claimed;
        // "earlier" is 7 bytes, so a failed copy leaves the size at 7 and a good one makes it
        // 1000.
        EXPECT_EQ (file.getSize(), c.ok ? 1000 : 7) << c.claimed;
        EXPECT_EQ (filesIn (root.folder).size(), 1);
    }
}

TEST (SafeFileWriter, AFolderOrAMissingParentIsNotWritten)
{
    PluginTests::TemporaryRoot root;
    // A folder as target, a file under a missing folder and an empty File are each refused, and
    // none of them creates anything in the root.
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
    // Worked cases: for a new file, 0644 less umask 077 gives 0600, and less 002 keeps 0644. A
    // replaced 0664 stays 0664 under 077, and 04755 comes back as 0755.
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
        // The umask is process-wide, so it is changed only around the write and restored before
        // any assertion can return.
        const auto saved = ::umask (c.umask);
        const bool written = BasePlugin::writeXmlFile (*makeDocument (3), file);
        ::umask (saved);
        ASSERT_TRUE (written);
        struct stat status {};
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &status), 0);
        // Only the permission and special bits are compared; the file type bits are masked off.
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
    // A relative link in here pointing at the file in there, so a save through it must act in the
    // other folder.
    ASSERT_EQ (::symlink ("../there/doc.xml", link.getFullPathName().toRawUTF8()), 0);
    {
        const TestSupport::ScopedFileSizeLimit limit (4096);
        ASSERT_TRUE (limit.active);
        EXPECT_FALSE (BasePlugin::writeXmlFile (*makeDocument (500), link));
    }
    // The failed save leaves the link a link and the file as it was, with no temporary in either
    // folder.
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (file.loadFileAsString(), "the bytes before");
    EXPECT_EQ (filesIn (here).size(), 1);
    EXPECT_EQ (filesIn (there).size(), 1);

    // A good save through the link replaces the file at its end and keeps the link itself.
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
    // The access list is a four-byte header followed by five eight-byte entries from aclEntry, 44
    // bytes in all. That fits the 256-byte buffer it is read back into.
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
    // Each attribute is tried on a file saved directly and on one saved through the link.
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
            // Each round recreates the file at 0600 and sets the attribute afresh, so no round
            // depends on what an earlier save kept.
            ASSERT_TRUE (file.replaceWithText ("old bytes"));
            ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0600), 0);
            const auto path = file.getFullPathName().toStdString();
            // When the file system refuses the attribute, break skips both the direct and the
            // linked save for it, and the test goes on to the next attribute.
            if (::setxattr (path.c_str(), attribute.name, attribute.value.data(), attribute.value.size(), 0) != 0)
            {
                std::cout << attribute.name << ": the file system takes no such attribute here (" << std::strerror (errno) << "), left out\n";
                break;
            }
            struct stat status {};
            ASSERT_EQ (::stat (path.c_str(), &status), 0);
            // Setting the access list changes the mode bits, so the mode is read only after the
            // attribute is set.
            const auto modeBefore = status.st_mode & 07777;

            ASSERT_TRUE (BasePlugin::writeXmlFile (*makeDocument (3), saved));
            ASSERT_TRUE (file.loadFileAsString().contains ("Item number 2"));
            EXPECT_TRUE (link.isSymbolicLink());
            char value[256] {};
            const auto size = ::getxattr (path.c_str(), attribute.name, value, sizeof (value));
            // A failed getxattr returns -1, which never equals the size, so a missing attribute
            // counts as changed.
            const bool same = size == (ssize_t) attribute.value.size() && std::memcmp (value, attribute.value.data(), (size_t) size) == 0;
            EXPECT_TRUE (same) << "the attribute is gone or changed";
            ASSERT_EQ (::stat (path.c_str(), &status), 0);
            EXPECT_EQ (status.st_mode & 07777, modeBefore) << std::oct << "mode 0" << (status.st_mode & 07777);
            kept += same ? 1 : 0;
        }
    }
    // Records in the test output how many of the up to four rounds kept their attribute, since
    // refused attributes are left out rather than failed.
    RecordProperty ("kept", kept);
}

TEST (SafeFileWriter, TheFolderIsSyncedAfterTheRenameSoThatTheNewFileOutlivesAPowerCut)
{
    if (! TestSupport::FileSyncLog::isAvailable())
        GTEST_SKIP() << "the system calls cannot be watched in this build";
    PluginTests::TemporaryRoot root;
    const auto here = root.folder.getChildFile ("here");
    const auto there = root.folder.getChildFile ("there");
    ASSERT_TRUE (here.createDirectory() && there.createDirectory());
    ASSERT_EQ (::symlink ("../there/linked.xml", here.getChildFile ("linked.xml").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (there.getChildFile ("linked.xml").replaceWithText ("old bytes"));
    ASSERT_TRUE (here.getChildFile ("replaced.xml").replaceWithText ("old bytes"));

    struct Case
    {
        const char* name;
        juce::File folderWritten; // the folder the rename changes: at a link's end, the file's
    };
    // A new name, a replaced file, and a link whose rename lands in there.
    const Case cases[] = { { "new.xml", here }, { "replaced.xml", here }, { "linked.xml", there } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        struct stat folder {};
        // The folder's device and inode are read before the save; the rename changes what the
        // folder holds, not which folder it is.
        ASSERT_EQ (::stat (c.folderWritten.getFullPathName().toRawUTF8(), &folder), 0);
        std::vector<TestSupport::FileSyncLog::Call> calls;
        {
            TestSupport::FileSyncLog log;
            ASSERT_TRUE (BasePlugin::writeXmlFile (*makeDocument (3), here.getChildFile (c.name)));
            // Copied out inside the scope, so the log has stopped watching before the checks run.
            calls = log.calls;
        }
        struct stat written {};
        // Read after the save, so the content sync is matched against the new file's inode, not
        // the one it replaced. Through the link, this is the file in there.
        ASSERT_EQ (::stat (here.getChildFile (c.name).getFullPathName().toRawUTF8(), &written), 0);

        // The new content is synced before it replaces the file, and the folder that now names it
        // after the rename, or a power cut could bring the previous file back.
        using Kind = TestSupport::FileSyncLog::Kind;
        int renameAt = -1, fileSyncAt = -1, folderSyncAt = -1;
        for (int i = 0; i < (int) calls.size(); ++i)
        {
            const auto& call = calls[(size_t) i];
            // The last successful call of each kind is kept. Syncs count only when they hit the
            // new file or the folder.
            if (call.kind == Kind::rename && call.result == 0)
                renameAt = i;
            else if (call.kind == Kind::fileSync && call.result == 0 && call.device == written.st_dev && call.inode == written.st_ino)
                fileSyncAt = i;
            else if (call.kind == Kind::folderSync && call.result == 0 && call.device == folder.st_dev && call.inode == folder.st_ino)
                folderSyncAt = i;
        }
        // Records for each name whether the folder sync was seen.
        RecordProperty (std::string ("folderSyncs_") + c.name, folderSyncAt >= 0 ? 1 : 0);
        ASSERT_GE (renameAt, 0) << "no rename";
        EXPECT_GE (fileSyncAt, 0) << "the new content was not synced";
        EXPECT_LT (fileSyncAt, renameAt) << "the content was synced after the rename";
        EXPECT_GT (folderSyncAt, renameAt) << "the folder was not synced after the rename";
        EXPECT_EQ (calls.size(), 3u) << "one sync of the content, the rename, one sync of the folder";
    }
}

TEST (SafeFileWriter, AFolderThatCannotBeSyncedDoesNotFailTheSaveButContentThatCannotDoes)
{
    if (! TestSupport::FileSyncLog::isAvailable())
        GTEST_SKIP() << "the system calls cannot be watched in this build";
    PluginTests::TemporaryRoot root;
    const auto file = root.folder.getChildFile ("doc.xml");
    struct Case
    {
        int folderError, fileError;
        bool written;
    };
    // Some file systems refuse to sync a folder (EINVAL); the file is in place by then.
    const Case cases[] = { { EINVAL, 0, true }, { EIO, 0, true }, { 0, EIO, false }, { EINVAL, EIO, false } };
    // n gives each case its own old text and a document of n items, so "Item number n-1" belongs
    // to this case's document alone.
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("folder " + std::string (std::strerror (c.folderError)) + ", file " + std::strerror (c.fileError));
        const juce::String before ("the bytes before " + juce::String (n++));
        ASSERT_TRUE (file.replaceWithText (before));
        const auto document = makeDocument (n);
        bool saved = false;
        {
            TestSupport::FileSyncLog log;
            log.failFolderSyncsWith = c.folderError;
            log.failFileSyncsWith = c.fileError;
            // The log fails the chosen syncs with these errors, for this save only.
            saved = BasePlugin::writeXmlFile (*document, file);
        }
        EXPECT_EQ (saved, c.written);
        EXPECT_EQ (file.loadFileAsString().contains ("Item number " + juce::String (n - 1)), c.written);
        // When the content sync fails, the target keeps its old text exactly.
        if (! c.written)
        {
            EXPECT_EQ (file.loadFileAsString(), before);
        }
        EXPECT_EQ (filesIn (root.folder).size(), 1) << "a temporary was left";
    }
}

TEST (SafeFileWriter, OnlyARegularFileIsReplacedNamedDirectlyOrThroughALink)
{
    // A pipe, a socket or a device is no document: a save over one is refused and leaves it there,
    // whether it is named directly or at the end of a link.
    PluginTests::TemporaryRoot root;
    const auto folder = root.folder.getChildFile ("saves");
    ASSERT_TRUE (folder.createDirectory());
    // Full path of a name inside the saves folder.
    const auto pathOf = [&folder] (const char* name) { return folder.getChildFile (name).getFullPathName().toStdString(); };

    enum Thing { fifo, socket, device, regularFile };
    struct Case
    {
        Thing thing;
        bool throughLink;
        bool written;
    };
    const Case cases[] = {
        { fifo, false, false },   { fifo, true, false },   { socket, false, false },     { socket, true, false },
        { device, false, false }, { device, true, false }, { regularFile, false, true }, { regularFile, true, true },
    };
    const char* const thingNames[] = { "fifo", "socket", "device", "file" };
    int refused = 0;
    for (const auto& c : cases)
    {
        // Each case its own thing: a save that replaced one must not change the next case.
        const std::string thingName = std::string (thingNames[c.thing]) + (c.throughLink ? "-linked" : "");
        const std::string name = c.throughLink ? thingName + "-link" : thingName;
        SCOPED_TRACE (name);
        const auto target = pathOf (thingName.c_str());
        int made = -1;
        if (c.thing == fifo)
            made = ::mkfifo (target.c_str(), 0600);
        else if (c.thing == socket)
            made = ::mknod (target.c_str(), S_IFSOCK | 0600, 0);
        else if (c.thing == device)
            made = ::mknod (target.c_str(), S_IFCHR | 0600, makedev (1, 3)); // as /dev/null
        else
            made = juce::File (target).replaceWithText ("old bytes") ? 0 : -1;
        // Making a device can be refused without privileges. That case is then left out, not
        // failed.
        if (made != 0 && c.thing == device)
        {
            std::cout << "a device cannot be made here (" << std::strerror (errno) << "), left out\n";
            continue;
        }
        ASSERT_EQ (made, 0) << std::strerror (errno);
        if (c.throughLink)
        {
            // The link's relative target names the thing beside it in the same folder.
            ASSERT_EQ (::symlink (thingName.c_str(), pathOf (name.c_str()).c_str()), 0);
        }
        struct stat before {};
        // lstat reads the thing itself, not the link, so its type and inode are what the save must
        // keep or replace.
        ASSERT_EQ (::lstat (target.c_str(), &before), 0);
        const auto filesBefore = filesIn (folder).size();

        const auto saved = BasePlugin::writeXmlFile (*makeDocument (3), folder.getChildFile (name));

        EXPECT_EQ (saved, c.written);
        refused += saved ? 0 : 1;
        struct stat after {};
        ASSERT_EQ (::lstat (target.c_str(), &after), 0);
        EXPECT_EQ (after.st_mode & S_IFMT, before.st_mode & S_IFMT) << "replaced by another kind of file";
        // A refused save leaves the same inode in place. A written one puts a new regular file
        // there, so the inode differs and the type stays regular.
        EXPECT_EQ (after.st_ino == before.st_ino, ! c.written) << "the thing itself replaced, or a file not";
        if (c.throughLink)
        {
            EXPECT_TRUE (folder.getChildFile (name).isSymbolicLink());
        }
        if (c.written)
        {
            EXPECT_TRUE (juce::File (target).loadFileAsString().contains ("Item number 2"));
        }
        EXPECT_EQ (filesIn (folder).size(), filesBefore) << "a temporary was left";
    }
    // Records how many saves were refused: six when devices can be made.
    RecordProperty ("refused", refused);
}
