#!/usr/bin/env python3
"""Makes the demo content's prints and the tracking dataset the app recognises them by.

    demo/content/prints/make_prints.py TOOL [BUNDLE ...]   (default: every print)

TOOL is the vestro-dataset program. A bundle's print is the picture the app packages in
app/data/StreamingAssets/VestroPlus/NAME.jpg, NAME being the bundle's content name (the bundle
folder is its lower-case form); its dataset target is NAME_Unlocked. A generated print (a seed
below) is drawn again with `vestro-dataset print`; a drawn one is the picture itself, its own
source. Then the dataset (StreamingAssets/Trackset) is built again from every print there: those
of PRINTS in its order, then any other picture in the folder by name, all printed 24 cm wide. The
same prints always give the same dataset, and its files are only replaced where their bytes differ,
so it changes when a print did (never merge a dataset by hand: run this on the merged prints).
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
STREAMING = os.path.normpath(os.path.join(HERE, "..", "..", "..", "app", "data", "StreamingAssets"))
PICTURES = os.path.join(STREAMING, "VestroPlus")
DATASET = os.path.join(STREAMING, "Trackset")
WIDTH_CM = "24"

# In the dataset's order; a new print goes at the end. (name, seed, width, height): seed None
# for a drawn picture.
PRINTS = [
    ("Siren_Wagon_Frenzy", None, 0, 0),
    ("Rocket", None, 0, 0),
    ("The_Merry_Eggling", None, 0, 0),
    ("Rockets_Wonder", 47, 320, 400),
    ("Runner_Race", 53, 320, 400),
    ("Ball_Throw", 59, 320, 400),
    ("Snowman_Duel", 61, 320, 400),
    ("Astronaut_Climbing", 67, 320, 400),
    ("Tap_Friends", 71, 320, 400),
    ("Dino_Trail", 73, 320, 400),
    ("Bird_Garden", 79, 320, 400),
    ("Grumpy_Giant", 97, 320, 400),
    ("Spin_Kitty", 101, 320, 400),
    ("Dino_Family", 103, 320, 400),
    ("Dino_Park", 107, 320, 400),
    ("Toy_Car", 109, 320, 400),
    ("Moon_Rover", 113, 320, 400),
]


def run(command):
    """Runs a tool quietly (no progress bars); its own output is shown when it fails."""
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("make_prints.py: %s failed:\n%s%s" % (" ".join(command), done.stdout, done.stderr))


def draw(tool, name, seed, width, height):
    """Draws a generated print again; True when its picture changed."""
    target = os.path.join(PICTURES, name + ".jpg")
    with tempfile.TemporaryDirectory(prefix="vestro-print-") as tmp:
        drawn = os.path.join(tmp, name + ".jpg")
        run([tool, "print", "--seed", str(seed), "--width", str(width), "--height", str(height), "-o", drawn])
        if os.path.exists(target) and filecmp.cmp(drawn, target, shallow=False):
            return False
        shutil.copyfile(drawn, target)
    return True


def build_dataset(tool):
    """Builds the dataset from every print; its files are replaced only where their bytes differ."""
    known = [p[0] + ".jpg" for p in PRINTS]
    pictures = [f for f in known if os.path.exists(os.path.join(PICTURES, f))]
    pictures += sorted(f for f in os.listdir(PICTURES)
                       if f.lower().endswith((".jpg", ".jpeg", ".png")) and f not in known)
    with tempfile.TemporaryDirectory(prefix="vestro-dataset-") as tmp:
        command = [tool, "build"] + [os.path.join(PICTURES, f) for f in pictures]
        for f in pictures:
            command += ["--name", os.path.splitext(f)[0] + "_Unlocked"]
        run(command + ["--width-cm", WIDTH_CM, "-o", tmp])
        changed = []
        for f in sorted(os.listdir(tmp)):
            target = os.path.join(DATASET, f)
            if not os.path.exists(target) or not filecmp.cmp(os.path.join(tmp, f), target, shallow=False):
                shutil.copyfile(os.path.join(tmp, f), target)
                changed.append(f)
    print("dataset %s: %d prints, %s" % (os.path.relpath(DATASET), len(pictures),
                                         "rebuilt: " + ", ".join(changed) if changed else "unchanged"))


def main(args):
    if not args:
        sys.exit(__doc__)
    tool, bundles = args[0], args[1:]
    by_bundle = {p[0].lower(): p for p in PRINTS}
    for bundle in bundles:
        if bundle not in by_bundle:
            print("make_prints.py: no print for %s (add it to PRINTS in %s)" % (bundle, __file__), file=sys.stderr)
    chosen = [by_bundle[b] for b in bundles if b in by_bundle] if bundles else PRINTS
    for name, seed, width, height in chosen:
        picture = os.path.join(PICTURES, name + ".jpg")
        if seed is not None:
            changed = draw(tool, name, seed, width, height)
        elif not os.path.exists(picture):
            sys.exit("make_prints.py: the drawn print %s is missing" % picture)
        else:
            changed = False
        print("print %s%s" % (os.path.relpath(picture), "" if changed else " (unchanged)"))
    if chosen:
        build_dataset(tool)


if __name__ == "__main__":
    main(sys.argv[1:])
