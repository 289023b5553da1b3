#!/usr/bin/env bash
# The Standalone's notice that its saved audio device could not be opened leaves the editor free:
# its settings name a sound card that ALSA lists but that cannot be opened (no such card), so the
# window soon tells that the device did not open. While it tells, "Int Seq" at the editor's top
# right is clicked with a real click and must open the sequencer. Every process it starts is
# ended by its id.
#   standalone_device_notice_test.sh <Standalone executable> <work folder>
set -uo pipefail

app="$(realpath "$1")"
work="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rm -rf "$work"
mkdir -p "$work/home/.config"
python="$(python3 -c 'import sys; print(sys.executable)')"

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
# A card ALSA lists (read from the home's ALSA configuration) and cannot open.
cat > "$HOME/.asoundrc" <<'ALSA'
pcm.tamborel_card {
    type hw
    card 99
    hint {
        show on
        description "Tamborel test card"
    }
}
ALSA
cat > "$HOME/.config/Tamborel 2.settings" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Tamborel test card" audioInputDeviceName=""/>
  </VALUE>
</PROPERTIES>
SETTINGS

# The part that runs on the virtual display.
cat > "$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
app="$1"
work="$2"
here="$3"
python="$4"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }
"$app" > "$work/app.log" 2>&1 &
pid=$!
cleanup() {
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
trap cleanup EXIT

source "$here/standalone_window.sh"
# Each wait is for what it waits for, bounded for a loaded machine, which starts the Standalone
# slowly: minutes, which a passing run does not wait out.
startBound=240
# The product skin is 1290 wide; "Int Seq" off leaves it 504 high, on it is 860.
editorWidth=1290 closedHeight=504 openHeight=860

# The rows of the window painted in the notice's colour (light goldenrod yellow) for the most
# part: "<rows> <first row>", "0 -1" without a notice.
noticeRows() {
    timeout 30 xwd -silent -id "$wid" -out "$work/window.xwd" 2>/dev/null || { echo "0 -1"; return; }
    "$python" - "$work/window.xwd" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
fields = struct.unpack(">25I", data[:100])
header, width, height, bytes_per_line, ncolours = fields[0], fields[4], fields[5], fields[12], fields[19]
pixels = memoryview(data)[header + 12 * ncolours:]
rows = [y for y in range(height)
        if sum(1 for v in pixels[y * bytes_per_line:y * bytes_per_line + 4 * width].cast("I") if v & 0xFFFFFF == 0xFAFAD2) > width // 2]
print(len(rows), rows[0] if rows else -1)
PY
}
noticeShown() {
    readWindow || ! kill -0 "$pid" 2>/dev/null || return 1
    read -r rows firstRow <<< "$(noticeRows)"
    [ "$rows" -ge 20 ] || ! kill -0 "$pid" 2>/dev/null
}
rows=0 firstRow=-1
within "$startBound" noticeShown
kill -0 "$pid" 2>/dev/null || { fail "the Standalone ended by itself"; exit 1; }
[ "$rows" -ge 20 ] || { fail "no notice within $startBound s"; exit 1; }
pass "the window tells that the saved device did not open ($rows rows from row $firstRow)"

windowSizes="$work/window-sizes.txt"
awaitEditorSize "$editorWidth" "$closedHeight" $((openHeight - closedHeight)) "$startBound" \
    || { fail "the editor did not show with Int Seq off: $awaitFailure"; exit 1; }
echo "the window is ${WIDTH}x$HEIGHT, the editor $top rows down; the notice's rows from $firstRow"
[ $((firstRow + rows)) -le "$top" ] && pass "the notice lies above the editor" \
    || fail "the notice (rows $firstRow to $((firstRow + rows - 1))) lies over the editor, which begins at row $top"

# "Int Seq" (74 x 24 at (980, 15) of the editor) on: the window grows by the sequencer's panel.
if clickUntilHeight $((border + 980 + 37)) $((top + 15 + 12)) $((HEIGHT + openHeight - closedHeight)) 30 4; then
    pass "Int Seq, clicked while the notice shows, opened the sequencer ($clicksMade clicks)"
else
    fail "Int Seq, clicked while the notice shows, did not open the sequencer in $clicksMade clicks (the window is $HEIGHT high)"
fi
[ "$failures" -eq 0 ]
INNER
chmod +x "$work/run.sh"

if "$here/virtual_display.sh" -s "-screen 0 1600x1200x24 -nolisten tcp" "$work/run.sh" "$app" "$work" "$here" "$python"; then
    echo "Standalone's device notice: shown above the editor, Int Seq clicked while it showed"
    exit 0
fi
echo "Standalone's device notice failed; its output:"
tail -n 5 "$work/app.log"
exit 1
