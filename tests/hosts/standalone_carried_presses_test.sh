#!/usr/bin/env bash
# Presses on results of the Standalone's pattern and scene browsers, held and carried, with real
# pointer and key events (XTest, through xdotool) on a virtual display of their own, under a
# window manager (openbox) or on the bare X server (none). Each press begins on result A while the selected
# pattern slot (or the scene) holds result B, and ends over the list, on another pattern slot or
# outside the window, with or without Escape on the way. What loads and what the list shows (the
# highlighted row and the item pane) are read back from the window: each area's look is compared
# with its look after a plain click on A, on B, or (pattern slot 2) on C.
# Every wait is for what the window shows (see xwindow_watch.py), each bounded by a deadline that
# ends the run with what it was waiting for: nothing waits a fixed time for the Standalone. Every
# call to an X tool is bounded too, and the window is looked up anew by the Standalone's process
# rather than kept by its id.
# A press called off with Escape, wherever, loads nothing and drops nothing, and the list shows
# what the selected slot holds; so does a press let go outside the window, also after another
# slot was selected. A press let go over the list loads A, as the click it was; one carried onto
# another slot drops A there.
#   standalone_carried_presses_test.sh <Standalone executable> <work folder> <openbox | none>
set -uo pipefail

app="$(realpath "$1")"
work="$2"
wm="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rm -rf "$work"
mkdir -p "$work"
# The helpers' interpreter, found once: a version manager's launcher in front of python3 may take
# seconds a start on a loaded machine, and the helpers run dozens of times.
python="$(python3 -c 'import sys; print(sys.executable)')"

# The part that runs on the virtual display.
cat > "$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
app="$1"
work="$2"
wm="$3"
python="$4"
helpers="$5"
failures=0
wid="" pid="" wmPid=""
fail() {
    echo "FAIL ($wm): $*"
    failures=$((failures + 1))
    [ -n "$wid" ] && timeout 30 xwd -silent -id "$wid" -out "$work/failure-$failures.xwd" 2>/dev/null
}
# Ends the run: the Standalone by its id, the window manager, the watcher.
finish() {
    if [ -n "$pid" ]; then
        kill -0 "$pid" 2>/dev/null || fail "the Standalone ended during the presses"
        kill -TERM "$pid" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    if [ -n "$wmPid" ]; then
        kill "$wmPid" 2>/dev/null
        wait "$wmPid" 2>/dev/null
    fi
    stopWatcher
    [ "$failures" -eq 0 ]
    exit
}
# A failure after which nothing more can be read: the run ends there.
stop() { fail "$*"; finish; }
trap '' PIPE

rm -rf "$work/home"
mkdir -p "$work/home/Documents"
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"

# What the window shows, watched and read by one process for the whole run (ask; see
# standalone_window.sh): the window's lookup and size, its areas, its other windows, the pointer.
source "$helpers/standalone_window.sh"
startWatcher "$python"
# A wait that must end well: past its deadline the run ends, as all that follows would be read
# from a window in a state nobody knows. The time each wait took goes to waits-<wm>.txt.
await() {
    local what="$1"
    shift
    if ask "$@"; then
        echo "$what: ${answer#ok }" >> "$work/waits-$wm.txt"
        return
    fi
    stop "$what: $answer"
}
# How long a wait for the Standalone may take at most: minutes, on a machine loaded for long
# (half a minute was passed while the Standalone was still answering). A passing run does not
# wait them out: each wait ends when what it waits for shows.
deadline=180

