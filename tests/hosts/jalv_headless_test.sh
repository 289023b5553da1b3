#!/usr/bin/env bash
# Runs the LV2 bundle from the build tree in jalv on a private JACK server with the dummy backend:
# the plug-in must load, show its ports, play the notes from jack_midiseq on Output 1 only (its
# factory scene leaves Int Seq off and the master on Output 1) and echo them on its MIDI output.
#   jalv_headless_test.sh <folder holding the .lv2 bundle> <plug-in URI> <work folder>
set -uo pipefail

lv2Folder="$(realpath "$1")"
uri="$2"
work="$3"

rm -rf "$work"
mkdir -p "$work/home"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$work"

# The JACK server is named after the slot the run takes (see jack_server.sh), so parallel test runs
# never share one.
export JACK_NO_AUDIO_RESERVATION=1
# No client starts a server of its own: only the one started below is ever used.
export JACK_NO_START_SERVER=1
export LV2_PATH="$lv2Folder"
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config"
unset DISPLAY

pids=()
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

source "$here/jack_server.sh"

cleanup() {
    # Clients first, then the server; only the processes this script started, by their ids.
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        stopProcess "${pids[$i]}" 3
    done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        wait "${pids[$i]}" 2>/dev/null
    done
    pids=()
    exec 3>&- 2>/dev/null || true
}
trap cleanup EXIT

