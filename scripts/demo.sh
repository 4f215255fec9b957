#!/usr/bin/env bash
# The demo: runs the scenario tours headless and says what each did.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=build/default
echo "Vestro demo: headless scenario tours through vestro-sim"
shopt -s nullglob
scripts=(tests/app/sim/scenarios/*.scenario)
"$BIN/app/sim/vestro-sim" "${scripts[@]}"
