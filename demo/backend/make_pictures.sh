#!/usr/bin/env bash
# Regenerates the demo catalogue's pictures (small real JPEG and PNG files) from catalogue.json.
# Needs ffmpeg (with drawtext) and python3; the pictures are committed, so only run it after
# changing the catalogue.
set -euo pipefail
cd "$(dirname "$0")"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
mkdir -p pictures
python3 - <<'PY' > /tmp/vestro-demo-pictures.txt
import json
colours = ["0x2f5d8a", "0x8a2f4e", "0x2f8a5b", "0x8a6a2f", "0x5b2f8a", "0x2f7f8a"]
for n, p in enumerate(json.load(open("catalogue.json"))["products"]):
    label = p["title"].rsplit(" ", 1)[0]
    for image in p["images"]:
        print(image, colours[n % len(colours)], label, sep="\t")
PY
while IFS=$'\t' read -r image colour label; do
    case "$image" in
    *_back.jpg) source="gradients=s=240x240:c0=$colour:c1=white:seed=7" text="$label (back)" ;;
    *.png) source="color=c=$colour:s=160x80" text="$label" ;;
    *) source="color=c=$colour:s=240x240" text="$label" ;;
    esac
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "$source" -frames:v 1 -q:v 6 \
        -vf "drawtext=fontfile=$font:text='$text':fontcolor=white:fontsize=18:x=(w-text_w)/2:y=(h-text_h)/2" \
        "pictures/$image"
done < /tmp/vestro-demo-pictures.txt
echo "$(ls pictures | wc -l) pictures in $(pwd)/pictures"
