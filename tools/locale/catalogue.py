#!/usr/bin/env python3
"""The game's message catalogue: every text a player can see, English as written.

    python3 tools/locale/catalogue.py template      rewrites resources/Locale/looproom.pot
    python3 tools/locale/catalogue.py check         fails on a stale template, a language missing
                                                    a message, or a .po file msgfmt rejects
    python3 tools/locale/catalogue.py fonts OUTDIR  subsets Noto Sans CJK to each CJK catalogue

Texts come from the templates ("text" fields, combo names and descriptions) and from the sources'
Tr("..."), TrN("...", "...") and N_("...") calls.
"""
import glob
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RES = os.path.join(ROOT, "resources")
LOCALE = os.path.join(RES, "Locale")
POT = os.path.join(LOCALE, "looproom.pot")
LANGUAGES = ["es", "pt_BR", "fr", "de", "ja", "ko", "zh_CN"]
# Developer panels, not the player's.
SKIP = {"TestMode.json"}
NOTO = "/usr/share/fonts/opentype/noto/NotoSansCJK-{}.ttc"
# Debian's python3-fonttools belongs to the system's Python.
PYTHON_WITH_FONTTOOLS = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
HERE = os.path.dirname(os.path.abspath(__file__))
# Face index inside the collection: JP, KR, SC, TC, HK.
FACE = {"ja": 0, "ko": 1, "zh_CN": 2}
# Every language names itself in the settings panel, so each face also holds these.
NATIVE_NAMES = "English Español Português (Brasil) Français Deutsch 日本語 한국어 简体中文"


def has_letter(s):
    return any(c.isalpha() for c in s)


def template_texts():
    found = {}
    for path in sorted(glob.glob(os.path.join(RES, "**", "*.json"), recursive=True)):
        if os.path.basename(path) in SKIP:
            continue
        rel = os.path.relpath(path, RES)
        with open(path, encoding="utf-8") as f:
            data = json.load(f)

        def walk(node):
            if isinstance(node, dict):
                for k, v in node.items():
                    if k == "text" and isinstance(v, str) and has_letter(v):
                        found.setdefault(v, rel)
                    elif k in ("Name", "Description") and isinstance(v, str) and "Combos" in rel:
                        found.setdefault(v, rel)
                    elif k == "DisplayName" and isinstance(v, str) and has_letter(v):
                        found.setdefault(v, rel)
                    else:
                        walk(v)
            elif isinstance(node, list):
                for v in node:
                    walk(v)
        walk(data)
    return found


STRING = r'"((?:[^"\\]|\\.)*)"'
CALLS = [re.compile(r'\b(?:Tr|N_)\(\s*' + STRING + r'\s*\)'),
         re.compile(r'\bTrN\(\s*' + STRING + r'\s*,\s*' + STRING)]


def unescape(s):
    return s.encode().decode("unicode_escape").encode("latin-1").decode("utf-8")


def source_texts():
    singles, plurals = {}, {}
    for path in sorted(glob.glob(os.path.join(ROOT, "src", "**", "*.cpp"), recursive=True)):
        rel = os.path.relpath(path, ROOT)
        text = open(path, encoding="utf-8").read()
        for m in CALLS[0].finditer(text):
            singles.setdefault(unescape(m.group(1)), rel)
        for m in CALLS[1].finditer(text):
            plurals.setdefault(unescape(m.group(1)), (unescape(m.group(2)), rel))
    return singles, plurals


