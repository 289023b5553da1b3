#pragma once

#include <juce_core/juce_core.h>

/** One plug-in instance's own temporary folder, "<root>/<maker>/<product>/<instance>". The root is
    $XDG_RUNTIME_DIR when it is set, else the user's cache folder: both belong to the user alone,
    unlike the system's temporary folder, where the first user to make the maker's folder owns it
    and another can plant a link in it. Every level made here has mode 0700 and must be a real
    folder the user owns, never a link.

    While the instance lives it holds a lock on a file in its folder. Creating a folder first
    removes the folders of instances that ended without removing theirs (a crash, a killed host):
    those whose lock nobody holds. */
class TemporaryFolder
{
public:
    TemporaryFolder() = default;
    ~TemporaryFolder();

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    /** Sweeps the product's folder and makes this instance's. False, and no folder, when the root
        is missing or a level is not a private folder of the user's. */
    bool create (const juce::String& makerName, const juce::String& productName);

    /** Deletes the folder with everything in it and lets go of the lock. */
    void remove();

    /** The instance's folder; a default File when there is none. */
    const juce::File& getFolder() const noexcept { return folder; }

    /** The folder the maker's folder goes in: $XDG_RUNTIME_DIR when set to an absolute path, else
        $XDG_CACHE_HOME when set to one, else "~/.cache". */
    static juce::File getRoot();

    /** The name of the lock file in each instance folder. */
    static constexpr const char* lockFileName = "instance.lock";

private:
    juce::File folder;
    int lockDescriptor = -1;
};
