# Sourced by the part of a Standalone script that runs on its virtual display and starts the
# Standalone by hand ($pid): failures counted under the case at hand ($label), the Standalone ended
# by its id however the part ends, and the window's readings of standalone_window.sh.
failures=0
pid=""
label=""
fail() { echo "FAIL ($label): $*"; failures=$((failures + 1)); }
pass() { echo "ok   ($label): $*"; }
# Ends a Standalone still running by its id (one that did not end by itself).
cleanup() {
    [ -n "$pid" ] || return
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
}
trap cleanup EXIT
ended() { ! kill -0 "$pid" 2>/dev/null; }

source "$(dirname "${BASH_SOURCE[0]}")/standalone_window.sh"
# Each wait is for what it waits for, bounded for a loaded machine, which starts the Standalone
# slowly: minutes, which a passing run does not wait out.
startBound=240
# The product skin is 1290 wide; "Int Seq" off leaves it 504 high, on it is 860.
editorWidth=1290 closedHeight=504 openHeight=860