def quote(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def messages():
    singles = dict(template_texts())
    src, plurals = source_texts()
    for k, v in src.items():
        singles.setdefault(k, v)
    for k in plurals:
        singles.pop(k, None)
    return singles, plurals


def pot_text():
    singles, plurals = messages()
    out = ['msgid ""', 'msgstr ""', '"Content-Type: text/plain; charset=UTF-8\\n"',
           '"Plural-Forms: nplurals=2; plural=(n != 1);\\n"', ""]
    for k in sorted(singles):
        out += [f"#: {singles[k]}", f"msgid {quote(k)}", 'msgstr ""', ""]
    for k in sorted(plurals):
        plural, rel = plurals[k]
        out += [f"#: {rel}", f"msgid {quote(k)}", f"msgid_plural {quote(plural)}", 'msgstr[0] ""', 'msgstr[1] ""', ""]
    return "\n".join(out)


def read_po(path):
    """msgid -> list of msgstr forms (as the game reads them)."""
    entries, cur, target = {}, None, None
    fuzzy = False

    def flush():
        if cur and cur["id"] and not fuzzy:
            entries[cur["id"]] = cur["forms"]
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if line.startswith("#,") and "fuzzy" in line:
            flush(); cur = None; fuzzy = True
            continue
        if not line or line.startswith("#"):
            continue
        if line.startswith("msgid_plural"):
            continue
        if line.startswith("msgid "):
            flush()
            if cur is not None:
                fuzzy = False
            cur = {"id": "", "forms": []}
            target = ("id", None)
            cur["id"] = unescape(line[6:].strip()[1:-1])
        elif line.startswith("msgstr"):
            cur["forms"].append(unescape(line.split(" ", 1)[1].strip()[1:-1]))
            target = ("forms", len(cur["forms"]) - 1)
        elif line.startswith('"'):
            piece = unescape(line[1:-1])
            if target[0] == "id":
                cur["id"] += piece
            else:
                cur["forms"][target[1]] += piece
    flush()
    return entries


def check():
    bad = []
    with open(POT, encoding="utf-8") as f:
        if f.read() != pot_text():
            bad.append("resources/Locale/looproom.pot is stale: run tools/locale/catalogue.py template")
    singles, plurals = messages()
    for lang in LANGUAGES:
        path = os.path.join(LOCALE, lang + ".po")
        if not os.path.exists(path):
            bad.append(f"{lang}.po is missing")
            continue
        r = subprocess.run(["msgfmt", "--check", "-o", os.devnull, path], capture_output=True, text=True)
        if r.returncode != 0:
            bad.append(f"{lang}.po: msgfmt: {r.stderr.strip()}")
        po = read_po(path)
        for k in list(singles) + list(plurals):
            forms = po.get(k)
            if not forms or not all(forms):
                bad.append(f"{lang}.po: no translation of {k!r}")
                continue
            want = set(re.findall(r"\{\d\}", k))
            for form in forms:
                got = set(re.findall(r"\{\d\}", form))
                # A plural's singular may spell its number out ("one loop").
                if got != want and not (k in plurals and got <= want):
                    bad.append(f"{lang}.po: {k!r} -> {form!r} changes the placeholders")
        for k in po:
            if k not in singles and k not in plurals:
                bad.append(f"{lang}.po: {k!r} is no longer used")
    for line in bad:
        print(line)
    return 1 if bad else 0


def fonts(outdir):
    os.makedirs(outdir, exist_ok=True)
    jobs = {lang: "".join(f for forms in read_po(os.path.join(LOCALE, lang + ".po")).values() for f in forms)
            for lang in FACE}
    jobs["names"] = ""
    for lang, text in jobs.items():
        chars = "".join(sorted(set(text + NATIVE_NAMES + "0123456789 %/:.,!?()-+") - {"\n"}))
        face = FACE.get(lang, FACE["zh_CN"])
        chars_file = os.path.join(outdir, f"{lang}.chars")
        with open(chars_file, "w", encoding="utf-8") as f:
            f.write(chars)
        # One weight: the game's texts are mostly bold, and a second would double the download.
        for weight in ("Bold",):
            out = os.path.join(outdir, f"{lang}-{weight}.otf")
            subprocess.run([PYTHON_WITH_FONTTOOLS, os.path.join(HERE, "subset_face.py"), NOTO.format(weight),
                            str(face), chars_file, out], check=True)
    return 0


def main():
    cmd = sys.argv[1] if len(sys.argv) > 1 else "check"
    if cmd == "template":
        os.makedirs(LOCALE, exist_ok=True)
        with open(POT, "w", encoding="utf-8") as f:
            f.write(pot_text())
        return 0
    if cmd == "check":
        return check()
    if cmd == "fonts":
        return fonts(sys.argv[2])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
