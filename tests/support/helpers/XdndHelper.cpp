// Both ends of an XDND file drag between processes, for the tests' virtual X server: a stand-in
// for the desktop application or host a user drags a pattern to or from.
//
//   tamborel_xdnd_helper target x y width height
//       A window at that place that accepts one drop of files. Prints "READY <window>" once it is
//       mapped, "ACCEPTED" once it has told the source that it takes the files (the source has the
//       answer before the line appears), then "URI <uri>" per line of the "text/uri-list" it was
//       handed and "DONE".
//   tamborel_xdnd_helper source window x y uri
//       Drags one file (its URI) onto the window at the root position (x, y) and drops it, as a
//       file manager does. Prints "DROPPED" when the target has finished, "REFUSED" when it did
//       not accept the drop.
//
// Exits 0 when done, 3 for a refused drop, 2 when nothing happened within 60 seconds (so a failed
// test cannot leave it running), 1 on bad arguments or without a display.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <algorithm>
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
int runTarget (Display* d, int x, int y, unsigned width, unsigned height)
{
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
    bool offered = false, toldAccepted = false;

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
                if (offered && ! toldAccepted)
                {
                    // The server has passed the answer on before the test reads the line, so the
                    // source sees it before a release the test makes afterwards.
                    XSync (d, False);
                    toldAccepted = true;
                    std::printf ("ACCEPTED\n");
                    std::fflush (stdout);
                }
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
            return 0;
        }
    }

    return 2;
}

/** Waits for the next event up to the deadline; false when time is up. */
bool nextEvent (Display* d, XEvent& e, std::chrono::steady_clock::time_point end)
{
    const int fd = ConnectionNumber (d);
    while (XPending (d) == 0)
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        fd_set set;
        FD_ZERO (&set);
        FD_SET (fd, &set);
        timeval wait { 0, 100000 };
        select (fd + 1, &set, nullptr, nullptr, &wait);
    }
    XNextEvent (d, &e);
    return true;
}

void sendToTarget (Display* d, Window self, Window target, Atom type, long l1, long l2, long l3, long l4)
{
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long) self;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent (d, target, False, NoEventMask, &e);
    XFlush (d);
}

int runSource (Display* d, Window target, int x, int y, const std::string& uri)
{
    const Atoms atoms (d);
    const Window root = DefaultRootWindow (d);
    const Window self = XCreateSimpleWindow (d, root, 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner (d, atoms.selection, self, CurrentTime);
    const std::string list = uri + "\r\n";

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    const auto position = [&] (int dx) {
        sendToTarget (d, self, target, atoms.position, 0, ((long) (x + dx) << 16) | (long) y, CurrentTime, (long) atoms.actionCopy);
    };
    // Version 3: the oldest the protocol allows and the one JUCE speaks.
    const auto enter = [&] {
        sendToTarget (d, self, target, atoms.enter, 3L << 24, (long) atoms.uriList, None, None);
        position (0);
    };
    enter();

    // The target asks for the data while it decides; a second move lets it show its answer. A
    // target that has not answered within a second (still starting up) is greeted again.
    bool accepted = false, dropped = false, asked = false, answered = false;
    XEvent e;
    while (std::chrono::steady_clock::now() < end)
    {
        if (! nextEvent (d, e, std::min (end, std::chrono::steady_clock::now() + std::chrono::seconds (1))))
        {
            if (! answered)
                enter();
            continue;
        }
        answered = answered || e.type == SelectionRequest || e.type == ClientMessage;
        if (e.type == SelectionRequest)
        {
            XEvent reply {};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = e.xselectionrequest.requestor;
            reply.xselection.selection = e.xselectionrequest.selection;
            reply.xselection.target = e.xselectionrequest.target;
            reply.xselection.time = e.xselectionrequest.time;
            reply.xselection.property = None;
            if (e.xselectionrequest.target == atoms.uriList)
            {
                XChangeProperty (d, e.xselectionrequest.requestor, e.xselectionrequest.property, atoms.uriList, 8,
                                 PropModeReplace, (const unsigned char*) list.data(), (int) list.size());
                reply.xselection.property = e.xselectionrequest.property;
            }
            XSendEvent (d, e.xselectionrequest.requestor, False, NoEventMask, &reply);
            XFlush (d);
            if (! asked)
            {
                asked = true;
                position (1);
            }
        }
        else if (e.type == ClientMessage && e.xclient.message_type == atoms.status)
        {
            accepted = (e.xclient.data.l[1] & 1) != 0;
            if (asked && ! dropped)
            {
                if (! accepted)
                {
                    sendToTarget (d, self, target, atoms.leave, 0, 0, 0, 0);
                    std::printf ("REFUSED\n");
                    std::fflush (stdout);
                    return 3;
                }
                dropped = true;
                sendToTarget (d, self, target, atoms.drop, 0, CurrentTime, 0, 0);
            }
        }
        else if (e.type == ClientMessage && e.xclient.message_type == atoms.finished)
        {
            std::printf ("DROPPED\n");
            std::fflush (stdout);
            return 0;
        }
    }
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (! ((mode == "target" && argc == 6) || (mode == "source" && argc == 6)))
        return 1;
    Display* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return 1;
    const int result = mode == "target"
                           ? runTarget (d, std::atoi (argv[2]), std::atoi (argv[3]), (unsigned) std::atoi (argv[4]), (unsigned) std::atoi (argv[5]))
                           : runSource (d, (Window) std::strtoul (argv[2], nullptr, 10), std::atoi (argv[3]), std::atoi (argv[4]), argv[5]);
    XCloseDisplay (d);
    return result;
}