if [ "$wm" = openbox ]; then
    wmRunning() { timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
    wmGone() { ! kill -0 "$wmPid" 2>/dev/null; }
    for attempt in 1 2 3 4 5; do
        within 5 timeout 10 xprop -root -len 0 WM_NAME > /dev/null 2>&1
        openbox --sm-disable >> "$work/openbox.log" 2>&1 &
        wmPid=$!
        within 5 eval 'wmRunning || wmGone'
        wmRunning && break
        kill "$wmPid" 2>/dev/null
        wait "$wmPid" 2>/dev/null
    done
    wmRunning || fail "the window manager did not start"
fi

"$app" > "$work/app-$wm.log" 2>&1 &
pid=$!
# An xdotool call that could not finish in time ends the run (the X server no longer answers);
# one that fails otherwise is left to what follows, as without the bound.
xdo() {
    timeout 20 xdotool "$@"
    local status=$?
    [ "$status" -ne 124 ] || stop "xdotool $* did not finish within 20 s"
    return "$status"
}
# The Standalone's window is looked up by its process (findWindow, readWindow): at the start, and
# again at every reading, so that a window it makes anew is followed rather than kept by an old id.
shown() { findWindow || ! kill -0 "$pid" 2>/dev/null; }
# The Standalone's start, on a loaded machine: minutes, which a passing run does not wait out.
startBound=240
within "$startBound" shown
[ -n "$wid" ] || stop "no window of the Standalone shown within $startBound s"

# The product skin's editor: 1290 wide; 504 high with "Int Seq" off, 860 with it on.
editorWidth=1290 closedHeight=504 openHeight=860
sized() {
    readWindow && [ "$WIDTH" -ge "$editorWidth" ] && [ "$HEIGHT" -ge "$closedHeight" ]
}
within "$startBound" sized || stop "the window is ${WIDTH}x$HEIGHT after $startBound s, not the product skin's editor"
# The window at the screen's top left (1600 x 1200): the desktop right of and below it is bare,
# also once "Int Seq" has made it taller (within a window manager's frame and title of 50 pixels).
# The Standalone has its window from its start and sizes and places it before it shows it; its
# editor then fits its height to the sequencer's panel (the skin's panel is 860 high, the closed
# editor 504), which sizes the window again from where the Standalone last knew it. A move asked
# for before all that could be undone, and a move that waited for the window to go there
# (windowmove --sync) then waited for good. So the move waits until the window is shown, and is
# asked for again until the window has stood at the top left, at the closed editor's size, for a
# second or two; all within the start's bound.
within "$startBound" viewable || stop "the Standalone did not show its window within $startBound s"
standing="" standingSince=0
atTopLeft() {
    readWindow || return 1
    if [ "$X" -le 50 ] && [ "$Y" -le 50 ] && [ "$HEIGHT" -lt $((closedHeight + 100)) ]; then
        [ "$X $Y $WIDTH $HEIGHT" = "$standing" ] && [ $((SECONDS - standingSince)) -ge 2 ] && return
        [ "$X $Y $WIDTH $HEIGHT" = "$standing" ] || standing="$X $Y $WIDTH $HEIGHT" standingSince=$SECONDS
        return 1
    fi
    standing=""
    [ "$X" -le 50 ] && [ "$Y" -le 50 ] || xdo windowmove "$wid" 0 0 2>/dev/null
    sleep 0.3
    false
}
within "$startBound" atTopLeft \
    || stop "the window did not stand at the screen's top left at the closed editor's size within $startBound s ($X, $Y, ${WIDTH}x$HEIGHT)"
readWindow
border=$(((WIDTH - editorWidth) / 2))
top=$((HEIGHT - closedHeight - border))
editorHeight=$closedHeight
outside="1450 1000"
await "the editor painted" steady "$startBound" 0.5 "$wid" "$border" "$top" "$editorWidth" "$editorHeight"

# Pointer positions and areas in the editor's coordinates.
at() { echo $((border + $1)) $((top + $2)); }
moveTo() { xdo mousemove --window "$wid" $(at "$1" "$2"); }
# Where the pointer rests while the window is read: over nothing that lights up under it.
restAt="560 15"
# The "Options" button of the Standalone's title bar, above the editor, lights up under the
# pointer. The Standalone has handled every event sent to it before the pointer went there once
# the button is lit: X hands a program its events in order, and JUCE paints what they changed
# with the light or before it. The pointer then rests and the button goes dark; what the events
# set off to happen later (a load's last steps, the drag's image going) is waited for until the
# editor stands still for a while.
optionsButton="$(at 37 -13)" optionsArea="$(at 8 -25) 62 22"
quiet=0.3
settled() {
    # A window that cannot be read may have been made anew: looked up again, once.
    ask keep dark "$wid" $optionsArea || { findWindow && ask keep dark "$wid" $optionsArea; } \
        || stop "the title bar cannot be read: $answer"
    xdo mousemove --window "$wid" $optionsButton
    await "the Options button lit: the Standalone handled the events before" differs dark $deadline
    ask keep lit "$wid" $optionsArea || stop "the title bar cannot be read: $answer"
    moveTo $restAt
    await "the Options button went dark" differs lit $deadline
    await "the editor stands still" steady $deadline $quiet "$wid" $(at 0 0) "$editorWidth" "$editorHeight"
}
clickAt() { moveTo "$1" "$2"; xdo click 1; settled; }

# "Int Seq" on: the internal sequencer's panel with the pattern slots. A click made before the
# window is ready for it goes nowhere: it is made again, only while the window has not grown.
clickUntilHeight $(at 1017 27) $((top + openHeight + border)) "$deadline" 3 \
    || stop "\"Int Seq\" did not open the internal sequencer in $clicksMade clicks, each waited for $deadline s (the window is $HEIGHT high)"
[ "$clicksMade" -le 1 ] || echo "\"Int Seq\" acted on after $clicksMade clicks" | tee -a "$work/retries-$wm.txt"
editorHeight=$openHeight
settled

# The pattern browser, over the top of the editor, opened from the pattern name display; its
# results from (225, 44), 20 high each: row 2 is A, row 3 B, row 4 C (factory patterns).
patternRow() { echo 259 $((58 + 20 * $1)); }
patternRowA=$(patternRow 2) patternRowB=$(patternRow 3) patternRowC=$(patternRow 4)
# The pattern slots 1 to 3 of bank A, in the sequencer's panel.
slot1="47 525" slot2="115 525" slot3="183 525"
# Read back: the results, the item pane, the pattern name display, the step grid.
patternAreas=("225 44 840 348" "1074 44 200 348" "15 653 266 20" "419 513 415 310")

# The scene browser, over the sequencer's panel; its results from (225, 484): row 1 A, row 2 B.
sceneRow() { echo 259 $((498 + 20 * $1)); }
sceneRowA=$(sceneRow 1) sceneRowB=$(sceneRow 2)
sceneAreas=("225 484 840 350" "1074 484 200 350" "172 15 187 22" "17 56 1256 375")

# The window read back, into a dump of the given name: every gesture and click ends with the
# Standalone settled and the pointer at rest.
dumpAs() {
    timeout 30 xwd -silent -id "$wid" -out "$work/$1.xwd" 2>/dev/null \
        || { findWindow && timeout 30 xwd -silent -id "$wid" -out "$work/$1.xwd"; } \
        || stop "the window could not be dumped as $1 within 30 s"
}
# Which reference dump (given as name=dump) the source (the window now, or a dump) looks like in
# the areas given by index, into $closestName ("other" when none).
closest() {
    local source="$1" indices="$2" rectangles=() i
    shift 2
    for i in $indices; do
        set -- ${areas[$i]} "$@"
        rectangles+=($((border + $1)) $((top + $2)) "$3" "$4")
        shift 4
    done
    # The window may have been made anew: looked up again, once.
    ask closest "$source" "${rectangles[@]}" -- "$@" \
        || { [ "$source" = "$wid" ] && findWindow && ask closest "$wid" "${rectangles[@]}" -- "$@"; } \
        || stop "the window cannot be compared with the references: $answer"
    closestName="${answer#ok }"
}

# A left press on a result, held, moved by a pixel, then carried (in steps, as a hand does) to
# where it ends, with Escape on the way when asked, and let go.
carry() {
    local fromX=$1 fromY=$2 toX=$3 toY=$4 step
    for step in $(seq 12); do
        xdo mousemove $((fromX + (toX - fromX) * step / 12)) $((fromY + (toY - fromY) * step / 12))
        sleep 0.03
    done
}
# Out of the window, JUCE turns the drag into one between programs (files, through the X
# server) once the pointer has been off its drop targets (the pattern slots on the way) for
# 0.7 s, as the pointer moves: the hand goes on moving by a pixel until the Standalone grabs the
# pointer, showing its own cursor, and its drag's image goes. Fails, with what was seen in
# $dragNotOut, when the cursor does not change in time.
# A drag whose grab was refused shows neither: its image goes and the cursor stays. The image
# goes right after the grab that changes the cursor, so an image gone for seconds while the cursor
# stays tells that drag, which is made again without waiting out the bound.
dragNotOut=""
imageGoneFor=10
dragOutAsFiles() {
    local x=$1 y=$2 moves=0 started=$SECONDS imageGone="" cursorSeen
    until ask cursor-differs ownDrag 0.1; do
        cursorSeen="$answer"
        if ask popups "$pid" "$wid" 0 0; then
            imageGone="${imageGone:-$SECONDS}"
        else
            imageGone=""
        fi
        if [ $((SECONDS - started)) -ge "$deadline" ] \
            || { [ -n "$imageGone" ] && [ $((SECONDS - imageGone)) -ge "$imageGoneFor" ]; }; then
            dragNotOut="after $moves moves: $cursorSeen"
            ask popups "$pid" "$wid" 0 0
            dragNotOut+="; its image: $answer"
            # Who owns the drag's selection (JUCE takes it once its grab of the pointer succeeded,
            # and keeps it after that drag: a hint only) and who holds the pointer now (the
            # Standalone, through the button pressed in its window, as a rule).
            ask drag-owner "$pid"
            dragNotOut+="; the drag's selection: $answer"
            ask pointer-grab
            dragNotOut+="; the pointer: $answer"
            return 1
        fi
        moves=$((moves + 1))
        xdo mousemove $((x + moves % 2)) "$y"
    done
    echo "the drag went on outside as files (the Standalone's cursor) after $moves moves: ${answer#ok }" \
        >> "$work/waits-$wm.txt"
    await "the drag's image went outside" popups "$pid" "$wid" 0 $deadline
}
# JUCE begins the drag between programs with a grab of the pointer that the X server refuses
# while another client holds the pointer (a window manager busy with a click, under load), and
# goes on without it: no image, no grab, nothing for the hand to carry. The press is then let go
# outside, where it loads nothing, and made again from the start, a few times at most; each time
# is told. A drag that never leaves (JUCE's drag stuck from an earlier one) fails every time.
pressTries=3
press() {
    local try
    for try in $(seq "$pressTries"); do
        pressOnce "$@" && return
        echo "the drag did not leave the window as files (try $try of $pressTries) $dragNotOut" \
            | tee -a "$work/waits-$wm.txt" "$work/retries-$wm.txt"
        xdo mouseup 1
        await "the drag's image went" popups "$pid" "$wid" 0 $deadline
        settled
    done
    stop "the drag did not leave the window as files in $pressTries tries; the last $dragNotOut"
}
pressOnce() {
    local rowX=$1 rowY=$2 gesture=$3
    moveTo "$rowX" "$rowY"
    xdo mousedown 1
    # Held past the eighth of a second after which the least move makes a press a drag.
    sleep 0.2
    xdo mousemove_relative 1 0
    await "the press became a drag (its image shows)" popups "$pid" "$wid" 1 $deadline
    await "the drag's image has the keys" popup-focus "$pid" "$wid" $deadline
    ask cursor ownDrag
    local fromX=$((border + rowX + 1)) fromY=$((top + rowY))
    set -- $outside
    local outX=$1 outY=$2
    case "$gesture" in
        escape-outside-back-over-list | escape-outside-back-onto-slot3 | outside-back-over-list | outside-back-onto-slot3 \
            | escape-outside | outside)
            carry "$fromX" "$fromY" "$outX" "$outY"
            dragOutAsFiles "$outX" "$outY" || return 1
            case "$gesture" in
                escape-*)
                    await "the window has the keys back" focus "$wid" $deadline
                    # Its list takes them from the window one message later, which nothing shows.
                    sleep 0.3
                    xdo key Escape
                    ;;
            esac
            # The events that follow reach the Standalone after Escape: no wait for it.
            case "$gesture" in
                *back-over-list) carry "$outX" "$outY" "$fromX" "$fromY" ;;
                *back-onto-slot3)
                    set -- $(at $slot3)
                    carry "$outX" "$outY" "$1" "$2"
                    ;;
            esac
            ;;
        escape-still-over-list)
            xdo key Escape
            await "Escape called the drag off (its image went)" popups "$pid" "$wid" 0 $deadline
            ;;
    esac
    xdo mouseup 1
    await "the drag's image went" popups "$pid" "$wid" 0 $deadline
    settled
}

