"""Small helpers shared by the character generators: SVG snippets, rig and animation builders.

Units: rigs are in world units (1 unit = 100 px at the 1080 x 1920 reference screen); part SVGs
are drawn in px at that scale, so a part of 80 x 76 px is a 0.80 x 0.76 unit attachment.
"""
import json
import math
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RES = os.path.join(ROOT, "resources")
# Generated files go here; inputs are always read from RES. Set to check the generators without
# touching resources/.
OUT = os.environ.get("LOOPROOM_ART_OUT") or RES

OUTLINE = "#3b2d4f"
STROKE = 4.5

_files = {}


def put(relpath, text):
    """Registers a generated file (path relative to resources/). Same path twice must match."""
    old = _files.get(relpath)
    if old is not None and old != text:
        raise ValueError("two different contents for " + relpath)
    _files[relpath] = text
    return relpath


def write_files(files):
    """Writes each file of {path relative to resources/: text} whose text changed; returns the
    normalised full paths written or kept."""
    kept = set()
    for rel, text in sorted(files.items()):
        path = os.path.join(OUT, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        kept.add(os.path.normpath(path))
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    return kept


def write_all(prefixes):
    """Writes every registered file and removes stale generated files under the given folders."""
    keep = write_files(_files)
    for prefix in prefixes:
        base = os.path.join(OUT, prefix)
        for dirpath, _, names in os.walk(base):
            for n in names:
                p = os.path.normpath(os.path.join(dirpath, n))
                if p not in keep and (n.endswith(".svg") or n.endswith(".json")):
                    os.remove(p)


def svg(w, h, body, size=None):
    """An SVG drawn in a w x h box; `size` (width, height) when it is drawn at another size, so
    the game rasterises it at the scale of the parts around it (one atlas bucket)."""
    sw, sh = size or (w, h)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{sw:g}" height="{sh:g}" '
            f'viewBox="0 0 {w:g} {h:g}">\n{body}\n</svg>\n')


def st(fill, stroke=OUTLINE, sw=STROKE, extra=""):
    s = f'fill="{fill}"'
    if stroke:
        s += f' stroke="{stroke}" stroke-width="{sw:g}" stroke-linejoin="round" stroke-linecap="round"'
    return s + (" " + extra if extra else "")


def mirror(w, body):
    return f'<g transform="translate({w:g},0) scale(-1,1)">{body}</g>'


def shade(hex_colour, f):
    """Lightens (f > 0) or darkens (f < 0) a #rrggbb colour."""
    h = hex_colour.lstrip("#")
    r, g, b = int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16)
    if f >= 0:
        r, g, b = (round(c + (255 - c) * f) for c in (r, g, b))
    else:
        r, g, b = (round(c * (1 + f)) for c in (r, g, b))
    return f"#{r:02x}{g:02x}{b:02x}"


def r(v):
    return round(v, 4)


class Rig:
    def __init__(self, name, art_dir):
        self.name = name
        self.art_dir = art_dir  # relative to resources/, e.g. "Art/Characters/Dancer"
        self.bones = []
        self.slots = []
        self.skins = {"default": {}}
        self.events = {}
        self.anims = {}

    def bone(self, name, parent, x=0.0, y=0.0, rot=0.0, sx=1.0, sy=1.0):
        b = {"name": name}
        if parent:
            b["parent"] = parent
        if x: b["x"] = r(x)
        if y: b["y"] = r(y)
        if rot: b["rotation"] = r(rot)
        if sx != 1: b["scaleX"] = r(sx)
        if sy != 1: b["scaleY"] = r(sy)
        self.bones.append(b)

    def slot(self, name, bone, attachment=None, color=None):
        s = {"name": name, "bone": bone}
        if attachment:
            s["attachment"] = attachment
        if color:
            s["color"] = color
        self.slots.append(s)

    def part(self, file_name, svg_text):
        """Registers a part SVG in the rig's art folder; returns its resource path."""
        return put(f"{self.art_dir}/{file_name}.svg", svg_text)

    def att(self, skin, slot, name, image, w, h, pivot=(0.5, 0.5), x=0.0, y=0.0, rot=0.0):
        a = {"image": image, "width": r(w), "height": r(h)}
        if x: a["x"] = r(x)
        if y: a["y"] = r(y)
        if rot: a["rotation"] = r(rot)
        if tuple(pivot) != (0.5, 0.5):
            a["pivot"] = [r(pivot[0]), r(pivot[1])]
        self.skins.setdefault(skin, {}).setdefault(slot, {})[name] = a

    def hide(self, skin, slot, name):
        self.skins.setdefault(skin, {}).setdefault(slot, {})[name] = None

    def anim(self, name, duration):
        a = Anim(duration)
        self.anims[name] = a
        return a

    def to_json(self, default_skin="default"):
        doc = {"skeleton": {"name": self.name}}
        if default_skin != "default":
            doc["skeleton"]["skin"] = default_skin
        doc["bones"] = self.bones
        doc["slots"] = self.slots
        doc["skins"] = self.skins
        if self.events:
            doc["events"] = self.events
        doc["animations"] = {n: a.to_json() for n, a in self.anims.items()}
        return json.dumps(doc, indent=1, sort_keys=False) + "\n"


