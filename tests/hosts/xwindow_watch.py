#!/usr/bin/env python3
"""Watches an X display for a test that drives a program with real pointer and key events: it
waits, in one process with one connection to the X server, for what the program shows (areas of
its window changing or standing still, its other windows, the pointer's cursor, the keyboard
focus), polling every 50 ms, each wait bounded by its own deadline in seconds. A script starts it
once beside the program and writes one request a line on its input; each gets one line back:
"ok <seconds waited> (<what was seen last>)", or "timeout <what was seen last>", or "error <why>".

    keep <name> <window> <x> <y> <width> <height> [...]
        remembers how the areas (in the window's coordinates) look now, as <name>
    differs <name> <deadline>
        waits until an area no longer looks exactly as <name> remembers it
    steady <deadline> <quiet> <window> <x> <y> <width> <height> [...]
        waits until the areas look alike for <quiet> seconds: text that JUCE repaints under
        another clip comes out a shade apart on a few pixels, so a pixel counts as different only
        when one of its channels is more than 40 apart, and an area looks alike when at most 0.1 %
        of its pixels (and at least 12) differ so; a highlighted row, another name or another
        pattern differs in hundreds of them
    popups <pid> <window> <count> <deadline>
        waits until <count> windows of the process <pid>, besides <window>, stand over the
        desktop (a drag's image, a menu, a tooltip: the windows the window manager does not frame)
    popup-focus <pid> <window> <deadline>
        waits until the keyboard focus is on one of those windows
    cursor <name>
        remembers the pointer's cursor now, as <name>
    cursor-differs <name> <deadline>
        waits until the pointer shows another cursor than <name> (a program that grabs the
        pointer for a drag between programs shows its own)
    focus <window> <deadline>
        waits until the keyboard focus is on <window> or inside it
    drag-owner <pid>
        tells whether a window of the process <pid> owns the selection a drag between programs
        (XDND) carries: "ok" when it does (the program grabbed the pointer and began such a drag,
        this one or an earlier one), "none" with the owner seen otherwise
    pointer-grab
        tells whether another client could grab the pointer now, and lets it go at once: "ok" when
        it could (nobody holds it), "none" with the reason (already grabbed: a client holds it, as
        a program does while a button pressed in its window is down; frozen: a client holds the
        pointer's events back, as a window manager does while it decides on a click)
    window <pid> <name>
        finds the last window of the process <pid> named <name> (the whole name), walking the
        window tree as "xdotool search --all --pid <pid> --name '^<name>$'" does: "ok 0 (<window>
        <x> <y> <width> <height> <viewable 1 or 0>)", its place on the screen, or "none"
    shown-window <pid> <name>
        the same among the windows shown (as with xdotool's --onlyvisible)
    colours <source> <x> <y> <width> <height> [...]
        how each area of <source> (a window, read now, or a window dump: xwd, ZPixmap at 32 bits a
        pixel) is painted: "ok colours=<n> flat_rows=<longest run> digest=<hex>", one such reading
        for each area, separated by " ; " (the number of distinct colours, the longest run of rows
        one colour from end to end, and a digest of the pixels)
    closest <source> <x> <y> <width> <height> [...] -- <name>=<dump> [...]
        "ok <name>" of the first reference dump (of the same window at the same size) the source
        looks like in every area, else "ok other"; alike as "steady" compares
Reading the window through this one process costs a request on a pipe, where a program started
for each reading (xdotool, xwd, a python helper) costs seconds on a loaded machine."""
import ctypes
import ctypes.util
import hashlib
import os
import struct
import sys
import time

POLL = 0.05
CHANNEL_TOLERANCE = 40
AREA_FRACTION = 0.001
LEAST_ALLOWED = 12
ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2
IS_VIEWABLE = 2
GRAB_MODE_ASYNC = 1
GRAB_SUCCESS = 0
GRAB_STATUS = {0: "grabbed", 1: "already grabbed", 2: "invalid time", 3: "not viewable", 4: "frozen"}


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XFixesCursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.c_void_p), ("atom", ctypes.c_ulong),
                ("name", ctypes.c_char_p)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


