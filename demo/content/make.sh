#!/usr/bin/env bash
# Makes the demo content from its sources and packs it for the demo back end:
#   demo/content/make.sh [BUNDLE ...]     (default: every bundle folder here)
# For each bundle: its models (models/make_models.py), its sounds (sounds/make_sounds.py), its print
# and the tracking dataset (prints/make_prints.py), then pack.sh packs the folder. The same sources
# give the same bytes, so only what a changed source makes changes. BUILD_DIR (default
# build/default, configured by `./run build`) holds the tools (vestro-bundle, vestro-dataset); they
# are built if missing.
set -euo pipefail
export PYTHONDONTWRITEBYTECODE=1 # no __pycache__ among the sources
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${BUILD_DIR:-$here/../../build/default}")
[ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ] ||
    { echo "make.sh: no build in $build (run ./run build first, or set BUILD_DIR)" >&2; exit 1; }
for tool in bundle/vestro-bundle dataset/vestro-dataset; do
    [ -x "$build/tools/$tool" ] || cmake --build "$build" --target "${tool#*/}" -j4 >/dev/null ||
        { echo "make.sh: ${tool#*/} does not build; see: cmake --build $build --target ${tool#*/}" >&2; exit 1; }
done
bundles=("$@")
if [ ${#bundles[@]} -eq 0 ]; then
    for dir in "$here"/*/; do
        [ -f "$dir/manifest.json" ] && bundles+=("$(basename "$dir")")
    done
fi
for b in "${bundles[@]}"; do
    [ -f "$here/$b/manifest.json" ] || { echo "make.sh: no bundle folder $b" >&2; exit 1; }
    echo "== $b"
    for model in $(python3 "$here/models/make_models.py" --for "$b"); do
        python3 "$here/models/make_models.py" "$model"
    done
    for sound in $(python3 "$here/sounds/make_sounds.py" --for "$b"); do
        python3 "$here/sounds/make_sounds.py" "$sound"
    done
done
python3 "$here/prints/make_prints.py" "$build/tools/dataset/vestro-dataset" "${bundles[@]}"
"$here/pack.sh" "$build" "${bundles[@]}"
