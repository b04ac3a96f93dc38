#!/usr/bin/env python3
"""Writes tools/artbake/atlases.txt: one atlas group a level, holding what its stage draws
over and over: the parts of the level's dancers (from the skins of resources/Skeletons/Dancer.json,
parts shared with other levels included, so each level's dancers are drawn from one page), what
each slot draws over its dancer and its spotlight, the loop's dial, and the tray's card frames;
the level's own stage and tray (kept alone, '~') tell the game which level's page to draw shared
parts from.

    python3 tools/artbake/atlas_groups.py     (run again when the dancers' skins change)
"""
import json
import os
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
SLOT_PIECES = ['Art/Level/Slot_Glow.svg', 'Art/Level/Slot_Occupied.svg', 'Art/Access/Mark_bass.svg',
               'Art/Access/Mark_drums.svg', 'Art/Access/Mark_melody.svg', 'Art/Access/Mark_voice.svg',
               'Art/UI/Slot_Alone.svg', 'Art/UI/Slot_Mute.svg', 'Art/UI/Slot_Together.svg', 'Art/UI/Slot_Unmute.svg',
               'Art/UI/Loop_Center.svg', 'Art/UI/Loop_Ring.svg', 'Art/UI/Loop_Track.svg', 'Art/UI/Rec_Ring.svg',
               'Art/Cards/Lock.svg', 'Art/Cards/Video.svg'] + [
               'Art/Cards/Frame_%s%s.svg' % (f, p) for f in ('drums', 'bass', 'melody', 'voice') for p in ('', '_Placed')]


def main():
    skins = json.load(open(os.path.join(ROOT, 'resources', 'Skeletons', 'Dancer.json')))['skins']
    default = sorted({a['image'] for atts in skins.get('default', {}).values() for a in (atts or {}).values()
                      if a and a.get('image')})
    levels = {}
    for name, slots in skins.items():
        m = re.match(r'L(\d+)_', name)
        if not m:
            continue
        parts = levels.setdefault(int(m.group(1)), set())
        for atts in slots.values():
            for a in (atts or {}).values():
                if a and a.get('image'):
                    parts.add(a['image'])
    lines = ['# Written by tools/artbake/atlas_groups.py: edit that, not this.',
             '# Art a frame draws together, packed into atlas pages at each bucket it is baked at, so its quads',
             '# batch into a few draw calls (src/platform/render/BAKED_ART.md).',
             "# NAME RESOURCE_PATH... ('PATH/': every SVG under it; '~PATH': a member kept alone)"]
    for n in sorted(levels):
        own = ['~Art/Level/L%d_Stage.svg' % n, '~Art/Level/L%d_Tray.svg' % n, 'Art/Level/L%d_Spot.svg' % n]
        files = [f + '.svg' if not f.endswith('.svg') else f for f in sorted(levels[n] | set(default))]
        lines.append('stage%d %s' % (n, ' '.join(own + SLOT_PIECES + files)))
    with open(os.path.join(ROOT, 'tools', 'artbake', 'atlases.txt'), 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
