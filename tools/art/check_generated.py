#!/usr/bin/env python3
"""Runs the fast generators into a temporary folder and fails if any file they write differs from
the committed one under resources/, so a hand edit of a generated file is caught, or if
resources/.gitattributes does not mark a file it writes as generated.

    python3 tools/art/check_generated.py

gen_level_art.py is left out: it builds a C++ tool and takes far longer. The music recipes'
composer (tools/beatrender/compose.py) is checked too; it takes well under a second.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(os.path.dirname(os.path.dirname(HERE)), "resources")
GENERATORS = [os.path.join(HERE, g) for g in ("gen_screens.py", "gen_level_templates.py", "gen_rooms.py",
                                                "gen_progression_art.py", "gen_characters.py",
                                                "gen_access.py")]
GENERATORS.append(os.path.join(os.path.dirname(HERE), "beatrender", "compose.py"))


def listed_as_generated():
    """The files resources/.gitattributes marks as generated."""
    listed = set()
    with open(os.path.join(RES, ".gitattributes"), encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#") and "linguist-generated=true" in line:
                listed.add(line.split()[0].replace("[[:space:]]", " "))
    return listed


def main():
    bad = []
    listed = listed_as_generated()
    for path in GENERATORS:
        gen = os.path.basename(path)
        with tempfile.TemporaryDirectory() as out:
            env = dict(os.environ, LOOPROOM_ART_OUT=out)
            subprocess.run([sys.executable, path], env=env, check=True, stdout=subprocess.DEVNULL)
            for dirpath, _, names in os.walk(out):
                for n in names:
                    rel = os.path.relpath(os.path.join(dirpath, n), out)
                    if rel not in listed:
                        bad.append(f"{gen}: resources/{rel} is not marked generated in resources/.gitattributes")
                    committed = os.path.join(RES, rel)
                    with open(os.path.join(dirpath, n), "rb") as f:
                        made = f.read()
                    if not os.path.exists(committed):
                        bad.append(f"{gen}: resources/{rel} is not committed")
                        continue
                    with open(committed, "rb") as f:
                        if f.read() != made:
                            bad.append(f"{gen}: resources/{rel} differs from what it writes")
    for line in bad:
        print(line)
    if bad:
        print("Edit the generator and rerun it instead of editing its output.")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
