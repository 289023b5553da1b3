#!/usr/bin/env bash
# Starts the Standalone build on a virtual display of its own, under a window manager, with a fresh
# home folder: it must show its window with the editor on the product's skin and keep running for
# 3 s. Then, the window moved to the screen's top left (where it grows in place), "Int Seq" is
# clicked on and off many times with real pointer events, the pointer placed once and never moved
# between clicks: each click must show, the window growing by the sequencer's
# panel or shrinking back, with no further event from the user (a click the Standalone's own X
# round trips left in Xlib's queue once waited for the next mouse move). The first grown windows
# must, once settled, show that panel painted (the window manager carries out a resize later than
# asked, which once left the grown area unpainted until the mouse moved). With "Int Seq" on, quick
# clicks (press and release arriving together) on pattern and bank buttons must each select, as
# the window shows. Then "Save current state..." must write the state under a name typed into
# JUCE's own chooser (no zenity or kdialog). Last the Standalone is ended by its id.
#   standalone_xvfb_test.sh <Standalone executable> <work folder> [clicks]
set -uo pipefail

app="$(realpath "$1")"
work="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

rm -rf "$work"
mkdir -p "$work/home/Documents"
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"

# The part that runs on the virtual display.
cat > "$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
app="$1"
work="$2"
here="$3"
python="$4"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); [ -n "${wid:-}" ] && timeout 30 xwd -silent -id "$wid" -out "$work/failure-$failures.xwd" 2>/dev/null; }

