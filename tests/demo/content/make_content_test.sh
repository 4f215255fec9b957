#!/usr/bin/env bash
# The demo content's pipeline, run as a maker runs it, on a copy of the sources and their outputs:
# 1. made again from its sources, every model, sound, print, the dataset and every bundle's
#    contents come out as committed (a source changed without its outputs rebuilt shows here);
# 2. a changed sound rebuilds that sound and its bundle with one command, and nothing else.
#   tests/demo/content/make_content_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$(realpath "$1") build=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "make_content_test: $*" >&2; exit 1; }
outputs=(demo/content demo/backend/bundles app/data/StreamingAssets/VestroPlus app/data/StreamingAssets/Trackset)
for path in "${outputs[@]}"; do
    mkdir -p "$work/tree/$(dirname "$path")"
    cp -a "$src/$path" "$work/tree/$path"
done
make() {
    BUILD_DIR=$build "$work/tree/demo/content/make.sh" "$@" >"$work/make.log" 2>&1 ||
        { cat "$work/make.log" >&2; fail "make.sh $* failed"; }
}
# Every file's checksum, bundles by their entries (an archive's own bytes may carry older dates).
listing() {
    (cd "$1" && find "${outputs[@]}" -type f ! -path 'demo/backend/bundles/*' -print0 | sort -z |
        xargs -0 sha1sum)
    python3 - "$1/demo/backend/bundles" <<'PY'
import hashlib, os, sys, zipfile
folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    path = os.path.join(folder, name)
    if not zipfile.is_zipfile(path):  # a placeholder the back end serves as it is
        print(hashlib.sha1(open(path, "rb").read()).hexdigest(), "bundle", name, "-")
        continue
    with zipfile.ZipFile(path) as z:
        for entry in sorted(z.namelist()):
            print(hashlib.sha1(z.read(entry)).hexdigest(), "bundle", name, entry)
PY
}

make
listing "$src" >"$work/committed.txt"
listing "$work/tree" >"$work/made.txt"
diff "$work/committed.txt" "$work/made.txt" >"$work/diff.txt" ||
    { cat "$work/diff.txt" >&2; fail "the sources make other files than those committed: run demo/content/make.sh"; }

sed -i 's/chirp(520, 700, 0.14)/chirp(540, 720, 0.14)/' "$work/tree/demo/content/sounds/make_sounds.py"
grep -q 'chirp(540, 720' "$work/tree/demo/content/sounds/make_sounds.py" || fail "the greeting's source changed shape"
make the_merry_eggling
listing "$work/tree" >"$work/remade.txt"
changed=$({ diff "$work/made.txt" "$work/remade.txt" || true; } | grep '^>' | awk '{print $3 == "bundle" ? $4 "/" $5 : $3}' | sort -u |
    tr '\n' ' ')
[ "$changed" = "demo/content/sounds/make_sounds.py demo/content/the_merry_eggling/sounds/hello.wav the_merry_eggling/sounds/hello.wav " ] ||
    fail "a changed greeting changed: '$changed' (expected the source, the sound and its place in the bundle only)"
"$build/tools/bundle/vestro-bundle" inspect "$work/tree/demo/backend/bundles/the_merry_eggling" >"$work/inspect.txt" 2>&1 ||
    { cat "$work/inspect.txt" >&2; fail "the rebuilt bundle does not load"; }
grep -q 'Eggling  \[SphereCollider, AudioSource\]' "$work/inspect.txt" || fail "the rebuilt bundle has no greeting"
echo "make_content_test: the content makes what is committed; a changed sound rebuilt its bundle only"
