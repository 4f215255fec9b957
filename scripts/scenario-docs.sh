#!/usr/bin/env bash
# Rewrites the command tables of docs/scenarios.md from vestro-sim's command table.
# Usage: scripts/scenario-docs.sh [BUILD_DIR]   (default build/default; vestro-sim must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
sim=${1:-build/default}/app/sim/vestro-sim
doc=docs/scenarios.md
tables=$(mktemp)
trap 'rm -f "$tables"' EXIT
"$sim" --markdown > "$tables"
awk -v tables="$tables" '
    skipping && /^<!-- end of the command table -->/ { skipping = 0 }
    !skipping { print }
    /vestro-sim --markdown/ { marked = 1 }
    marked && /-->$/ { while ((getline line < tables) > 0) print line; skipping = 1; marked = 0 }
' "$doc" > "$doc.new"
mv "$doc.new" "$doc"
echo "updated $doc"
