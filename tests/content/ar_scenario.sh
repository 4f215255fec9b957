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
source "$SRC/scripts/local_backend.sh"
# Slowed, so a capture can catch a download under way.
local_backend_start ar_scenario "$BIN" "$SRC/demo/backend" 40000
mkdir -p "$OUT"
AR_KEY=$backend_key url=$backend_url
export AR_KEY AR_OUT=$OUT VESTRO_APP_DATA=$SRC/app/data AR_SERVICE="${url}api/v2/getFileSignedUrl" AR_PROBE=$url

for script in "$@"; do
    export AR_HOME="$work/$(basename "$script" .scenario)"
    mkdir -p "$AR_HOME"
    [ -d "${script%.scenario}.home" ] && cp -r "${script%.scenario}.home/." "$AR_HOME/"
    "$BIN/app/sim/vestro-sim" ${AR_SIM_FLAGS:---quiet} "$script" || { echo "ar_scenario: $script failed" >&2; exit 1; }
done
