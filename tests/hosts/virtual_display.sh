#!/usr/bin/env bash
# Runs a command on a virtual X server of its own, as "xvfb-run -a [-s <server arguments>]" does,
# and exits with the command's status. xvfb-run -a takes the first display number without a lock
# file: runs started together could both take it, and the second run's client then met the first
# run's server with its own cookie ("Authorization required"; 2 of 16 runs started at once). Here
# the server is given a number from a range of this process's own and tells when it is ready on a
# descriptor (-displayfd); a number another server holds makes it exit, and the next is tried.
#   virtual_display.sh [-a] [-s "<server arguments>"] <command> [<argument> ...]
set -uo pipefail

serverArgs="-screen 0 1280x1024x24"
while [ $# -gt 0 ]; do
    case "$1" in
        -a) shift ;;
        -s) serverArgs="$2"; shift 2 ;;
        *) break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: virtual_display.sh [-a] [-s \"<server arguments>\"] <command> [<argument> ...]" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/virtual-display.XXXXXX")"
server=""
finish() {
    if [ -n "$server" ]; then
        kill -TERM "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM INT

auth="$work/Xauthority"
cookie="$(mcookie)"
# Never :0 (a program that finds no DISPLAY falls back to it) nor xvfb-run's own numbers.
first=$((1000 + ($$ % 8000) * 4))
display=""
for attempt in $(seq 0 39); do
    number=$((first + attempt))
    : > "$work/ready"
    xauth -q -f "$auth" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie" 2>/dev/null
    # shellcheck disable=SC2086 # the server's arguments are words by design, as with xvfb-run
    Xvfb ":$number" -displayfd 3 $serverArgs -auth "$auth" 3>"$work/ready" >"$work/server.log" 2>&1 &
    server=$!
    # Ready once it has written its number; a number in use ends it. Bounded for a loaded machine.
    for _ in $(seq 1200); do
        grep -q . "$work/ready" && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    if [ "$(head -1 "$work/ready")" = "$number" ] && kill -0 "$server" 2>/dev/null; then
        display="$number"
        break
    fi
    kill -TERM "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=""
done
if [ -z "$display" ]; then
    echo "virtual_display.sh: Xvfb did not start: $(tail -3 "$work/server.log")" >&2
    exit 1
fi

DISPLAY=":$display" XAUTHORITY="$auth" "$@"
status=$?
exit "$status"
