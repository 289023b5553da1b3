#!/usr/bin/env bash
# Runs a command on a virtual X server of its own, as "xvfb-run -a [-s <server arguments>]" does,
# and exits with the command's status. xvfb-run -a takes the first display number without a lock
# file: runs started together could both take it, and the second run's client then met the first
# run's server with its own cookie ("Authorization required"; 2 of 16 runs started at once). Here
# the server is given a number from a range of this process's own and tells when it is ready on a
# descriptor (-displayfd); a number another server holds makes it exit, and the next is tried.
# The server never resets (-noreset): by default an X server resets when its last client leaves,
# and closes every connection still being opened then, so a client that opened the display as
# another one left found no display ("error no X display"; a connection made before the last
# client leaves was closed in each of 3 runs).
# It ends with what it started, whatever ends it: on SIGTERM, SIGINT or SIGHUP (CTest past a test's
# limit, a user's Ctrl+C) it ends the command (its process group) and the server and removes its
# folder; when the command ends by itself, what it left running in its group is ended too, before
# the server. The server is told to end when this script dies, also by SIGKILL, where no trap runs
# (setpriv's parent-death signal, where setpriv has it); and a run removes what a run that died
# left: its folder, and its server's socket and lock once that server is gone.
# Display numbers: 200 to 939 are the compiled tests' servers (support/VirtualDisplay.cpp), 1000 to
# 33035 these runs', 34000 to 34999 x_error_counter.py's, 35000 to 35999 the numbers no server
# takes (standalone_without_display_test.sh). Every X server and x_error_counter.py takes a number
# by binding its abstract socket first, which only one can hold: runs whose ranges meet only try
# more numbers.
#   virtual_display.sh [-a] [-s "<server arguments>"] <command> [<argument> ...]
set -uo pipefail

serverArgs="-screen 0 1280x1024x24"
while [ $# -gt 0 ]; do
    case "$1" in
        -a) shift ;;
        -s) serverArgs="$2"; shift 2 ;;
        *) break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: virtual_display.sh [-a] [-s \"<server arguments>\"] <command> [<argument> ...]" >&2; exit 2; }

folders="${TMPDIR:-/tmp}"
# When a process started, from /proc: with its id, it names the process (ids are used again).
startOf() { sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f20; }
alive() { [ -n "$1" ] && [ -n "$2" ] && [ "$(startOf "$1")" = "$2" ]; }

# Removes a display's socket and lock that a server which is gone left, holding the display's
# abstract socket meanwhile: while it is held no server holds the display, and none can start
# there and lose its socket to the removal (a server that began to listen between a look at the
# listening sockets and the removal lost its socket: 2 of 40 servers started as a run cleaned up).
# Left as they are when the display is held.
releaseDisplay() {
    python3 - "$1" 2>/dev/null <<'RELEASE'
import os, socket, sys
number = sys.argv[1]
name = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
try:
    name.bind("\0/tmp/.X11-unix/X" + number)
except OSError:
    sys.exit(0)
for path in ("/tmp/.X11-unix/X" + number, "/tmp/.X%s-lock" % number):
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass
RELEASE
}

# What runs that died left. Each run's folder names its runner and, once it has one, its server
# and display; a server still running for a dead runner is ended (only that server: its number
# may have been taken by another run's since), and the display's socket and lock are removed
# unless a server holds the display.
for owner in "$folders"/virtual-display.*/owner; do
    [ -f "$owner" ] || continue
    # Nothing kept from the folder before: an owner file gone by now (its run ended) names nobody.
    ownerPid="" ownerStart="" deadServer="" deadServerStart="" deadDisplay=""
    read -r ownerPid ownerStart deadServer deadServerStart deadDisplay < "$owner" || true
    # A file read as it is written names nobody: that run is not taken for dead.
    [ -n "${ownerStart:-}" ] || continue
    alive "$ownerPid" "$ownerStart" && continue
    if alive "${deadServer:-}" "${deadServerStart:-}"; then
        kill -TERM "$deadServer" 2>/dev/null
        for _ in $(seq 50); do alive "$deadServer" "$deadServerStart" || break; sleep 0.1; done
    fi
    if [ -n "${deadDisplay:-}" ]; then
        grep -Eq " @?/tmp/.X11-unix/X$deadDisplay\$" /proc/net/unix || releaseDisplay "$deadDisplay"
    fi
    rm -rf "$(dirname "$owner")"
done

work="$(mktemp -d "$folders/virtual-display.XXXXXX")"
# Who owns the folder, written whole at once (renamed into place): other runs read it.
own() { echo "$*" > "$work/owner.new" && mv -f "$work/owner.new" "$work/owner"; }
own "$$ $(startOf $$)"
server="" command=""
# The command's process group: asked to end, then ended, within seconds.
endCommand() {
    kill -TERM -- "-$command" 2>/dev/null || return 0
    for _ in $(seq 100); do
        kill -0 -- "-$command" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL -- "-$command" 2>/dev/null
}
finish() {
    trap '' TERM INT HUP
    [ -z "$command" ] || endCommand
    if [ -n "$server" ]; then
        kill -TERM "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$work"
}
trap finish EXIT
trap 'finish; exit 143' TERM
trap 'finish; exit 130' INT
trap 'finish; exit 129' HUP

# The server ends with this script also when it is killed (SIGKILL runs no trap).
withParent=()
setpriv --help 2>/dev/null | grep -q -- --pdeathsig && withParent=(setpriv --pdeathsig TERM)

auth="$work/Xauthority"
cookie="$(mcookie)"
# Never :0 (a program that finds no DISPLAY falls back to it) nor xvfb-run's own numbers.
first=$((1000 + ($$ % 8000) * 4))
display=""
for attempt in $(seq 0 39); do
    number=$((first + attempt))
    : > "$work/ready"
    xauth -q -f "$auth" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie" 2>/dev/null
    # shellcheck disable=SC2086 # the server's arguments are words by design, as with xvfb-run
    "${withParent[@]}" Xvfb ":$number" -displayfd 3 $serverArgs -noreset -auth "$auth" 3>"$work/ready" >"$work/server.log" 2>&1 &
    server=$!
    # Ready once it has written its number; a number in use ends it. Bounded for a loaded machine.
    for _ in $(seq 1200); do
        grep -q . "$work/ready" && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    if [ "$(head -1 "$work/ready")" = "$number" ] && kill -0 "$server" 2>/dev/null; then
        display="$number"
        break
    fi
    kill -TERM "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=""
done
if [ -z "$display" ]; then
    echo "virtual_display.sh: Xvfb did not start: $(tail -3 "$work/server.log")" >&2
    exit 1
fi

own "$$ $(startOf $$) $server $(startOf "$server") $display"

# The command runs in a process group of its own, which a signal to this script ends whole; the
# script waits for it where a trapped signal is handled at once (not after the command ended).
# Once it has ended by itself, what it left running in its group ends too (finish), before the
# server: a program it started in the background would otherwise find its display gone.
set -m
DISPLAY=":$display" XAUTHORITY="$auth" "$@" &
command=$!
set +m
wait "$command"
status=$?
exit "$status"
