#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it the way a user would meet it: its
# dependencies resolve on Debian 12, every program answers --version, and the installed player runs
# 60 frames headless from its own data (no build tree, no repository).
#   scripts/check_package.sh [BUILD_DIR]     (default build/default)
# The package is unpacked into a temporary root (dpkg -x); with VESTRO_PACKAGE_INSTALL=1, on a
# machine that may be changed (a CI runner), it is installed for real with apt-get.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$(cd "${1:-build/default}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "package: cpack in $BIN"
rm -f "$BIN"/vestro_*.deb
(cd "$BIN" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$BIN"/vestro_*.deb)
echo "package: $(basename "$deb"), $(du -h "$deb" | cut -f1)"

depends=$(dpkg-deb -f "$deb" Depends)
if [ -n "$(find /var/lib/apt/lists -name '*Packages*' -print -quit 2>/dev/null)" ]; then
    # Resolved against the archive, as a fresh machine would install it.
    apt-get install -s -q "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
    echo "package: its dependencies resolve ($(grep -c '^Inst ' "$work/apt.log" || true) packages to add here)"
else
    missing=()
    for d in $(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/|.*//; s/ //g'); do
        dpkg-query -W -f='${Status}' "$d" 2>/dev/null | grep -q "install ok installed" || missing+=("$d")
    done
    [ ${#missing[@]} -eq 0 ] || { echo "package: dependencies not installed here: ${missing[*]}"; exit 1; }
    echo "package: no package lists here; every dependency is installed on this machine"
fi

if [ "${VESTRO_PACKAGE_INSTALL:-0}" = 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >/dev/null
    root=""
    echo "package: installed with apt-get"
else
    root="$work/root"
    dpkg -x "$deb" "$root"
    echo "package: unpacked into $root"
fi
for f in usr/bin/vestro usr/share/vestro/data/scenes/vestro.scene.json usr/share/applications/vestro.desktop \
    usr/share/icons/hicolor/256x256/apps/vestro.png; do
    [ -e "$root/$f" ] || { echo "package: /$f is missing"; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$root/usr/share/applications/vestro.desktop"; fi

for program in vestro vestro-sim vestro-backend vestro-bundle vestro-dataset; do
    out=$("$root/usr/bin/$program" --version)
    [[ $out == "$program "[0-9]* ]] || { echo "package: $program --version said '$out'"; exit 1; }
done
echo "package: every program answers --version"

export HOME="$work/home"
export VESTRO_CATALOGUE_URL=http://127.0.0.1:9/ VESTRO_SIGNED_URL_SERVICE=http://127.0.0.1:9/api/v2/getFileSignedUrl \
    VESTRO_PROBE_URL=http://127.0.0.1:9/ VESTRO_PROBE_MARKER=WebPage VESTRO_LOCATION_URL=http://127.0.0.1:9/ \
    VESTRO_ACCESS_KEY=package-check VESTRO_LOCATION_KEY=package-check
"$root/usr/bin/vestro" --headless --frames 60 >"$work/run.log" 2>&1 || { cat "$work/run.log"; exit 1; }
grep -q "^vestro: stopped after 60 frames" "$work/run.log" || { cat "$work/run.log"; exit 1; }
[ -f "$HOME/.local/share/vestro/app-data/scenes/vestro.scene.json" ] ||
    { echo "package: the player did not run on a copy of its data in the persistent folder"; exit 1; }
echo "package: the installed player ran 60 frames headless ($(tail -n 1 "$work/run.log"))"
