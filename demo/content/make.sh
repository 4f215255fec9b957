#!/usr/bin/env bash
# Rebuilds the demo content from its sources and packs it for the demo back end:
#   demo/content/make.sh [BUNDLE ...]     (default: every bundle folder here)
# Models come from models/make_models.py and sounds from sounds/make_sounds.py (those a bundle
# uses are made again first), then pack.sh packs the folder. BUILD_DIR (default build/default) holds the vestro-bundle tool.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../../build/default}
bundles=("$@")
[ ${#bundles[@]} -gt 0 ] || bundles=($(cd "$here" && ls -d */ | tr -d / | grep -v '^models$' | grep -v '^sounds$'))
for b in "${bundles[@]}"; do
    [ -f "$here/$b/manifest.json" ] || { echo "make.sh: no bundle folder $b" >&2; exit 1; }
    for model in $(python3 "$here/models/make_models.py" --for "$b"); do
        python3 "$here/models/make_models.py" "$model"
    done
    for sound in $(python3 "$here/sounds/make_sounds.py" --for "$b"); do
        python3 "$here/sounds/make_sounds.py" "$sound"
    done
    "$here/pack.sh" "$build" "$b"
done
