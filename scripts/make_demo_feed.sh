#!/usr/bin/env bash
# A camera feed for the demo, made from a print picture: a 640x480 video in which the print comes in,
# moves, turns and tilts (squeezed as if seen from the side), leaves and comes back, in a 20-second
# cycle repeated for the whole length.
#   scripts/make_demo_feed.sh PRINT.jpg OUT.mp4 [SECONDS]      (default 150)
set -euo pipefail
print=$1
out=$2
seconds=${3:-150}
[ -f "$print" ] || { echo "make_demo_feed: no print picture $print" >&2; exit 1; }

# Where the print is in its cycle: T seconds. Off to the right, in (2-4 s), around the middle
# (4-12 s), out to the left (12-14 s), gone (14-16 s), back in from the left (16-18 s), still.
T='mod(t,20)'
x="if(lt($T,2),W+10,if(lt($T,4),W-($T-2)/2*(W+w)/2,if(lt($T,12),(W-w)/2+60*sin(1.1*($T-4)),\
if(lt($T,14),(W-w)/2-($T-12)/2*(W+w)/2,if(lt($T,16),-w-10,if(lt($T,18),-w+($T-16)/2*(W+w)/2,(W-w)/2))))))"
y="(H-h)/2+25*sin(1.7*$T)"
ffmpeg -loglevel error -y -f lavfi -i "color=c=0x5d646e:s=640x480:r=15" -loop 1 -framerate 15 -i "$print" \
    -filter_complex "[1]scale=300:-1,format=rgba,scale=w='iw*(0.78+0.22*cos(0.9*t))':h=ih:eval=frame,\
rotate=a='0.3*sin(0.7*t)':ow='hypot(iw,ih)':oh=ow:c=none[p];[0][p]overlay=x='$x':y='$y':shortest=1,format=yuv420p" \
    -t "$seconds" -c:v libx264 -preset veryfast -crf 28 "$out"
