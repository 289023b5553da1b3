// A window that accepts one XDND drop of files and prints what it received: a stand-in, in the
// tests' virtual X server, for the desktop application the user drops a dragged pattern onto.
//
//   tamborel_xdnd_target x y width height
//
// Prints "READY <window>" once its window is mapped, then for the drop "URI <uri>" per line of
// the "text/uri-list" it was handed and "DONE", and exits 0. Exits 2 when no drop arrives within
// 60 seconds (so a failed test cannot leave it running), 1 on bad arguments or no display.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/select.h>

namespace
{
struct Atoms
{
    explicit Atoms (Display* d)
        : aware (XInternAtom (d, "XdndAware", False)), enter (XInternAtom (d, "XdndEnter", False)),
          position (XInternAtom (d, "XdndPosition", False)), status (XInternAtom (d, "XdndStatus", False)),
          leave (XInternAtom (d, "XdndLeave", False)), drop (XInternAtom (d, "XdndDrop", False)),
          finished (XInternAtom (d, "XdndFinished", False)), selection (XInternAtom (d, "XdndSelection", False)),
          actionCopy (XInternAtom (d, "XdndActionCopy", False)), uriList (XInternAtom (d, "text/uri-list", False)),
          property (XInternAtom (d, "TAMBOREL_DROP", False))
    {
    }

    Atom aware, enter, position, status, leave, drop, finished, selection, actionCopy, uriList, property;
};

void sendToSource (Display* d, Window self, Window source, Atom type, long l1, long l4)
{
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = source;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long) self;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[4] = l4;
    XSendEvent (d, source, False, NoEventMask, &e);
    XFlush (d);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
        return 1;
    const int x = std::atoi (argv[1]), y = std::atoi (argv[2]);
    const unsigned width = (unsigned) std::atoi (argv[3]), height = (unsigned) std::atoi (argv[4]);

    Display* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return 1;
    const Atoms atoms (d);
    const Window root = DefaultRootWindow (d);

    XSetWindowAttributes attributes {};
    attributes.override_redirect = True; // placed exactly where asked, window manager or not
    attributes.event_mask = StructureNotifyMask | PropertyChangeMask;
    attributes.background_pixel = 0x336699;
    const Window self = XCreateWindow (d, root, x, y, width, height, 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWEventMask | CWBackPixel, &attributes);
    const long version = 5;
    XChangeProperty (d, self, atoms.aware, XA_ATOM, 32, PropModeReplace, (const unsigned char*) &version, 1);
    XMapRaised (d, self);
    XSync (d, False);

    std::printf ("READY %lu\n", (unsigned long) self);
    std::fflush (stdout);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    const int fd = ConnectionNumber (d);
    Window source = None;
    bool offered = false;

    while (std::chrono::steady_clock::now() < end)
    {
        if (XPending (d) == 0)
        {
            fd_set set;
            FD_ZERO (&set);
            FD_SET (fd, &set);
            timeval wait { 0, 100000 };
            select (fd + 1, &set, nullptr, nullptr, &wait);
            continue;
        }

        XEvent e;
        XNextEvent (d, &e);
        if (e.type == ClientMessage)
        {
            const auto type = e.xclient.message_type;
            if (type == atoms.enter)
            {
                source = (Window) e.xclient.data.l[0];
                // Up to three types in the message itself; the source offers only its list type.
                offered = false;
                for (int i = 2; i < 5; ++i)
                    offered = offered || (Atom) e.xclient.data.l[i] == atoms.uriList;
            }
            else if (type == atoms.position)
            {
                source = (Window) e.xclient.data.l[0];
                sendToSource (d, self, source, atoms.status, offered ? 1 : 0, offered ? (long) atoms.actionCopy : 0);
            }
            else if (type == atoms.leave)
            {
                source = None;
            }
            else if (type == atoms.drop && source != None)
            {
                XConvertSelection (d, atoms.selection, atoms.uriList, atoms.property, self, (Time) e.xclient.data.l[2]);
                XFlush (d);
            }
        }
        else if (e.type == SelectionNotify && e.xselection.property != None)
        {
            Atom actualType = None;
            int actualFormat = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty (d, self, atoms.property, 0, 1 << 20, True, AnyPropertyType, &actualType, &actualFormat,
                                &count, &after, &data);
            const std::string text (data != nullptr ? (const char*) data : "", count);
            if (data != nullptr)
                XFree (data);

            size_t start = 0;
            while (start < text.size())
            {
                auto stop = text.find_first_of ("\r\n", start);
                if (stop == std::string::npos)
                    stop = text.size();
                if (stop > start)
                    std::printf ("URI %s\n", text.substr (start, stop - start).c_str());
                start = stop + 1;
            }
            sendToSource (d, self, source, atoms.finished, 1, (long) atoms.actionCopy);
            std::printf ("DONE\n");
            std::fflush (stdout);
            XCloseDisplay (d);
            return 0;
        }
    }

    XCloseDisplay (d);
    return 2;
}
