// Every save of the product writes a temporary file and puts it in the place of the file saved.
// What the user made of that file stays as it was: a symbolic link (into a synced folder, say) stays
// a link and the file at its end gets the new contents; a private file stays private; a file of
// another group keeps its group. Saved through the paths the dialogs and the menu take, questions
// answered as the user would.

#include "DmEditorTestSupport.h"

#include "support/ScopedFileSizeLimit.h"
#include "support/ScopedReadOnlyFolder.h"
#include "support/UnreadableFiles.h"

#include <grp.h>
#include <iostream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The bytes every prepared file starts with, 23 of them. This is short enough to be written under
// the 32-byte limit, and shorter than any kind's output, which is asserted to be over 100 bytes,
// so old and new contents can never be confused.
constexpr const char* oldContents = "the user's earlier file";

/** What lstat says of the path: the mode's type and permission bits, owner and group. */
struct Seen
{
    // Stays false, with every other field zero, when lstat fails. A missing path therefore reads
    // as type 0, which matches no file type.
    bool exists = false;
    mode_t type = 0, permissions = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

// Uses lstat rather than stat, so a link is described itself and not the file it points to. The
// type keeps only the S_IFMT bits. The permissions keep the low twelve bits, so setuid, setgid and
// sticky bits count too.
Seen look (const juce::File& file)
{
    struct stat status {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &status) != 0)
        return {};
    return { true, (mode_t) (status.st_mode & S_IFMT), (mode_t) (status.st_mode & 07777), status.st_uid, status.st_gid };
}

// A missing path has type 0, so it is never reported as a link.
bool isLink (const juce::File& file) { return look (file).type == S_IFLNK; }

juce::String linkText (const juce::File& link)
{
    // readlink writes no terminating NUL, so the buffer starts zeroed and one byte is held back. A
    // failure (-1) or an empty result gives an empty string, which no expected link text equals.
    char text[4096] {};
    const auto length = ::readlink (link.getFullPathName().toRawUTF8(), text, sizeof (text) - 1);
    return length > 0 ? juce::String::fromUTF8 (text, (int) length) : juce::String();
}

