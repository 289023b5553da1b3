# Sourced by the host scripts that need a JACK server of their own (dummy backend) and end what they
# started by its id. startJackServer uses the caller's fail function and pids array and logs to
# jackd.log in the current folder.
#
# jack2 runs at most 8 servers on a machine ("Too many servers already active"), however many test
# runs want one at once, and counts a server killed outright (SIGKILL, as a test's limit ends it)
# until a server of the same name starts. A server is started only in one of a few slots, lock
# files under /tmp shared with the compiled tests' servers (support/PrivateJackServer.h, same
# folder, count and names) and with every other run on the machine, and is named after its slot:
# whatever ended the last server of a slot, the next one takes its place. The lock is held by the
# script (and what it starts) until it ends, however it ends.

jackSlotFolder=/tmp/tamborel-jack-slots
jackSlotCount=6

# Ends a process by its id: TERM, then KILL once the grace (in seconds) is over.
#   stopProcess <pid> <grace>
stopProcess() {
    local pid="$1" grace="$2"
    kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq $((grace * 10))); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
}

# Opens the lock file of the first free slot as jackSlotFd, locked, its number in jackSlot; false
# when every slot is held.
takeJackSlot() {
    local n fd
    # Every user's tests share the slots, as jack2 counts every user's servers.
    [ -d "$jackSlotFolder" ] || mkdir -m 1777 "$jackSlotFolder" 2>/dev/null
    for n in $(seq "$jackSlotCount"); do
        [ -e "$jackSlotFolder/slot-$n" ] || (umask 0; : >> "$jackSlotFolder/slot-$n") 2>/dev/null
        exec {fd}<"$jackSlotFolder/slot-$n" || continue
        if flock -n "$fd"; then
            jackSlotFd="$fd" jackSlot="$n"
            return 0
        fi
        exec {fd}>&-
    done
    return 1
}

# Waits (bounded, in seconds) for a free slot, takes it and names the server after it in
# JACK_DEFAULT_SERVER (exported): a script whose clients start before the server claims it first.
#   claimJackSlot <bound>
claimJackSlot() {
    [ -n "${jackSlotFd:-}" ] && return 0
    local until=$((SECONDS + $1)) waitedFrom=$SECONDS
    until takeJackSlot; do
        if [ "$SECONDS" -ge "$until" ]; then
            fail "no JACK server slot of $jackSlotCount came free within $1 s (held by: $(jackSlotHolders))"
            return 1
        fi
        sleep 1
    done
    [ $((SECONDS - waitedFrom)) -gt 1 ] && echo "waited $((SECONDS - waitedFrom)) s for a JACK server slot"
    export JACK_DEFAULT_SERVER="tamborel-jack-slot-$jackSlot"
}

# jackd's output given without its banner and its overruns (a loaded machine makes many): its
# first lines (why it could not start, such as the server limit, comes early) and its last ones,
# indented.
jackOutputEnds() {
    grep -Ev '^(jackdmp [0-9.]+|Copyright [0-9]|jackdmp comes with|This is free software|under certain conditions|JackTimedDriver::Process XRun)' \
        | awk '{ line[NR] = $0 } END { for (i = 1; i <= NR; i++) if (i <= 8 || i > NR - 8) print "    " line[i]; else if (i == 9) print "    ..." }'
}

# The output of one start of the server in jackd.log, its ends (jackOutputEnds).
#   jackStartOutput <attempt>
jackStartOutput() {
    sed -n "/^--- start $1\$/,/^--- start /p" jackd.log | sed '1d; /^--- start /d' | jackOutputEnds
}

# Ends the server once the test that started it has ended, however it ended: the test's process is
# JACK_SERVER_OWNER when the test exported it, or the shell that sourced this file. The server and
# this watch run in sessions of their own, out of reach of a kill of the test's process group (a
# test's limit), so that the server is asked to end (TERM) and leaves jack2's count. Ends by itself
# with the server.
#   watchJackServer <server pid>
watchJackServer() {
    local server="$1" owner="${JACK_SERVER_OWNER:-$$}"
    setsid bash -c '
        while kill -0 "$1" 2>/dev/null && kill -0 "$2" 2>/dev/null; do sleep 1; done
        kill -TERM "$2" 2>/dev/null
        for _ in $(seq 150); do kill -0 "$2" 2>/dev/null || exit 0; sleep 0.1; done
        kill -KILL "$2" 2>/dev/null' watch "$owner" "$server" < /dev/null > /dev/null 2>&1 &
}

# Starts the server in the script's slot (claimed first, waiting for one if none was), until it
# takes clients. On a loaded machine jackd may fail to start ("Cannot start thread",
# "JackServer::Start() failed") or meet servers that other programs started outside the slots
# ("Too many servers already active") and exit at once: it is started again after a pause, for as
# long as the bound allows, with the reason each time. Bounds in seconds: for a slot and the
# starts, and for a started server to answer.
#   startJackServer <period in frames> [<bound> [<answer bound>]]
startJackServer() {
    local period="$1" bound="${2:-300}" answerBound="${3:-120}" attempt=0 pid status pause=1 answerUntil
    local until=$((SECONDS + bound))
    claimJackSlot "$bound" || return 1
    while :; do
        attempt=$((attempt + 1))
        echo "--- start $attempt" >> jackd.log
        setsid jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "$period" >> jackd.log 2>&1 < /dev/null &
        pid=$!
        watchJackServer "$pid"
        answerUntil=$((SECONDS + answerBound))
        while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$answerUntil" ]; do
            if timeout 10 jack_lsp >/dev/null 2>&1; then
                pids+=("$pid")
                return 0
            fi
            sleep 0.2
        done
        if kill -0 "$pid" 2>/dev/null; then
            pids+=("$pid")
            fail "the JACK server ran but took no client within $answerBound s; its output:"
            jackStartOutput "$attempt"
            return 1
        fi
        wait "$pid"
        status=$?
        echo "the JACK server did not start (attempt $attempt, exit status $status):"
        jackStartOutput "$attempt"
        if [ "$SECONDS" -ge "$until" ]; then
            fail "the JACK server did not start in $attempt attempts within $bound s"
            return 1
        fi
        sleep "$pause"
        [ "$pause" -ge 8 ] || pause=$((pause * 2))
    done
}

# The processes that hold the slots' lock files, for a reason that names them.
jackSlotHolders() {
    local pid holders=""
    for pid in $(find /proc/[0-9]*/fd -maxdepth 1 -lname "$jackSlotFolder/slot-*" 2>/dev/null | cut -d/ -f3 | sort -u); do
        holders+="$pid $(tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | cut -c1-100); "
    done
    echo "${holders:-not known}"
}
