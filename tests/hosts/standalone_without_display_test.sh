#!/usr/bin/env bash
# Starts the Standalone build where no X display can be reached (DISPLAY names a display no server
# runs), as from a console or a service: it must end by itself with an error status, not a signal,
# and say on its error output that it found no display.
#   standalone_without_display_test.sh <Standalone executable> <work folder>
set -uo pipefail

app="$(realpath "$1")"
work="$2"
rm -rf "$work"
mkdir -p "$work/home"
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"

# A display number no server uses (no socket, no lock), from the numbers no test's virtual display
# takes (see virtual_display.sh).
number=""
for candidate in $(seq 35000 35999); do
    [ -e "/tmp/.X11-unix/X$candidate" ] || [ -e "/tmp/.X$candidate-lock" ] || { number="$candidate"; break; }
done
[ -n "$number" ] || { echo "FAIL: no free display number"; exit 1; }

# Bounded generously: the Standalone may look for audio devices first on a loaded machine.
DISPLAY=":$number" timeout 120 "$app" > "$work/out.txt" 2> "$work/err.txt"
status=$?
echo "exit status $status; its error output:"
sed 's/^/    /' "$work/err.txt" | grep -iv jack | tail -5
failures=0
if [ "$status" -eq 124 ]; then
    echo "FAIL: still running after 120 s"
    failures=$((failures + 1))
elif [ "$status" -ge 128 ]; then
    echo "FAIL: ended by signal $((status - 128))"
    failures=$((failures + 1))
elif [ "$status" -eq 0 ]; then
    echo "FAIL: ended with status 0"
    failures=$((failures + 1))
fi
grep -q "no X display could be opened (:$number)" "$work/err.txt" \
    || { echo "FAIL: its error output does not say that no display could be opened"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "Standalone without a display: ended with status $status, saying why"
[ "$failures" -eq 0 ]
