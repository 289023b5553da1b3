#!/usr/bin/env bash
# Runs the Standalone build as a Linux musician who starts the JACK server after the Standalone:
# it comes up on ALSA (no JACK server yet), the server starts, and JACK chosen in Options >
# Audio/MIDI Settings with real pointer events on a virtual display must make it a client of that
# server, without a restart. Every process it starts is ended by its id.
#   standalone_late_jack_test.sh <Standalone executable> <work folder>
set -uo pipefail

app="$(realpath "$1")"
work="$2"

rm -rf "$work"
mkdir -p "$work/home/.config"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$work"

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
# A server name of its own per run, and no client starts a server of its own.
export JACK_DEFAULT_SERVER="tamborel-late-$$-$RANDOM"
export JACK_NO_AUDIO_RESERVATION=1
export JACK_NO_START_SERVER=1

# The part that runs on the virtual display.
cat > run.sh <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
app="$1"
here="$2"
pids=()
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

source "$here/jack_server.sh"

cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        stopProcess "${pids[$i]}" 3
        wait "${pids[$i]}" 2>/dev/null
    done
    pids=()
}
trap cleanup EXIT

# The id of a shown window whose name matches, looked for every 0.1 s for as many seconds as given
# (an X tool answers slowly on a loaded machine: the bound is in time, not in tries).
visibleWindowNamed() {
    local found="" until=$((SECONDS + $2))
    while :; do
        found="$(timeout 10 xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)"
        [ -n "$found" ] || [ "$SECONDS" -ge "$until" ] && break
        sleep 0.1
    done
    echo "$found"
}

# How long each step may take on a loaded machine: the Standalone's start, a window that a click
# opens, the JACK client's ports. Minutes: a passing run does not wait them out.
stepBound=180

# The window manager, waited for until it manages the display (it is started again, a few times at
# most, when it could not reach the display yet).
wmRunning() { timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
for attempt in 1 2 3 4 5; do
    openbox >> openbox.log 2>&1 &
    wm=$!
    until=$((SECONDS + 30))
    until wmRunning || ! kill -0 "$wm" 2>/dev/null || [ "$SECONDS" -ge "$until" ]; do sleep 0.1; done
    wmRunning && { pids+=("$wm"); break; }
    echo "window manager start $attempt failed: $(tail -1 openbox.log)"
    stopProcess "$wm" 3
    wait "$wm" 2>/dev/null
done
wmRunning || { fail "the window manager did not start"; exit 1; }

"$app" > app.log 2>&1 &
pids+=("$!")
wid="$(visibleWindowNamed '^Tamborel 2$' "$stepBound")"
[ -n "$wid" ] && pass "the Standalone shows its window" || { fail "no window shown within $stepBound s"; exit 1; }

startJackServer 512 || exit 1
pass "the JACK server runs, started after the Standalone"
clientPorts() { timeout 5 jack_lsp 2>/dev/null | grep '^Tamborel 2:'; }
clientPorts > /dev/null && fail "the Standalone is a JACK client before JACK was chosen"

# Clicks (the command given) until a shown window of the name is there, and gives its id: on a
# loaded machine a click can come before what it is meant for is laid out or placed, and then
# goes nowhere. Each click is waited for 30 s (a list's menu answers a second click by closing: one
# that showed late must not be clicked shut), all of them for the step's bound.
clickUntilShown() {
    local name="$1" found="" until=$((SECONDS + stepBound))
    shift
    while [ -z "$found" ] && [ "$SECONDS" -lt "$until" ]; do
        "$@" > /dev/null
        found="$(visibleWindowNamed "$name" 30)"
    done
    echo "$found"
}

# The Options button at the left of the window's own title bar; the menu's first item (24 high,
# then a separator of 11, two items, a separator and one item) opens the settings.
clickOptions() { timeout 20 xdotool mousemove --window "$wid" 38 15 click 1; }
clickSettingsItem() {
    local menu
    menu="$(visibleWindowNamed '^menu$' 0)"
    [ -n "$menu" ] || menu="$(clickUntilShown '^menu$' clickOptions)"
    [ -n "$menu" ] || return 1
    eval "$(timeout 10 xdotool getwindowgeometry --shell "$menu" | sed 's/^/MENU_/')"
    local menuBorder=$(((MENU_HEIGHT - 4 * 24 - 2 * 11) / 2))
    timeout 20 xdotool mousemove --window "$menu" $((MENU_WIDTH / 2)) $((menuBorder + 12)) sleep 0.3 click 1
}
settings="$(clickUntilShown '^Audio/MIDI Settings$' clickSettingsItem)"
[ -n "$settings" ] || { fail "the Audio/MIDI Settings did not open within $stepBound s"; exit 1; }

# The device-type list spans 35 % to 95 % of the settings' width from 15 down; its menu lists
# ALSA and JACK, 24 high each.
clickTypeList() {
    eval "$(timeout 10 xdotool getwindowgeometry --shell "$settings" | sed 's/^/SETTINGS_/')"
    timeout 20 xdotool mousemove --window "$settings" $((SETTINGS_WIDTH * 65 / 100)) 25 click 1
}
types="$(clickUntilShown '^menu$' clickTypeList)"
[ -n "$types" ] || { fail "the device-type list did not open within $stepBound s"; exit 1; }
eval "$(timeout 10 xdotool getwindowgeometry --shell "$types" | sed 's/^/TYPES_/')"
typesBorder=$(((TYPES_HEIGHT - 2 * 24) / 2))
timeout 20 xdotool mousemove --window "$types" $((TYPES_WIDTH / 2)) $((typesBorder + 24 + 12)) sleep 0.3 click 1

# JACK lists each port once it is registered, one after the other: the wait is for both. On a
# loaded machine jack_lsp itself can fail to become a client: the listing shown is the last one
# it made.
bothOutputs() { grep -qx 'Tamborel 2:out_1' ports.txt && grep -qx 'Tamborel 2:out_2' ports.txt; }
end=$((SECONDS + stepBound))
while [ "$SECONDS" -lt "$end" ]; do
    timeout 5 jack_lsp > ports.txt 2>&1 && bothOutputs && break
    sleep 0.1
done
echo "JACK ports once JACK was chosen:"
sed 's/^/    /' ports.txt
bothOutputs \
    && pass "JACK chosen in the settings opens the server's device: the Standalone's outputs are on the server" \
    || fail "JACK chosen in the settings opened no device on the server"
[ "$failures" -eq 0 ]
INNER
chmod +x run.sh

if "$here/virtual_display.sh" -s "-screen 0 1600x1200x24 -nolisten tcp" ./run.sh "$app" "$here"; then
    echo "Standalone and a late JACK server: JACK chosen in the settings plays through the server"
    exit 0
fi
echo "Standalone and a late JACK server failed; its output:"
tail -20 app.log
echo "the JACK server's output:"
tail -10 jackd.log 2>/dev/null
exit 1