bool makeLink (const juce::File& link, const juce::String& text)
{
    // Stores the text verbatim as the link's contents. A relative text is resolved later from the
    // link's own folder, not from the current directory. This fails, returning false, if anything
    // already exists at the link's path.
    return ::symlink (text.toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // The load's result is not checked; a file that cannot be read shows up only when its bytes
    // fail to match what was expected.
    file.loadFileAsData (bytes);
    return bytes;
}

bool writeOld (const juce::File& file, mode_t mode)
{
    // chmod runs only after the write succeeds, and it sets the exact mode regardless of the umask
    // that applied when the file was created.
    return file.replaceWithText (oldContents, false, false, nullptr) && ::chmod (file.getFullPathName().toRawUTF8(), mode) == 0;
}

/** The mode a file made now gets: what JUCE and the writer ask for, less the process's umask. */
mode_t newFileMode()
{
    // The umask can only be read by setting it, so a throwaway value is set and the earlier mask
    // is put straight back. With mask 022 the result is 0644; with 077 it is 0644 & ~077 = 0600.
    const auto mask = ::umask (022);
    ::umask (mask);
    return (mode_t) (0644 & ~mask);
}

/** A group the user may give a file that is not the one new files get; 0 when there is none. */
gid_t anotherGroup()
{
    // Root may give a file any group, so a fixed id is used without checking membership.
    if (::geteuid() == 0)
        return 4321;
    gid_t groups[256] {};
    // getgroups returns -1 on failure, including when there are more than 256 supplementary
    // groups, so the loop does not run and 0 is returned. The effective group is skipped because
    // that is the group the helper's own comment says new files get.
    const auto count = ::getgroups (256, groups);
    for (int i = 0; i < count; ++i)
        if (groups[i] != ::getegid())
            return groups[i];
    return 0;
}

/** Entries of a folder, hidden ones included, so that a temporary left behind is seen. */
int entriesIn (const juce::File& folder)
{
    // The "*" pattern with findFilesAndDirectories counts every entry. A temporary left beside the
    // file, or a file created in the wrong place, changes the count.
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");
}

struct SaveKeepsTheUsersFile : DmEditorTest
{
    // Gives every saved document some user-made content, so the outputs differ from empty ones. It
    // also remembers any default state file already present, so TearDown can put it back.
    void SetUp() override
    {
        DmEditorTest::SetUp();
        // createTempFile only picks an unused name; the directory is made here.
        ASSERT_TRUE (scratch.createDirectory());
        // Something of the user's in every document.
        rig.plugin().getMidiControlMap().assign (manager().getParameter (2), 7);
        rig.plugin().assignHostSlot (5, manager().getParameter (3), false);
        set (506, 4);
        defaultState = rig.plugin().getDefaultStateFile();
        ASSERT_TRUE (defaultState.getParentDirectory().createDirectory());
        // Reads the earlier default state only when a file is there. hadDefaultState is true only
        // if that read worked.
        hadDefaultState = defaultState.existsAsFile() && defaultState.loadFileAsData (earlierDefaultState);
    }

    void TearDown() override
    {
        ::unlink (defaultState.getFullPathName().toRawUTF8());
        if (hadDefaultState)
            defaultState.replaceWithData (earlierDefaultState.getData(), earlierDefaultState.getSize());
        scratch.deleteRecursively();
    }

    /** One kind of save: the file it writes in a folder, and the save as its dialog or menu item
        runs it, the question about replacing answered "Overwrite" / "OK". */
    struct Kind
    {
        const char* what;
        std::function<juce::File (const juce::File& folder)> target;
        std::function<void (const juce::File& folder)> save;
    };

    // Every kind except the default state writes to "Kept" in the folder it is given. The save is
    // handed the name without an extension, while the target carries the kind's extension, so each
    // save is expected to add its own. The default state ignores the folder and always targets one
    // path, which makes every row of that kind work in the same place.
    std::vector<Kind> kinds()
    {
        auto chosenIn = [] (const juce::File& folder) { return folder.getChildFile ("Kept"); };
        return {
            { "MIDI CC map", [this, chosenIn] (const juce::File& f) { return chosenIn (f).withFileExtension (editor->getMidiMapExtension()); },
              [this, chosenIn] (const juce::File& f) { editor->saveMidiMap (chosenIn (f)); } },
            { "host automation template",
              [this, chosenIn] (const juce::File& f) { return chosenIn (f).withFileExtension (editor->getAutomationTemplateExtension()); },
              [this, chosenIn] (const juce::File& f) { editor->saveAutomationTemplate (chosenIn (f)); } },
            { "drum map", [chosenIn] (const juce::File& f) { return chosenIn (f).withFileExtension (DrumMap::getSaveExtension()); },
              [this, chosenIn] (const juce::File& f) { rig.plugin().getDrumMap().saveChosenFile (chosenIn (f)); } },
            { "audio outputs setup",
              [this, chosenIn] (const juce::File& f) { return chosenIn (f).withFileExtension (editor->getSetupFiles().getExtension()); },
              [this, chosenIn] (const juce::File& f) { editor->saveSetupFile (chosenIn (f)); } },
            { "default state", [this] (const juce::File&) { return defaultState; },
              [this] (const juce::File&)
              {
                  // Calls the base-class menu handler directly. Messages are then pumped so that
                  // the question it posts exists before it is answered. With no question, nothing
                  // is answered.
                  editor->BasePluginEditor::handleSettingsMenuResult (501);
                  TestSupport::pumpMessages();
                  if (auto* question = editor->getSaveCurrentQuestion())
                      editor->alertClosed (question, Orvo::AlertWindow::ok);
              } },
        };
    }

    /** Runs the save and answers its question; true when a failure was told (and closed). */
    bool saveTellingFailure (const Kind& kind, const juce::File& folder)
    {
        // The order matters. Run the save, pump so any overwrite question appears, answer it, then
        // pump again so the write and any failure alert happen before the alert is looked for.
        // Closing the alert keeps the next save from finding a stale one.
        kind.save (folder);
        TestSupport::pumpMessages();
        if (auto* question = editor->getOverwriteQuestion())
            editor->alertClosed (question, Orvo::AlertWindow::overwrite);
        TestSupport::pumpMessages();
        auto* failure = editor->getSaveFailureAlert();
        if (failure == nullptr)
            return false;
        EXPECT_TRUE (failure->getMessage().getText().contains ("could not be written")) << failure->getMessage().getText();
        editor->alertClosed (failure, Orvo::AlertWindow::ok);
        return true;
    }

    juce::File folder (const juce::String& name)
    {
        const auto made = scratch.getChildFile (name);
        // The directory is created if missing and reused if present; the result is not checked.
        made.createDirectory();
        return made;
    }

    // Each fixture instance gets a fresh, unused name under the temporary folder.
    const juce::File scratch = juce::File::createTempFile ("saves-kept");
    juce::File defaultState;
    juce::MemoryBlock earlierDefaultState;
    bool hadDefaultState = false;
};
} // namespace

