#!/usr/bin/env bash
# Runs AR-view scenario scripts through vestro-sim against a vestro-backend on loopback that serves
# the demo bundles: the app's own scenes and data, a fresh home folder per script, captures kept.
#   tests/content/ar_scenario.sh BUILD_DIR OUT_DIR SCRIPT...
# Scripts see AR_HOME (their home folder), AR_OUT (where captures go), VESTRO_APP_DATA, AR_SERVICE,
# AR_PROBE and AR_KEY. A folder NAME.home beside NAME.scenario is copied into its home first.
set -euo pipefail
BIN=$1 OUT=$2
shift 2
SRC=$(cd "$(dirname "$0")/../.." && pwd)
for tool in "$BIN/server/vestro-backend" "$BIN/app/sim/vestro-sim"; do
    [ -x "$tool" ] || { echo "ar_scenario: $tool is not built" >&2; exit 1; }
done
mkdir -p "$OUT"
work=$(mktemp -d)
backend_pid=""
cleanup() {
    [ -n "$backend_pid" ] && kill "$backend_pid" 2>/dev/null && wait "$backend_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

AR_KEY="_$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
# Slowed, so a capture can catch a download under way.
VESTRO_ACCESS_KEY=$AR_KEY "$BIN/server/vestro-backend" --data "$SRC/demo/backend" --port 0 --rate-limit 40000 \
    >"$work/backend.log" 2>&1 &
backend_pid=$!
url=""
for _ in $(seq 200); do
    url=$(head -n 1 "$work/backend.log" 2>/dev/null || true)
    [[ $url == http* ]] && break
    sleep 0.05
done
[[ $url == http* ]] || { echo "ar_scenario: vestro-backend did not start:" >&2; cat "$work/backend.log" >&2; exit 1; }
export AR_KEY AR_OUT=$OUT VESTRO_APP_DATA=$SRC/app/data AR_SERVICE="${url}api/v2/getFileSignedUrl" AR_PROBE=$url

for script in "$@"; do
    export AR_HOME="$work/$(basename "$script" .scenario)"
    mkdir -p "$AR_HOME"
    [ -d "${script%.scenario}.home" ] && cp -r "${script%.scenario}.home/." "$AR_HOME/"
    "$BIN/app/sim/vestro-sim" ${AR_SIM_FLAGS:---quiet} "$script" || { echo "ar_scenario: $script failed" >&2; exit 1; }
done
