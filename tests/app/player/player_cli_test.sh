#!/usr/bin/env bash
# The player's command line as a user meets it: --version, and the errors it reports before the first
# frame (with a non-zero exit) instead of starting or aborting: a persistent folder it can't use, and
# a camera that can't open.
#   player_cli_test.sh VESTRO WORK_FOLDER
set -uo pipefail
vestro=$1
work=$2
rm -rf "$work" && mkdir -p "$work"
export VESTRO_CATALOGUE_URL=http://127.0.0.1:9/ VESTRO_SIGNED_URL_SERVICE=http://127.0.0.1:9/api/v2/getFileSignedUrl \
    VESTRO_PROBE_URL=http://127.0.0.1:9/ VESTRO_PROBE_MARKER=WebPage VESTRO_LOCATION_URL=http://127.0.0.1:9/ \
    VESTRO_ACCESS_KEY=test-key VESTRO_LOCATION_KEY=test-key
failures=0
# expect NAME EXIT_CODE REGEX -- ARGS...: the run exits with EXIT_CODE and its output matches REGEX.
expect() {
    local name=$1 code=$2 regex=$3
    shift 4
    local out rc
    out=$("$vestro" "$@" 2>&1)
    rc=$?
    if [ "$rc" -ne "$code" ] || ! grep -Eq "$regex" <<<"$out"; then
        echo "FAIL $name: exit $rc (want $code), output:"
        sed 's/^/    /' <<<"$out"
        failures=$((failures + 1))
    elif grep -q "vestro: rendering" <<<"$out" && [ "$code" -ne 0 ]; then
        echo "FAIL $name: the error came after rendering had started"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}
touch "$work/a-file"
expect version 0 '^vestro [0-9]+\.[0-9]+\.[0-9]+$' -- --version
expect persistent-under-a-file 2 "^--persistent: cannot create the folder '$work/a-file/home': Not a directory$" -- \
    --headless --frames 5 --persistent "$work/a-file/home"
expect camera-device-missing 1 '^--camera: camera device /dev/vestro-no-such-camera: cannot be opened$' -- \
    --headless --frames 5 --persistent "$work/home" --camera v4l2:/dev/vestro-no-such-camera
expect camera-picture-missing 1 "^--camera: still image $work/none.jpg: cannot be read$" -- \
    --headless --frames 5 --persistent "$work/home" --camera "image:$work/none.jpg"
expect camera-kind-unknown 1 '^--camera: frame source "webcam0": expected v4l2:, video:, images: or image: before the path$' -- \
    --headless --frames 5 --persistent "$work/home" --camera webcam0
[ "$failures" -eq 0 ]