def library(name):
    return ctypes.CDLL(ctypes.util.find_library(name) or "lib%s.so" % name)


class Display:
    def __init__(self):
        self.x = x = library("X11")
        self.xfixes = xfixes = library("Xfixes")
        ulong, pointer = ctypes.c_ulong, ctypes.c_void_p
        x.XOpenDisplay.restype = pointer
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ulong
        x.XDefaultRootWindow.argtypes = [pointer]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [pointer, ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ulong,
                                ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        x.XQueryTree.argtypes = [pointer, ulong, ctypes.POINTER(ulong), ctypes.POINTER(ulong),
                                 ctypes.POINTER(ctypes.POINTER(ulong)), ctypes.POINTER(ctypes.c_uint)]
        x.XFree.argtypes = [pointer]
        x.XGetWindowAttributes.argtypes = [pointer, ulong, ctypes.POINTER(XWindowAttributes)]
        x.XInternAtom.restype = ulong
        x.XInternAtom.argtypes = [pointer, ctypes.c_char_p, ctypes.c_int]
        x.XGetWindowProperty.argtypes = [pointer, ulong, ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int, ulong,
                                         ctypes.POINTER(ulong), ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ulong), ctypes.POINTER(ulong),
                                         ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
        x.XGetInputFocus.argtypes = [pointer, ctypes.POINTER(ulong), ctypes.POINTER(ctypes.c_int)]
        x.XGetSelectionOwner.restype = ulong
        x.XGetSelectionOwner.argtypes = [pointer, ulong]
        x.XGrabPointer.argtypes = [pointer, ulong, ctypes.c_int, ctypes.c_uint, ctypes.c_int, ctypes.c_int, ulong, ulong,
                                   ulong]
        x.XUngrabPointer.argtypes = [pointer, ulong]
        x.XSync.argtypes = [pointer, ctypes.c_int]
        x.XSetErrorHandler.argtypes = [ERROR_HANDLER]
        x.XTranslateCoordinates.argtypes = [pointer, ulong, ulong, ctypes.c_int, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ulong)]
        xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(XFixesCursorImage)
        xfixes.XFixesGetCursorImage.argtypes = [pointer]
        xfixes.XFixesQueryVersion.argtypes = [pointer, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        self.display = x.XOpenDisplay(None)
        if not self.display:
            sys.exit("error no X display (%s)" % os.environ.get("DISPLAY", "DISPLAY not set"))
        # The cursor's image comes with version 2 of the extension, which a client asks for first.
        major, minor = ctypes.c_int(6), ctypes.c_int(0)
        if not xfixes.XFixesQueryVersion(self.display, ctypes.byref(major), ctypes.byref(minor)) or major.value < 2:
            sys.exit("error the X server's XFIXES extension cannot tell the cursor")
        # Windows come and go while they are looked at (a drag's image): an error about one that
        # just went is an answer, not a reason to end.
        self.ignore_errors = ERROR_HANDLER(lambda display, event: 0)
        x.XSetErrorHandler(self.ignore_errors)
        self.root = x.XDefaultRootWindow(self.display)
        self.pid_atom = x.XInternAtom(self.display, b"_NET_WM_PID", 0)
        self.drag_atom = x.XInternAtom(self.display, b"XdndSelection", 0)
        self.net_name_atom = x.XInternAtom(self.display, b"_NET_WM_NAME", 0)
        self.name_atom = x.XInternAtom(self.display, b"WM_NAME", 0)

    def area(self, window, x, y, width, height):
        """The area's pixels, one bytes object a row, or None while it cannot be read."""
        image = self.x.XGetImage(self.display, window, x, y, width, height, ALL_PLANES, Z_PIXMAP)
        if not image:
            return None
        try:
            if image.contents.bits_per_pixel != 32:
                return None
            line = image.contents.bytes_per_line
            data = ctypes.string_at(image.contents.data, line * height)
            return [data[row * line:row * line + 4 * width] for row in range(height)]
        finally:
            self.x.XDestroyImage(image)

    def look(self, window, areas):
        looks = [self.area(window, *area) for area in areas]
        return None if any(look is None for look in looks) else looks

    def children(self, window):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return [], 0
        found = [children[i] for i in range(count.value)]
        if children:
            self.x.XFree(children)
        return found, parent.value

    def pid_of(self, window):
        kind, form, count, left = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        if self.x.XGetWindowProperty(self.display, window, self.pid_atom, 0, 1, 0, 0, ctypes.byref(kind),
                                     ctypes.byref(form), ctypes.byref(count), ctypes.byref(left),
                                     ctypes.byref(data)) != 0 or not data:
            return None
        try:
            if count.value != 1 or form.value != 32:
                return None
            return ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
        finally:
            self.x.XFree(data)

    def text_property(self, window, atom):
        kind, form, count, left = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        if self.x.XGetWindowProperty(self.display, window, atom, 0, 1024, 0, 0, ctypes.byref(kind),
                                     ctypes.byref(form), ctypes.byref(count), ctypes.byref(left),
                                     ctypes.byref(data)) != 0 or not data:
            return None
        try:
            return ctypes.string_at(data, count.value) if form.value == 8 else None
        finally:
            self.x.XFree(data)

    def name_of(self, window):
        for atom in (self.net_name_atom, self.name_atom):
            name = self.text_property(window, atom)
            if name is not None:
                return name.decode("utf-8", "replace")
        return None

    def find(self, pid, name, shown_only=False):
        """The last window of the process with the name (of those shown, when asked), in the order
        xdotool's search finds them: a window's children first, then each child's own."""
        found = []

        def walk(window):
            children = self.children(window)[0]
            found.extend(c for c in children if self.pid_of(c) == pid and self.name_of(c) == name
                         and (not shown_only or self.viewable(c)))
            for child in children:
                walk(child)
        walk(self.root)
        return found[-1] if found else None

    def place(self, window):
        """The window's place on the screen and its size, and whether it is shown; None when gone."""
        attributes = XWindowAttributes()
        if not self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)):
            return None
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        if self.children(window)[1] == attributes.root:
            x.value, y.value = attributes.x, attributes.y
        elif not self.x.XTranslateCoordinates(self.display, window, attributes.root, 0, 0, ctypes.byref(x),
                                              ctypes.byref(y), ctypes.byref(child)):
            return None
        return x.value, y.value, attributes.width, attributes.height, attributes.map_state == IS_VIEWABLE

    def viewable(self, window):
        attributes = XWindowAttributes()
        return bool(self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes))) \
            and attributes.map_state == IS_VIEWABLE

    def popups(self, pid, main):
        return [w for w in self.children(self.root)[0] if w != main and self.pid_of(w) == pid and self.viewable(w)]

    def cursor(self):
        image = self.xfixes.XFixesGetCursorImage(self.display)
        if not image:
            return None
        serial = image.contents.cursor_serial
        self.x.XFree(image)
        return serial

    def drag_owner(self):
        return self.x.XGetSelectionOwner(self.display, self.drag_atom)

    def pointer_grab(self):
        """The status of a grab of the pointer tried now (released at once when it was had)."""
        status = self.x.XGrabPointer(self.display, self.root, 0, 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, 0, 0, 0)
        if status == GRAB_SUCCESS:
            self.x.XUngrabPointer(self.display, 0)
            self.x.XSync(self.display, 0)
        return status

    def focus(self):
        window, revert = ctypes.c_ulong(), ctypes.c_int()
        self.x.XGetInputFocus(self.display, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def inside(self, window, outer):
        while window not in (0, self.root):
            if window == outer:
                return True
            window = self.children(window)[1]
        return False


class WindowSource:
    """A window read now, area by area."""

    def __init__(self, display, window):
        self.display, self.window = display, window

    def size(self):
        place = self.display.place(self.window)
        return place[2:4] if place else None

    def area(self, x, y, width, height):
        return self.display.area(self.window, x, y, width, height)


class DumpSource:
    """A window dump (xwd, ZPixmap at 32 bits a pixel), read from its file."""

    def __init__(self, path):
        with open(path, "rb") as dump:
            data = dump.read()
        fields = struct.unpack(">25I", data[:100])
        header_size, pixmap_format, bits_per_pixel = fields[0], fields[2], fields[11]
        self.line, self.width, self.height, ncolours = fields[12], fields[4], fields[5], fields[19]
        if pixmap_format != 2 or bits_per_pixel != 32:
            raise ValueError("unsupported dump %s: format %d, %d bits a pixel" % (path, pixmap_format, bits_per_pixel))
        self.pixels = memoryview(data)[header_size + 12 * ncolours:]

    def size(self):
        return self.width, self.height

    def area(self, x, y, width, height):
        if x < 0 or y < 0 or x + width > self.width or y + height > self.height:
            return None
        return [self.pixels[row * self.line + 4 * x:row * self.line + 4 * (x + width)].tobytes()
                for row in range(y, y + height)]


def painted(rows):
    """How an area is painted: distinct colours, the longest run of rows one colour from end to end
    (a window area nobody painted is one or two colours; the product's panels are thousands), the
    digest of its pixels (whether it looks as it did at another reading)."""
    colours, digest, flat, longest = set(), hashlib.sha1(), 0, 0
    for row in rows:
        digest.update(row)
        row_colours = set(memoryview(row).cast("I"))
        colours |= row_colours
        flat = flat + 1 if len(row_colours) == 1 else 0
        longest = max(longest, flat)
    return "colours=%d flat_rows=%d digest=%s" % (len(colours), longest, digest.hexdigest())


def differing_pixels(a, b, width, allowed):
    """How many pixels of two looks of one area differ beyond the tolerance, counted up to one
    past the allowance: past it the looks differ, however much more."""
    count = 0
    for row_a, row_b in zip(a, b):
        if row_a == row_b:
            continue
        for i in range(0, 4 * width, 4):
            if row_a[i:i + 4] != row_b[i:i + 4] \
                    and max(abs(row_a[i + c] - row_b[i + c]) for c in range(3)) > CHANNEL_TOLERANCE:
                count += 1
                if count > allowed:
                    return count
    return count


def alike(areas, a, b):
    for (_, _, width, height), look_a, look_b in zip(areas, a, b):
        allowed = max(LEAST_ALLOWED, AREA_FRACTION * width * height)
        if differing_pixels(look_a, look_b, width, allowed) > allowed:
            return False
    return True


def rectangles(numbers):
    values = [int(v) for v in numbers]
    if not values or len(values) % 4:
        raise ValueError("give each area as x y width height")
    return [values[i:i + 4] for i in range(0, len(values), 4)]


def until(deadline, condition):
    """Polls the condition, which also tells what it saw, until it holds or the deadline passes."""
    start = time.monotonic()
    while True:
        held, seen = condition()
        elapsed = time.monotonic() - start
        if held:
            return "ok %.2f (%s)" % (elapsed, seen)
        if elapsed > deadline:
            return "timeout after %.1f s: %s" % (elapsed, seen)
        time.sleep(POLL)


class Watch:
    def __init__(self):
        self.display = Display()
        self.kept = {}
        self.cursors = {}
        self.dumps = {}

    def source(self, spec):
        """A window (its id) or a dump (its path; read once while its file stays unchanged)."""
        if "/" not in spec:
            return WindowSource(self.display, int(spec, 0))
        stamp = os.stat(spec).st_mtime_ns
        if spec not in self.dumps or self.dumps[spec][0] != stamp:
            self.dumps[spec] = (stamp, DumpSource(spec))
        return self.dumps[spec][1]

    def window(self, pid, *name, shown_only=False):
        found = self.display.find(int(pid), " ".join(name), shown_only)
        place = self.display.place(found) if found else None
        if place is None:
            return "none no window of process %s named %s" % (pid, " ".join(name))
        return "ok 0 (%d %d %d %d %d %d)" % ((found,) + place[:4] + (int(place[4]),))

    def shown_window(self, pid, *name):
        return self.window(pid, *name, shown_only=True)

    def colours(self, spec, *numbers):
        source, readings = self.source(spec), []
        for area in rectangles(numbers):
            rows = source.area(*area)
            if rows is None:
                return "error %s cannot be read at %s" % (spec, " ".join(map(str, area)))
            readings.append(painted(rows))
        return "ok " + " ; ".join(readings)

    def closest(self, spec, *words):
        split = words.index("--")
        source, areas = self.source(spec), rectangles(words[:split])
        size = source.size()
        looks = [source.area(*area) for area in areas]
        if size is None or any(look is None for look in looks):
            return "error %s cannot be read there" % spec
        for reference in words[split + 1:]:
            name, path = reference.split("=", 1)
            other = self.source(path)
            if tuple(other.size()) == tuple(size) and alike(areas, looks, [other.area(*area) for area in areas]):
                return "ok " + name
        return "ok other"

    def keep(self, name, window, *numbers):
        window, areas = int(window), rectangles(numbers)
        look = self.display.look(window, areas)
        if look is None:
            return "error the window %s cannot be read" % window
        self.kept[name] = (window, areas, look)
        return "ok 0"

    def differs(self, name, deadline):
        window, areas, kept = self.kept[name]

        def changed():
            look = self.display.look(window, areas)
            return look is not None and look != kept, "it looks as it did" if look else "it cannot be read"
        return until(float(deadline), changed)

    def steady(self, deadline, quiet, window, *numbers):
        window, areas, quiet = int(window), rectangles(numbers), float(quiet)
        state = {"look": None, "since": 0.0, "changes": 0}

        def still():
            look, now = self.display.look(window, areas), time.monotonic()
            if look is None:
                return False, "the window cannot be read there"
            if state["look"] is None or not alike(areas, look, state["look"]):
                state["look"], state["since"] = look, now
                state["changes"] += 1
            return now - state["since"] >= quiet, "it changed %d times, last %.2f s ago" % (
                state["changes"] - 1, now - state["since"])
        return until(float(deadline), still)

    def popups(self, pid, window, count, deadline):
        pid, window, count = int(pid), int(window), int(count)

        def shown():
            found = self.display.popups(pid, window)
            return len(found) == count, "%d shown" % len(found)
        return until(float(deadline), shown)

    def popup_focus(self, pid, window, deadline):
        pid, window = int(pid), int(window)

        def on():
            focused = self.display.focus()
            return focused in self.display.popups(pid, window), "focus on %#x" % focused
        return until(float(deadline), on)

    def cursor(self, name):
        self.cursors[name] = self.display.cursor()
        return "ok 0"

    def cursor_differs(self, name, deadline):
        kept = self.cursors[name]

        def other():
            serial = self.display.cursor()
            return serial is not None and serial != kept, "cursor %s" % serial
        return until(float(deadline), other)

    def drag_owner(self, pid):
        owner = self.display.drag_owner()
        owner_pid = self.display.pid_of(owner) if owner else None
        seen = "owner %#x of process %s" % (owner, owner_pid) if owner else "no owner"
        return ("ok 0 (%s)" if owner_pid == int(pid) else "none %s") % seen

    def pointer_grab(self):
        status = self.display.pointer_grab()
        return ("ok 0 (%s)" if status == GRAB_SUCCESS else "none %s") % GRAB_STATUS.get(status, status)

    def focus(self, window, deadline):
        window = int(window)

        def on():
            focused = self.display.focus()
            return self.display.inside(focused, window), "focus on %#x" % focused
        return until(float(deadline), on)


def main():
    watch = Watch()
    requests = {"keep": watch.keep, "differs": watch.differs, "steady": watch.steady, "popups": watch.popups,
                "popup-focus": watch.popup_focus, "cursor": watch.cursor, "cursor-differs": watch.cursor_differs,
                "focus": watch.focus, "drag-owner": watch.drag_owner,
                "pointer-grab": watch.pointer_grab, "window": watch.window,
                "shown-window": watch.shown_window, "colours": watch.colours,
                "closest": watch.closest}
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        request = requests.get(words[0])
        try:
            answer = request(*words[1:]) if request else "error unknown request %s" % words[0]
        except (TypeError, ValueError, KeyError, OSError) as error:
            answer = "error %s: %s" % (words[0], error)
        print(answer, flush=True)


if __name__ == "__main__":
    main()
