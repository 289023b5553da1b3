#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Replaces a file only with complete contents. Everything goes to a hidden temporary file beside
    the file to be replaced (a leftover of an interrupted write is skipped by folder scans); every
    write, the sync and the written size are checked, and only then is the temporary renamed over
    that file. The folder is synced after the rename, so that a power cut soon after a save does
    not bring the previous file back (a folder that cannot be synced does not fail the save). On
    failure the file keeps its bytes and no temporary remains.

    What the user made of the file stays: when the target is a symbolic link (to a synced folder,
    say), the file at the end of its chain of links is the one replaced and the links stay links;
    a link whose file is missing gets that file made. Only a regular file or a missing one is
    written, named directly or at a link's end: a folder, a pipe, a socket or a device is refused
    and left as it was. An existing regular file keeps its permission bits, and its owner, group
    and extended attributes (an access control list, say) where this user may give them; a new
    file gets the mode any new file of the user gets. A save breaks a hard link, as every save
    that renames does: the file's other names keep the previous contents. The temporary is made
    only where nothing was, so nothing that appears at its name is followed. Needs only
    juce_core, so tools that do not link the library can compile it too. */
class SafeFileWriter
{
public:
    /** Writes the bytes as the target's whole contents. */
    static bool writeData (const juce::File& target, const void* data, size_t numBytes);

    /** Writes the text as UTF-8 without byte-order mark, every line end made lineEnd. */
    static bool writeText (const juce::File& target, const juce::String& text, const char* lineEnd = "\r\n");

    /** Copies exactly expectedBytes from the stream; fewer, more or a failed read fails. */
    static bool writeFromStream (const juce::File& target, juce::InputStream& source, juce::int64 expectedBytes);

private:
    using Writer = std::function<bool (juce::OutputStream&)>;
    static bool writeThroughTemporary (const juce::File& target, const Writer& write, juce::int64 expectedBytes);
};
