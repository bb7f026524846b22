"""Tests of the character file writer on small Unihan and KANJIDIC files."""

import bz2
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import charinfo as c  # noqa: E402

IRG_SOURCES = """# Unihan_IRGSources.txt
# Unicode version: 15.0.0
U+20000\tkRSUnicode\t1.6
U+20000\tkTotalStrokes\t7
U+4E00\tkIRG_GSource\tG0-523B
U+4E00\tkRSUnicode\t1.0
U+4E00\tkTotalStrokes\t1
U+660E\tkTotalStrokes\t8
U+660E\tkRSUnicode\t72.4
U+9FA0\tkRSUnicode\t213'.0
"""

READINGS = """# Unihan_Readings.txt
U+660E\tkDefinition\tbright, light, brilliant; clear
U+660E\tkJapaneseKun\tAKARUI AKIRAKA AKERU
U+660E\tkJapaneseOn\tMEI MYOU
U+660E\tkCantonese\tming4
U+20000\tkDefinition\tthe sound made by breathing in
U+4E00\tkMandarin\tyī
"""

KANJIDIC = ("# KANJIDIC JIS X 0208 Kanji Information File/2022-08-23/\n"
            "明 4C40 U660e B72 G2 S8 Yming2 Wmyeong メイ ミョウ ミン あ.かり あか.るい -あ.け "
            "T1 あきら あけ T2 ひ {bright} {light}\n"
            "一 306C U4e00 B1 G1 S1 イチ イツ ひと- ひと.つ T1 かず {one}\n"
            "乂 5022 U4e42 B4 S2 ガイ {mow}\n")


def write_sources(folder, kanjidic=KANJIDIC):
    """The Unihan files (bz2) and KANJIDIC (EUC-JP) in folder; returns the
    KANJIDIC path."""
    for name, text in (("Unihan_IRGSources.txt.bz2", IRG_SOURCES),
                       ("Unihan_Readings.txt.bz2", READINGS)):
        with bz2.open(os.path.join(folder, name), "wt", encoding="utf-8") as f:
            f.write(text)
    path = os.path.join(folder, "kanjidic")
    with open(path, "wb") as f:
        f.write(kanjidic.encode("euc_jp"))
    return path


def run(folder, unihan_dir, kanjidic):
    """Runs the writer quietly; returns (file lines, stderr)."""
    out = os.path.join(folder, "vyn-chars.txt")
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        c.main(["--out", out, "--unihan-dir", unihan_dir, "--kanjidic", kanjidic])
    with open(out, encoding="utf-8") as f:
        return f.read().splitlines(), err.getvalue()


class CharFileTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.dir = self.tmp.name

    def test_lines_sort_by_code_point_as_a_number_and_by_field(self):
        kanjidic = write_sources(self.dir)
        lines, _ = run(self.dir, self.dir, kanjidic)
        body = [line for line in lines if not line.startswith("#")]
        # As text "U+20000" sorts before "U+4E00"; the file needs numeric order.
        self.assertEqual(body, [
            "U+4E00\tkRSUnicode\t1.0",
            "U+4E00\tkTotalStrokes\t1",
            "U+4E00\tkMandarin\tyī",
            "U+4E00\tkanjidicOn\tイチ イツ",
            "U+4E00\tkanjidicKun\tひと- ひと.つ",
            "U+4E42\tkanjidicOn\tガイ",
            "U+660E\tkRSUnicode\t72.4",
            "U+660E\tkTotalStrokes\t8",
            "U+660E\tkJapaneseOn\tMEI MYOU",
            "U+660E\tkJapaneseKun\tAKARUI AKIRAKA AKERU",
            "U+660E\tkDefinition\tbright, light, brilliant; clear",
            "U+660E\tkanjidicOn\tメイ ミョウ ミン",
            "U+660E\tkanjidicKun\tあ.かり あか.るい -あ.け",
            "U+9FA0\tkRSUnicode\t213'.0",
            "U+20000\tkRSUnicode\t1.6",
            "U+20000\tkTotalStrokes\t7",
            "U+20000\tkDefinition\tthe sound made by breathing in",
        ])
        self.assertTrue(lines[0].startswith("# "))
        self.assertTrue(any("Unicode 15.0.0" in line for line in lines if line.startswith("#")))
        self.assertTrue(any("2022-08-23" in line for line in lines if line.startswith("#")))

    def test_kanjidic_readings_leave_out_name_readings_and_codes(self):
        lines = ["明 4C40 U660e B72 Yming2 Wmyeong メイ ミン あ.かり T1 あきら T2 ひ {bright}\n",
                 "乂 5022 U4e42 B4 ガイ {mow} {ア}\n",
                 "亜 3021 U4e9c B1 T1 や {Asia}\n",
                 "# comment\n", "\n"]
        self.assertEqual(list(c.parse_kanjidic(lines)), [
            (0x660E, "kanjidicOn", "メイ ミン"), (0x660E, "kanjidicKun", "あ.かり"),
            (0x4E42, "kanjidicOn", "ガイ")])

    def test_kanjidic_is_read_as_euc_jp(self):
        path = os.path.join(self.dir, "kanjidic")
        with open(path, "wb") as f:
            f.write(KANJIDIC.encode("euc_jp"))
        date, records = c.read_kanjidic(path)
        self.assertEqual(date, "2022-08-23")
        self.assertIn((0x660E, "kanjidicKun", "あ.かり あか.るい -あ.け"), records)

    def test_missing_sources_are_reported_and_skipped(self):
        write_sources(self.dir)
        lines, err = run(self.dir, self.dir, os.path.join(self.dir, "no-kanjidic"))
        self.assertIn("no-kanjidic is missing", err)
        self.assertFalse(any("kanjidic" in line for line in lines if not line.startswith("#")))
        self.assertIn("U+660E\tkJapaneseOn\tMEI MYOU", lines)

        empty = os.path.join(self.dir, "empty")
        os.mkdir(empty)
        lines, err = run(self.dir, empty, os.path.join(self.dir, "kanjidic"))
        self.assertIn("Unihan_Readings.txt.bz2 is missing", err)
        self.assertTrue(lines and all(line.startswith("#") for line in lines))


if __name__ == "__main__":
    unittest.main()
