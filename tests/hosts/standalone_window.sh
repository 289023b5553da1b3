# Sourced by the host scripts that drive the Standalone's window on a virtual display: reading the
# window's size, waiting until it holds the editor at a given size, and clicking until a click
# shows. The window is looked up anew at every reading by the Standalone's process ($pid): the
# Standalone makes its window anew once while it starts, and the window found first can be gone
# when it is read. Every call to an X tool is bounded: a loaded X server answers late.
# A script that starts the watcher (startWatcher) reads through it: one process keeps its
# connection to the X server for the whole run and answers each reading on a pipe, where a program
# started for each reading (xdotool, xwd, a python helper) took seconds on a loaded machine, and
# polls of many readings outlasted their tests' limits. Without it, xdotool reads.

wid=""
WIDTH=0 HEIGHT=0 X=0 Y=0
VIEWABLE=0
watching="" watcherPid="" watcherErrors=""

# Starts xwindow_watch.py (beside this file) on the display, with the interpreter given. What it
# says on its error output (why it ended) is kept for the failure that follows, in a file that is
# already removed (read through its descriptor): a run that is killed leaves nothing of it.
startWatcher() {
    local errors
    errors="$(mktemp "${TMPDIR:-/tmp}/xwindow-watch.XXXXXX")"
    exec {watcherErrors}<>"$errors"
    rm -f "$errors"
    coproc WATCH { exec "$1" "$(dirname "${BASH_SOURCE[0]}")/xwindow_watch.py" 2>&"$watcherErrors"; }
    watcherPid="$WATCH_PID"
    watching=1
}

# Ends the watcher, if one was started: it ends when its input closes. What it said on its error
# output goes to this script's.
stopWatcher() {
    [ -n "$watching" ] || return 0
    [ -n "${WATCH[1]:-}" ] && exec {WATCH[1]}>&-
    [ -n "$watcherPid" ] && wait "$watcherPid" 2>/dev/null
    sed 's/^/xwindow_watch.py: /' "/dev/fd/$watcherErrors" >&2
    exec {watcherErrors}>&-
    watching="" watcherPid="" watcherErrors=""
}

# Whether the watcher was started and has ended: bash then unsets WATCH (its pipes).
watcherEnded() { [ -n "$watching" ] && [ -z "${WATCH[1]:-}" ]; }

# Why the watcher ended: its exit status and the last line it wrote on its error output.
watcherEnding() {
    local status
    wait "$watcherPid" 2>/dev/null
    status=$?
    echo "the watcher ended (exit status $status): $(tail -1 "/dev/fd/$watcherErrors" 2>/dev/null)"
}

# One request to the watcher (see xwindow_watch.py); its answer is left in $answer. True when the
# answer begins with "ok". The watcher bounds each wait by its own deadline; the bound here only
# tells a watcher that ended or hangs. A watcher that ended gives "error: " and why at once.
ask() {
    answer=""
    local input="${WATCH[1]:-}" output="${WATCH[0]:-}"
    if [ -z "$input" ] || [ -z "$output" ]; then
        answer="error: $(watcherEnding)"
        return 1
    fi
    echo "$*" >&"$input" && IFS= read -t 900 -r answer <&"$output" \
        || answer="error: the watcher ended or gave no answer within 900 s"
    [[ $answer == ok* ]]
}

# Sets wid to the Standalone's window now, looked up by its process; false (wid kept) when it
# shows none. Through the watcher, the window's place, size and whether it is shown come with it.
findWindow() {
    local found
    if [ -n "$watching" ]; then
        ask window "$pid" Tamborel 2 || return 1
        found="${answer#*(}"
        read -r found X Y WIDTH HEIGHT VIEWABLE <<< "${found%)}"
    else
        found="$(timeout 10 xdotool search --all --pid "$pid" --name '^Tamborel 2$' 2>/dev/null | tail -1)"
    fi
    [ -n "$found" ] || return 1
    wid="$found"
}
# Where the editor sits in the window, once awaitEditorSize has seen it: the border around it and
# the window's own rows above it (the title bar and the border).
border=0 top=0

# Reads the window's size and place into WIDTH, HEIGHT, X and Y (the sizes 0 when it cannot).
readWindow() {
    WIDTH=0 HEIGHT=0
    if [ -n "$watching" ]; then
        findWindow || { WIDTH=0 HEIGHT=0; return 1; }
        return 0
    fi
    local found reading
    found="$(timeout 10 xdotool search --all --pid "$pid" --name '^Tamborel 2$' 2>/dev/null | tail -1)"
    [ -n "$found" ] || return 1
    reading="$(timeout 10 xdotool getwindowgeometry --shell "$found" 2>/dev/null)" || return 1
    eval "$reading"
    wid="$found"
}

