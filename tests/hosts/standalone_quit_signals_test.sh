#!/usr/bin/env bash
# The Standalone ended by a signal keeps the instrument's state, as when its window is closed: for
# each signal (Ctrl+C in its terminal: INT; a logout or a service manager: TERM; its terminal
# closed: HUP) a Standalone with a home of its own on a virtual display has "Int Seq" switched on
# with a real click, then gets the signal. It must end by itself, and its settings file must then
# hold the state with "Int Seq" on. Every process it starts is ended by its id.
#   standalone_quit_signals_test.sh <Standalone executable> <work folder>
set -uo pipefail

app="$(realpath "$1")"
work="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rm -rf "$work"
mkdir -p "$work"
python="$(python3 -c 'import sys; print(sys.executable)')"

# The part that runs on the virtual display.
cat > "$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
app="$1"
work="$2"
here="$3"
python="$4"
source "$here/standalone_run.sh"

# The value of "Int Seq" in the state the settings file keeps ("none" without a state), and how
# many states the file holds.
savedIntSeq() { "$python" "$here/saved_int_seq.py" "$1"; }

for signal in INT TERM HUP; do
    label="$signal"
    home="$work/$signal-home"
    mkdir -p "$home"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
        "$app" > "$work/$signal.log" 2>&1 &
    pid=$!
    windowSizes="$work/$signal-window-sizes.txt"
    if ! awaitEditorSize "$editorWidth" "$closedHeight" $((openHeight - closedHeight)) "$startBound"; then
        fail "the editor did not show with Int Seq off: $awaitFailure"
        cleanup
        continue
    fi
    # "Int Seq" (74 x 24 at (980, 15) of the editor) on: the window grows by the sequencer's panel.
    if ! clickUntilHeight $((border + 980 + 37)) $((top + 15 + 12)) $((HEIGHT + openHeight - closedHeight)) 30 4; then
        fail "Int Seq did not open the sequencer in $clicksMade clicks (the window is $HEIGHT high)"
        cleanup
        continue
    fi

    started=$SECONDS
    kill -"$signal" "$pid"
    if ! within 120 ended; then
        fail "still running 120 s after SIG$signal"
        cleanup
        continue
    fi
    wait "$pid" 2>/dev/null
    status=$?
    pid=""
    saved="$(savedIntSeq "$home/.config/Tamborel 2.settings")"
    echo "SIG$signal: ended in $((SECONDS - started)) s with status $status; Int Seq in the saved state: $saved"
    case "$saved" in
        "On (1 states)") pass "the state at quitting is kept" ;;
        *) fail "the state at quitting is lost: Int Seq in the saved state is $saved" ;;
    esac
    [ "$status" -eq 0 ] && pass "ended as a quit (status 0)" || fail "ended with status $status"
done
[ "$failures" -eq 0 ]
INNER
chmod +x "$work/run.sh"

if "$here/virtual_display.sh" -s "-screen 0 1600x1200x24 -nolisten tcp" "$work/run.sh" "$app" "$work" "$here" "$python"; then
    echo "Standalone ended by SIGINT, SIGTERM and SIGHUP: each kept the instrument's state"
    exit 0
fi
echo "Standalone ended by a signal failed; its output:"
tail -n 5 "$work"/*.log
exit 1
