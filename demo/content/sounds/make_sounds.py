#!/usr/bin/env python3
"""Synthesises the demo content's sounds from code, no recording or sound editor needed.

    demo/content/sounds/make_sounds.py [NAME ...]     (default: every sound)
    demo/content/sounds/make_sounds.py --for BUNDLE   (names the sounds that bundle folder uses)

Each sound is computed here (Python's standard library) and written as Ogg Vorbis by ffmpeg into
the bundle folder that uses it; the same code always gives the same bytes, and a file whose bytes
would not change is left alone. They are small and committed, like the models. Change a sound here
and run the content's make.sh for that bundle to rebuild and pack it.
"""

import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 22050  # samples per second, mono


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def glide(start_hz, end_hz, seconds, attack=0.01, decay=6.0, overtone=0.25):
    """A tone sliding from start_hz to end_hz, with a quick attack, an exponential decay and a soft
    second harmonic."""
    out, phase = [], 0.0
    n = int(seconds * RATE)
    for i in range(n):
        t = i / RATE
        hz = start_hz + (end_hz - start_hz) * t / seconds
        phase += 2 * math.pi * hz / RATE
        envelope = min(1.0, t / attack) * math.exp(-decay * t) * min(1.0, (seconds - t) / 0.01)
        out.append(envelope * (math.sin(phase) + overtone * math.sin(2 * phase)) / (1 + overtone))
    return out


def hello():
    """The eggling's greeting when it appears on its print: a rising "hel-lo" of two chirps."""
    return glide(520, 700, 0.14, decay=5) + silence(0.05) + glide(660, 1180, 0.26, decay=4)


SOUNDS = {
    "eggling_hello": (hello, "the_merry_eggling/sounds/hello.ogg"),
}


def write_wav(path, samples, volume=0.7):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * volume)) * 32767)) for s in samples))


def encode(samples, target):
    """Writes the samples as Ogg Vorbis at target; False when the file already held these bytes."""
    with tempfile.TemporaryDirectory(prefix="vestro-sound-") as tmp:
        wav, ogg = os.path.join(tmp, "sound.wav"), os.path.join(tmp, "sound.ogg")
        write_wav(wav, samples)
        # bitexact: no random stream number and no encoder tag, so the bytes depend on the sound only
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", wav, "-c:a", "libvorbis",
                        "-q:a", "4", "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a", "+bitexact", ogg],
                       check=True)
        with open(ogg, "rb") as f:
            data = f.read()
    if os.path.exists(target):
        with open(target, "rb") as f:
            if f.read() == data:
                return False, len(data)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as f:
        f.write(data)
    return True, len(data)


def main(names):
    if names[:1] == ["--for"]:  # the sounds a bundle folder uses, for make.sh
        for name, (_, target) in sorted(SOUNDS.items()):
            if names[1:] and target.split("/")[0] == names[1]:
                print(name)
        return
    for name in names or sorted(SOUNDS):
        if name not in SOUNDS:
            sys.exit("make_sounds.py: no sound named %s (sounds: %s)" % (name, ", ".join(sorted(SOUNDS))))
        make, target = SOUNDS[name]
        path = os.path.join(HERE, "..", target)
        changed, size = encode(make(), path)
        print("%s: %d bytes%s" % (target, size, "" if changed else " (unchanged)"))


if __name__ == "__main__":
    main(sys.argv[1:])
