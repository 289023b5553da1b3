#!/usr/bin/env bash
# Runs the Standalone build on a bare X server (a virtual display with no window manager, as a
# kiosk, a remote session or a test rig has) and counts the X errors the server sends it, through
# x_error_counter.py standing between the two: JUCE's own error handler hides them, and a program
# whose handler ends it on an error would end on the first. The Standalone starts, shows its editor,
# "Int Seq" is clicked on (the window grows), and it is ended by its id: it must have had no error.
#   standalone_x_errors_test.sh <Standalone executable> <work folder>
set -uo pipefail

app="$(realpath "$1")"
work="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rm -rf "$work"
mkdir -p "$work/home"
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
python="$(python3 -c 'import sys; print(sys.executable)')"

# The part that runs on the virtual display.
cat > "$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
app="$1"
work="$2"
counter="$3"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pid="" counterPid=""
finish() {
    if [ -n "$pid" ]; then
        kill -TERM "$pid" 2>/dev/null
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    if [ -n "$counterPid" ]; then
        kill "$counterPid" 2>/dev/null
        wait "$counterPid" 2>/dev/null
    fi
}
trap finish EXIT

# What stands between the Standalone and the server: a display of its own, with the server's cookie.
: > "$work/errors.txt"
"$counter" "$work/errors.txt" > "$work/counter.txt" 2> "$work/counter.log" &
counterPid=$!
number=""
for _ in $(seq 300); do
    number="$(head -1 "$work/counter.txt")"
    [ -n "$number" ] && break
    kill -0 "$counterPid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$number" ] || { fail "the error counter did not start: $(cat "$work/counter.log")"; exit 1; }
cookie="$(timeout 10 xauth list "$DISPLAY" | awk '{ print $3; exit }')"
[ -z "$cookie" ] || timeout 10 xauth add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"

DISPLAY=":$number" "$app" > "$work/app.log" 2>&1 &
pid=$!

# The window is looked for on the server itself, by the Standalone's process; every call to an X
# tool is bounded, and every wait is for what the window shows, bounded generously.
wid=""
findWindow() {
    wid="$(timeout 10 xdotool search --all --pid "$pid" --name '^Tamborel 2$' 2>/dev/null | tail -1)"
    [ -n "$wid" ]
}
WIDTH=0 HEIGHT=0
geometry() {
    WIDTH=0 HEIGHT=0
    findWindow && eval "$(timeout 10 xdotool getwindowgeometry --shell "$wid" 2>/dev/null)"
}
# The product skin's editor: 1290 wide; 504 high with "Int Seq" off, 860 with it on.
editorWidth=1290 closedHeight=504 openHeight=860
until=$((SECONDS + 60))
until geometry && [ "$WIDTH" -ge "$editorWidth" ] && [ "$HEIGHT" -ge "$closedHeight" ]; do
    kill -0 "$pid" 2>/dev/null || { fail "the Standalone ended by itself: $(tail -3 "$work/app.log")"; exit 1; }
    [ "$SECONDS" -lt "$until" ] || { fail "no editor shown within 60 s (the window is ${WIDTH}x$HEIGHT)"; exit 1; }
    sleep 0.1
done
# Its timers run a while with the editor shown (each tick once asked the server a question it
# answered with an error).
sleep 3
border=$(((WIDTH - editorWidth) / 2))
top=$((HEIGHT - closedHeight - border))
grownHeight=$((HEIGHT + openHeight - closedHeight))
timeout 20 xdotool mousemove --window "$wid" $((border + 980 + 37)) $((top + 15 + 12)) click 1
until=$((SECONDS + 60))
until geometry && [ "$HEIGHT" -eq "$grownHeight" ]; do
    [ "$SECONDS" -lt "$until" ] || { fail "\"Int Seq\" did not open the internal sequencer within 60 s (the window is $HEIGHT high)"; break; }
    sleep 0.1
done
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the Standalone ended by itself"
finish
pid="" counterPid=""

count="$(wc -l < "$work/errors.txt")"
echo "X errors the server sent the Standalone: $count"
sort "$work/errors.txt" | uniq -c | sort -rn | head -10 | sed 's/^/    /'
[ "$count" -eq 0 ] || fail "the Standalone had $count X errors on a server without a window manager"
[ "$failures" -eq 0 ]
INNER
chmod +x "$work/run.sh"

if xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" "$work/run.sh" "$app" "$work" "$here/x_error_counter.py"; then
    echo "Standalone on a bare X server: no X error"
    exit 0
fi
echo "Standalone on a bare X server failed; its output:"
tail -20 "$work/app.log"
exit 1
