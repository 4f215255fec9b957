#!/bin/sh
# Makes the capture screens' media from scratch with the ffmpeg tool: the shutter sound of the
# screenshot, the looping how-to clip of the AR instructions and its first picture (which the
# instructions show until the clip is ready). The outputs are committed; run this after changing it.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
scenes="$here/app/data/scenes"
mkdir -p "$scenes/audio" "$scenes/video" "$scenes/pictures"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# A short bright burst of noise that fades out: a shutter's click.
ffmpeg -nostdin -v error -y -f lavfi -i "anoisesrc=d=0.15:c=white:a=0.6,highpass=f=1500,afade=t=out:st=0.01:d=0.14" \
  -ar 22050 -ac 1 -c:a pcm_s16le "$scenes/audio/shutter.wav"

# Four seconds: a print (the white card) sliding into the middle of a dark view, a frame closing
# around it, and a soft two-note chime.
video="color=c=0x1c2733:s=320x180:r=30[bg];color=c=0xf2f2f2:s=100x90:r=30[card];
[bg][card]overlay=x='min(110, -100 + 210*t)':y=45:shortest=1,
drawbox=x=100:y=35:w=120:h=110:color=0x36c2a0:t=4:enable='gte(t,1.2)',
drawtext=fontfile=$font:text='Point at the print':fontcolor=white:fontsize=18:x=(w-text_w)/2:y=150"
audio="sine=f=660:d=4,volume=0.15,afade=t=out:st=0.3:d=0.5[a];sine=f=990:d=4,volume=0.15,adelay=1200|1200,afade=t=out:st=1.5:d=0.6[b];[a][b]amix=inputs=2"
ffmpeg -nostdin -v error -y -filter_complex "$(echo "$video" | tr -d '\n')" -f lavfi -i "$audio" -t 4 \
  -c:v libx264 -preset slow -crf 30 -pix_fmt yuv420p -c:a aac -b:a 48k -ar 44100 -ac 2 \
  -movflags +faststart "$scenes/video/how_to_scan.mp4"
ffmpeg -nostdin -v error -y -ss 2 -i "$scenes/video/how_to_scan.mp4" -frames:v 1 "$scenes/pictures/how_to_scan.png"
