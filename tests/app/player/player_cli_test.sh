#!/usr/bin/env bash
# The player's command line as a user meets it: --version; the errors it reports before the first
# frame (with a non-zero exit) instead of starting or aborting: a persistent folder it can't use, and
# a camera that can't open; what it writes of its frames (an MP4, screenshots); a script run in it.
#   player_cli_test.sh VESTRO WORK_FOLDER
set -uo pipefail
vestro=$1
work=$2
rm -rf "$work" && mkdir -p "$work"
export VESTRO_CATALOGUE_URL=http://127.0.0.1:9/ VESTRO_SIGNED_URL_SERVICE=http://127.0.0.1:9/api/v2/getFileSignedUrl \
    VESTRO_PROBE_URL=http://127.0.0.1:9/ VESTRO_PROBE_MARKER=WebPage VESTRO_LOCATION_URL=http://127.0.0.1:9/ \
    VESTRO_ACCESS_KEY=test-key VESTRO_LOCATION_KEY=test-key
failures=0
# expect NAME EXIT_CODE REGEX early|late ARGS...: the run exits with EXIT_CODE and its output matches
# REGEX; "early": before rendering starts.
expect() {
    local name=$1 code=$2 regex=$3 when=$4
    shift 4
    local out rc
    out=$("$vestro" "$@" 2>&1)
    rc=$?
    if [ "$rc" -ne "$code" ] || ! grep -Eq "$regex" <<<"$out"; then
        echo "FAIL $name: exit $rc (want $code), output:"
        sed 's/^/    /' <<<"$out"
        failures=$((failures + 1))
    elif [ "$when" = early ] && grep -q "vestro: rendering" <<<"$out"; then
        echo "FAIL $name: the error came after rendering had started"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}
touch "$work/a-file"
expect version 0 '^vestro [0-9]+\.[0-9]+\.[0-9]+$' early --version
expect persistent-under-a-file 2 "^--persistent: cannot create the folder '$work/a-file/home': Not a directory$" early \
    --headless --frames 5 --persistent "$work/a-file/home"
expect camera-device-missing 1 '^--camera: camera device /dev/vestro-no-such-camera: cannot be opened$' early \
    --headless --frames 5 --persistent "$work/home" --camera v4l2:/dev/vestro-no-such-camera
expect camera-picture-missing 1 "^--camera: still image $work/none.jpg: cannot be read$" early \
    --headless --frames 5 --persistent "$work/home" --camera "image:$work/none.jpg"
expect camera-kind-unknown 1 '^--camera: frame source "webcam0": expected v4l2:, video:, images: or image: before the path$' early \
    --headless --frames 5 --persistent "$work/home" --camera webcam0

# A recording and screenshots of a short headless run, taken from the renderer's read-back.
expect record-and-screenshots 0 "vestro: recorded [0-9]+ frames into $work/run.mp4; 3 screenshots in $work/shots" late \
    --headless --seconds 1.6 --size 270x480 --persistent "$work/home" --record "$work/run.mp4" \
    --screenshot-every 1 --screenshot-at 0.25 --screenshot-folder "$work/shots"
frames=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames,width,height \
    -of csv=p=0 "$work/run.mp4" 2>/dev/null)
if [[ $frames =~ ^270,480,([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -ge 30 ]; then
    echo "ok   the MP4 decodes: $frames"
else
    echo "FAIL the MP4 does not decode as 270x480 with 30 frames or more: '$frames'"
    failures=$((failures + 1))
fi
shots=$(ls "$work/shots" | tr '\n' ' ')
# One at the start, one at 0.25 s and one at 1 s (each a frame or two late at most).
if [[ $shots =~ ^shot_0000.0[0-9]s.png\ shot_0000.[23][0-9]s.png\ shot_0001.[01][0-9]s.png\ $ ]]; then
    echo "ok   screenshots: $shots"
else
    echo "FAIL screenshots: '$shots'"
    failures=$((failures + 1))
fi

# A script run in the player: it reaches the main scene and checks it; a failing line fails the run.
printf 'wait-scene vestro 30\nexpect-active "Canvas/Main Menu" true\ncapture %s/script.png\n' "$work" >"$work/ok.scenario"
printf 'wait-scene vestro 30\nexpect-active "Canvas/Main Menu" false\n' "$work" >"$work/fails.scenario"
expect script-passes 0 "^ok   $work/ok.scenario \(3 lines\)$" late --headless --size 270x480 --persistent "$work/home" \
    --script "$work/ok.scenario"
expect script-fails 1 '^FAIL .*fails.scenario:2: expect-active "Canvas/Main Menu" false$' late --headless \
    --size 270x480 --persistent "$work/home" --script "$work/fails.scenario"
[ -s "$work/script.png" ] || { echo "FAIL the script's capture is missing"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
