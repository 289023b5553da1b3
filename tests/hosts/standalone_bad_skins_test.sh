#!/usr/bin/env bash
# Starts the Standalone build, on a virtual display of its own and with a fresh home folder each
# time, over skin packages that are not what their names say: a sparse file of 50 GiB, a named
# pipe and a text file, each named like a skin package. The Standalone runs from a copy of its
# folder whose resources are the build's, except for the skins.
#  - Remembered: the settings file names the theme "Bad", whose package is the odd file. The
#    Standalone must start and keep running, its editor on the default skin (1290 wide) with the
#    skin error box over it, in its middle; pressing Return closes the box, and the editor then
#    looks as after a start without settings.
#  - Default: the default theme's own package (Default/1290) is the odd file, no settings. The
#    Standalone must start and keep running, with the skin error box in its editor.
# Every wait is for what the window shows, bounded generously, and every call to an X tool is
# bounded.
#   standalone_bad_skins_test.sh <Standalone executable> <work folder>
set -uo pipefail

app="$(realpath "$1")"
work="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
resources="$(dirname "$app")/Resources"
python="$(python3 -c 'import sys; print(sys.executable)')"

rm -rf "$work"
mkdir -p "$work"
[ -d "$resources/Skins/Default" ] || { echo "no skins beside the Standalone: $resources"; exit 1; }

# The part that runs on the virtual display.
cat > "$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
app="$1"
resources="$2"
work="$3"
boxPositionHelper="$4" python="$5" here="$6"
# The helper runs through the interpreter found once (a version manager's launcher in front of
# python3 takes seconds a start on a loaded machine).
boxPosition() { "$python" "$boxPositionHelper" "$@"; }
failures=0
fail() {
    echo "FAIL ($case): $*"
    failures=$((failures + 1))
    [ -n "${wid:-}" ] && timeout 30 xwd -silent -id "$wid" -out "$work/failure-$failures.xwd" 2>/dev/null
}

# The editor's size on the product's default skin, with "Int Seq" off in the factory scene, and
# without a skin.
skinWidth=1290 skinHeight=504 bareWidth=800 bareHeight=600

