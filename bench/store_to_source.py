#!/usr/bin/env python3
"""Writes a built data folder back as a corpus source folder, for timing
`vyn-tool build --source` on the text an import produced.

    store_to_source.py TOOL DATA OUT

TOOL is vyn-tool, DATA the data folder, OUT the source folder to write (created).
The catalog comes from `TOOL catalog --data DATA`; the pages from the text store
(Index-fl.h, Index-fl.cnt, as docs/format.md describes them), read here directly
because `TOOL page` costs a process per page. Each page keeps its label (the
page's title) and its paragraphs, annotations in braces; printed line ends are
joined and glyph spans become their 〓. The variant table beside TOOL, if any,
becomes OUT/variants.txt, as an import folds by it. The source format has no
empty page: a page without text is left out, or written as 〓 when its volume
holds no other. Prints the number of pages written and of pages without text.
"""
import os
import re
import shutil
import struct
import subprocess
import sys

STORE_MASK = 0xA7
TEXT_CELL = re.compile(r'<div style="width:440px[^"]*">(.*?)</div></TD>', re.S)
TITLE = re.compile(r"<title>(.*?)</title>", re.S)
NOTE_OPEN = '<font size=-1 color="#993366">'
NOTE_CLOSE = "</font>"
GLYPH = re.compile(r'<span title="[^"]*">〓</span>')
TAG = re.compile(r"<[^>]*>")
LINE_END = re.compile("\n\u3000*")


def read_store(data):
    """The pages of the store, record by record, as text."""
    with open(os.path.join(data, "Index-fl.h"), "rb") as f:
        directory = f.read()
    with open(os.path.join(data, "Index-fl.cnt"), "rb") as f:
        content = f.read()
    width = struct.unpack_from("<I", directory, 4)[0]
    pages = []
    for at in range(268, len(directory) - width - 7, width + 8):
        end, length = struct.unpack_from("<II", directory, at + width)
        page = bytes(b ^ STORE_MASK for b in content[end - length:end])
        pages.append(page.decode("utf-8"))
    return pages


def source_page(page):
    """A stored page in the source format; empty when it holds no text."""
    title = TITLE.search(page)
    cell = TEXT_CELL.search(page)
    paragraphs = []
    for paragraph in (cell.group(1) if cell else "").split("</p><p>"):
        paragraph = paragraph.removeprefix("<p>").removesuffix("</p>")
        paragraph = paragraph.replace("{", "｛").replace("}", "｝")
        paragraph = paragraph.replace(NOTE_OPEN, "{").replace(NOTE_CLOSE, "}")
        paragraph = TAG.sub("", GLYPH.sub("〓", paragraph))
        paragraph = LINE_END.sub("", paragraph).rstrip(" \t")
        if paragraph.replace("{}", "").strip(" \t\u3000{}"):
            paragraphs.append(paragraph)
    if not paragraphs:
        return ""
    label = title.group(1).strip() if title else ""
    label = label.translate(str.maketrans("{}<>&", "｛｝＜＞＆"))
    return "\n".join((["# " + label] if label else []) + paragraphs)


def main():
    tool, data, out = sys.argv[1:4]
    listing = subprocess.run([tool, "catalog", "--data", data], check=True, capture_output=True,
                             encoding="utf-8").stdout
    pages = read_store(data)
    os.makedirs(out)
    kinds = ("category", "book", "volume")
    catalog, written, empty = [], 0, 0
    for line in listing.splitlines():
        depth = len(line) - len(line.lstrip("\t"))
        fields = dict(field.split("=", 1) for field in line.strip("\t").split("\t"))
        if depth < 2:
            catalog.append("%s\t%s" % (kinds[depth], fields["name"]))
            continue
        first, count = int(fields["docID"]) - 1, int(fields["docNo"])
        texts = [source_page(page) for page in pages[first:first + count]]
        kept = [text for text in texts if text] or ["〓"]
        empty += len(texts) - len([text for text in texts if text])
        written += len(kept)
        name = "v%05d.txt" % len(catalog)
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write("\n---\n".join(kept) + "\n")
        start = int(fields["curFileName"])
        catalog.append("volume\t%s\t%s%s" % (fields["name"], name, "\t%d" % start if start > 0 else ""))
    with open(os.path.join(out, "catalog.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(catalog) + "\n")
    variants = os.path.join(os.path.dirname(os.path.abspath(tool)), "vyn-variants.txt")
    if os.path.isfile(variants):
        shutil.copyfile(variants, os.path.join(out, "variants.txt"))
    print("%d pages written, %d without text" % (written, empty))


if __name__ == "__main__":
    main()
