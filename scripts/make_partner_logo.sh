#!/bin/sh
# Draws the partner logo the AR view shows while a partner's print is in view (app/data/scenes/
# pictures/logo_morvik.png, committed; run this after changing it): the name in white on a deep
# green badge with a gold frame and rule (no other words: a picture is not translated).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/app/data/scenes/pictures/logo_morvik.png"
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
ffmpeg -nostdin -v error -y -f lavfi -i "color=c=0x14463a:s=600x300" -frames:v 1 -vf "
drawbox=x=12:y=12:w=576:h=276:color=0xf2be32:t=4,
drawtext=fontfile=$bold:text='MORVIK':fontcolor=white:fontsize=104:x=(w-text_w)/2:y=78,
drawbox=x=150:y=218:w=300:h=6:color=0xf2be32:t=fill" \
  "$out"
echo "wrote $out"
