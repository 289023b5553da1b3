#!/usr/bin/env bash
# Starts many runs of a virtual-display runner at the same moment, as CTest starts the host tests
# side by side: each run's client must reach a server of its own (its display answers it, and no
# other run has that display), and the runner must give back its command's exit status. A client
# that began to open the display before another client left must still be served (a server that
# resets when its last client leaves closes it).
# With "ended" for the runs, the runner is ended instead, as CTest ends a test past its limit and
# a user with Ctrl+C or a closed terminal: by SIGTERM, SIGINT or SIGHUP it must end its command and
# its server and leave neither its folder nor the display's socket; by SIGKILL (no trap runs) its
# server must still end, and the next run must remove what it left, also when the server was
# killed with it (its socket and lock), and nothing of a run whose owner file it reads as that is
# being written. A command that ends by itself must not leave what it started in its group
# running: it is gone when the runner returns, and the runner gives back the command's status.
#   virtual_display_test.sh <runner> <runs at once | ended> <work folder>
set -uo pipefail

runner="$1"
runs="$2"
work="$3"
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
source "$(dirname "${BASH_SOURCE[0]}")/standalone_window.sh"

# The bound for what follows a signal: seconds, minutes on a loaded machine.
endBound=120
# Starts the runner in a folder of its own (its TMPDIR), with a command that tells its process id
# and display and then waits; its own process group, so that SIGINT reaches it as from a terminal.
# Sets runnerPid, commandPid, display and serverPid (the runner's child) once the command runs.
startRunner() {
    local folder="$1"
    mkdir -p "$folder/tmp"
    set -m
    TMPDIR="$folder/tmp" "$runner" -a -s "-screen 0 640x480x24 -nolisten tcp" \
        sh -c 'echo $$ > "$1/command.tmp"; mv "$1/command.tmp" "$1/command"; exec sleep 600' sh "$folder" \
        > "$folder/runner.log" 2>&1 &
    runnerPid=$!
    set +m
    commandPid="" display="" serverPid=""
    commandRuns() { [ -s "$folder/command" ] || ! kill -0 "$runnerPid" 2>/dev/null; }
    within "$endBound" commandRuns
    [ -s "$folder/command" ] || { fail "the runner's command did not start within $endBound s: $(tail -2 "$folder/runner.log")"; return 1; }
    commandPid="$(cat "$folder/command")"
    display="$(tr '\0' '\n' < "/proc/$commandPid/environ" 2>/dev/null | sed -n 's/^DISPLAY=://p')"
    serverPid="$(ps -o pid=,comm= --ppid "$runnerPid" | awk '$2 == "Xvfb" { print $1 }')"
    [ -n "$display" ] && [ -n "$serverPid" ] || { fail "no display or server found for the runner's command"; return 1; }
}
# Whether a process runs: one that ended but was not yet reaped by its parent does not.
running() {
    local state
    state="$(sed "s/.*) //" "/proc/$1/stat" 2>/dev/null | cut -c1)"
    [ -n "$state" ] && [ "$state" != Z ]
}
# What is left of a run: each of its processes still running, its folder, the display's socket.
leftOf() {
    local folder="$1" left=""
    running "$runnerPid" && left+=" the runner"
    running "$commandPid" && left+=" the command"
    running "$serverPid" && left+=" the server"
    compgen -G "$folder/tmp/virtual-display.*" > /dev/null && left+=" the folder"
    [ -e "/tmp/.X11-unix/X$display" ] && left+=" the socket"
    [ -e "/tmp/.X$display-lock" ] && left+=" the lock"
    echo "${left# }"
}
# Ends what a case left running (this test's own processes only).
sweep() {
    local process
    for process in "$runnerPid" "$commandPid" "$serverPid"; do
        [ -n "$process" ] && kill -KILL "$process" 2>/dev/null
    done
    wait "$runnerPid" 2>/dev/null
    ended() { ! running "$runnerPid" && ! running "$commandPid" && ! running "$serverPid"; }
    within "$endBound" ended
}