TEST_F (SaveKeepsTheUsersFile, ALinkStaysALinkToTheNewContentsAndAPrivateFileStaysPrivate)
{
    // A value of 0 makes the other-group situation unpreparable, so it is skipped.
    const auto otherGroup = anotherGroup();
    const bool asRoot = ::geteuid() == 0;
    enum Obstacle
    {
        none,
        readOnlyElsewhere, // the folder elsewhere write-protected
        fullDisk,          // no file may grow past 32 bytes
    };
    struct Situation
    {
        const char* what;
        /** Makes what the user has at the target, with a folder elsewhere; false: cannot be made here. */
        std::function<bool (const juce::File& target, const juce::File& elsewhere)> prepare;
        Obstacle obstacle;      // what stands in the save's way while it runs
        bool written;           // the save succeeds; otherwise it fails and says so
        /** Whether the save kept what the user made of the file, the expected new bytes given. */
        std::function<bool (const juce::File& target, const juce::File& elsewhere, const juce::MemoryBlock& expected)> kept;
    };
    // The file at a link's end lives in the other folder as "Real" with the target's extension, so
    // it carries the same extension the save uses.
    auto real = [] (const juce::File& target, const juce::File& elsewhere) { return elsewhere.getChildFile ("Real" + target.getFileExtension()); };
    // The EXPECTs report each mismatch separately. The return value combines them, so a situation
    // counts as kept only when type, mode and bytes all match.
    auto isPlainFile = [] (const juce::File& file, mode_t permissions, const juce::MemoryBlock& bytes)
    {
        const auto seen = look (file);
        EXPECT_EQ (seen.type, (mode_t) S_IFREG) << file.getFileName();
        EXPECT_EQ (seen.permissions, permissions) << file.getFileName() << std::oct << ": mode 0" << seen.permissions;
        EXPECT_TRUE (bytesOf (file) == bytes) << file.getFileName() << " holds \"" << bytesOf (file).toString().substring (0, 40) << "\"";
        return seen.type == S_IFREG && seen.permissions == permissions && bytesOf (file) == bytes;
    };
    auto isLinkTo = [] (const juce::File& link, const juce::String& text)
    {
        EXPECT_TRUE (isLink (link)) << link.getFileName() << " is no link any more";
        EXPECT_EQ (linkText (link), text);
        return isLink (link) && linkText (link) == text;
    };
    // Built with strlen, so there is no terminating NUL and it matches exactly the bytes writeOld
    // writes.
    const juce::MemoryBlock old (oldContents, std::strlen (oldContents));

    // Where a link's end is checked, an entry count of 1 in its folder means the save left no
    // temporary there. Failing situations instead expect the old bytes, or no new entry, at the
    // far end.
    const Situation situations[] = {
        { "a plain file (0644)", [] (const juce::File& t, const juce::File&) { return writeOld (t, 0644); }, none, true,
          [&] (const juce::File& t, const juce::File&, const juce::MemoryBlock& e) { return isPlainFile (t, 0644, e); } },
        { "a link to a file in another folder",
          [&] (const juce::File& t, const juce::File& e) { return writeOld (real (t, e), 0644) && makeLink (t, real (t, e).getFullPathName()); },
          none, true,
          [&] (const juce::File& t, const juce::File& e, const juce::MemoryBlock& x)
          { return isLinkTo (t, real (t, e).getFullPathName()) && isPlainFile (real (t, e), 0644, x) && entriesIn (e) == 1; } },
        { "a private file (0600)", [] (const juce::File& t, const juce::File&) { return writeOld (t, 0600); }, none, true,
          [&] (const juce::File& t, const juce::File&, const juce::MemoryBlock& e) { return isPlainFile (t, 0600, e); } },
        { "a file (0640) of another group, and as root of another owner",
          [&] (const juce::File& t, const juce::File&)
          {
              return otherGroup != 0 && writeOld (t, 0640)
                     && ::chown (t.getFullPathName().toRawUTF8(), asRoot ? (uid_t) 4321 : (uid_t) -1, otherGroup) == 0;
          },
          none, true,
          [&] (const juce::File& t, const juce::File&, const juce::MemoryBlock& e)
          {
              const auto seen = look (t);
              EXPECT_EQ (seen.group, otherGroup);
              if (asRoot)
              {
                  EXPECT_EQ (seen.owner, (uid_t) 4321);
              }
              return isPlainFile (t, 0640, e) && seen.group == otherGroup && (! asRoot || seen.owner == 4321);
          } },
        { "a chain of two links to a private file",
          [&] (const juce::File& t, const juce::File& e)
          {
              const auto hop = e.getChildFile ("Hop" + t.getFileExtension());
              // The real file sits in "sub". The hop link names it relative to its own folder,
              // while the target links to the hop by full path.
              return e.getChildFile ("sub").createDirectory() && writeOld (real (t, e.getChildFile ("sub")), 0600)
                     && makeLink (hop, "sub/" + real (t, e).getFileName()) && makeLink (t, hop.getFullPathName());
          },
          none, true,
          [&] (const juce::File& t, const juce::File& e, const juce::MemoryBlock& x)
          {
              const auto hop = e.getChildFile ("Hop" + t.getFileExtension());
              return isLinkTo (t, hop.getFullPathName()) && isLinkTo (hop, "sub/" + real (t, e).getFileName())
                     && isPlainFile (real (t, e.getChildFile ("sub")), 0600, x) && entriesIn (e.getChildFile ("sub")) == 1;
          } },
        { "a relative link",
          [&] (const juce::File& t, const juce::File& e)
          { return writeOld (real (t, e), 0644) && makeLink (t, real (t, e).getRelativePathFrom (t.getParentDirectory())); },
          none, true,
          [&] (const juce::File& t, const juce::File& e, const juce::MemoryBlock& x)
          {
              return isLinkTo (t, real (t, e).getRelativePathFrom (t.getParentDirectory())) && isPlainFile (real (t, e), 0644, x)
                     && entriesIn (e) == 1;
          } },
        { "a link to a file in a read-only folder",
          [&] (const juce::File& t, const juce::File& e) { return writeOld (real (t, e), 0644) && makeLink (t, real (t, e).getFullPathName()); },
          readOnlyElsewhere, false,
          [&] (const juce::File& t, const juce::File& e, const juce::MemoryBlock&)
          { return isLinkTo (t, real (t, e).getFullPathName()) && isPlainFile (real (t, e), 0644, old) && entriesIn (e) == 1; } },
        { "a link to a file, the disk full",
          [&] (const juce::File& t, const juce::File& e) { return writeOld (real (t, e), 0600) && makeLink (t, real (t, e).getFullPathName()); },
          fullDisk, false,
          [&] (const juce::File& t, const juce::File& e, const juce::MemoryBlock&)
          { return isLinkTo (t, real (t, e).getFullPathName()) && isPlainFile (real (t, e), 0600, old) && entriesIn (e) == 1; } },
        { "a link whose file is missing",
          [&] (const juce::File& t, const juce::File& e) { return makeLink (t, real (t, e).getFullPathName()); }, none, true,
          [&] (const juce::File& t, const juce::File& e, const juce::MemoryBlock& x)
          { return isLinkTo (t, real (t, e).getFullPathName()) && isPlainFile (real (t, e), newFileMode(), x) && entriesIn (e) == 1; } },
        { "a link into a folder that is missing",
          [&] (const juce::File& t, const juce::File& e) { return makeLink (t, real (t, e.getChildFile ("gone")).getFullPathName()); },
          none, false,
          [&] (const juce::File& t, const juce::File& e, const juce::MemoryBlock&)
          { return isLinkTo (t, real (t, e.getChildFile ("gone")).getFullPathName()) && entriesIn (e) == 0; } },
        { "a link to a folder",
          [&] (const juce::File& t, const juce::File& e) { return real (t, e).createDirectory() && makeLink (t, real (t, e).getFullPathName()); },
          none, false,
          [&] (const juce::File& t, const juce::File& e, const juce::MemoryBlock&)
          { return isLinkTo (t, real (t, e).getFullPathName()) && real (t, e).isDirectory() && entriesIn (real (t, e)) == 0; } },
        { "a link to a named pipe",
          [&] (const juce::File& t, const juce::File& e) { return TestSupport::makeFifo (real (t, e)) && makeLink (t, real (t, e).getFullPathName()); },
          none, false,
          [&] (const juce::File& t, const juce::File& e, const juce::MemoryBlock&)
          {
              EXPECT_EQ (look (real (t, e)).type, (mode_t) S_IFIFO);
              return isLinkTo (t, real (t, e).getFullPathName()) && look (real (t, e)).type == S_IFIFO && entriesIn (e) == 1;
          } },
        { "a named pipe", [] (const juce::File& t, const juce::File&) { return TestSupport::makeFifo (t); }, none, false,
          [&] (const juce::File& t, const juce::File&, const juce::MemoryBlock&)
          {
              EXPECT_EQ (look (t).type, (mode_t) S_IFIFO) << "the pipe was replaced";
              return look (t).type == S_IFIFO;
          } },
        { "a link that names itself", [&] (const juce::File& t, const juce::File&) { return makeLink (t, t.getFileName()); }, none, false,
          [&] (const juce::File& t, const juce::File&, const juce::MemoryBlock&) { return isLinkTo (t, t.getFileName()); } },
    };

    // Built once, so expected[k] lines up with allKinds[k] in the loop below.
    const auto allKinds = kinds();
    // The bytes each kind writes, saved where nothing was.
    std::vector<juce::MemoryBlock> expected;
    for (const auto& kind : allKinds)
    {
        // Each reference save starts where nothing exists and must succeed without a failure
        // alert.
        const auto target = kind.target (folder (juce::String ("reference ") + kind.what));
        ::unlink (target.getFullPathName().toRawUTF8());
        EXPECT_FALSE (saveTellingFailure (kind, target.getParentDirectory())) << kind.what;
        expected.push_back (bytesOf (target));
        // Over 100 bytes keeps every output distinct from the old contents and too big to fit
        // under the 32-byte limit.
        ASSERT_GT (expected.back().getSize(), 100u) << kind.what;
        // Deleting the file empties the default-state path again before the situations run.
        ASSERT_TRUE (target.deleteFile());
    }

    std::vector<std::pair<int, int>> tally; // per situation: saves that kept it, saves made
    int row = 0;
    for (const auto& situation : situations)
    {
        // The pair's members are bound by reference. This stays valid through the inner loop,
        // since nothing else is added to tally until the next situation.
        auto& [kept, made] = tally.emplace_back (0, 0);
        for (size_t k = 0; k < allKinds.size(); ++k)
        {
            const auto& kind = allKinds[k];
            SCOPED_TRACE (juce::String (kind.what) + " over " + situation.what);
            // row grows with every save, so each save gets fresh folders of its own.
            const auto place = folder ("saved " + juce::String (++row));
            const auto elsewhere = folder ("elsewhere " + juce::String (row));
            const auto target = kind.target (place);
            ::unlink (target.getFullPathName().toRawUTF8());
            // If a situation cannot be made, its remaining kinds are skipped. Its tally then shows
            // fewer saves made, possibly 0 of 0.
            if (! situation.prepare (target, elsewhere))
            {
                std::cout << situation.what << ": cannot be made here, left out\n";
                break;
            }
            // Counted after preparing, so the target's own entry is included. The save must
            // neither leave a temporary nor remove that entry.
            const int entriesBefore = entriesIn (target.getParentDirectory());
            bool told = false;
            {
                // Scoped to this block, so the read-only folder and the size limit are lifted
                // before the results are inspected. An ASSERT here ends the whole test if an
                // obstacle cannot be set up.
                std::optional<TestSupport::ScopedReadOnlyFolder> readOnly;
                std::optional<TestSupport::ScopedFileSizeLimit> sizeLimit;
                if (situation.obstacle == readOnlyElsewhere)
                {
                    readOnly.emplace (elsewhere);
                    ASSERT_TRUE (readOnly->active);
                }
                else if (situation.obstacle == fullDisk)
                {
                    sizeLimit.emplace (32);
                    ASSERT_TRUE (sizeLimit->active);
                }
                // The save is given 10 seconds to finish. The helper is also handed a function
                // that opens the write end of the file at the link's end.
                EXPECT_TRUE (TestSupport::finishesWithin (10.0, [&] { told = saveTellingFailure (kind, place); },
                                                          [&] { TestSupport::openWriteEndOf (real (target, elsewhere)); }));
            }
            // A failure must be reported exactly when the situation expects the save not to be
            // written.
            EXPECT_EQ (told, ! situation.written) << (told ? "a failure was told" : "no failure was told");
            // A save counts as kept only when the file checks pass and the failure report matches
            // the expectation.
            const bool keptIt = situation.kept (target, elsewhere, expected[k]) && told == ! situation.written;
            EXPECT_EQ (entriesIn (target.getParentDirectory()), entriesBefore) << "the saved file's folder changed";
            kept += keptIt ? 1 : 0;
            ++made;
            ::unlink (target.getFullPathName().toRawUTF8());
        }
    }
    // tally is indexed like situations, because each situation adds its entry before any break.
    for (size_t i = 0; i < tally.size(); ++i)
    {
        const juce::String what (situations[i].what);
        const auto counts = juce::String (tally[i].first) + " of " + juce::String (tally[i].second);
        std::cout << what << ": " << counts << " saves kept it\n";
        // Each of " ()" maps to "_" by position, so "a plain file (0644)" becomes the property
        // name "a_plain_file__0644_".
        RecordProperty (what.replaceCharacters (" ()", "___").toStdString(), counts.toStdString());
    }
}
