#!/usr/bin/env bash
# Checks that includes follow the layers, from the bottom up:
#   engine/      includes only engine/ (and outside libraries)
#   platform/    includes engine/ and platform/, never an app folder or server/
#   app folders  (every other top folder but server/, tests/, bench/, fuzz/ and the non-code ones) include
#                each other, server-free, and of the engine and platform only the public headers
#                listed in scripts/layers/public-headers.txt
# Known exceptions are listed in scripts/layers/exceptions.txt. Exits 1 and names each forbidden
# include (file:line) when there is one.
# Usage: scripts/check-layers.sh [SOURCE_ROOT]
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
lists=$root/scripts/layers

# Lines of a list file without comments and blanks.
entries() { sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$1"; }

mapfile -t public < <(entries "$lists/public-headers.txt")
mapfile -t exceptions < <(entries "$lists/exceptions.txt")
not_code=" engine platform server tests bench fuzz demo docs scripts cmake build "

is_public() {
    local header=$1 p
    for p in "${public[@]}"; do
        if [[ $p == */\* ]]; then # `folder/*`: the headers directly in that folder
            local rest=${header#"${p%\*}"}
            [[ $rest != "$header" && $rest != */* ]] && return 0
        elif [[ $header == "$p" ]]; then
            return 0
        fi
    done
    return 1
}

declare -A used_exception=()
is_exception() {
    local key="$1 $2"
    for e in "${exceptions[@]}"; do
        if [[ $(echo "$e" | tr -s ' \t' ' ') == "$key" ]]; then
            used_exception[$key]=1
            return 0
        fi
    done
    return 1
}

# Why a file of this layer may not include that header, in `why` (empty: it may).
why=""
judge() { # layer header
    local layer=$1 header=$2 top=${2%%/*}
    why=""
    [[ $header == */* && -d $root/$top ]] || return 0 # a file beside it, or an outside library
    case $layer in
    engine) [[ $top == engine ]] || why="the engine includes only the engine" ;;
    platform) [[ $top == engine || $top == platform ]] || why="platform/ includes only the engine and platform/" ;;
    app)
        if [[ $top == server ]]; then
            why="app folders don't include the back end"
        elif [[ $top == engine || $top == platform ]] && ! is_public "$header"; then
            why="not a public header (scripts/layers/public-headers.txt)"
        fi
        ;;
    esac
}

failures=0
for dir in "$root"/*/; do
    top=$(basename "$dir")
    if [[ $top == engine || $top == platform ]]; then
        layer=$top
    elif [[ $not_code == *" $top "* ]]; then
        continue
    else
        layer=app
    fi
    while IFS= read -r hit; do
        file=${hit%%:*} rest=${hit#*:}
        n=${rest%%:*} line=${rest#*:}
        [[ $line =~ \"([^\"]+)\" ]] || continue
        header=${BASH_REMATCH[1]}
        judge "$layer" "$header"
        [[ -z $why ]] && continue
        rel=${file#"$root"/}
        is_exception "$rel" "$header" && continue
        echo "$rel:$n: includes \"$header\": $why"
        failures=$((failures + 1))
    done < <(grep -rnE --include='*.h' --include='*.cpp' --exclude-dir=build '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir" || true)
done

for e in "${exceptions[@]}"; do
    key=$(echo "$e" | tr -s ' \t' ' ')
    if [[ -z ${used_exception[$key]:-} ]]; then
        echo "scripts/layers/exceptions.txt: '$key' no longer happens: remove it from the list"
        failures=$((failures + 1))
    fi
done

if ((failures)); then
    echo "layers: $failures forbidden include(s)"
    exit 1
fi
echo "layers: every include follows the layers"
