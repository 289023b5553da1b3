#!/usr/bin/env bash
# A Debug build's plug-in must run quietly: JUCE's assertions and its leak detector report on the
# standard error stream, and a run of the built bundles as a user's host drives them (sound,
# instances made and deleted in a row, the editor opened and closed, on a display of its own),
# followed by the LV2 manifest helper that the build runs on the library, must report neither.
#   debug_run_quiet_test.sh <virtual display runner> <test host> <lv2 helper> <LV2 bundle folder> <work folder>
# Prints every report with its count; exits 1 when there is any but those below, when a run
# itself failed, or when a host test of the run did not run to its end.
set -uo pipefail

# Reports that JUCE 7.0.5's own format plumbing makes whatever the plug-in does; they are printed
# but do not fail the run:
# - juce_VST3PluginFormat.cpp:3635: the host's JUCE sees the VST3 wrapper report a restart
#   (latency, parameter titles) from the plug-in's own message thread, which on Linux is not the
#   host's;
# - juce_linux_Messaging.cpp:165: a file-descriptor callback of the run loop shared between a
#   VST3 editor and its host is unregistered a second time when the editor closes;
# - juce_linux_XEmbedComponent.cpp:258: JUCE's LV2 host asks its client-initiated embedding for
#   the host window when an LV2 editor closes.
juce_plumbing='juce_VST3PluginFormat\.cpp:3635|juce_linux_Messaging\.cpp:165|juce_linux_XEmbedComponent\.cpp:258'

xvfb_run="$1"
test_host="$2"
lv2_helper="$3"
lv2_bundle="$4"
work="$5"

rm -rf "$work"
mkdir -p "$work"

# The host tests of the run, each on both formats, by their full names. GoogleTest passes a run
# whose filter matches nothing: a test renamed or gone would leave the run quiet for want of a run,
# so each one must be seen to end well.
tests=(
    Formats/InstrumentHostTest.NotesPlayAtOnceOnFreshInstancesWithTheirSpectra
    Formats/InstanceTurnoverTest.InstancesInARowPlayAndPassTheirStatesOn
    Formats/HostedPluginTest.OpensItsEditorInAWindow
    Formats/HostedPluginTest.OpensItsEditorInAWindowAtTwiceTheSize
    Formats/HostedPluginTest.ClosesItsEditorInAWindowRightAfterThePlugInsWindowMoved
)
expected=()
for test in "${tests[@]}"; do
    for format in VST3 LV2; do
        expected+=("$test/$format")
    done
done
filter="$(IFS=:; echo "${expected[*]}")"

# A few instances are enough to make and delete them in a row; a Debug engine renders slowly.
TAMBOREL_TURNOVER_INSTANCES=4 "$xvfb_run" -a "$test_host" --gtest_filter="$filter" >"$work/host.log" 2>&1
host_status=$?
ran=0
for test in "${expected[@]}"; do
    if grep -qF "[       OK ] $test (" "$work/host.log"; then
        ran=$((ran + 1))
    else
        echo "did not run to its end: $test"
    fi
done
echo "host tests run: $ran of ${#expected[@]}"

# The helper writes the turtle files beside the library it is given: a copy of the bundle keeps
# the build's own untouched.
cp -R "$lv2_bundle" "$work/bundle.lv2"
library="$(find "$work/bundle.lv2" -maxdepth 1 -name '*.so' | head -n 1)"
helper_status=1
if [ -n "$library" ]; then
    "$lv2_helper" "$library" >"$work/lv2-helper.log" 2>&1
    helper_status=$?
else
    echo "no library in $lv2_bundle" >"$work/lv2-helper.log"
fi

reports=0
for run in host lv2-helper; do
    log="$work/$run.log"
    found="$(grep -E 'JUCE Assertion failure in|Leaked objects detected' "$log" | sed -E 's/^.*(JUCE Assertion failure in|\*\*\* Leaked objects detected:)/\1/')"
    count=0
    [ -n "$found" ] && count="$(printf '%s\n' "$found" | wc -l)"
    counted=0
    [ -n "$found" ] && counted="$(printf '%s\n' "$found" | grep -Ecv "$juce_plumbing")"
    echo "$run: $count report(s), $counted not from JUCE's format plumbing"
    [ "$count" -gt 0 ] && printf '%s\n' "$found" | sort | uniq -c | sed 's/^/    /'
    reports=$((reports + counted))
done

status=0
if [ "$host_status" -ne 0 ]; then
    echo "the host run failed ($host_status): see $work/host.log"
    status=1
fi
if [ "$ran" -ne "${#expected[@]}" ]; then
    echo "the host run left tests out: see $work/host.log"
    status=1
fi
if [ "$helper_status" -ne 0 ]; then
    echo "the LV2 manifest helper failed ($helper_status): see $work/lv2-helper.log"
    status=1
fi
[ "$reports" -gt 0 ] && status=1
exit "$status"
