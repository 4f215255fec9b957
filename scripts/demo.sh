#!/usr/bin/env bash
# The demo: the real desktop player against the reference back end, with a camera feed made from a
# print. It goes through start-up, language, catalogue, a product and the AR view, where the print
# is recognised and its content downloaded, cached and placed; then it starts again and takes the
# content from the cache. In a window when there is a display, headless otherwise.
#   scripts/demo.sh [OUTPUT_FOLDER]     (default build/demo/<date-time>; kept)
# The folder gets demo.mp4 and demo_again.mp4 (the two starts), a PNG per stage, the character
# prints' captures (characters/), the game prints' captures (games/, each game mid-round) and the logs. With VESTRO_DEMO_README=1
# the README's pictures (docs/demo/) are made again from this run, small.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BIN=${VESTRO_BUILD:-build/default}
for tool in "$BIN/server/vestro-backend" "$BIN/app/player/vestro" "$BIN/app/sim/vestro-sim"; do
    [ -x "$tool" ] || { echo "demo: $tool is not built (./run build)" >&2; exit 1; }
done
out=${1:-build/demo/$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
backend_pid=""
cleanup() {
    [ -n "$backend_pid" ] && kill "$backend_pid" 2>/dev/null && wait "$backend_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The camera feed: made once, again when its script or the print changes.
print=app/data/StreamingAssets/VestroPlus/Siren_Wagon_Frenzy.jpg
feed=build/demo-feed/siren_wagon_frenzy.mp4
if [ ! -s "$feed" ] || [ "$feed" -ot scripts/make_demo_feed.sh ] || [ "$feed" -ot "$print" ]; then
    echo "demo: making the camera feed from $print (once)"
    mkdir -p "$(dirname "$feed")"
    scripts/make_demo_feed.sh "$print" "$feed.part.mp4" 150 || { echo "demo: no camera feed" >&2; exit 1; }
    mv "$feed.part.mp4" "$feed"
fi

# The back end on a free loopback port, its bodies slowed so that a download's progress shows; fresh
# keys per run, living only in the two processes' environments.
export VESTRO_ACCESS_KEY="_$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
export VESTRO_LOCATION_KEY="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
"$BIN/server/vestro-backend" --data demo/backend --port 0 --rate-limit 10000 >"$out/backend.log" 2>&1 &
backend_pid=$!
url=""
for _ in $(seq 200); do
    url=$(head -n 1 "$out/backend.log" 2>/dev/null || true)
    [[ $url == http* ]] && break
    sleep 0.05
done
[[ $url == http* ]] || { echo "demo: vestro-backend did not start:" >&2; cat "$out/backend.log" >&2; exit 1; }
echo "demo: vestro-backend on $url serves demo/backend"

export VESTRO_CATALOGUE_URL=$url VESTRO_SIGNED_URL_SERVICE="${url}api/v2/getFileSignedUrl" VESTRO_PROBE_URL=$url \
    VESTRO_PROBE_MARKER="http://schema.org/WebPage" VESTRO_LOCATION_URL=$url DEMO_OUT=$out
cp -r app/data "$work/data"
player() { # SCRIPT LOG SIZE [ARGS...]
    local script=$1 log=$2 size=$3
    shift 3
    "$BIN/app/player/vestro" --size "$size" --data "$work/data" --persistent "$work/home" \
        --camera "video:$ROOT/$feed" --camera-intrinsics 640x480@60 --script "$ROOT/$script" "$@" \
        >"$out/$log" 2>&1 || { tail -n 30 "$out/$log"; echo "demo: the player's run failed (log: $out/$log)" >&2; exit 1; }
    grep -E '^(ok |FAIL |Tracking |Downloading .*\((0|100)%\)|Saved Data to: |vestro: )' "$out/$log" || true
}
echo "demo: first start at 1080x1920 (start-up, language, catalogue, a product, the AR view)"
player demo/demo_tour.scenario player.log 1080x1920 --record "$out/demo.mp4"
first=$(grep -c ' GET /bundles/' "$out/backend.log" || true)
echo "demo: second start at 720x1280 (Hebrew, the catalogue, the print again: the content comes from the cache)"
player demo/demo_again.scenario player_again.log 720x1280 --record "$out/demo_again.mp4"
all=$(grep -c ' GET /bundles/' "$out/backend.log" || true)
if [ "$first" -eq 1 ] && [ "$all" -eq 1 ]; then
    echo "demo: the bundle was downloaded once, in the first start; the second took it from the cache"
else
    echo "demo: expected one bundle download in all, the back end logged $first then $all" >&2
    exit 1
fi
echo "demo: the character prints in the AR view at 1080x1920 (vestro-sim, the print's pose scripted)"
AR_SIM_FLAGS=--quiet tests/content/ar_scenario.sh "$BIN" "$out/characters" tests/characters/scenarios/*_ar.scenario \
    >"$out/characters.log" 2>&1 || { tail -n 30 "$out/characters.log"; echo "demo: a character print failed" >&2; exit 1; }
echo "demo: $(ls "$out/characters" | wc -l) captures of the character prints in $out/characters"
echo "demo: the game prints in the AR view at 1080x1920 (vestro-sim, rounds played headless)"
AR_SIM_FLAGS=--quiet tests/content/ar_scenario.sh "$BIN" "$out/games" tests/games/scenarios/*_ar.scenario \
    >"$out/games.log" 2>&1 || { tail -n 30 "$out/games.log"; echo "demo: a game print failed" >&2; exit 1; }
echo "demo: $(ls "$out/games" | wc -l) captures of the game prints in $out/games (*_midround.png mid-round)"
if [ "${VESTRO_DEMO_README:-0}" = 1 ]; then
    mkdir -p docs/demo
    for stage in 02_main_menu 04_arabic 05_catalogue 07_product 10_ar_downloading 11_ar_placed; do
        ffmpeg -loglevel error -y -i "$out/$stage.png" \
            -vf "scale=270:-1:flags=lanczos,split[a][b];[a]palettegen=max_colors=128[p];[b][p]paletteuse" \
            "docs/demo/$stage.png"
    done
    echo "demo: the README's pictures in docs/demo are made again from this run"
fi
echo "demo: pictures, the recording and the logs are in $out"
ls "$out"
