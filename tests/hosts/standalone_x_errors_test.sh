#!/usr/bin/env bash
# Runs the Standalone build on a bare X server (a virtual display with no window manager, as a
# kiosk, a remote session or a test rig has) and counts the X errors the server sends it, through
# x_error_counter.py standing between the two: JUCE's own error handler hides them, and a program
# whose handler ends it on an error would end on the first. The Standalone starts, shows its editor
# (its window taking the closed editor's size once, with no other size before it), "Int Seq" is
# clicked on (the window grows), and it is ended by its id: it must have had no error.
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
here="$4"
python="$5"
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
"$python" "$counter" "$work/errors.txt" > "$work/counter.txt" 2> "$work/counter.log" &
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

# The window is looked for on the server itself, by the Standalone's process; every wait is for
# what the window shows, bounded generously (minutes: a loaded machine starts the Standalone
# slowly, and a passing run does not wait them out).
source "$here/standalone_window.sh"
windowSizes="$work/window-sizes.txt"
: > "$windowSizes"
# The product skin's editor: 1290 wide; 504 high with "Int Seq" off (the factory scene), 860 with
# it on. The window is read for the click only once it holds the closed editor and keeps its size.
editorWidth=1290 closedHeight=504 openHeight=860
awaitEditorSize "$editorWidth" "$closedHeight" $((openHeight - closedHeight)) 240 \
    || { fail "no editor with \"Int Seq\" off shown: $awaitFailure (sizes seen: $(tr '\n' ',' < "$windowSizes"))"; exit 1; }
closedWindow="${WIDTH}x$HEIGHT"
# The window takes its size once: from the first reading as wide as the editor, every size it
# showed is the closed editor's (it once showed the open sequencer's height first, for seconds
# on a loaded machine, and then jumped).
others="$(awk -v w="$editorWidth" -v closed="$closedWindow" '{ split($2, s, "x") } s[1] >= w && $2 != closed { print $2 " at " $1 " s" }' "$windowSizes" | tr '\n' ',')"
[ -z "$others" ] || fail "the window showed other sizes than the closed editor's $closedWindow while it started: $others"
# Its timers run a while with the editor shown (each tick once asked the server a question it
# answered with an error).
sleep 3
grownHeight=$((HEIGHT + openHeight - closedHeight))
# "Int Seq": 74 x 24 at (980, 15) of the editor.
clickUntilHeight $((border + 980 + 37)) $((top + 15 + 12)) "$grownHeight" 30 4 \
    || fail "\"Int Seq\" did not open the internal sequencer in $clicksMade clicks, each waited for 30 s (the window is $HEIGHT high, not $grownHeight)"
[ "$clicksMade" -le 1 ] || echo "\"Int Seq\" acted on after $clicksMade clicks"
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

if "$here/virtual_display.sh" -s "-screen 0 1600x1200x24 -nolisten tcp" "$work/run.sh" "$app" "$work" "$here/x_error_counter.py" "$here" "$python"; then
    echo "Standalone on a bare X server: no X error"
    exit 0
fi
echo "Standalone on a bare X server failed; its output:"
tail -20 "$work/app.log"
exit 1