# A gesture's outcome: what loaded (the areas showing the loaded item, by index) and what the
# list shows (the list and the item pane), each as the name of the reference it matches.
report() {
    local kind="$1" gesture="$2" loadAreas="$3" expectLoad="$4" expectList="$5" loaded shown
    shift 5
    closest "$wid" "$loadAreas" "$@"
    loaded="$closestName"
    closest "$wid" "0 1" "$@"
    shown="$closestName"
    echo "$kind: $gesture: loads $loaded, the list shows $shown" | tee -a "$work/figures-$wm.txt"
    [ "$loaded" = "$expectLoad" ] || fail "$kind, $gesture: loads $loaded, not $expectLoad"
    [ "$shown" = "$expectList" ] || fail "$kind, $gesture: the list shows $shown, not $expectList"
}

#---------------------------------------------------------------------------------------------------
# Pattern browser, opened from the pattern name display.
areas=("${patternAreas[@]}")
clickAt 99 663
# C into slot 2, then A and B into slot 1: each look is a reference.
clickAt $slot2
clickAt $patternRowC
dumpAs pattern-C
clickAt $slot1
clickAt $patternRowA
dumpAs pattern-A
clickAt $patternRowB
dumpAs pattern-B
patternReferences=("A=$work/pattern-A.xwd" "B=$work/pattern-B.xwd" "C=$work/pattern-C.xwd")
# Each area tells A, B and C apart.
apart() {
    local one="$1" area
    shift
    for area in 0 1 2 3; do
        closest "$work/$one.xwd" "$area" "$@"
        [ "$closestName" = other ] || fail "$one looks like another reference in area $area"
    done
}
apart pattern-A "B=$work/pattern-B.xwd" "C=$work/pattern-C.xwd"
apart pattern-B "C=$work/pattern-C.xwd"
# Slot 3's own pattern, as its name display and grid show it.
clickAt $slot3
dumpAs pattern-slot3
clickAt $slot1

