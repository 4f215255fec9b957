#!/usr/bin/env bash
# Packs every content folder here into the demo back end's bundles folder, named by its content
# key (the lower-case content name the signed-URL service is asked for).
#   demo/content/pack.sh [BUILD_DIR]     (default build/default)
set -euo pipefail
BUILD=$(realpath "${1:-$(dirname "$0")/../../build/default}")
cd "$(dirname "$0")"
BUNDLE_TOOL=$BUILD/tools/bundle/vestro-bundle
[ -x "$BUNDLE_TOOL" ] || { echo "pack.sh: no vestro-bundle at $BUNDLE_TOOL (build first)" >&2; exit 1; }
for dir in */; do
    key=${dir%/}
    "$BUNDLE_TOOL" pack "$key" -o "../backend/bundles/$key"
done
