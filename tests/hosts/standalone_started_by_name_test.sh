#!/usr/bin/env bash
# The Standalone finds its own files (the skins in the Resources folder beside it) however it is
# started: by its bare name from a folder on PATH (a terminal, a launcher whose command is the
# name), through a link to it in another folder on PATH, by a path relative to another folder, and
# through a link by its full path; each time from a folder of no relation to it, with a fresh home.
# Each start must show the product skin's editor (1290 x 504), not the bare editor (800 x 600) with
# the error that no skins were found. Every process it starts is ended by its id.
#   standalone_started_by_name_test.sh <Standalone executable> <work folder>
set -uo pipefail

app="$(realpath "$1")"
work="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rm -rf "$work"
mkdir -p "$work/elsewhere" "$work/links"
ln -s "$app" "$work/links/Tamborel 2"

# The part that runs on the virtual display.
cat > "$work/run.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
app="$1"
work="$2"
here="$3"
source "$here/standalone_run.sh"

appFolder="$(dirname "$app")"
elsewhere="$work/elsewhere"
# From the folder of no relation, the path that leads to the Standalone.
relative="$(realpath --relative-to="$elsewhere" "$app")"

# start <case> <PATH's first folder or "-"> <command>
start() {
    label="$1"
    local pathFirst="$2" command="$3" home="$work/$1-home"
    mkdir -p "$home"
    local path="$PATH"
    [ "$pathFirst" = - ] || path="$pathFirst:$PATH"
    (cd "$elsewhere" && HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" PATH="$path" exec "$command") > "$work/$label.log" 2>&1 &
    pid=$!
    windowSizes="$work/$label-window-sizes.txt"
    if awaitEditorSize 1290 504 100 "$startBound"; then
        pass "the product skin's editor shows"
    else
        fail "no skin editor: $awaitFailure"
    fi
    kill -TERM "$pid" 2>/dev/null
    within 120 ended || fail "still running 120 s after SIGTERM"
    cleanup
}

start by-name "$appFolder" "Tamborel 2"
start link-by-name "$work/links" "Tamborel 2"
start relative-path - "$relative"
start link-by-path - "$work/links/Tamborel 2"
[ "$failures" -eq 0 ]
INNER
chmod +x "$work/run.sh"

if "$here/virtual_display.sh" -s "-screen 0 1600x1200x24 -nolisten tcp" "$work/run.sh" "$app" "$work" "$here"; then
    echo "Standalone started by its name, through links and by a relative path: each found its skins"
    exit 0
fi
echo "Standalone started by its name failed; its output:"
tail -n 5 "$work"/*.log
exit 1