# Each gesture starts with slot 1 selected, holding B, and the list on B. What loaded is read from
# the name display and the grid (the selected slot's pattern).
slot3Kept() {
    clickAt $slot3
    closest "$wid" "2 3" "kept=$work/pattern-slot3.xwd"
    [ "$closestName" = kept ] || fail "pattern, $1: slot 3 changed"
    clickAt $slot1
}
patternGesture() {
    local gesture="$1" expectLoad="$2" expectList="$3"
    clickAt $patternRowB
    press $patternRowA "$gesture"
    report pattern "$gesture" "2 3" "$expectLoad" "$expectList" "${patternReferences[@]}"
    case "$gesture" in *onto-slot3) slot3Kept "$gesture" ;; esac
}
patternGesture escape-outside-back-over-list B B
patternGesture escape-outside-back-onto-slot3 B B
patternGesture escape-outside B B
patternGesture escape-still-over-list B B
patternGesture outside B B
patternGesture held-over-list A A
patternGesture outside-back-over-list A A

# Another slot selected (slot 2, holding C) after B was loaded into slot 1: a press that loads
# nothing shows what slot 2 holds.
otherSlotGesture() {
    local gesture="$1"
    clickAt $patternRowB
    clickAt $slot2
    press $patternRowA "$gesture"
    report pattern "slot 2 selected, $gesture" "2 3" C C "${patternReferences[@]}"
    clickAt $slot1
}
otherSlotGesture outside
otherSlotGesture escape-outside-back-over-list

