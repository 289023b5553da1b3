#!/usr/bin/env bash
# The Standalone whose X display goes away under it (a logout that ends the session's X server
# before any signal comes, a remote X session that drops) keeps the instrument's state, as a quit
# does. One home folder through three starts, each on a virtual display of its own:
#  1. a fresh home: "Int Seq" switched on with a real click, then the X server ended (SIGTERM). The
#     Standalone must end by itself, and its settings file must hold the state with "Int Seq" on.
#  2. the restart must show the sequencer open; "Int Seq" switched off, the Options menu opened,
#     then the X server killed (SIGKILL). The settings must now hold "Int Seq" off: the earlier
#     state must not come back.
#  3. the restart must show the sequencer closed; SIGTERM then ends it as a quit.
# Every process it starts is ended by its id.
#   standalone_display_loss_test.sh <Standalone executable> <work folder>
set -uo pipefail

app="$(realpath "$1")"
work="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rm -rf "$work"
mkdir -p "$work/home"
python="$(python3 -c 'import sys; print(sys.executable)')"

# The part that runs on each virtual display.
cat > "$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
app="$1"
work="$2"
here="$3"
python="$4"
step="$5"
source "$here/standalone_run.sh"
label="$step"
savedIntSeq() { "$python" "$here/saved_int_seq.py" "$home/.config/Tamborel 2.settings"; }

# The X server of this display, by its command line (a server told where to write its number
# leaves no lock file).
serverPid() {
    local number="${DISPLAY#*:}"
    number="${number%%.*}"
    pgrep -f "^Xvfb :$number( |\$)" | head -1
}

# Ends the X server under the Standalone with the signal given and waits until the Standalone has
# ended by itself; leaves its status in status.
loseDisplay() {
    local server
    server="$(serverPid)"
    [ -n "$server" ] || { fail "no X server found for $DISPLAY"; return 1; }
    kill -"$1" "$server"
    if ! within 120 ended; then
        fail "still running 120 s after its X server was ended (SIG$1)"
        return 1
    fi
    wait "$pid" 2>/dev/null
    status=$?
    pid=""
    echo "X server ended (SIG$1): the Standalone ended with status $status"
}

# Clicks "Int Seq" (74 x 24 at (980, 15) of the editor) until the window has the height given.
clickIntSeq() {
    clickUntilHeight $((border + 980 + 37)) $((top + 15 + 12)) "$1" 30 4
}

home="$work/home"
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    "$app" >> "$work/$step.log" 2>&1 &
pid=$!
windowSizes="$work/$step-window-sizes.txt"

case "$step" in
    first)
        awaitEditorSize "$editorWidth" "$closedHeight" $((openHeight - closedHeight)) "$startBound" \
            || { fail "the editor did not show with Int Seq off: $awaitFailure"; exit 1; }
        clickIntSeq $((HEIGHT + openHeight - closedHeight)) \
            || { fail "Int Seq did not open the sequencer in $clicksMade clicks (the window is $HEIGHT high)"; exit 1; }
        loseDisplay TERM || exit 1
        expected="On (1 states)"
        ;;
    second)
        awaitEditorSize "$editorWidth" "$openHeight" 100 "$startBound" \
            || { fail "the restart did not show the sequencer open as the display left it: $awaitFailure (saved: $(savedIntSeq))"; exit 1; }
        pass "the restart shows the state kept when the display went"
        clickIntSeq $((HEIGHT - openHeight + closedHeight)) \
            || { fail "Int Seq did not close the sequencer in $clicksMade clicks (the window is $HEIGHT high)"; exit 1; }
        # The Options button at the left of the window's own title bar: its menu is open when the
        # display goes.
        menuShown() { [ -n "$(timeout 10 xdotool search --onlyvisible --name '^menu$' 2>/dev/null | head -1)" ]; }
        for _ in 1 2 3; do
            menuShown && break
            timeout 20 xdotool mousemove --window "$wid" 38 15 click 1
            within 60 menuShown && break
        done
        menuShown && pass "the Options menu is open" || fail "the Options menu did not open"
        loseDisplay KILL || exit 1
        expected="Off (1 states)"
        ;;
    third)
        awaitEditorSize "$editorWidth" "$closedHeight" $((openHeight - closedHeight)) "$startBound" \
            || { fail "the restart did not show the sequencer closed as the display left it: $awaitFailure (saved: $(savedIntSeq))"; exit 1; }
        pass "the restart shows the state kept when the display went"
        kill -TERM "$pid"
        within 120 ended || { fail "still running 120 s after SIGTERM"; exit 1; }
        wait "$pid" 2>/dev/null
        status=$?
        pid=""
        [ "$status" -eq 0 ] && pass "ended as a quit (status 0)" || fail "ended with status $status after SIGTERM"
        expected="Off (1 states)"
        ;;
esac

saved="$(savedIntSeq)"
echo "Int Seq in the saved state: $saved"
[ "$saved" = "$expected" ] && pass "the settings hold the state ($saved)" \
    || fail "the state is lost: Int Seq in the saved state is $saved, not $expected"
if [ "$step" != third ]; then
    # The display is gone: the process ends with an error status, as without a display, not by a
    # crash.
    [ "$status" -eq 1 ] && pass "ended with status 1" || fail "ended with status $status, not 1"
fi
[ "$failures" -eq 0 ]
INNER
chmod +x "$work/run.sh"

for step in first second third; do
    if ! "$here/virtual_display.sh" -s "-screen 0 1600x1200x24 -nolisten tcp" "$work/run.sh" "$app" "$work" "$here" "$python" "$step"; then
        echo "Standalone whose display went away failed at its $step start; its output:"
        tail -n 5 "$work"/*.log
        exit 1
    fi
done
echo "Standalone whose X display went away: each time the state was kept and came back at the restart"
