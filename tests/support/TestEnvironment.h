#pragma once

// Header-only and free of JUCE: the unit-test mains and the test host (which builds its own JUCE)
// both use it.

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport
{
/** Gives the test process a home of its own: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME,
    XDG_RUNTIME_DIR and TMPDIR point into one fresh folder (mode 0700, a random name made by
    mkdtemp, so parallel test processes never share one and nobody can plant it first), removed
    with everything in it when the object dies. Build it first thing in main(), before JUCE reads
    any of these variables: no test can then write into, or read from, the real user's files. */
class IsolatedEnvironment
{
public:
    IsolatedEnvironment()
    {
        const char* base = std::getenv ("TMPDIR");
        std::string pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/tamborel-test-XXXXXX";
        std::vector<char> buffer (pattern.begin(), pattern.end());
        buffer.push_back (0);

        if (mkdtemp (buffer.data()) == nullptr)
        {
            std::perror ("tamborel tests: cannot create the test home");
            std::abort();
        }

        root = buffer.data();
        const std::pair<const char*, const char*> variables[] = {
            { "HOME", "/home" },
            { "XDG_CONFIG_HOME", "/home/.config" },
            { "XDG_DATA_HOME", "/home/.local/share" },
            { "XDG_CACHE_HOME", "/home/.cache" },
            { "XDG_RUNTIME_DIR", "/runtime" },
            { "TMPDIR", "/tmp" },
        };

        for (const auto& [name, path] : variables)
        {
            const auto folder = root + path;
            makeFolders (folder);
            setenv (name, folder.c_str(), 1);
        }
    }

    ~IsolatedEnvironment()
    {
        nftw (root.c_str(), [] (const char* path, const struct stat*, int, struct FTW*) { return ::remove (path); },
              16, FTW_DEPTH | FTW_PHYS);
    }

    IsolatedEnvironment (const IsolatedEnvironment&) = delete;
    IsolatedEnvironment& operator= (const IsolatedEnvironment&) = delete;

    const std::string& getRoot() const noexcept { return root; }

private:
    static void makeFolders (const std::string& path)
    {
        for (size_t slash = path.find ('/', 1); slash != std::string::npos; slash = path.find ('/', slash + 1))
            mkdir (path.substr (0, slash).c_str(), 0700);
        mkdir (path.c_str(), 0700);
    }

    std::string root;
};

/** Sets an environment variable for its lifetime, then gives back what it held (or unsets it
    again). For tests that steer what a library finds: a server name, the PATH. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (std::string variableName, const std::string& value) : name (std::move (variableName))
    {
        if (const auto* held = std::getenv (name.c_str()))
            previous = held;
        setenv (name.c_str(), value.c_str(), 1);
    }

    ~ScopedEnvironmentVariable()
    {
        if (previous.has_value())
            setenv (name.c_str(), previous->c_str(), 1);
        else
            unsetenv (name.c_str());
    }

    ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};
} // namespace TestSupport
