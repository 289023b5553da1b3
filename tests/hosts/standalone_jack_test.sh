#!/usr/bin/env bash
# Runs the Standalone build on a private JACK server with the dummy backend, as a Linux musician
# with a JACK (or PipeWire) session does: its saved audio setup names JACK and the server's
# playback, so it must come up as a client of that server with its outputs, stay silent while
# nothing plays, and play the internal sequencer into JACK once "Int Seq" and "Start/Stop" are
# clicked (real pointer events on a virtual display). Every process it starts is ended by its id.
# With "late", the server answers only once the Standalone has shown its window, long after the
# Standalone first tried to open its device there (a server slow to start or to answer): the
# Standalone must still become its client, by itself.
#   standalone_jack_test.sh <Standalone executable> <work folder> [late]
set -uo pipefail

app="$(realpath "$1")"
work="$2"
late="${3:-}"

rm -rf "$work"
mkdir -p "$work/home/.config"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$work"

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
# The JACK server is named after the slot the run takes (see jack_server.sh), so parallel test runs
# never share one, and no client starts a server of its own: only the one started below is ever
# used.
export JACK_NO_AUDIO_RESERVATION=1
export JACK_NO_START_SERVER=1
# The JACK server ends with this script, whatever ends it (see jack_server.sh).
export JACK_SERVER_OWNER=$$

# The audio setup the Standalone keeps in its settings file once JACK was chosen in its
# Audio/MIDI Settings: the JACK server's "system" playback as its output.
cat > "$HOME/.config/Tamborel 2.settings" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""/>
  </VALUE>
</PROPERTIES>
SETTINGS

# The part that runs on the virtual display.
cat > run.sh <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
app="$1"
here="$2"
late="$3"
pids=()
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

source "$here/jack_server.sh"

cleanup() {
    # Clients first, then the server; only the processes this script started, by their ids.
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        stopProcess "${pids[$i]}" 3
        wait "${pids[$i]}" 2>/dev/null
    done
    pids=()
}
trap cleanup EXIT

# The server's name comes with its slot: the Standalone must know it when it starts.
claimJackSlot 300 || exit 1
[ "$late" = late ] || startJackServer 512 || exit 1

"$app" > app.log 2>&1 &
pid=$!
pids+=("$pid")

# Every call to an X tool is bounded: a loaded X server answers late. The window is looked up
# anew, by the process that shows it, at every reading: the Standalone makes its window anew once
# while it starts, and under load the first one found may already be gone when it is read. Every
# wait is for what it waits for, bounded generously: a loaded machine starts the Standalone, and
# JACK's clients, slowly (minutes; a passing run does not wait them out).
source "$here/standalone_window.sh"
startBound=240
shownOrEnded() { readWindow || ! kill -0 "$pid" 2>/dev/null; }
within "$startBound" shownOrEnded
[ -n "$wid" ] && pass "the Standalone shows its window" || { fail "no window shown within $startBound s"; exit 1; }
if [ "$late" = late ]; then
    # The Standalone opens its audio device before it shows its window (its window exists, not yet
    # shown, before that).
    visibleOrEnded() {
        [ -n "$(timeout 10 xdotool search --onlyvisible --pid "$pid" --name '^Tamborel 2$' 2>/dev/null)" ] || ! kill -0 "$pid" 2>/dev/null
    }
    within "$startBound" visibleOrEnded
    startJackServer 512 || exit 1
    pass "the JACK server runs, started once the Standalone showed its window"
fi

# The Standalone's client on the JACK server: its output ports, connected to the server's playback.
# JACK lists each port once it is registered, one after the other: the wait is for both. On a
# loaded machine jack_lsp itself can fail to become a client ("Cannot open lsp client"): the
# listing shown is the last one it made.
bothOutputs() { grep -qx 'Tamborel 2:out_1' ports.txt && grep -qx 'Tamborel 2:out_2' ports.txt; }
end=$((SECONDS + 180))
while [ "$SECONDS" -lt "$end" ]; do
    timeout 5 jack_lsp > ports.txt 2>&1 && bothOutputs && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
echo "JACK ports with the Standalone running:"
sed 's/^/    /' ports.txt
if bothOutputs; then
    pass "the Standalone plays through JACK: its client has the outputs out_1 and out_2"
else
    fail "the Standalone has no client on the JACK server"
    exit 1