# Last, as it changes slot 3: carried out and back onto slot 3, the press drops A there and
# selects it.
clickAt $patternRowB
press $patternRowA outside-back-onto-slot3
report pattern outside-back-onto-slot3 "2 3" A A "${patternReferences[@]}"

#---------------------------------------------------------------------------------------------------
# Scene browser: the pattern browser closed with OK, the scene browser opened from the scene name.
areas=("${sceneAreas[@]}")
clickAt 1255 414
clickAt 259 27
clickAt $sceneRowA
dumpAs scene-A
clickAt $sceneRowB
dumpAs scene-B
sceneReferences=("A=$work/scene-A.xwd" "B=$work/scene-B.xwd")
apart scene-B "A=$work/scene-A.xwd"
sceneGesture() {
    local gesture="$1" expectLoad="$2" expectList="$3"
    clickAt $sceneRowB
    press $sceneRowA "$gesture"
    report scene "$gesture" "2 3" "$expectLoad" "$expectList" "${sceneReferences[@]}"
}
sceneGesture escape-outside-back-over-list B B
sceneGesture escape-still-over-list B B
sceneGesture outside B B
sceneGesture held-over-list A A

[ -s "$work/retries-$wm.txt" ] && echo "presses made again: $(wc -l < "$work/retries-$wm.txt")"
finish
INNER
chmod +x "$work/run.sh"

if "$here/virtual_display.sh" -s "-screen 0 1600x1200x24 -nolisten tcp" "$work/run.sh" "$app" "$work" "$wm" "$python" "$here"; then
    echo "Standalone presses ($wm): Escape called each carried press off, a press let go outside loaded nothing," \
        "and the list showed what the selected slot holds"
    exit 0
fi
echo "presses in the Standalone failed ($wm); its output:"
tail -20 "$work/app-$wm.log"
exit 1
