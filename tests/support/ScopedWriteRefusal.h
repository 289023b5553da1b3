#pragma once

#include "support/ScopedFileSizeLimit.h"
#include "support/ScopedReadOnlyFolder.h"

#include <optional>

namespace TestSupport
{
/** For its lifetime, writes into a folder fail the way users meet it: the folder write-protected
    (no file can be made, renamed or deleted in it), or a full disk (no file can grow anywhere,
    while renaming and deleting need no space). active tells whether it took effect; nothing is
    refused for Kind::none. */
class ScopedWriteRefusal
{
public:
    enum class Kind
    {
        none,
        readOnlyFolder,
        fullDisk
    };

    ScopedWriteRefusal (Kind kind, const juce::File& folder)
    {
        if (kind == Kind::readOnlyFolder)
            active = readOnly.emplace (folder).active;
        else if (kind == Kind::fullDisk)
            active = fullDisk.emplace (0).active;
    }

    bool active = true;

private:
    std::optional<ScopedReadOnlyFolder> readOnly;
    std::optional<ScopedFileSizeLimit> fullDisk;
};
} // namespace TestSupport