class Anim:
    """Keys are given as tuples; a closing key equal to the first makes the loop seamless."""

    def __init__(self, duration):
        self.duration = duration
        self.bones = {}
        self.slots = {}
        self.events = []

    def _bone(self, bone, kind, keys):
        self.bones.setdefault(bone, {})[kind] = keys

    def rot(self, bone, keys, curve="ease-in-out"):
        self._bone(bone, "rotate", [_key(k[0], {"value": r(k[1])}, k[2] if len(k) > 2 else curve) for k in keys])
        return self

    def tr(self, bone, keys, curve="ease-in-out"):
        self._bone(bone, "translate",
                   [_key(k[0], {"x": r(k[1]), "y": r(k[2])}, k[3] if len(k) > 3 else curve) for k in keys])
        return self

    def sc(self, bone, keys, curve="ease-in-out"):
        self._bone(bone, "scale",
                   [_key(k[0], {"x": r(k[1]), "y": r(k[2])}, k[3] if len(k) > 3 else curve) for k in keys])
        return self

    def attach(self, slot, keys):
        self.slots.setdefault(slot, {})["attachment"] = [
            {"time": r(t), "name": n} if n else {"time": r(t), "name": None} for t, n in keys]
        return self

    def color(self, slot, keys, curve="linear"):
        self.slots.setdefault(slot, {})["color"] = [
            _key(k[0], {"color": k[1]}, k[2] if len(k) > 2 else curve) for k in keys]
        return self

    def event(self, t, name, **values):
        e = {"time": r(t), "name": name}
        e.update(values)
        self.events.append(e)
        return self

    def to_json(self):
        d = {"duration": self.duration}
        if self.bones:
            d["bones"] = self.bones
        if self.slots:
            d["slots"] = self.slots
        if self.events:
            d["events"] = sorted(self.events, key=lambda e: e["time"])
        return d


def _key(t, values, curve):
    k = {"time": r(t)}
    k.update(values)
    if curve and curve != "linear":
        k["curve"] = curve
    return k


def cycle(duration, step, values, extra=()):
    """Keys every `step` seconds cycling through `values`, closed with the first value at `duration`.
    Each value may be a number or a tuple; returns tuples (t, *value)."""
    keys = []
    n = int(round(duration / step))
    for i in range(n):
        v = values[i % len(values)]
        keys.append((i * step,) + (tuple(v) if isinstance(v, (tuple, list)) else (v,)) + tuple(extra))
    v = values[0]
    keys.append((duration,) + (tuple(v) if isinstance(v, (tuple, list)) else (v,)) + tuple(extra))
    return keys


def sine_keys(duration, periods, amp, phase=0.0, steps_per_period=4, offset=0.0):
    """A smooth loop: keys at the peaks and zero crossings of a sine, eased between them."""
    keys = []
    n = periods * steps_per_period
    for i in range(n + 1):
        t = duration * i / n
        keys.append((t, offset + amp * math.sin(2 * math.pi * periods * t / duration + phase)))
    return keys
