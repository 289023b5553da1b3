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
# The JACK server is named after the slot the run takes (see jack_server.sh), and no client starts
# a server of its own.
export JACK_NO_AUDIO_RESERVATION=1
export JACK_NO_START_SERVER=1
# The JACK server ends with this script, whatever ends it (see jack_server.sh).
export JACK_SERVER_OWNER=$$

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
source "$here/standalone_window.sh"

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

# The server's name comes with its slot: the Standalone must know it when it starts.
claimJackSlot 300 || exit 1
"$app" > app.log 2>&1 &
pids+=("$!")
wid="$(visibleWindowNamed '^Tamborel 2$' "$stepBound")"
[ -n "$wid" ] && pass "the Standalone shows its window" || { fail "no window shown within $stepBound s"; exit 1; }

startJackServer 512 || exit 1
pass "the JACK server runs, started after the Standalone"
clientPorts() { timeout 5 jack_lsp 2>/dev/null | grep '^Tamborel 2:'; }
clientPorts > /dev/null && fail "the Standalone is a JACK client before JACK was chosen"

# Whether a shown window of the name is there.
shown() { [ -n "$(timeout 10 xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)" ]; }
# Whether the window (its id) has the keyboard focus: the window manager's active window, or the
# server's focus on it.
focused() {
    [ "$(timeout 10 xdotool getactivewindow 2>/dev/null)" = "$1" ] || [ "$(timeout 10 xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}
# The settings are modal: while they are up the main window takes no click, and one made there
# goes to the settings' window manager frame, if anywhere.
settingsShown() { shown '^Audio/MIDI Settings$'; }

# How long one click is given to be answered on a loaded machine before it is taken as not acted
# on and made again: a menu's second click closes it, so one that shows late must not be clicked
# again too soon.
clickAnswer=60

# Options > Audio/MIDI Settings: the Options button at the left of the window's own title bar; the
# menu's first item (24 high, then a separator of 11, two items, a separator and one item) opens
# the settings. A click is made again only when it was not acted on: Options when no menu showed,
# the item when the menu stayed; never once the settings are up.
openSettings() {
    local until=$((SECONDS + stepBound)) menu menuBorder
    while ! settingsShown && [ "$SECONDS" -lt "$until" ]; do
        menu="$(visibleWindowNamed '^menu$' 0)"
        if [ -z "$menu" ]; then
            echo "$((SECONDS - started)) s: Options clicked"
            timeout 20 xdotool mousemove --window "$wid" 38 15 click 1 > /dev/null
            within "$clickAnswer" eval 'shown "^menu$" || settingsShown'
            continue
        fi
        eval "$(timeout 10 xdotool getwindowgeometry --shell "$menu" | sed 's/^/MENU_/')"
        menuBorder=$(((MENU_HEIGHT - 4 * 24 - 2 * 11) / 2))
        echo "$((SECONDS - started)) s: Audio/MIDI Settings... clicked"
        timeout 20 xdotool mousemove --window "$menu" $((MENU_WIDTH / 2)) $((menuBorder + 12)) sleep 0.3 click 1 > /dev/null
        # Acted on: the menu closes, and the settings show (late, on a loaded machine).
        within "$clickAnswer" eval '! shown "^menu$"' && within "$stepBound" settingsShown
    done
    settingsShown
}
started=$SECONDS
openSettings || { fail "the Audio/MIDI Settings did not open within $stepBound s"; exit 1; }
settings="$(visibleWindowNamed '^Audio/MIDI Settings$' 0)"
pass "the Audio/MIDI Settings are open"

# The device-type list spans 35 % to 95 % of the settings' width from 15 down; its menu lists ALSA
# and JACK, 24 high each. The list is clicked only once the settings have the focus: before that
# its menu opens and closes at once. Clicked again only when that click was not acted on: no menu
# showed, or it closed before the type could be clicked; the type is acted on when the menu
# closes.
#   chooseType <name> <place in the list, from 0>
chooseType() {
    local name="$1" place="$2" chosen="" until=$((SECONDS + stepBound)) typesMenu reading
    while [ -z "$chosen" ] && [ "$SECONDS" -lt "$until" ]; do
        within "$stepBound" focused "$settings" || { fail "the Audio/MIDI Settings did not get the focus within $stepBound s"; return 1; }
        eval "$(timeout 10 xdotool getwindowgeometry --shell "$settings" | sed 's/^/SETTINGS_/')"
        echo "$((SECONDS - started)) s: the device-type list clicked"
        timeout 20 xdotool mousemove --window "$settings" $((SETTINGS_WIDTH * 65 / 100)) 25 click 1 > /dev/null
        typesMenu="$(visibleWindowNamed '^menu$' "$clickAnswer")"
        [ -n "$typesMenu" ] || continue
        reading="$(timeout 10 xdotool getwindowgeometry --shell "$typesMenu" 2>/dev/null)" && shown '^menu$' \
            || { echo "$((SECONDS - started)) s: the list's menu closed at once"; continue; }
        eval "$(sed 's/^/TYPES_/' <<< "$reading")"
        typesBorder=$(((TYPES_HEIGHT - 2 * 24) / 2))
        echo "$((SECONDS - started)) s: $name clicked"
        timeout 20 xdotool mousemove --window "$typesMenu" $((TYPES_WIDTH / 2)) $((typesBorder + place * 24 + 12)) sleep 0.3 click 1 > /dev/null
        within "$clickAnswer" eval '! shown "^menu$"' && chosen=yes
    done
    [ -n "$chosen" ] || { fail "$name could not be chosen from the device-type list within $stepBound s"; return 1; }
}

# JACK lists each port once it is registered, one after the other: the wait is for both. On a
# loaded machine jack_lsp itself can fail to become a client: the listing shown is the last one
# it made. The server can also refuse the client with which the Standalone looks for its devices
# as JACK is chosen, when it cannot tell the client of its arrival in time, or lose one that gave
# up waiting for it (it says so in its output): nothing opens then, and ALSA and JACK are chosen
# again, as a user would.
bothOutputs() { grep -qx 'Tamborel 2:out_1' ports.txt && grep -qx 'Tamborel 2:out_2' ports.txt; }
refusedClients() { grep -cE '^Cannot (notify add client|create new client|read socket)' jackd.log; }
refusedSince() { [ "$(refusedClients)" -gt "$1" ]; }
for choice in 1 2 3; do
    since=$(refusedClients)
    chooseType JACK 1 || exit 1
    end=$((SECONDS + stepBound))
    while [ "$SECONDS" -lt "$end" ]; do
        timeout 5 jack_lsp > ports.txt 2>&1 && bothOutputs && break
        refusedSince "$since" && break
        sleep 0.1
    done
    bothOutputs || ! refusedSince "$since" || [ "$choice" -eq 3 ] && break
    echo "$((SECONDS - started)) s: the JACK server refused the Standalone's search for its devices: ALSA and JACK are chosen again"
    chooseType ALSA 0 || exit 1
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
source "$here/jack_server.sh"
[ -e jackd.log ] && jackOutputEnds < jackd.log
exit 1