waitFor() {
    local what="$1" tries="$2"; shift 2
    for _ in $(seq "$tries"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    fail "timed out waiting for $what"
    return 1
}

portExists() { timeout 5 jack_lsp 2>/dev/null | grep -qx "$1"; }

# --- the bundle as an LV2 host reads it -------------------------------------------------------
lv2info "$uri" > lv2info.txt 2>&1 || fail "lv2info does not find $uri"
audioOutputs=$(grep -c "Symbol:      audio_out_" lv2info.txt)
[ "$audioOutputs" -eq 32 ] && pass "32 audio output ports" || fail "audio output ports: $audioOutputs"
# Each port block lists its types on consecutive lines; count the blocks that are audio inputs.
audioInputs=$(awk '/^\tPort [0-9]+:/ { if (a && i) n++; a = 0; i = 0 }
                   /AudioPort/ { a = 1 } /InputPort/ { i = 1 }
                   END { if (a && i) n++; print n + 0 }' lv2info.txt)
[ "$audioInputs" -eq 0 ] && pass "no audio input port" || fail "audio input ports: $audioInputs"
groups=$(grep "Group:" lv2info.txt | sort -u | wc -l)
[ "$groups" -eq 16 ] && pass "16 port groups" || fail "port groups: $groups"
bundle="$(find "$lv2Folder" -maxdepth 1 -name '*.lv2' | head -1)"
for n in $(seq 16); do
    grep -q "lv2:name \"Output $n\" ;" "$bundle/dsp.ttl" || fail "no port group named Output $n"
done
grep -q "doap:name \"Tamborel 2\"" "$bundle/dsp.ttl" && pass "plug-in name" || fail "plug-in name"

# --- the JACK server ---------------------------------------------------------------------------
startJackServer 256 || exit 1

# --- files the plug-in must pass over ----------------------------------------------------------
# Named pipes in the user folders it lists while it loads: opened, each would hold the plug-in
# until someone wrote into it. jalv must come up and play as if they were not there.
store="$XDG_CONFIG_HOME/Orvo Group/Tamborel 2/UserStore"
pipes=("$store/Scene Presets/Pipe.tb2scn" "$store/Sequencer Patterns/Pipe.tb2seq"
       "$store/Sequencer Patterns/Legacy/Pipe.tbptrbH" "$store/Drum Kit Presets/Pipe.tb2dmk")
for pipe in "${pipes[@]}"; do
    mkdir -p "$(dirname "$pipe")"
    mkfifo "$pipe"
done

# --- jalv with the plug-in ---------------------------------------------------------------------
# jalv reads commands from its standard input and quits at its end: a FIFO held open keeps it up.
mkfifo jalv.in
exec 3<>jalv.in
stdbuf -oL -eL jalv -x -n tamborel "$uri" < jalv.in > jalv.log 2>&1 &
jalvPid=$!
pids+=($jalvPid)
waitFor "jalv's ports" 75 portExists "tamborel:out" || { cat jalv.log; exit 1; }

timeout 5 jack_lsp -t -p > ports.txt 2>&1
audioPorts=$(grep -c "^tamborel:audio_out_" ports.txt)
[ "$audioPorts" -eq 32 ] && pass "jalv shows 32 audio outputs" || fail "jalv audio outputs: $audioPorts"
grep -A2 "^tamborel:in$" ports.txt | grep -q "midi" && grep -A2 "^tamborel:in$" ports.txt | grep -q "input" \
    && pass "MIDI input port" || fail "no MIDI input port"
grep -A2 "^tamborel:out$" ports.txt | grep -q "midi" && grep -A2 "^tamborel:out$" ports.txt | grep -q "output" \
    && pass "MIDI output port" || fail "no MIDI output port"
others=$(grep "^tamborel:" ports.txt | grep -v "^tamborel:audio_out_[0-9]*$" | grep -vx "tamborel:in" | grep -vx "tamborel:out")
[ -z "$others" ] && pass "no other ports" || fail "unexpected ports: $others"

# --- MIDI in, MIDI out, audio out --------------------------------------------------------------
# A half-second loop of drum notes at 48 kHz: bass drum, snare, closed hi-hat.
jack_midiseq sequencer 24000 0 36 2000 6000 38 2000 12000 42 2000 > midiseq.log 2>&1 &
pids+=($!)
jack_midi_dump pluginmidi > plugin-midi.txt 2>&1 &
pids+=($!)
jack_midi_dump sequencermidi > sequencer-midi.txt 2>&1 &
pids+=($!)
waitFor "the MIDI clients" 50 portExists "sequencermidi:input" || exit 1
waitFor "the MIDI clients" 50 portExists "pluginmidi:input" || exit 1
waitFor "the MIDI clients" 50 portExists "sequencer:out" || exit 1
jack_connect sequencer:out tamborel:in || fail "cannot connect MIDI input"
jack_connect sequencer:out sequencermidi:input || fail "cannot connect the control MIDI monitor"
jack_connect tamborel:out pluginmidi:input || fail "cannot connect MIDI output"

captureArgs=()
for n in $(seq 32); do captureArgs+=(-p "tamborel:audio_out_$n"); done
timeout 30 jack_capture --daemon -c 32 -d 2 -f wav "${captureArgs[@]}" capture.wav > capture.log 2>&1
[ -s capture.wav ] && pass "captured 2 s of all outputs" || fail "nothing captured: $(cat capture.log)"

kill -0 "$jalvPid" 2>/dev/null && pass "jalv still running after 2 s of MIDI input" || fail "jalv ended: $(cat jalv.log)"

if [ -s capture.wav ]; then
    channels=$(soxi -c capture.wav)
    [ "$channels" -eq 32 ] && pass "32 captured channels" || fail "captured channels: $channels"
    frames=$(soxi -s capture.wav)
    [ "$frames" -ge 48000 ] && pass "$frames frames captured" || fail "only $frames frames captured"
    mainPeak=$(sox capture.wav -n remix 1-2 stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
    otherPeak=$(sox capture.wav -n remix 3-32 stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
    # The notes sound on Output 1; every other output stays exactly silent.
    awk -v p="$mainPeak" 'BEGIN { exit !(p > 0.01) }' && pass "sound on Output 1 (peak $mainPeak)" || fail "Output 1 peak $mainPeak"
    [ "$otherPeak" = "0.000000" ] && pass "silence on Outputs 2-16" || fail "Outputs 2-16 peak $otherPeak"
fi

sleep 0.5
sequencerEvents=$(grep -c "note on" sequencer-midi.txt)
pluginEvents=$(grep -c "note\|control\|program\|pitch\|sysex\|[0-9a-f][0-9a-f] [0-9a-f][0-9a-f]" plugin-midi.txt)
[ "$sequencerEvents" -gt 0 ] && pass "the sequencer sent $sequencerEvents note-ons" || fail "the MIDI source sent nothing"
pluginNotes=$(grep -c "note on" plugin-midi.txt)
# Int Seq is off: the input comes back out unchanged.
[ "$pluginNotes" -gt 0 ] && pass "the plug-in echoed $pluginNotes note-ons" || fail "no MIDI echoed: $(head -5 plugin-midi.txt)"
[ "$pluginEvents" -gt 0 ] || fail "the plug-in sent no MIDI"

for pipe in "${pipes[@]}"; do
    [ -p "$pipe" ] || fail "the pipe $pipe was replaced"
done
[ -p "${pipes[0]}" ] && pass "the pipes in the user folders were passed over and left as they are"

grep -qi "error\|fail\|abort" jalv.log && fail "jalv reported: $(grep -i "error\|fail\|abort" jalv.log | head -5)"

# jackd 1.9.21 can deadlock when a client with many metadata-tagged ports closes (the server
# blocks writing port-property notifications to the closing client), so jalv gets a short grace
# period and is then ended by its id; the checks above already proved it ran without fault.
cleanup
trap - EXIT

if [ "$failures" -eq 0 ]; then
    echo "jalv headless run: all checks passed"
    exit 0
fi
echo "jalv headless run: $failures check(s) failed"
exit 1
