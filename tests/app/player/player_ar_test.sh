#!/usr/bin/env bash
# The real player end to end, the way the demo runs it: vestro-backend on loopback, a camera that sees
# a print (a still picture of it), a script that opens the AR view; the print is recognised, its
# content downloaded, cached and placed, and the run is recorded.
#   player_ar_test.sh VESTRO VESTRO_BACKEND SOURCE_DIR WORK_FOLDER
set -euo pipefail
vestro=$1
backend=$2
src=$3
work=$4
rm -rf "$work" && mkdir -p "$work"
backend_pid=""
trap '[ -n "$backend_pid" ] && kill "$backend_pid" 2>/dev/null; wait 2>/dev/null || true' EXIT

export VESTRO_ACCESS_KEY="test-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')" VESTRO_LOCATION_KEY=0123456789abcdef0123456789abcdef
"$backend" --data "$src/demo/backend" --port 0 >"$work/backend.log" 2>&1 &
backend_pid=$!
url=""
for _ in $(seq 200); do
    url=$(head -n 1 "$work/backend.log" 2>/dev/null || true)
    [[ $url == http* ]] && break
    sleep 0.05
done
[[ $url == http* ]] || { echo "vestro-backend did not start"; cat "$work/backend.log"; exit 1; }
export VESTRO_CATALOGUE_URL=$url VESTRO_SIGNED_URL_SERVICE="${url}api/v2/getFileSignedUrl" VESTRO_PROBE_URL=$url \
    VESTRO_PROBE_MARKER="http://schema.org/WebPage" VESTRO_LOCATION_URL=$url

cat >"$work/ar.scenario" <<SCRIPT
wait-scene vestro 60
seconds 1
call "Canvas/Main Menu/Header/AR Button" Button.click
call "Canvas/AR Instructions/Instruction Pages/Buttons/Skip" Button.click
wait-exists "AR View/Image Targets/Siren_Wagon_Frenzy_Unlocked/Anchor/siren_wagon_frenzy" 60
seconds 0.5
capture $work/placed.png
expect-log-match "^Saved Data to: .*siren_wagon_frenzy[\$][0-9]+z\$"
SCRIPT
cp -r "$src/app/data" "$work/data"
if ! "$vestro" --headless --size 270x480 --data "$work/data" --persistent "$work/home" \
    --camera "image:$src/app/data/StreamingAssets/VestroPlus/Siren_Wagon_Frenzy.jpg" \
    --script "$work/ar.scenario" --record "$work/run.mp4" >"$work/player.log" 2>&1; then
    tail -n 40 "$work/player.log"
    exit 1
fi
grep -E "^(ok |Tracking |vestro: recorded)" "$work/player.log"
[ "$(grep -c ' GET /bundles/siren_wagon_frenzy' "$work/backend.log")" -eq 1 ] || { echo "expected one bundle download"; exit 1; }
[ -s "$work/placed.png" ] || { echo "no capture"; exit 1; }
frames=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$work/run.mp4")
[ "$frames" -ge 10 ] || { echo "the recording holds $frames frames"; exit 1; }
echo "the recording decodes: $frames frames"
