#!/usr/bin/env python3
"""Regenerates every character rig and its part SVGs under resources/.

    python3 tools/art/gen_characters.py

The output is committed: it is the art source the game loads. Edit the generators, not the
generated files.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import rigkit  # noqa: E402
import gen_dancer  # noqa: E402
import gen_player  # noqa: E402
import gen_pets  # noqa: E402
import gen_title  # noqa: E402

GENERATORS = [gen_dancer, gen_player, gen_pets, gen_title]


def main():
    for g in GENERATORS:
        g.generate()
    # Only folders these generators own are swept of stale files; other rigs may live beside ours.
    rigkit.write_all(["Art/Characters/Dancer", "Art/Characters/Player", "Art/Characters/Pets",
                      "Art/Title", "Skeletons/Beats"])
    print(f"wrote {len(rigkit._files)} files")


if __name__ == "__main__":
    main()
