#!/usr/bin/env bash
# Starts many runs of a virtual-display runner at the same moment, as CTest starts the host tests
# side by side: each run's client must reach a server of its own (its display answers it, and no
# other run has that display), and the runner must give back its command's exit status.
#   virtual_display_test.sh <runner> <runs at once> <work folder>
set -uo pipefail

runner="$1"
runs="$2"
work="$3"
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for i in $(seq "$runs"); do
    # xdpyinfo is bounded: a client refused by a server answers at once, an unready one could hang.
    "$runner" -a -s "-screen 0 640x480x24 -nolisten tcp" \
        sh -c 'if timeout 120 xdpyinfo >/dev/null 2>&1; then echo "answered $DISPLAY"; else echo "refused $DISPLAY"; fi' \
        > "$work/run$i.txt" 2> "$work/run$i.log" &
done
wait

answered="$(cat "$work"/run*.txt | grep -c '^answered ')"
displays="$(cat "$work"/run*.txt | awk '{ print $2 }' | sort -u | wc -l)"
echo "$answered of $runs runs started at once reached their display; $displays displays among them"
[ "$answered" -eq "$runs" ] || fail "$((runs - answered)) runs were refused or reached no server: $(grep -h '^refused' "$work"/run*.txt | tr '\n' ' ')"
[ "$displays" -eq "$runs" ] || fail "runs shared a display"

"$runner" -a sh -c 'exit 7'
status=$?
[ "$status" -eq 7 ] || fail "the runner gave back $status for a command that exited 7"
[ "$failures" -eq 0 ]
