#!/usr/bin/env bash
# Packs every content folder here into the demo back end's bundles folder, named by its content
# key (the lower-case content name the signed-URL service is asked for).
#   demo/content/pack.sh [BUILD_DIR [BUNDLE ...]]     (default build/default, every bundle folder)
set -euo pipefail
BUILD=$(realpath "${1:-$(dirname "$0")/../../build/default}")
cd "$(dirname "$0")"
BUNDLE_TOOL=$BUILD/tools/bundle/vestro-bundle
[ -x "$BUNDLE_TOOL" ] || { echo "pack.sh: no vestro-bundle at $BUNDLE_TOOL (build first)" >&2; exit 1; }
shift || true
keys=("$@")
if [ ${#keys[@]} -eq 0 ]; then
    for dir in */; do
        [ -f "$dir/manifest.json" ] && keys+=("${dir%/}") # models/ holds the model sources, not a bundle
    done
fi
for key in "${keys[@]}"; do
    "$BUNDLE_TOOL" pack "$key" -o "../backend/bundles/$key"
done
