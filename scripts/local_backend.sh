# Sourced by the scripts that run the app against a vestro-backend on loopback (scripts/demo_ar.sh,
# tests/content/ar_scenario.sh). local_backend_start checks that the back end and vestro-sim are
# built, makes a work folder, and starts the back end on a free port with a fresh access key; on exit
# the back end is stopped and the work folder removed.
#   local_backend_start WHO BUILD_DIR DATA_FOLDER RATE_LIMIT_BYTES_PER_SECOND
# It sets `work` (the temporary folder), `backend_key`, `backend_url` (ends in "/") and
# `backend_log` (the back end's log, one line a request).

local_backend_start() {
    local who=$1 bin=$2 data=$3 rate=$4 tool
    for tool in "$bin/server/vestro-backend" "$bin/app/sim/vestro-sim"; do
        [ -x "$tool" ] || { echo "$who: $tool is not built" >&2; exit 1; }
    done
    work=$(mktemp -d)
    backend_pid=""
    trap local_backend_stop EXIT
    # A fresh key per run; it only ever lives in the environments of the processes that need it.
    backend_key="_$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
    backend_log=$work/backend.log
    VESTRO_ACCESS_KEY=$backend_key "$bin/server/vestro-backend" --data "$data" --port 0 --rate-limit "$rate" \
        >"$backend_log" 2>&1 &
    backend_pid=$!
    backend_url=""
    for _ in $(seq 200); do
        backend_url=$(head -n 1 "$backend_log" 2>/dev/null || true)
        [[ $backend_url == http* ]] && return 0
        sleep 0.05
    done
    echo "$who: vestro-backend did not start:" >&2
    cat "$backend_log" >&2
    exit 1
}

local_backend_stop() {
    if [ -n "$backend_pid" ]; then
        kill "$backend_pid" 2>/dev/null && wait "$backend_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
