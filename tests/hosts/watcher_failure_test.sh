#!/usr/bin/env bash
# The window watcher's failure path (standalone_window.sh with xwindow_watch.py) on a display that
# cannot be opened, as a host script meets it when its display is gone: the watcher ends, and a
# script that asks it (under set -u, as every host script runs) must get the reason at once (no
# X display, and which), go on to report it, and a wait through the watcher must end at once
# rather than at its bound.
#   watcher_failure_test.sh <work folder>
set -uo pipefail

work="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rm -rf "$work"
mkdir -p "$work"
python="$(python3 -c 'import sys; print(sys.executable)')"

# A display number no server uses (no socket, no lock), from the numbers no test's virtual display
# takes (see virtual_display.sh).
number=""
for candidate in $(seq 35000 35999); do
    [ -e "/tmp/.X11-unix/X$candidate" ] || [ -e "/tmp/.X$candidate-lock" ] || { number="$candidate"; break; }
done
[ -n "$number" ] || { echo "FAIL: no free display number"; exit 1; }

# The script's part, in a shell of its own: one that stops at an unset variable ends there, and
# what it printed tells how far it came.
DISPLAY=":$number" TMPDIR="$work" bash -c '
set -uo pipefail
source "$1/standalone_window.sh"
pid=$$
startWatcher "$2"
# Until bash has seen the watcher end (its pipes unset), bounded.
for _ in $(seq 600); do [ -z "${WATCH[1]:-}" ] && break; sleep 0.1; done
ask window "$pid" Tamborel 2
echo "asked: status $?: $answer"
started=$SECONDS
within 120 findWindow
echo "waited: status $? after $((SECONDS - started)) s"
stopWatcher
echo "went on to the end"
' script "$here" "$python" > "$work/out.txt" 2> "$work/err.txt"
status=$?
echo "the script's output (exit status $status):"
sed 's/^/    /' "$work/out.txt" "$work/err.txt"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
grep -q "^went on to the end$" "$work/out.txt" || fail "the script did not go on past the ended watcher"
grep -q "unbound variable" "$work/err.txt" && fail "the script met an unset variable"
grep -Eq "^asked: status [1-9][0-9]*: error: .*no X display \(:$number\)" "$work/out.txt" \
    || fail "a request to the ended watcher did not fail with why (no X display :$number)"
waited="$(sed -n 's/^waited: status \([0-9]*\) after \([0-9]*\) s$/\1 \2/p' "$work/out.txt")"
if [ -z "$waited" ]; then
    fail "the script did not come to the wait through the ended watcher"
else
    read -r waitStatus waitSeconds <<< "$waited"
    [ "$waitStatus" -ne 0 ] && [ "$waitSeconds" -le 10 ] \
        || fail "a wait through the ended watcher did not end at once (status $waitStatus after $waitSeconds s)"
fi
[ -z "$(find "$work" -name 'xwindow-watch.*')" ] || fail "the watcher's error output was left in a file"
[ "$failures" -eq 0 ] && echo "an ended watcher: each request fails at once with why, and the script goes on"
[ "$failures" -eq 0 ]
