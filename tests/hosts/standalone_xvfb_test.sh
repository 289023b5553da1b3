#!/usr/bin/env bash
# Starts the Standalone build on a virtual display of its own with a fresh home folder: it must
# show its window with the editor on the product's skin, keep running for 3 s, and is then ended
# by its id.
#   standalone_xvfb_test.sh <Standalone executable> <work folder>
set -uo pipefail

app="$(realpath "$1")"
work="$2"

rm -rf "$work"
mkdir -p "$work/home"
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"

# The part that runs on the virtual display.
cat > "$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
app="$1"
log="$2"
"$app" > "$log" 2>&1 &
pid=$!
shown=0
for _ in $(seq 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Tamborel 2"'; then shown=1; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
# The editor opens on the product's skin, 1290 pixels wide at 100 % (the window adds its border).
width=0
for _ in $(seq 200); do
    width="$(xwininfo -root -tree 2>/dev/null | grep '"Tamborel 2"' | head -1 | grep -o '[0-9]\+x[0-9]\++' | head -1 | cut -dx -f1)"
    [ "${width:-0}" -ge 1290 ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
sleep 3
alive=0
kill -0 "$pid" 2>/dev/null && alive=1
kill -TERM "$pid" 2>/dev/null
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "shown=$shown width=${width:-0} alive=$alive"
[ "$shown" -eq 1 ] && [ "${width:-0}" -ge 1290 ] && [ "$alive" -eq 1 ]
INNER
chmod +x "$work/run.sh"

if xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" "$work/run.sh" "$app" "$work/app.log"; then
    echo "Standalone under Xvfb: window shown, ran 3 s, ended by its id"
    exit 0
fi
echo "Standalone under Xvfb failed; its output:"
tail -20 "$work/app.log"
exit 1
