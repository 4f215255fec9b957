#!/bin/bash
# Writes the packaged catalogue copies (app/data/StreamingAssets/Resources) from a running back end
# on the demo catalogue, under the names the app's loaders look them up by:
#   make_packaged_snapshot.sh BACKEND_URL OUT_DIR
# Start the back end with --public-url http://127.0.0.1:8080/ so the picture addresses inside the
# records are the ones the desktop player's default deployment uses.
set -euo pipefail
base=$1
out=$2
mkdir -p "$out"

get() { curl -sf "$base$1" -o "$out/$2"; }
cached() { local n=${1//jpg/pent}; echo "${n//png/pent}"; }

for brand in 1 2; do
  get "api/categories?brand=$brand" "CategoriesIDb$brand.txt"
  categories=("" $(curl -sf "${base}api/categories?brand=$brand" | sed 's/\$\^\$/\n/g' | sed -n 's/\$#\$.*//p'))
  for c in "${categories[@]}"; do
    get "api/productIds?category=$c&brand=$brand" "AllProductId${c}b$brand.txt"
    get "api/productsCount?category=$c&brand=$brand" "productsCount${c}b$brand.txt"
    get "api/products?limit=&offset=&category=$c&brand=$brand" "AllDatacat${c}b$brand.txt"
    count=$(cat "$out/productsCount${c}b$brand.txt")
    for ((page = 0; page * 10 < count; page++)); do
      get "api/products?limit=10&offset=$((page * 10))&category=$c&brand=$brand" "AllData${page}cat${c}b$brand.txt"
    done
  done
done
# The daily-refresh loader's names: no brand, offset = page number.
get "api/categories" "CategoriesID.txt"
get "api/productIds?category=" "AllProductId.txt"
get "api/productsCount?category=" "productsCount.txt"
get "api/products?limit=10&offset=0&category=" "AllData0cat.txt"

# Tiles: the listed name (after a failed download) and the cached JPEG name (offline), per product.
# Details: the record per product and its pictures as cached JPEGs in Product/ itself.
sed 's/\$\^\$/\n/g' "$out/AllDatacatb1.txt" "$out/AllDatacatb2.txt" | while IFS= read -r record; do
  [ -z "$record" ] && continue
  IFS=$'\t' read -r id image < <(echo "$record" | awk -F'\\$#\\$' '{print $1 "\t" $4}')
  mkdir -p "$out/Product/$id"
  curl -sf "${base}pictures/$image" -o "$out/Product/$id/$image"
  ffmpeg -nostdin -loglevel error -y -i "$out/Product/$id/$image" -f image2 -c:v mjpeg -q:v 5 "$out/Product/$id/$(cached "$image")"
  get "api/productDetail/$id" "Product/$id/${id}data.txt"
  pictures=$(awk -F'\\$#\\$' '{print $7}' "$out/Product/$id/${id}data.txt" | sed 's/\$\*\$/\n/g')
  for p in $pictures; do
    curl -sf "${base}pictures/$p" -o "/tmp/snapshot_$$"
    ffmpeg -nostdin -loglevel error -y -i "/tmp/snapshot_$$" -f image2 -c:v mjpeg -q:v 5 "$out/Product/$(cached "$p")"
  done
done
rm -f "/tmp/snapshot_$$"