# A window manager, as on a user's desktop: it carries out the window's resizes itself. It is
# started again when it could not reach the display yet (logged each time).
wmRunning() { timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wm=""
for attempt in 1 2 3 4 5; do
    openbox --sm-disable >> "$work/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 50); do
        wmRunning && break
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.1
    done
    wmRunning && break
    echo "window manager start $attempt failed: $(tail -1 "$work/openbox.log")"
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    sleep 0.5
done
wmRunning || fail "the window manager did not start"

"$app" > "$work/app.log" 2>&1 &
pid=$!
# Every call to an X tool is bounded: a loaded X server answers late. The window is looked up
# anew at every reading, by the process that shows it: the Standalone makes its window anew once
# while it starts, and under load the first one found may already be gone when it is read. Every
# reading (the window's size, its areas' colours) goes through one watcher for the whole run.
source "$here/standalone_window.sh"
startWatcher "$python"

# The editor opens on the product's skin, 1290 pixels wide at 100 % (the window adds its border),
# with "Int Seq" off in the factory scene: the external sequencer's panel at the bottom, 504 high
# in all. On, the internal one's makes it 860. The window is read for the clicks once it holds
# the closed editor and keeps its size (within minutes: a loaded machine starts it slowly).
editorWidth=1290 closedHeight=504 openHeight=860
windowSizes="$work/window-sizes.txt"
awaitEditorSize "$editorWidth" "$closedHeight" $((openHeight - closedHeight)) 240 \
    || fail "no editor with \"Int Seq\" off shown: $awaitFailure (sizes seen: $(tr '\n' ',' < "$windowSizes"))"
# At the screen's top left it grows by the sequencer's panel where it stands: the pointer placed
# once stays over "Int Seq".
if [ "$failures" -eq 0 ]; then
    moveToTopLeft 120 || fail "the window did not move to the screen's top left within 120 s (it is at $X, $Y)"
    awaitEditorSize "$editorWidth" "$closedHeight" $((openHeight - closedHeight)) 120 \
        || fail "the window did not stand still at the screen's top left: $awaitFailure"
fi
# Where the editor sits in the window (border, top: the border around it, the title bar above it)
# and the window's heights, as read once it held the closed editor.
closedWindowHeight=$HEIGHT
sleep 3
kill -0 "$pid" 2>/dev/null || fail "the Standalone ended by itself"
openWindowHeight=$((closedWindowHeight + openHeight - closedHeight))
# The "Int Seq" toggle of the product skin's top panel: 74 x 24 at (980, 15).
clickX=$((border + 980 + 37)) clickY=$((top + 15 + 12))

# How long the Standalone may take to act on a click or paint what it grew into: minutes, for a
# machine loaded for long, where half a minute was passed while it still answered. A click that
# waits in a queue for a further event from the user is never acted on, however long the wait;
# the runs of clicks end after a few of those. A passing run does not wait the bound out.
answerBound=180 givenUpAfter=3

# Whether the window reaches the height within the bound.
reaches() { reachesHeight "$1" "$answerBound"; }

# Reads areas (each "x y width height" in the editor) of the window now through the watcher: one
# reading a line in $readings ("colours=<n> flat_rows=<n> digest=<hex>"). False when it cannot.
readAreas() {
    local rectangles=() area
    readings=""
    for area in "$@"; do
        set -- $area
        rectangles+=($((border + $1)) $((top + $2)) "$3" "$4")
    done
    ask colours "$wid" "${rectangles[@]}" || { findWindow && ask colours "$wid" "${rectangles[@]}"; } || return 1
    readings="$(sed 's/^ok //; s/ ; /\n/g' <<< "$answer")"
}

# Whether the area the window grew into shows the sequencer's panel: thousands of colours and no
# stretch of bare rows. An area left unpainted is one colour (or a few text displays that drew
# themselves). The last reading is left in $reading.
grownArea="0 $closedHeight $editorWidth $((openHeight - closedHeight))"
grownPainted() {
    readAreas "$grownArea" || { reading="unreadable: $answer"; return 1; }
    reading="$readings"
    local count flat
    count="$(sed -n 's/.*colours=\([0-9]*\).*/\1/p' <<< "$reading")"
    flat="$(sed -n 's/.*flat_rows=\([0-9]*\).*/\1/p' <<< "$reading")"
    [ "${count:-0}" -ge 1000 ] && [ "${flat:-999}" -lt 8 ]
}

# One click on "Int Seq" where the pointer already is. A click not acted on is not repeated: it
# is what the test looks for.
clickTo() {
    timeout 20 xdotool click 1
    reaches "$1"
}

# After a click that was not acted on: a pointer move there and back, the further event that
# delivers what waited, so the clicks after it still count.
nudgeTo() {
    timeout 20 xdotool mousemove_relative 1 0 sleep 0.1 mousemove_relative -- -1 0
    reaches "$1"
}

clicks="${CLICKS:-60}"
paintedRounds=$((clicks / 2 < 6 ? clicks / 2 : 6))
acted=0 tried=0 drawn=0
if [ "$failures" -eq 0 ]; then
    # The pointer is placed once; nothing moves it until the clicks are done.
    timeout 20 xdotool mousemove --window "$wid" "$clickX" "$clickY"
    sleep 1
    for click in $(seq "$clicks"); do
        if [ $((click % 2)) -eq 1 ]; then wanted=$openWindowHeight; else wanted=$closedWindowHeight; fi
        tried=$((tried + 1))
        if clickTo "$wanted"; then
            acted=$((acted + 1))
        else
            fail "click $click was not acted on within $answerBound s (the window is $HEIGHT high, not $wanted)"
            [ $((tried - acted)) -lt "$givenUpAfter" ] || { echo "the clicks end after $givenUpAfter not acted on"; break; }
            if ! nudgeTo "$wanted"; then
                fail "click $click: not even a pointer move brought the window to $wanted (it is $HEIGHT)"
                break
            fi
            echo "click $click: acted on after a pointer move"
        fi
        round=$(((click + 1) / 2))
        if [ "$wanted" -eq "$openWindowHeight" ] && [ "$round" -le "$paintedRounds" ]; then
            # Nothing moves the pointer now: the window must draw the area it grew into by itself,
            # which on a loaded machine comes seconds after the window grew.
            grewAt=$(nowMs)
            if within "$answerBound" grownPainted; then
                drawn=$((drawn + 1))
                echo "round $round: grown area painted $(($(nowMs) - grewAt)) ms after the window grew: $reading"
            else
                fail "round $round: the grown area is not painted $answerBound s after the window grew ($reading)"
            fi
        else
            # The next click comes at another moment of the window's own work each time.
            sleep "0.$(((click * 7) % 10))"
        fi
    done
fi
echo "clicks acted on without pointer motion: $acted of $tried"
echo "grown area drawn in $drawn of $paintedRounds rounds"
[ "$drawn" -eq "$paintedRounds" ] || [ "$failures" -gt 0 ] || fail "the grown area was checked in only $drawn rounds"

# Quick clicks on momentary buttons, with "Int Seq" on: the pattern buttons "3" and "2" and the bank
# buttons "Bank B" and "Bank C" of the product skin's internal sequencer (its panel at y 440, the
# live pattern buttons from (16, 70) in it, 62 x 30 each 68 apart, the banks 62 x 24 at y 110 of
# them). xdotool sends a click's press and release at once, as remote desktops and input tools do,
# so both reach the Standalone together: the button's parameter is on and off again before the
# editor is told of it. Each click must still select, which shows on screen: the clicked button
# leaves the look it has unselected, the other one of its pair takes that look back.
button3="152 510 62 30" button2="84 510 62 30" bankB="84 620 62 24" bankC="152 620 62 24"
quickRounds=6

# The digests of areas (each "x y width height" in the editor) of the window now, one a line in
# $looks (none when it cannot be read).
looksNow() {
    looks=""
    readAreas "$@" || return 1
    looks="$(sed -n 's/.*digest=\([0-9a-f]*\).*/\1/p' <<< "$readings")"
}

# Whether within the bound the first area no longer looks as given and the second looks as given.
shows() {
    local until=$((SECONDS + answerBound)) first second
    while :; do
        sleep 0.1
        if looksNow "$1" "$3"; then
            read -r first second <<< "$(tr '\n' ' ' <<< "$looks")"
            [ -n "$first" ] && [ "$first" != "$2" ] && [ "$second" = "$4" ] && return 0
        fi
        [ "$SECONDS" -lt "$until" ] || return 1
    done
}

# Quick clicks on two buttons in turn, each unselected at the start; counts those that selected.
quickClickPair() {
    local nameA="$1" areaA="$2" nameB="$3" areaB="$4" plainA="" plainB="" last="" until=$((SECONDS + answerBound))
    # Their looks once they stand still: the panel "Int Seq" has just opened can still be unpainted
    # on a loaded machine, and a reference read then matches neither look of a button.
    while :; do
        looksNow "$areaA" "$areaB"
        read -r plainA plainB <<< "$(tr '\n' ' ' <<< "$looks")"
        [ -n "$plainA" ] && [ -n "$plainB" ] && [ "$plainA $plainB" = "$last" ] && break
        last="$plainA $plainB"
        [ "$SECONDS" -lt "$until" ] || { plainA="" plainB=""; break; }
        sleep 0.5
    done
    [ -n "$plainA" ] && [ -n "$plainB" ] || { fail "no steady reading of \"$nameA\" and \"$nameB\" within $answerBound s"; return; }
    for round in $(seq "$quickRounds"); do
        [ $((quickTried - quickActed)) -lt "$givenUpAfter" ] || { echo "the quick clicks end after $givenUpAfter that did not select"; return; }
        for turn in A B; do
            local name area plain other otherPlain
            if [ "$turn" = A ]; then name="$nameA" area="$areaA" plain="$plainA" other="$areaB" otherPlain="$plainB"
            else name="$nameB" area="$areaB" plain="$plainB" other="$areaA" otherPlain="$plainA"; fi
            set -- $area
            timeout 20 xdotool mousemove --window "$wid" $((border + $1 + $3 / 2)) $((top + $2 + $4 / 2))
            sleep 0.3
            quickTried=$((quickTried + 1))
            timeout 20 xdotool click 1
            # Each is clicked once: a quick click that does not select is what the test looks for.
            if shows "$area" "$plain" "$other" "$otherPlain"; then
                quickActed=$((quickActed + 1))
                acted[$name]=$((${acted[$name]:-0} + 1))
            else
                fail "quick click $round on \"$name\" did not select it"
            fi
        done
    done
}

quickActed=0 quickTried=0
declare -A acted=()
if [ -n "$wid" ] && kill -0 "$pid" 2>/dev/null; then
    readWindow
    if [ "$HEIGHT" -ne "$openWindowHeight" ]; then
        timeout 20 xdotool mousemove --window "$wid" "$clickX" "$clickY" sleep 0.3 click 1
        reaches "$openWindowHeight" || fail "\"Int Seq\" did not open the internal sequencer for the quick clicks"
    fi
    if [ "$HEIGHT" -eq "$openWindowHeight" ]; then
        quickClickPair "Pattern 3" "$button3" "Pattern 2" "$button2"
        quickClickPair "Bank B" "$bankB" "Bank C" "$bankC"
    fi
fi
echo "quick clicks acted on: pattern 3 ${acted[Pattern 3]:-0} of $quickRounds, pattern 2 ${acted[Pattern 2]:-0} of $quickRounds," \
    "bank B ${acted[Bank B]:-0} of $quickRounds, bank C ${acted[Bank C]:-0} of $quickRounds ($quickActed of $quickTried)"
[ "$quickTried" -eq $((4 * quickRounds)) ] || fail "only $quickTried quick clicks were tried"

# "Save current state..." of the Options menu, with no zenity or kdialog on the display: JUCE's
# own chooser opens in the Documents folder; a click into its file-name box (the row under the
# list), a typed name and Return must write the state under that name.
stateName="Gig State 2"
stateFile="$HOME/Documents/$stateName"
savedStates=0
# The id of a shown window of the Standalone with the name given, looked for every 0.1 s for the
# seconds given, into $shownWindow (empty when none showed).
visibleWindowNamed() {
    shownWindow=""
    namedShown() { ask shown-window "$pid" "$1" && shownWindow="${answer#ok 0 (}" && shownWindow="${shownWindow%% *}"; }
    within "$2" namedShown "$1"
}
if [ "$failures" -eq 0 ]; then
    if command -v zenity > /dev/null || command -v kdialog > /dev/null; then
        fail "zenity or kdialog is on PATH: the Standalone would not use its own chooser"
    fi
    # The Options button at the left of the window's own title bar: (8, 6) and 60 wide, 8 less
    # high than the title bar.
    titleBar=$((top - border))
    timeout 20 xdotool mousemove --window "$wid" 38 $((6 + (titleBar - 8) / 2)) click 1
    visibleWindowNamed menu "$answerBound"
    menu="$shownWindow"
    [ -n "$menu" ] || fail "the Options menu did not open"
fi
if [ "$failures" -eq 0 ]; then
    # Its items, 24 high, and separators, 11: "Audio/MIDI Settings...", a separator, "Save current
    # state...", ...; the menu's border shares what is left of its height.
    eval "$(timeout 10 xdotool getwindowgeometry --shell "$menu" | sed 's/^/MENU_/')"
    menuBorder=$(((MENU_HEIGHT - 4 * 24 - 2 * 11) / 2))
    timeout 20 xdotool mousemove --window "$menu" $((MENU_WIDTH / 2)) $((menuBorder + 24 + 11 + 12)) sleep 0.3 click 1
    visibleWindowNamed "Save current state" "$answerBound"
    chooser="$shownWindow"
    [ -n "$chooser" ] || fail "no chooser for \"Save current state...\""
fi
if [ "$failures" -eq 0 ]; then
    sleep 1
    # The browser fills the chooser (a 1 px border) down to the buttons' row (46 high); the name
    # box is the browser's last row, 22 high, right of its 50 px label.
    eval "$(timeout 10 xdotool getwindowgeometry --shell "$chooser" | sed 's/^/CHOOSER_/')"
    timeout 20 xdotool mousemove --window "$chooser" $((1 + 50 + (CHOOSER_WIDTH - 52) / 2)) $((CHOOSER_HEIGHT - 1 - 46 - 11)) sleep 0.3 click 1
    sleep 0.5
    timeout 20 xdotool type --delay 50 "$stateName"
    sleep 0.5
    timeout 20 xdotool key Return
    until=$((SECONDS + answerBound))
    until [ -s "$stateFile" ] || [ "$SECONDS" -ge "$until" ]; do
        sleep 0.1
    done
    if [ -s "$stateFile" ]; then
        savedStates=1
    else
        fail "the state was not saved under the typed name ($(ls "$HOME/Documents" | tr '\n' ' '))"
        timeout 30 xwd -silent -id "$chooser" -out "$work/chooser.xwd"
    fi
fi
echo "states saved under a typed name: $savedStates of 1"

alive=0
kill -0 "$pid" 2>/dev/null && alive=1
[ "$alive" -eq 1 ] || fail "the Standalone ended during the clicks"
kill -TERM "$pid" 2>/dev/null
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
stopWatcher
[ "$failures" -eq 0 ]
INNER
chmod +x "$work/run.sh"

if CLICKS="${3:-60}" "$here/virtual_display.sh" -s "-screen 0 1600x1200x24 -nolisten tcp" "$work/run.sh" "$app" "$work" "$here" \
    "$(python3 -c 'import sys; print(sys.executable)')"; then
    echo "Standalone under Xvfb: window shown, ran 3 s, acted on each click without pointer motion, drew the sequencer it grew into, selected with each quick click, ended by its id"
    exit 0
fi
echo "Standalone under Xvfb failed; its output:"
tail -20 "$work/app.log"
exit 1
