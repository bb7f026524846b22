#!/usr/bin/env python3
"""Writes the character file (vyn-chars.txt) that the reader and vyn-tool char read.

Keeps the lines of a few Unihan fields (unicode-data) and adds, for the characters
KANJIDIC (kanjidic) has, its kana readings as two fields of the same syntax:

  U+660E<TAB>kJapaneseOn<TAB>MEI MYOU
  U+660E<TAB>kanjidicOn<TAB>メイ ミョウ ミン

Lines are sorted by code point, numerically, and within a code point by field in the
order of FIELDS, after a header of "#" lines. A source that is missing is left out
with a message on stderr.
"""

import argparse
import bz2
import os
import re
import sys

UNIHAN_DIR = "/usr/share/unicode"
# The Unihan files holding the fields below (Unicode 15).
UNIHAN_FILES = ("Unihan_IRGSources.txt.bz2", "Unihan_Readings.txt.bz2")
KANJIDIC = "/usr/share/edict/kanjidic"
UNIHAN_FIELDS = ("kRSUnicode", "kTotalStrokes", "kJapaneseOn", "kJapaneseKun", "kMandarin",
                 "kTang", "kDefinition")
KANJIDIC_FIELDS = ("kanjidicOn", "kanjidicKun")
FIELDS = UNIHAN_FIELDS + KANJIDIC_FIELDS
_ORDER = {field: i for i, field in enumerate(FIELDS)}

_CODE_POINT = re.compile(r"U\+([0-9A-F]{4,6})$")
_UNICODE_VERSION = re.compile(r"^# Unicode version: (\S+)")
_DATE = re.compile(r"\d{4}-\d{2}-\d{2}")


def parse_unihan(lines):
    """Yields (code point, field, value) for the lines of a Unihan file whose field is
    one of UNIHAN_FIELDS."""
    for line in lines:
        parts = line.rstrip("\r\n").split("\t")
        if len(parts) != 3 or parts[1] not in UNIHAN_FIELDS or not parts[2]:
            continue
        match = _CODE_POINT.match(parts[0])
        if match:
            yield int(match.group(1), 16), parts[1], parts[2]


def unicode_version(lines):
    """The "Unicode version:" of a Unihan file's header, or None."""
    for line in lines:
        if not line.startswith("#"):
            break
        match = _UNICODE_VERSION.match(line)
        if match:
            return match.group(1)
    return None


def _kana_kind(reading):
    """"on" for katakana, "kun" for hiragana, None for anything else; the okurigana
    mark "." and the affix mark "-" do not count."""
    letters = reading.replace(".", "").replace("-", "")
    if not letters:
        return None
    if all("\u30a1" <= c <= "\u30ff" for c in letters):
        return "on"
    if all("\u3041" <= c <= "\u309f" or c == "\u30fc" for c in letters):
        return "kun"
    return None


def parse_kanjidic(lines):
    """Yields (code point, field, value) with the on and kun readings of each entry of
    KANJIDIC's text lines ("明 4C40 U660e ... メイ ミョウ あ.かり ... T1 あきら ...
    {bright}"). Readings after a T1 or T2 marker are name readings and are left
    out; an entry without readings of a kind gives no field of that kind."""
    for line in lines:
        tokens = line.split()
        if len(tokens) < 2 or len(tokens[0]) != 1 or line.startswith("#"):
            continue
        readings = {"on": [], "kun": []}
        for token in tokens[1:]:
            if token.startswith("{") or token in ("T1", "T2"):
                break
            kind = _kana_kind(token)
            if kind and token not in readings[kind]:
                readings[kind].append(token)
        code_point = ord(tokens[0])
        if readings["on"]:
            yield code_point, "kanjidicOn", " ".join(readings["on"])
        if readings["kun"]:
            yield code_point, "kanjidicKun", " ".join(readings["kun"])


def kanjidic_date(first_line):
    """The date in KANJIDIC's first line, or None."""
    match = _DATE.search(first_line)
    return match.group(0) if match else None


def merge(*sources):
    """The lines of the character file body from sources of (code point, field, value),
    sorted by code point and field."""
    records = sorted((r for source in sources for r in source), key=lambda r: (r[0], _ORDER[r[1]]))
    return [f"U+{cp:04X}\t{field}\t{value}\n" for cp, field, value in records]


def header(version, date):
    """The comment lines at the top of the file."""
    lines = ["# vyn-chars.txt: radicals, strokes, readings and meanings of characters for vyn.\n"]
    if version:
        lines.append(f"# Unihan, Unicode {version} (Debian's unicode-data; (c) Unicode, Inc., "
                     "under the Unicode terms of use): " + " ".join(UNIHAN_FIELDS) + ".\n")
    else:
        lines.append("# No Unihan data was found: the file holds no characters.\n")
    if date:
        lines.append(f"# KANJIDIC of {date} (Debian's kanjidic; (c) the Electronic Dictionary "
                     "Research and Development Group, CC BY-SA 4.0): its on and kun readings "
                     "other than name readings, as kanjidicOn and kanjidicKun.\n")
    lines.append("# One line per field, U+XXXX<TAB>field<TAB>value, sorted by code point.\n")
    return lines


def read_unihan(directory):
    """(Unicode version or None, [(code point, field, value)]) of the Unihan files in
    directory; a missing file is reported and skipped."""
    version, records = None, []
    for name in UNIHAN_FILES:
        path = os.path.join(directory, name)
        if not os.path.exists(path):
            print(f"charinfo: {path} is missing; its fields are left out", file=sys.stderr)
            continue
        with bz2.open(path, "rt", encoding="utf-8") as f:
            lines = f.readlines()
        version = version or unicode_version(lines)
        records.extend(parse_unihan(lines))
    if not records:
        version = None
    return version, records


def read_kanjidic(path):
    """(date or None, [(code point, field, value)]) of the KANJIDIC file (EUC-JP)."""
    if not os.path.exists(path):
        print(f"charinfo: {path} is missing; kanjidic's readings are left out", file=sys.stderr)
        return None, []
    with open(path, "rb") as f:
        lines = f.read().decode("euc_jp", errors="replace").splitlines()
    if not lines:
        return None, []
    return kanjidic_date(lines[0]), list(parse_kanjidic(lines[1:]))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="vyn-chars.txt to write")
    parser.add_argument("--unihan-dir", default=UNIHAN_DIR)
    parser.add_argument("--kanjidic", default=KANJIDIC)
    args = parser.parse_args(argv)

    version, unihan = read_unihan(args.unihan_dir)
    date, kanjidic = read_kanjidic(args.kanjidic)
    body = merge(unihan, kanjidic) if unihan else []
    # Written beside the target and moved over it, so that a failed run leaves no
    # half file that looks up to date.
    partial = args.out + ".partial"
    with open(partial, "w", encoding="utf-8", newline="\n") as f:
        f.writelines(header(version, date if unihan else None))
        f.writelines(body)
    os.replace(partial, args.out)
    print(f"charinfo: {len(body)} lines", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