# A copy of the Standalone's folder: the executable (a hard link, else a copy), the build's
# resources as links, and a Skins folder of its own whose packages are links to the build's.
makeApp() {
    local folder="$1" item theme package
    rm -rf "$folder"
    mkdir -p "$folder/Resources/Skins"
    ln "$app" "$folder/Tamborel 2" 2>/dev/null || cp "$app" "$folder/Tamborel 2"
    for item in "$resources"/*; do
        [ "$(basename "$item")" = Skins ] || ln -s "$item" "$folder/Resources/$(basename "$item")"
    done
    for theme in "$resources"/Skins/*/; do
        theme="$(basename "$theme")"
        mkdir -p "$folder/Resources/Skins/$theme"
        for package in "$resources/Skins/$theme"/*.orvoskin; do
            ln -s "$package" "$folder/Resources/Skins/$theme/$(basename "$package")"
        done
    done
}

# The odd file of a kind at a path (a link there is replaced).
makeOdd() {
    local kind="$1" path="$2"
    rm -f "$path"
    mkdir -p "$(dirname "$path")"
    case "$kind" in
        sparse) truncate -s 50G "$path" ;;
        pipe) mkfifo "$path" ;;
        fake) printf 'This is no skin package.\n' > "$path" ;;
    esac
}

# The Standalone's settings file with a state whose editor shows the theme's package 1290: a
# "PluginState" chunk ("VC2!", its length, the text and a zero byte) as JUCE's base-64 form.
writeSettings() {
    local home="$1" theme="$2"
    mkdir -p "$home/.config"
    "$python" - "$home/.config/Tamborel 2.settings" "$theme" <<'PY'
import struct, sys
path, theme = sys.argv[1], sys.argv[2]
text = ('<?xml version="1.0" encoding="UTF-8"?>\n<PluginState application="Tamborel 2">'
        '<Editor systemScale="1.0"><Skin theme="%s" name="1290"/></Editor></PluginState>' % theme).encode()
chunk = b"VC2!" + struct.pack("<I", len(text) + 1) + text + b"\0"
table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
value = int.from_bytes(chunk, "little")
encoded = "".join(table[(value >> (6 * i)) & 63] for i in range((len(chunk) * 8 + 5) // 6))
with open(path, "w") as out:
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n'
              '  <VALUE name="filterState" val="%d.%s"/>\n</PROPERTIES>\n' % (len(chunk), encoded))
PY
}

# Every call to an X tool is bounded: a loaded X server answers late, and a window can go while
# it is asked about. The window is looked up anew for each use (findWindow), by the process that
# shows it: the X server can show the window of the Standalone started before for a moment after
# it ended (and that one, at the bare editor's size, was taken for the new one's), and a
# Standalone that makes its window anew is followed to the new one. Every reading goes through one
# watcher for the whole run (see standalone_window.sh).
source "$here/standalone_window.sh"
startWatcher "$python"
# The window now, into the file given.
dump() { findWindow && timeout 30 xwd -silent -id "$wid" -out "$1" 2>/dev/null; }

# Starts the folder's Standalone with a fresh home (with the settings given), waits until its
# window holds the editor at the size given and keeps it, lets it run 3 s and dumps it to
# $work/<case>.xwd. Sets pid, wid, border and top (where the editor sits in the window); false when
# it did not get that far. A loaded machine starts the Standalone slowly: the waits are for
# minutes, which a passing run does not wait out.
startBound=240
# The window's rows above the editor (its title bar) are fewer than the internal sequencer's panel
# adds: a window holding the open sequencer is not taken for the closed editor.
rowsAbove=356
start() {
    local folder="$1" theme="$2" width="$3" height="$4"
    local home="$work/$case-home"
    rm -rf "$home"
    mkdir -p "$home"
    [ -n "$theme" ] && writeSettings "$home" "$theme"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
        "$folder/Tamborel 2" > "$work/$case.log" 2>&1 &
    pid=$!
    wid=""
    shownOrEnded() { findWindow || ! kill -0 "$pid" 2>/dev/null; }
    if ! within "$startBound" shownOrEnded || [ -z "$wid" ]; then
        fail "no window of the Standalone shown within $startBound s ($(kill -0 "$pid" 2>/dev/null && echo running || echo "ended: $(tail -1 "$work/$case.log")"))"
        return 1
    fi
    # The window holds the editor at its size and keeps it: not the first size at least as large.
    windowSizes="$work/$case-window-sizes.txt"
    if ! awaitEditorSize "$width" "$height" "$rowsAbove" "$startBound"; then
        fail "$awaitFailure (sizes seen: $(tr '\n' ',' < "$windowSizes"))"
        return 1
    fi
    sleep 3
    if ! kill -0 "$pid" 2>/dev/null; then
        wid=""
        fail "the Standalone ended by itself ($(tail -1 "$work/$case.log"))"
        return 1
    fi
    echo "$case: window $WIDTH x $HEIGHT (at $SECONDS s)"
    dump "$work/$case.xwd" || { fail "the window $wid could not be dumped within 30 s"; return 1; }
}

# Ends the Standalone by its id, and waits until the X server has taken its window away, so that
# nothing of it stands over the next one's.
stop() {
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    gone() { ! findWindow; }
    within 120 gone || fail "the window of the Standalone that ended (pid $pid) was still shown 120 s later"
    pid="" wid=""
}

# The error box stands in the middle of the editor (x y width height in the dump), as every alert
# does: found as what differs from the reference dump's look there.
boxCentred() {
    local dumpFile="$1" x="$2" y="$3" width="$4" height="$5" referenceDump="$6" found
    found="$(boxPosition "$dumpFile" "$x" "$y" "$width" "$height" "$referenceDump")"
    echo "$case: error $found in the $width x $height editor"
    set -- $found
    if [ "${1:-}" != box ]; then
        fail "no error box found in the editor ($found)"
        return
    fi
    # Twice the offset of the box's middle from the editor's: a pixel either way is rounding.
    local offX=$((2 * $2 + $4 - width)) offY=$((2 * $3 + $5 - height))
    if [ "${offX#-}" -gt 4 ] || [ "${offY#-}" -gt 4 ]; then
        fail "the error box stands at $2, $3 ($4 x $5), not in the middle of the $width x $height editor"
    fi
}

# The editor's middle, where the error box shows: an area clear of the window's border.
middleOf() { echo "$((border + $1 / 4)) $((top + $2 / 4)) $(($1 / 2)) $(($2 / 2))"; }

pid="" wid=""
makeApp "$work/app"
case=reference
if start "$work/app" "" "$skinWidth" "$skinHeight"; then
    reference="$work/reference.xwd"
    stop
else
    reference=""
    stop
fi

remembered=0 defaulted=0
for kind in sparse pipe fake; do
    # Remembered: the settings name the theme of the odd package.
    case="remembered-$kind"
    makeApp "$work/app"
    makeOdd "$kind" "$work/app/Resources/Skins/Bad/1290.orvoskin"
    if [ -z "$reference" ]; then
        fail "no look of the default skin to compare with: the start without settings failed"
    elif start "$work/app" Bad "$skinWidth" "$skinHeight"; then
        middle="$(middleOf "$skinWidth" "$skinHeight")"
        ask closest "$work/$case.xwd" $middle -- skin="$reference"
        covered="${answer#ok }"
        [ "$covered" = other ] || fail "no error box over the default skin"
        boxCentred "$work/$case.xwd" "$border" "$top" "$skinWidth" "$skinHeight" "$reference"
        # The box's default button has the keys: Return closes it. On the bare X server the keys
        # go to the window under the pointer.
        findWindow && timeout 20 xdotool mousemove --window "$wid" $((border + 20)) $((top + skinHeight - 20)) sleep 0.3 key Return \
            || fail "xdotool did not press Return over the window within 20 s"
        uncovered=other
        # Read from the window as it is now, every 0.1 s, until the box has gone.
        closed() {
            findWindow && ask closest "$wid" $middle -- skin="$reference" || return 1
            uncovered="${answer#ok }"
            [ "$uncovered" = skin ]
        }
        within 240 closed || dump "$work/$case-closed.xwd"
        if [ "$covered" = other ] && [ "$uncovered" = skin ]; then
            remembered=$((remembered + 1))
        else
            fail "the editor does not show the default skin once the box is closed"
        fi
    fi
    stop

    # Default: the default theme's own package is the odd file.
    case="default-$kind"
    makeApp "$work/app"
    makeOdd "$kind" "$work/app/Resources/Skins/Default/1290.orvoskin"
    if start "$work/app" "" "$bareWidth" "$bareHeight"; then
        ask colours "$work/$case.xwd" $(middleOf "$bareWidth" "$bareHeight")
        reading="${answer#ok }"
        count="$(echo "$reading" | sed -n 's/.*colours=\([0-9]*\).*/\1/p')"
        echo "$case: editor middle $reading"
        # An editor without a skin is one colour; the box brings its frame, title and text.
        if [ "${count:-0}" -ge 8 ]; then
            defaulted=$((defaulted + 1))
        else
            fail "no error box in the editor ($reading)"
        fi
    fi
    stop
done
rm -f "$work/app/Resources/Skins/Bad/1290.orvoskin" "$work/app/Resources/Skins/Default/1290.orvoskin"
echo "started with a remembered odd theme, on the default skin under the error box: $remembered of 3"
echo "started with an odd default package, with the error box: $defaulted of 3"
stopWatcher
[ "$failures" -eq 0 ]
INNER
chmod +x "$work/run.sh"

if "$here/virtual_display.sh" -s "-screen 0 1600x1200x24 -nolisten tcp" "$work/run.sh" "$app" "$resources" "$work" \
    "$here/xwd_box_position.py" "$python" "$here"; then
    echo "Standalone over odd skin packages: started each time, the default skin under the error box or the error box alone"
    rm -rf "$work/app"
    exit 0
fi
echo "Standalone over odd skin packages failed"
rm -rf "$work/app"
exit 1