fi
# The Standalone connects its outputs once its client is up: a little later on a loaded machine.
# What the loop saw decides: jack_lsp asked once more can fail to become a client by itself.
connected() { timeout 5 jack_lsp -c 'Tamborel 2:out_1' > connections.txt 2>&1; grep -q 'system:playback_1' connections.txt; }
sawConnection=""
end=$((SECONDS + 120))
while [ "$SECONDS" -lt "$end" ]; do
    connected && { sawConnection=yes; break; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$sawConnection" ] && pass "out_1 goes to the server's playback" \
    || fail "out_1 is not connected to system:playback_1 within 120 s; its connections: $(tr '\n' ' ' < connections.txt)"

# The peak of a capture of the Standalone's two outputs; "none" when jack_capture wrote nothing
# in three tries (on a loaded machine it can fail to connect or time out: that measures nothing).
capturePeak() {
    local file="$1" seconds="$2" try
    for try in 1 2 3; do
        rm -f "$file"
        timeout 30 jack_capture --daemon -d "$seconds" -f wav -p 'Tamborel 2:out_1' -p 'Tamborel 2:out_2' "$file" > "$file.log" 2>&1
        [ -s "$file" ] && break
    done
    [ -s "$file" ] || { echo "none"; return; }
    sox "$file" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'
}

# Nothing plays yet: the factory scene leaves "Int Seq" off and no MIDI comes in.
quietPeak="$(capturePeak quiet.wav 1)"
[ "$quietPeak" = "0.000000" ] && pass "silent before the sequencer runs" || fail "before the sequencer runs the peak is $quietPeak"

# The product skin is 1290 wide; "Int Seq" off leaves it 504 high (the external sequencer's
# panel at the bottom from 440), on it is 860 with the internal sequencer's panel from 440.
editorWidth=1290 closedHeight=504 openHeight=860
# The editor shows the closed layout and keeps it: the window's frame (a border around it, a title
# bar above it) is less high than the internal sequencer's panel, so a window that holds the open
# layout is never taken for it, and a click is placed only from a size that stays.
windowSizes="$PWD/window-sizes.txt"
awaitEditorSize "$editorWidth" "$closedHeight" $((openHeight - closedHeight)) "$startBound" \
    || { fail "the editor did not show its layout with Int Seq off: $awaitFailure"; exit 1; }
openWindowHeight=$((HEIGHT + openHeight - closedHeight))

# "Int Seq" (74 x 24 at (980, 15)) on; the window grows by the internal sequencer's panel.
clickUntilHeight $((border + 980 + 37)) $((top + 15 + 12)) "$openWindowHeight" 30 4 \
    || fail "Int Seq did not open the sequencer in $clicksMade clicks, each waited for 30 s (the window is $HEIGHT high, not $openWindowHeight)"
sleep 1
# "Start/Stop" (84 x 30 at (16, 30) of that panel) starts the factory pattern.
timeout 20 xdotool mousemove --window "$wid" $((border + 16 + 42)) $((top + 440 + 30 + 15)) click 1

# On a loaded machine the first notes can come after a 2 s capture has begun or even ended: up to
# three captures, the first that plays counts.
for attempt in 1 2 3; do
    playingPeak="$(capturePeak playing.wav 2)"
    echo "peak of 2 s of the Standalone's outputs while the sequencer runs (capture $attempt): $playingPeak"
    awk -v p="$playingPeak" 'BEGIN { exit !(p > 0.01) }' && break
done
awk -v p="$playingPeak" 'BEGIN { exit !(p > 0.01) }' && pass "the sequencer plays into JACK (peak $playingPeak)" \
    || fail "the captures of the Standalone's outputs are silent (last peak $playingPeak)"

kill -0 "$pid" 2>/dev/null && pass "the Standalone is still running" || fail "the Standalone ended by itself"
[ "$failures" -eq 0 ]
INNER
chmod +x run.sh

if "$here/virtual_display.sh" -s "-screen 0 1600x1200x24 -nolisten tcp" ./run.sh "$app" "$here" "$late"; then
    echo "Standalone on JACK: a client of the server, silent until started, plays the sequencer into JACK"
    exit 0
fi
echo "Standalone on JACK failed; its output:"
tail -20 app.log
echo "the JACK server's output:"
source "$here/jack_server.sh"
[ -e jackd.log ] && jackOutputEnds < jackd.log
exit 1
