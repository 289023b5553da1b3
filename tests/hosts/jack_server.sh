# Sourced by the host scripts that need a JACK server of their own (dummy backend, the server named
# by JACK_DEFAULT_SERVER) and end what they started by its id. startJackServer uses the caller's
# fail function and pids array and logs to jackd.log in the current folder.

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

# On a loaded machine jackd may fail to start ("Cannot start thread", "JackServer::Start() failed")
# and exit at once: it is started again, a few times at most, with the reason each time.
#   startJackServer <period in frames>
startJackServer() {
    local period="$1" attempt pid status
    for attempt in $(seq 5); do
        echo "--- start $attempt" >> jackd.log
        jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "$period" >> jackd.log 2>&1 &
        pid=$!
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            if timeout 2 jack_lsp >/dev/null 2>&1; then
                pids+=("$pid")
                return 0
            fi
            sleep 0.2
        done
        if kill -0 "$pid" 2>/dev/null; then
            pids+=("$pid")
            fail "timed out waiting for the JACK server"
            return 1
        fi
        wait "$pid"
        status=$?
        echo "the JACK server did not start (attempt $attempt, exit status $status):"
        sed -n "/^--- start $attempt\$/,\$p" jackd.log | tail -n +2 | tail -5 | sed 's/^/    /'
    done
    fail "the JACK server did not start in 5 attempts"
    return 1
}
