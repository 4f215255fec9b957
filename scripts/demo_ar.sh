#!/usr/bin/env bash
# The AR content road, headless: vestro-backend serves the demo bundles on loopback (slowed, so the
# progress shows); vestro-sim finds a print, shows the progress, downloads, caches and places its
# content; then the app starts again, finds the print again and loads the content from the cache.
#   scripts/demo_ar.sh [BUILD_DIR]      (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${1:-build/default}
source scripts/local_backend.sh
local_backend_start demo_ar "$BIN" demo/backend 20000
export VESTRO_DEMO_KEY=$backend_key
url=$backend_url

# The main scene with the content part hung in (until the base scene lists it itself).
mkdir -p "$work/scenes" "$work/home"
cp -r app/data/scenes/. "$work/scenes/"
jq '.parts = (((.parts // []) + ["content.part.json"]) | unique)
    | .templates |= map(select(.name != "Bundle Downloader" or has("components")))' \
    app/data/scenes/vestro.scene.json >"$work/scenes/vestro.scene.json"

export VESTRO_DEMO_HOME="$work/home" VESTRO_DEMO_SCENES="$work/scenes"
export VESTRO_DEMO_SERVICE="${url}api/v2/getFileSignedUrl" VESTRO_DEMO_PROBE="$url"
bundle_gets() { grep -c ' GET /bundles/' "$backend_log" || true; }

echo "AR demo: vestro-backend on $url serves demo/backend/bundles"
run() {
    "$BIN/app/sim/vestro-sim" "$1" >"$work/sim.log" 2>&1 || { cat "$work/sim.log"; exit 1; }
    grep -E '^(Downloading |Saved Data to: |demo: |ok |FAIL )' "$work/sim.log" || true
}
echo "-- first run: the print is found"
run demo/content/ar_road_first.scenario
first=$(bundle_gets)
echo "-- second run: the app starts again and finds the print again"
run demo/content/ar_road_again.scenario
second=$(bundle_gets)
if [ "$first" -eq 1 ] && [ "$second" -eq 1 ]; then
    echo "AR demo: one download in the first run, none in the second: the content came from the cache"
else
    echo "AR demo: expected one bundle download in all, the back end logged $second" >&2
    exit 1
fi