# Whether the window is shown (mapped and all its ancestors): read with it when watching.
viewable() {
    if [ -n "$watching" ]; then
        findWindow && [ "$VIEWABLE" -eq 1 ]
    else
        findWindow && timeout 10 xwininfo -id "$wid" 2>/dev/null | grep -q "Map State: IsViewable"
    fi
}

# Polls (every 0.1 s) until the command holds, for at most the seconds given; no longer once the
# watcher has ended, as nothing read through it will hold.
within() {
    local seconds="$1" started=$SECONDS
    shift
    until "$@"; do
        [ $((SECONDS - started)) -lt "$seconds" ] || return 1
        watcherEnded && return 1
        sleep 0.1
    done
}

# The time in milliseconds.
nowMs() { local t="${EPOCHREALTIME/./}"; echo $((t / 1000)); }

# Every size the window showed while awaitEditorSize waited, one a line ("<s> <width>x<height>",
# seconds since the wait began), in the file the caller names here.
windowSizes=/dev/null

# Waits until the window holds the editor of exactly the size given and has kept that size and
# place for a second: its width plus a border each side, its height plus that border and the
# window's rows above (fewer than the limit given: a window holding a taller layout of the editor
# is never taken for it). Not "at least the editor's size": the editor can first show a taller
# layout and take its size a moment later, and what is read from the first size would be wrong.
# Bounded by the seconds given; on success sets border and top. False, with the reason in
# awaitFailure, past the bound or when the Standalone ended.
#   awaitEditorSize <editor width> <editor height> <rows above the editor, less than> <seconds>
awaitEditorSize() {
    local width="$1" height="$2" rowsBelow="$3" seconds="$4"
    local started=$SECONDS standing="" since=0 logged="" edge rows
    awaitFailure=""
    while :; do
        if readWindow; then
            [ "${WIDTH}x$HEIGHT" = "$logged" ] || { logged="${WIDTH}x$HEIGHT"; echo "$((SECONDS - started)) $logged" >> "$windowSizes"; }
            edge=$((WIDTH - width)) rows=$((HEIGHT - height - (WIDTH - width) / 2))
            if [ "$edge" -ge 0 ] && [ "$edge" -le 40 ] && [ "$rows" -ge 0 ] && [ "$rows" -lt "$rowsBelow" ]; then
                if [ "$X $Y $WIDTH $HEIGHT" = "$standing" ]; then
                    if [ $(($(nowMs) - since)) -ge 1000 ]; then
                        border=$((edge / 2)) top=$rows
                        return 0
                    fi
                else
                    standing="$X $Y $WIDTH $HEIGHT" since=$(nowMs)
                fi
            else
                standing=""
            fi
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            awaitFailure="the Standalone ended by itself"
            return 1
        fi
        if watcherEnded; then
            awaitFailure="$(watcherEnding)"
            return 1
        fi
        if [ $((SECONDS - started)) -ge "$seconds" ]; then
            awaitFailure="the window is ${WIDTH}x$HEIGHT after $seconds s, not the editor's ${width}x$height in a frame"
            return 1
        fi
        sleep 0.1
    done
}

# Moves the window to the screen's top left and waits until it stands there: the window is made
# at the closed editor's height and placed in the screen's middle, and a window manager moves a
# window that grows past the screen's bottom (by the internal sequencer's panel) back onto it,
# away from a pointer left in place. It is asked again while it stands elsewhere (a window
# manager can place it after the request). Bounded by the seconds given.
moveToTopLeft() {
    local seconds="$1" started=$SECONDS
    while :; do
        readWindow && [ "$X" -le 50 ] && [ "$Y" -le 50 ] && return 0
        [ -n "$wid" ] && timeout 20 xdotool windowmove "$wid" 0 0 2>/dev/null
        [ $((SECONDS - started)) -lt "$seconds" ] || return 1
        sleep 0.3
    done
}

# Whether the window reaches the height within the seconds given.
reachesHeight() {
    local wanted="$1" until=$((SECONDS + $2))
    while :; do
        readWindow && [ "$HEIGHT" -eq "$wanted" ] && return 0
        [ "$SECONDS" -lt "$until" ] || return 1
        sleep 0.1
    done
}

# Clicks at a point of the window (x y in it) until the window has the height wanted: each click
# is waited for up to the seconds given, and made again only when the window still does not have
# that height (a click that comes before the window is ready for it goes nowhere), the tries
# given at most. Sets clicksMade.
#   clickUntilHeight <x> <y> <height> <seconds a click> <tries>
clickUntilHeight() {
    local x="$1" y="$2" wanted="$3" eachClick="$4" tries="$5"
    clicksMade=0
    while [ "$clicksMade" -lt "$tries" ]; do
        readWindow && [ "$HEIGHT" -eq "$wanted" ] && return 0
        [ -n "$wid" ] && timeout 20 xdotool mousemove --window "$wid" "$x" "$y" click 1
        clicksMade=$((clicksMade + 1))
        reachesHeight "$wanted" "$eachClick" && return 0
    done
    return 1
}
