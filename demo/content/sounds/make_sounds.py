#!/usr/bin/env python3
"""Synthesises the demo content's sounds (short tones, sweeps and noise bursts), no recordings needed.

    demo/content/sounds/make_sounds.py [NAME ...]      (default: every sound)
    demo/content/sounds/make_sounds.py --for BUNDLE    (names the sounds that bundle folder uses)

Each sound is a mono 16-bit 22050 Hz WAV written into the bundle folders that use it; they are
small and committed, so builds never need this script. Python's standard library only.
"""

import math
import os
import random
import struct
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 22050


def envelope(t, length, attack=0.01, release=0.08):
    return min(1.0, t / attack if attack else 1.0, (length - t) / release if release else 1.0)


def tone(freq_from, freq_to, length, shape="sine", volume=0.5, decay=0.0):
    """A tone gliding from freq_from to freq_to Hz (sine, square or triangle), fading by
    exp(-decay × seconds)."""
    out, phase = [], 0.0
    n = int(length * RATE)
    for i in range(n):
        t = i / RATE
        freq = freq_from + (freq_to - freq_from) * t / length
        phase += 2 * math.pi * freq / RATE
        s = math.sin(phase)
        if shape == "square":
            s = 1.0 if s >= 0 else -1.0
        elif shape == "triangle":
            s = 2 / math.pi * math.asin(s)
        out.append(volume * s * max(0.0, envelope(t, length)) * math.exp(-decay * t))
    return out


def noise(length, volume=0.4, smooth=0.0, seed=1):
    """A noise burst; smooth (0 … 1) lowers its pitch."""
    rng, out, last = random.Random(seed), [], 0.0
    n = int(length * RATE)
    for i in range(n):
        last = smooth * last + (1 - smooth) * rng.uniform(-1, 1)
        out.append(volume * last * max(0.0, envelope(i / RATE, length, 0.002, length * 0.8)))
    return out


def notes(pitches, step, shape="triangle", volume=0.45):
    """A little tune: one note per pitch (Hz), each `step` seconds."""
    out = []
    for p in pitches:
        out += tone(p, p, step, shape, volume)
    return out


def mix(*parts):
    length = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) for i in range(length)]


def hello():
    """The eggling's greeting when it appears on its print: a rising "hel-lo" of two chirps."""
    def chirp(freq_from, freq_to, length):
        return mix(tone(freq_from, freq_to, length, "sine", 0.45, decay=5),
                   tone(2 * freq_from, 2 * freq_to, length, "sine", 0.1, decay=5))
    return chirp(520, 700, 0.14) + [0.0] * int(0.05 * RATE) + chirp(660, 1180, 0.26)


C5, E5, G5, C6, A4, F4, D4 = 523.3, 659.3, 784.0, 1046.5, 440.0, 349.2, 293.7

SOUNDS = {
    # The ball-throwing game: Ac 0 … 4 and the throw itself.
    "click": (lambda: tone(1200, 900, 0.06, "square", 0.25), ["ball_throw/sounds/click.wav"]),
    "goal": (lambda: notes([C5, E5, G5, C6], 0.09), ["ball_throw/sounds/goal.wav"]),
    "miss": (lambda: tone(400, 180, 0.35, "triangle"), ["ball_throw/sounds/miss.wav"]),
    "arrive": (lambda: noise(0.12, 0.5, 0.6, seed=3), ["ball_throw/sounds/arrive.wav"]),
    "whistle": (lambda: mix(tone(2100, 2300, 0.5, "sine", 0.35), tone(2150, 2350, 0.5, "sine", 0.1)),
                ["ball_throw/sounds/whistle.wav"]),
    "throw": (lambda: noise(0.25, 0.35, 0.85, seed=5), ["ball_throw/sounds/throw.wav"]),
    # The shooters: shots, enemy shots, the round's win and loss.
    "laser": (lambda: tone(1800, 300, 0.15, "square", 0.2),
              ["rockets_wonder/sounds/laser.wav", "astronaut_climbing/sounds/laser.wav"]),
    "enemy_laser": (lambda: tone(700, 200, 0.18, "square", 0.15),
                    ["rockets_wonder/sounds/enemy_laser.wav", "astronaut_climbing/sounds/enemy_laser.wav"]),
    # Ends of rounds, races and duels.
    "win": (lambda: notes([C5, E5, G5, C6, G5, C6], 0.11),
            ["rockets_wonder/sounds/win.wav", "astronaut_climbing/sounds/win.wav", "runner_race/sounds/win.wav",
             "snowman_duel/sounds/win.wav"]),
    "lose": (lambda: notes([G5 / 2, F4, D4 * 1.2, D4], 0.16, "square", 0.25),
             ["rockets_wonder/sounds/lose.wav", "astronaut_climbing/sounds/lose.wav", "runner_race/sounds/lose.wav",
              "snowman_duel/sounds/lose.wav"]),
    "draw": (lambda: notes([A4, A4], 0.15), ["snowman_duel/sounds/draw.wav"]),
    "hit": (lambda: noise(0.15, 0.5, 0.3, seed=7), ["runner_race/sounds/hit.wav"]),
    # The characters.
    "eggling_hello": (hello, ["the_merry_eggling/sounds/hello.wav"]),
}


def write_wav(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def main(names):
    if names[:1] == ["--for"]:  # the sounds a bundle folder uses, for make.sh
        for name, (_, targets) in sorted(SOUNDS.items()):
            if names[1:] and any(t.split("/")[0] == names[1] for t in targets):
                print(name)
        return
    for name in names or sorted(SOUNDS):
        if name not in SOUNDS:
            sys.exit("make_sounds.py: no sound named %s (sounds: %s)" % (name, ", ".join(sorted(SOUNDS))))
        make, targets = SOUNDS[name]
        samples = make()
        for target in targets:
            path = os.path.join(HERE, "..", target)
            if not os.path.isdir(os.path.dirname(os.path.dirname(path))):
                continue  # that bundle folder is not here
            write_wav(path, samples)
            print("%s: %d bytes" % (target, os.path.getsize(path)))


if __name__ == "__main__":
    main(sys.argv[1:])
