#include "host/StandaloneDisplay.h"

#include <cstdlib>
#include <initializer_list>

StandaloneDisplay::StandaloneDisplay()
{
    name = juce::String (std::getenv ("DISPLAY"));
    // JUCE's own choice when DISPLAY is not set.
    if (name.isEmpty())
        name = ":0.0";

    // Xlib as JUCE loads it, at run time: the Standalone links no X library.
    if (! xLibrary.open ("libX11.so.6"))
        return;
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using Sync = int (*) (void*, int);
    auto* openDisplay = reinterpret_cast<OpenDisplay> (xLibrary.getFunction ("XOpenDisplay"));
    auto* internAtom = reinterpret_cast<InternAtom> (xLibrary.getFunction ("XInternAtom"));
    auto* sync = reinterpret_cast<Sync> (xLibrary.getFunction ("XSync"));
    closeDisplay = reinterpret_cast<void (*) (void*)> (xLibrary.getFunction ("XCloseDisplay"));
    if (openDisplay == nullptr || internAtom == nullptr || sync == nullptr || closeDisplay == nullptr)
        return;

    // JUCE tries twice too: some systems refuse the first attempt.
    for (int attempt = 0; attempt < 2 && display == nullptr; ++attempt)
        display = openDisplay (name.toRawUTF8());
    if (display == nullptr)
        return;

    // The atoms JUCE looks up once, without creating them, when it opens its display. Xlib's
    // only_if_exists is False here: each atom is created where it does not exist yet.
    constexpr int onlyIfExists = 0;
    for (const char* atom : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        internAtom (display, atom, onlyIfExists);
    sync (display, 0);
}

StandaloneDisplay::~StandaloneDisplay()
{
    if (display != nullptr)
        closeDisplay (display);
}