if [ "$runs" = ended ]; then
    for signal in TERM INT HUP; do
        folder="$work/$signal"
        startRunner "$folder" || { sweep; continue; }
        kill -"$signal" "$runnerPid"
        nothingLeft() { [ -z "$(leftOf "$folder")" ]; }
        if within "$endBound" nothingLeft; then
            echo "SIG$signal: the runner ended its command and its server and left nothing"
        else
            fail "SIG$signal to the runner left $(leftOf "$folder") after $endBound s"
        fi
        sweep
    done

    folder="$work/KILL"
    if startRunner "$folder"; then
        kill -KILL "$runnerPid"
        serverGone() { ! running "$serverPid"; }
        if within "$endBound" serverGone; then
            echo "SIGKILL: the runner's server ended with it"
        else
            fail "SIGKILL to the runner left its server running after $endBound s"
        fi
        sweep
        TMPDIR="$folder/tmp" "$runner" -a true
        left="$(leftOf "$folder")"
        [ -z "$left" ] || fail "after SIGKILL to the runner, the next run left $left"
    else
        sweep
    fi

    # As a process tree is killed: the runner and its server at once, which leaves the socket.
    folder="$work/KILL-tree"
    if startRunner "$folder"; then
        kill -KILL "$runnerPid" "$serverPid"
        sweep
        TMPDIR="$folder/tmp" "$runner" -a true
        left="$(leftOf "$folder")"
        if [ -z "$left" ]; then
            echo "SIGKILL to the runner and its server: the next run removed the folder, socket and lock left"
        else
            fail "after SIGKILL to the runner and its server, the next run left $left"
        fi
    else
        sweep
    fi
    # A command that leaves a child in its group running (in the background) and exits.
    folder="$work/left-child"
    mkdir -p "$folder/tmp"
    TMPDIR="$folder/tmp" "$runner" -a sh -c 'sleep 600 & echo $! > "$1/child"; exit 5' sh "$folder" \
        > "$folder/runner.log" 2>&1
    status=$?
    child="$(cat "$folder/child" 2>/dev/null)"
    if [ -z "$child" ]; then
        fail "the command that leaves a child did not run: $(tail -2 "$folder/runner.log")"
    elif running "$child"; then
        fail "the runner returned with its command's child still running"
        kill -KILL "$child" 2>/dev/null
    else
        echo "a command that ended by itself: the child it left in its group ended with the runner"
    fi
    [ "$status" -eq 5 ] || fail "the runner gave back $status for a command that left a child and exited 5"
    # A run's folder whose owner file is being written (empty when read) is not a dead run's.
    folder="$work/writing"
    mkdir -p "$folder/tmp/virtual-display.writing"
    : > "$folder/tmp/virtual-display.writing/owner"
    TMPDIR="$folder/tmp" "$runner" -a true
    if [ -d "$folder/tmp/virtual-display.writing" ]; then
        echo "a folder whose owner file was being written was left to its run"
    else
        fail "the runner removed a folder whose owner file was being written"
    fi
    [ "$failures" -eq 0 ]
    exit
fi

for i in $(seq "$runs"); do
    # xdpyinfo is bounded: a client refused by a server answers at once, an unready one could hang.
    "$runner" -a -s "-screen 0 640x480x24 -nolisten tcp" \
        sh -c 'if timeout 120 xdpyinfo >/dev/null 2>&1; then echo "answered $DISPLAY"; else echo "refused $DISPLAY"; fi' \
        > "$work/run$i.txt" 2> "$work/run$i.log" &
done
wait

answered="$(cat "$work"/run*.txt | grep -c '^answered ')"
displays="$(cat "$work"/run*.txt | awk '{ print $2 }' | sort -u | wc -l)"
echo "$answered of $runs runs started at once reached their display; $displays displays among them"
[ "$answered" -eq "$runs" ] || fail "$((runs - answered)) runs were refused or reached no server: $(grep -h '^refused' "$work"/run*.txt | tr '\n' ' ')"
[ "$displays" -eq "$runs" ] || fail "runs shared a display"

"$runner" -a sh -c 'exit 7'
status=$?
[ "$status" -eq 7 ] || fail "the runner gave back $status for a command that exited 7"

# A client whose connection the server took (it has not yet sent its first request) while the only
# other client leaves: the server must still answer it once it asks.
held="$("$runner" -a -s "-screen 0 640x480x24 -nolisten tcp" python3 -c '
import os, socket, struct, subprocess, time
display = os.environ["DISPLAY"]
number = display.lstrip(":").split(".")[0]
words = subprocess.run(["xauth", "list", display], capture_output=True, text=True, timeout=60).stdout.split()
cookie = bytes.fromhex(words[2]) if len(words) >= 3 else b""
held = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
held.settimeout(60)
held.connect("\0/tmp/.X11-unix/X" + number)
left = subprocess.run(["xprop", "-root", "-len", "0", "WM_NAME"], capture_output=True, timeout=60).returncode
time.sleep(1)
name = b"MIT-MAGIC-COOKIE-1"
padded = lambda data: data + b"\0" * (-len(data) % 4)
try:
    held.sendall(struct.pack("<cxHHHHxx", b"l", 11, 0, len(name), len(cookie)) + padded(name) + padded(cookie))
    reply = held.recv(1)
except OSError:
    reply = b""
print({b"": "closed", b"\0": "refused", b"\1": "served", b"\2": "asked to authenticate"}[reply[:1]],
      "(the client that left: status %d)" % left)
' 2>&1)"
echo "a client that opened the display as the only other one left: $held"
[[ $held == served* ]] || fail "a client that opened the display as the only other one left was not served: $held"
[ "$failures" -eq 0 ]
