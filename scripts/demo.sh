#!/usr/bin/env bash
# The demo, headless: the AR road (a print is found, its content downloaded through a signed
# address, cached and placed; then the app starts again and takes it from the cache), then the
# desktop player from the start-up scene to the main scene.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=build/default

echo "== Vestro demo 1/2: the AR content road (vestro-backend on loopback + vestro-sim)"
scripts/demo_ar.sh "$BIN"

echo "== Vestro demo 2/2: the desktop player, headless, from the start-up scene to the main scene"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r app/data "$work/data"
VESTRO_CATALOGUE_URL=http://127.0.0.1:9/ VESTRO_SIGNED_URL_SERVICE=http://127.0.0.1:9/api/v2/getFileSignedUrl \
VESTRO_PROBE_URL=http://127.0.0.1:9/ VESTRO_PROBE_MARKER=WebPage VESTRO_LOCATION_URL=http://127.0.0.1:9/ \
VESTRO_ACCESS_KEY=demo VESTRO_LOCATION_KEY=demo \
    "$BIN/app/player/vestro" --headless --frames 420 --data "$work/data" --persistent "$work/persistent" | tail -n 3
echo "== the player copied the tracking dataset to $work/persistent/Trackset and reached the main scene"
