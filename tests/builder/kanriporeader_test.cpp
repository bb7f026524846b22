/*
 * Tests CKanripoReader, which reads a folder of Kanripo-style texts into a Corpus of categories,
 * books, volumes and pages, and also tests ChineseNumeral, CheckCorpusLimits and LayOutPage on
 * what the reader gives. Each test writes a small tree with WriteTree into a TempDir, calls Read,
 * and compares the result as strings made by DumpCatalog and DumpPage. A ReadScope chooses which
 * books to keep and reports each finished volume. EditionAccess supplies editions from outside the
 * folder. Problems go to corpus.report and the counts in GetOutcome, while GetReason explains a
 * failed read.
 */
#include "builder/kanriporeader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "builder/pagelayout.h"
#include "support/filetree.h"
#include "support/tempdir.h"

namespace vyn {
namespace {

namespace fs = std::filesystem;
using test::Files;
using test::NameText;
using test::TempDir;
using test::WriteTree;

// The catalog, one node per line, pages by their titles.
std::string DumpCatalog(const Corpus& corpus) {
    // Indentation of zero, one and two spaces marks category, book and volume; a volume's line
    // lists its pages' titles, so "  卷一: [周易 卷一 1a]" is one volume holding one page.
    std::string out;
    for (const CorpusCategory& category : corpus.categories) {
        out += NameText(category.name) + "\n";
        for (const CorpusBook& book : category.books) {
            out += " " + NameText(book.name) + "\n";
            for (const CorpusVolume& volume : book.volumes) {
                out += "  " + NameText(volume.name) + ":";
                for (const CorpusPage& page : volume.pages) out += " [" + page.title + "]";
                out += "\n";
            }
        }
    }
    return out;
}

// A page's paragraphs: "|" between paragraphs, notes in braces, "/" and the
// indentation for a printed line end, a glyph as <NAME>.
std::string DumpPage(const CorpusPage& page) {
    std::string out;
    for (const Paragraph& paragraph : page.paragraphs) {
        if (!out.empty()) out += "|";
        for (const TextRun& run : paragraph.runs) {
            std::string text = run.form == TextRun::kLineEnd ? "/" + run.text
                               : run.form == TextRun::kGlyph  ? "<" + run.text + ">"
                                                              : run.text;
            out += run.kind == TextRun::kNote ? "{" + text + "}" : text;
        }
    }
    return out;
}

// The pages of a one-text, one-file source holding body after its header.
std::vector<std::string> PagesOf(const std::string& body, std::string* titles = nullptr) {
    // The source is one text, KR1a0001, with a single file numbered 001, so every case lands in
    // the first category, book and volume.
    TempDir src;
    WriteTree(src.path(), {{"KR1a0001/KR1a0001_001.txt", "#+TITLE: 周易\n#+PROPERTY: JUAN 1\n" + body}});
    Corpus corpus;
    CKanripoReader reader;
    // EXPECT rather than ASSERT, so a failed read still returns and the case fails on its page
    // list.
    EXPECT_TRUE(reader.Read(src.path(), corpus)) << reader.GetReason();
    std::vector<std::string> pages;
    // Without any category there is nothing to index, so a failed read yields an empty list.
    if (corpus.categories.empty()) return pages;
    for (const CorpusPage& page : corpus.categories[0].books[0].volumes[0].pages) {
        pages.push_back(DumpPage(page));
        if (titles) *titles += "[" + page.title + "]";
    }
    return pages;
}

TEST(KanripoReaderTest, MarkupBecomesPagesParagraphsAndRuns) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> pages;
    };
    // In a body, "¶" ends a printed line and dumps as "/"; a file line without it runs on; a blank
    // line starts a new paragraph, shown as "|". Text before the first <pb:> becomes a page of its
    // own.
    const Case cases[] = {
        {"printed lines run on in one paragraph",
         "<pb:KR1a0001_WYG_001-1a>¶\n乾元亨利¶\n貞彖曰¶\n", {"乾元亨利/貞彖曰"}},
        {"the next line's indentation goes with the line end",
         "<pb:KR1a0001_WYG_001-1a>¶\n　子夏易傳¶\n　　周易¶\n", {"　子夏易傳/　　周易"}},
        {"a double-column note reads column a then b",
         "<pb:X_WYG_001-1a>¶\n䷀(乾下/乾上)¶\n乾元¶\n", {"䷀{乾下乾上}/乾元"}},
        {"a note with column b empty", "<pb:X_WYG_001-1a>(臣/)等謹案¶\n", {"{臣}等謹案"}},
        {"a one-column note", "<pb:X_WYG_001-1a>天(音也)地¶\n", {"天{音也}地"}},
        {"a note at a line end", "<pb:X_WYG_001-1a>大理寺(評/事)¶\n有素¶\n", {"大理寺{評事}/有素"}},
        {"a glyph without a code point", "<pb:X_WYG_001-1a>天&KR0694;地¶\n", {"天<KR0694>地"}},
        {"a glyph inside a note", "<pb:X_WYG_001-1a>天(&KR0694;/也)¶\n", {"天{<KR0694>}{也}"}},
        {"a page break inside a line splits the text",
         "<pb:X_CHANT_001-1a>¶\n不亦君子乎？」<pb:X_CHANT_001-2a>¶\n\n有子曰¶\n",
         {"不亦君子乎？」", "有子曰"}},
        {"a page break before the text on its line", "<pb:X_001-1a>甲<pb:X_001-1b>乙¶\n", {"甲", "乙"}},
        {"a page without text makes no page", "<pb:X_001-1a>¶\n¶\n<pb:X_001-1b>¶\n甲¶\n", {"甲"}},
        {"a blank line ends a paragraph", "<pb:X_001-1a>¶\n甲¶\n乙¶\n\n丙¶\n", {"甲/乙|丙"}},
        {"a line without ¶ runs on in its printed line", "<pb:X_001-1a>¶\n甲乙\n丙丁¶\n", {"甲乙丙丁"}},
        {"a headline is a paragraph of its own",
         "<pb:X_001-1a>¶\n** 1 《學而篇第一》\n1.1子曰：¶\n「學而¶\n", {"1 《學而篇第一》|{1.1}子曰：/「學而"}},
        {"comments and properties are no text",
         "<pb:X_001-1a>¶\n# src: LY 01.02\n甲¶\n#+PROPERTY: X\n乙¶\n", {"甲/乙"}},
        {"text before the first page break is a page", "序文¶\n<pb:X_001-1a>¶\n甲¶\n", {"序文", "甲"}},
        {"full-width brackets are text", "<pb:X_001-1a>（甲）／乙¶\n", {"（甲）／乙"}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE puts the case name into any failure inside the loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PagesOf(c.body), c.pages);
    }
}

TEST(KanripoReaderTest, PagesAreLabelledByFolio) {
    std::string titles;
    // The page before any <pb:> has no folio and is titled "1". A folio keeps what follows the
    // file number's dash unpadded, so "001-12a" gives "12a". Volume 001 becomes 卷一 after the book
    // title.
    PagesOf("序¶\n<pb:KR1a0001_WYG_001-1a>¶\n甲¶\n<pb:KR1a0001_WYG_001-1b>乙¶\n<pb:KR1a0001_WYG_001-12a>丙¶\n",
            &titles);
    EXPECT_EQ(titles, "[周易 卷一 1][周易 卷一 1a][周易 卷一 1b][周易 卷一 12a]");
}

TEST(KanripoReaderTest, CatalogAndNamesFollowTheRepository) {
    TempDir src;
    // Each volume file starts with this header: a mode comment, the title that names the book, and
    // an ID property.
    const std::string header = "# -*- mode: mandoku-view; -*-\n#+TITLE: 子夏易傳\n#+PROPERTY: ID KR1a0002\n";
    // The catalog README pairs "** KR1 經部" with "*** … KR1a 易類" to name category KR1a "經部 易類".
    // KR2a has no catalog entry, so its category keeps its bare code.
    WriteTree(src.path(),
              {{"KR-Catalog/README.org",
                "#+TITLE: Catalog\n* Kanseki Repository\n** KR1 經部\n*** [[file:KR/KR1a.txt][KR1a 易類]]\n"
                "*** [[file:KR/KR1h.txt][KR1h 四書類]]\n"},
               // Found one level down, and sorted by KR number whatever the folder.
               {"more/KR1a0002/KR1a0002_000.txt", header + "<pb:KR1a0002_WYG_000-1a>¶\n提要¶\n"},
               {"more/KR1a0002/KR1a0002_001.txt", header + "<pb:KR1a0002_WYG_001-1a>¶\n乾¶\n"},
               {"more/KR1a0002/KR1a0002_002.txt", header + "<pb:KR1a0002_WYG_002-1a>¶\n坤¶\n"},
               {"more/KR1a0002/KR1a0002_010.txt", header + "<pb:KR1a0002_WYG_010-1a>¶\n繫¶\n"},
               {"more/KR1a0002/KR1a0002_011.txt", header + "<pb:KR1a0002_WYG_011-1a>¶\n說¶\n"},
               {"more/KR1a0002/KR1a0002_111.txt", header + "<pb:KR1a0002_WYG_111-1a>¶\n雜¶\n"},
               {"more/KR1a0002/notes.txt", "not a volume"},
               {"more/KR1a0002/Readme.org",
                "#+TITLE: 子夏易傳 / WYG\n"
                " - [[file:KR1a0002_000.txt::000-1a][子夏易傳 提要]]\n"
                " - [[file:KR1a0002_001.txt::001-1a][子夏易傳 卷一]]\n"
                " - [[file:KR1a0002_002.txt::002-1a][子夏易傳 2]]\n"
                " - [[file:KR1a0002_010.txt::010-1a][子夏易傳]]\n"},
               {"KR1h0004/KR1h0004_001.txt", "#+TITLE: 論語\n<pb:KR1h0004_CHANT_001-1a>¶\n學而¶\n"},
               {"KR1h0004/Readme.org", "* 論語 目次\n[[file:KR1h0004_001.txt][〈學而〉第一]]\n"},
               {"KR2a0001/KR2a0001_001.txt", "#+TITLE: 史記\n<pb:KR2a0001_001-1a>¶\n五帝¶\n"},
               {"KR1h0001/KR1h0001_001.txt", "#+TITLE: 大學\n<pb:KR1h0001_001-1a>¶\n大學¶\n"},
               {".git/KR9z9999/KR9z9999_001.txt", "hidden"}});
    Corpus corpus;
    CKanripoReader reader;
    // ASSERT, since DumpCatalog below walks the corpus.
    ASSERT_TRUE(reader.Read(src.path(), corpus)) << reader.GetReason();
    // Volumes follow their file numbers as numbers: 000, 001, 002, 010, 011, 111. Books within 四書類
    // follow KR number, so KR1h0001 大學 comes before KR1h0004 論語.
    EXPECT_EQ(DumpCatalog(corpus),
              "經部 易類\n"
              " 子夏易傳\n"
              "  提要: [子夏易傳 提要 1a]\n"
              "  卷一: [子夏易傳 卷一 1a]\n"
              "  卷二: [子夏易傳 卷二 1a]\n"
              "  卷十: [子夏易傳 卷十 1a]\n"
              "  卷十一: [子夏易傳 卷十一 1a]\n"
              "  卷一百一十一: [子夏易傳 卷一百一十一 1a]\n"
              "經部 四書類\n"
              " 大學\n"
              "  卷一: [大學 卷一 1a]\n"
              " 論語\n"
              "  〈學而〉第一: [論語 〈學而〉第一 1a]\n"
              "KR2a\n"
              " 史記\n"
              "  卷一: [史記 卷一 1a]\n");
}

// A read keeps the books its scope keeps and reads only their folders; categories
// and books are numbered in KR order whatever is kept.
TEST(KanripoReaderTest, ScopeKeepsTheChosenBooksAndShowsEachVolume) {
    // Books are numbered in KR order. KR1a0001 is 0.0, KR1a0002 is 0.1, KR1b0001 is 1.0 and
    // KR2a0001 is 2.0. KR1a0001 holds an unclosed "(" and KR1b0001 has no title, but neither is in
    // the first scope, so neither shows up there.
    TempDir src;
    WriteTree(src.path(),
              {{"KR1a0001/KR1a0001_001.txt", "#+TITLE: 周易\n甲(\n"},
               {"KR1a0002/KR1a0002_001.txt", "#+TITLE: 易傳\n<pb:X_001-1a>乙<pb:X_001-1b>丙\n"},
               {"KR1a0002/KR1a0002_002.txt", "#+TITLE: 易傳\n<pb:X_002-1a>丁\n"},
               {"KR1b0001/KR1b0001_001.txt", "no title"},
               {"KR2a0001/KR2a0001_001.txt", "#+TITLE: 史記\n<pb:X_001-1a>戊\n"}});
    std::string seen;
    ReadScope scope;
    scope.keepBook = [](std::size_t category, std::size_t book) {
        return (category == 0 && book == 1) || (category == 2 && book == 0);
    };
    // onVolume sees the category and book indices in the full numbering, not among the kept books,
    // together with the finished volume and its page count.
    scope.onVolume = [&](std::size_t category, std::size_t book, CorpusVolume& volume) {
        seen += std::to_string(category) + "." + std::to_string(book) + " " +
                NameText(volume.name) + " " + std::to_string(volume.pages.size()) + "\n";
    };
    Corpus corpus;
    CKanripoReader reader;
    ASSERT_TRUE(reader.Read(src.path(), corpus, scope)) << reader.GetReason();
    EXPECT_EQ(DumpCatalog(corpus),
              "KR1a\n"
              " 易傳\n"
              "  卷一: [易傳 卷一 1a] [易傳 卷一 1b]\n"
              "  卷二: [易傳 卷二 1a]\n"
              "KR2a\n"
              " 史記\n"
              "  卷一: [史記 卷一 1a]\n");
    // 易傳's first file has two page breaks on one line, so its 卷一 has the two pages 1a and 1b.
    EXPECT_EQ(seen, "0.1 卷一 2\n0.1 卷二 1\n2.0 卷一 1\n");

    // A kept book's files are read and checked: one that cannot be read is left out.
    scope.keepBook = [](std::size_t category, std::size_t) { return category == 1; };
    // The same corpus is passed again and ends with no categories, so a read replaces what the
    // corpus held. The read still succeeds although the only kept book is left out.
    ASSERT_TRUE(reader.Read(src.path(), corpus, scope)) << reader.GetReason();
    EXPECT_TRUE(corpus.categories.empty());
    EXPECT_EQ(corpus.report, (std::vector<std::string>{
                                 "KR1b0001/KR1b0001_001.txt: has no #+TITLE line; file left out",
                                 "KR1b0001: no file could be read; KR1b0001 left out",
                             }));
}

TEST(KanripoReaderTest, ChineseNumeralsOfVolumeNumbers) {
    // Each case maps a number to its expected numeral. 10 to 19 have no leading 一, but 110 gives
    // 一百一十. Any run of missing places inside a number is written as one 零, as in 1005 giving 一千零五
    // and 2030 giving 二千零三十.
    const std::pair<unsigned, const char*> cases[] = {
        {1, "一"}, {9, "九"}, {10, "十"}, {11, "十一"}, {20, "二十"}, {99, "九十九"},
        {100, "一百"}, {101, "一百零一"}, {110, "一百一十"}, {1005, "一千零五"}, {2030, "二千零三十"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(ChineseNumeral(n), text) << n;
}

// What cannot be read is left out alone, reported with its file and line, and the
// rest is read; with strict, the same fault fails the whole read.
TEST(KanripoReaderTest, WhatCannotBeReadIsLeftOutAloneAndReported) {
    struct Case {
        const char* name;
        Files files;
        std::vector<std::string> report;
        // The catalog kept, in the same form that kept builds below: "book: volumes", with " | "
        // between books.
        std::string kept;  // the catalog read, volumes by name
        // textsLeftOut and filesLeftOut are the expected GetOutcome counts for the case.
        std::size_t textsLeftOut;
        std::size_t filesLeftOut;
    };
    const std::string title = "#+TITLE: 周易\n";
    const std::string good = "KR1a0001/KR1a0001_001.txt";
    const std::string second = "KR1a0001/KR1a0001_002.txt";
    // Two good texts, 周易 and 史記, so textsRead is 2 in every case, even when a third text is left
    // out.
    const Files base = {{good, title + "<pb:X_001-1a>甲¶\n"}, {"KR2a0001/KR2a0001_001.txt", "#+TITLE: 史記\n乙¶\n"}};
    // Builds a case's tree by adding the case's own files to the two good texts.
    auto with = [&](Files extra) {
        Files files = base;
        files.insert(extra.begin(), extra.end());
        return files;
    };
    const Case cases[] = {
        {"a binary volume file", with({{second, std::string("\x89PNG\r\n\x1a\n\0\0", 10)}}),
         {second + ":1: not valid UTF-8; file left out"}, "周易: 卷一 | 史記: 卷一", 0, 1},
        {"a file without a title", with({{second, "#+PROPERTY: ID X\n丙\n"}}),
         {second + ": has no #+TITLE line; file left out"}, "周易: 卷一 | 史記: 卷一", 0, 1},
        {"a text whose only file is unreadable", with({{"KR1b0001/KR1b0001_001.txt", "#+TITLE: 書\n\xFF\n"}}),
         {"KR1b0001/KR1b0001_001.txt:2: not valid UTF-8; file left out",
          "KR1b0001: no file could be read; KR1b0001 left out"},
         "周易: 卷一 | 史記: 卷一", 1, 1},
        {"a text folder without text files", with({{"KR1b0001/Readme.org", "* 目次\n"}}),
         {"KR1b0001: holds no text file (KR1b0001_001.txt …); KR1b0001 left out"}, "周易: 卷一 | 史記: 卷一", 1, 0},
        {"a malformed readme", with({{"KR1a0001/Readme.org", "[[file:KR1a0001_001.txt][周易 上經]]\n\xC3\n"}}),
         {"KR1a0001/Readme.org:2: not valid UTF-8; volume names taken from the file numbers"},
         "周易: 卷一 | 史記: 卷一", 0, 0},
        {"a file with header lines only", with({{second, title + "#+PROPERTY: JUAN 2\n"}}),
         {second + ": holds no text; skipped"}, "周易: 卷一 | 史記: 卷一", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir src;
        WriteTree(src.path(), c.files);
        Corpus corpus;
        CKanripoReader reader;
        ASSERT_TRUE(reader.Read(src.path(), corpus)) << reader.GetReason();
        EXPECT_EQ(corpus.report, c.report);
        std::string kept;
        for (const CorpusCategory& category : corpus.categories) {
            for (const CorpusBook& book : category.books) {
                kept += (kept.empty() ? "" : " | ") + NameText(book.name) + ":";
                for (const CorpusVolume& volume : book.volumes) kept += " " + NameText(volume.name);
            }
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(reader.GetOutcome().textsLeftOut, c.textsLeftOut);
        EXPECT_EQ(reader.GetOutcome().filesLeftOut, c.filesLeftOut);
        EXPECT_EQ(reader.GetOutcome().textsRead, 2u);

        // Strict: what would be left out fails the read; a skipped file does not.
        CKanripoReader strict({{}, {}, true});
        Corpus untouched;
        // The sentinel category shows that a failed strict read leaves the corpus it was given as
        // it was.
        untouched.categories.push_back({std::string("untouched"), {}});
        // This holds only in the header-only case, whose single report ends in "skipped".
        const bool skippedOnly = c.textsLeftOut == 0 && c.filesLeftOut == 0 && c.report.front().ends_with("skipped");
        if (skippedOnly) {
            EXPECT_TRUE(strict.Read(src.path(), untouched)) << strict.GetReason();
        } else if (c.textsLeftOut + c.filesLeftOut > 0) {
            EXPECT_FALSE(strict.Read(src.path(), untouched));
            // The reason is the first report line cut at its ';'. For the binary file that is
            // "KR1a0001/KR1a0001_002.txt:1: not valid UTF-8".
            EXPECT_EQ(strict.GetReason(), c.report.front().substr(0, c.report.front().find(';')));
            EXPECT_EQ(NameText(untouched.categories[0].name), "untouched");
        }
    }
}

// Files the import must not follow or block on: a FIFO where a volume file should be,
// and links that lead out of the source folder, are left out with their reason.
TEST(KanripoReaderTest, FifosAndLinksOutOfTheSourceAreLeftOut) {
    TempDir outside;
    WriteTree(outside.path(), {{"KR1b0001/KR1b0001_001.txt", "#+TITLE: 外\n外¶\n"}, {"secret.txt", "#+TITLE: 秘\n秘¶\n"}});
    TempDir src;
    WriteTree(src.path(), {{"KR1a0001/KR1a0001_001.txt", "#+TITLE: 周易\n甲¶\n"}});
    // Opening a FIFO for reading can block until a writer appears, so the reader must not read it.
    ASSERT_EQ(mkfifo((src / "KR1a0001/KR1a0001_002.txt").c_str(), 0600), 0);
    // A file link inside a text folder that points to a file outside the whole source.
    fs::create_symlink(outside / "secret.txt", src / "KR1a0001/KR1a0001_003.txt");
    // A text folder that is a link to a folder outside the source.
    fs::create_directory_symlink(outside / "KR1b0001", src / "KR1b0001");
    Corpus corpus;
    CKanripoReader reader;
    ASSERT_TRUE(reader.Read(src.path(), corpus)) << reader.GetReason();
    // The folder-level report for KR1b0001 comes before the reports on KR1a0001's files. The FIFO
    // is reported as not a regular file, and the link as leading outside its text folder.
    EXPECT_EQ(corpus.report, (std::vector<std::string>{
                                 "KR1b0001: leads outside the source folder; left out",
                                 "KR1a0001/KR1a0001_002.txt: not a regular file; file left out",
                                 "KR1a0001/KR1a0001_003.txt: leads outside its text folder; file left out",
                             }));
    ASSERT_EQ(corpus.categories.size(), 1u);
    // Only 周易's first file remains. It has no page break, so its one page is titled "1".
    EXPECT_EQ(DumpCatalog(corpus), "KR1a\n 周易\n  卷一: [周易 卷一 1]\n");
}

TEST(KanripoReaderTest, NothingReadableFailsTheRead) {
    TempDir src;
    WriteTree(src.path(), {{"KR1a0001/KR1a0001_001.txt", "no title\n"}});
    Corpus corpus;
    CKanripoReader reader;
    // Every text is left out, so the read fails. Its reason prefixes the first report line with
    // "no text could be read; the first: ".
    EXPECT_FALSE(reader.Read(src.path(), corpus));
    EXPECT_EQ(reader.GetReason(),
              "no text could be read; the first: KR1a0001/KR1a0001_001.txt: has no #+TITLE line; file left out");
}

// Volume names as the Readme gives them, without what is no name; a text of one
// file has a volume, not a preface; names stay distinct within a book.
TEST(KanripoReaderTest, VolumeAndBookNamesReadRight) {
    struct Case {
        const char* name;
        std::string title;  // #+TITLE of every file
        std::vector<unsigned> files;
        std::string readme;
        std::string catalog;  // book: volumes
    };
    const Case cases[] = {
        {"a catalogue number with a line mark", "楞伽經纂", {1},
         "#+TITLE: 楞伽經纂\n** [[file:KR1a0001_001.txt::001-0283a1][No.325-A¶]]\n", "楞伽經纂: 卷一"},
        {"a numbered entry under another title", "周易參同契注", {0, 1},
         "#+TITLE: 周易參同契註(四) / HFL\n - [[file:KR1a0001_000.txt][周易參同契註(四) 0]]\n"
         " - [[file:KR1a0001_001.txt][周易參同契註(四) 1]]\n",
         "周易參同契注: 卷首 卷一"},
        {"a section number before the name", "孟子", {1, 2},
         "[[file:KR1a0001_001.txt][1 〈梁惠王上〉]]\n[[file:KR1a0001_002.txt][2 〈梁惠王下〉]]\n",
         "孟子: 〈梁惠王上〉 〈梁惠王下〉"},
        {"several sections in one file are no volume name", "春秋穀梁傳", {1},
         "[[file:KR1a0001_001.txt][1.1 〈隱公元年〉]]\n[[file:KR1a0001_001.txt][1.2 〈隱公二年〉]]\n",
         "春秋穀梁傳: 卷一"},
        {"the only file of a text", "靈寶天尊說祿庫受生經", {0}, "", "靈寶天尊說祿庫受生經: 卷一"},
        {"a romanized title", "化書 Huashu", {1}, "", "化書: 卷一"},
        {"names made distinct", "文集", {1, 2, 3},
         "[[file:KR1a0001_001.txt][文集 序]]\n[[file:KR1a0001_002.txt][文集 序]]\n[[file:KR1a0001_003.txt][序]]\n",
         "文集: 序 序（二） 序（三）"},
        {"markup in an entry", "新書", {1}, "[[file:KR1a0001_001.txt][新書 <md:X_001-1a>卷上¶]]\n", "新書: 卷上"},
        {"control characters in names", "新\x1b[2J書", {1}, "[[file:KR1a0001_001.txt][新\x1b[2J書 卷\t上]]\n",
         "新[2J書: 卷上"},
        {"a name longer than the catalog holds", std::string(120, 'x'), {1}, "", std::string(99, 'x') + ": 卷一"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir src;
        Files files;
        for (unsigned n : c.files) {
            char name[64];
            // %03u pads the file number to three digits, as in KR1a0001_001.txt.
            std::snprintf(name, sizeof name, "KR1a0001/KR1a0001_%03u.txt", n);
            files[name] = "#+TITLE: " + c.title + "\n本文¶\n";
        }
        if (!c.readme.empty()) files["KR1a0001/Readme.org"] = c.readme;
        WriteTree(src.path(), files);
        Corpus corpus;
        CKanripoReader reader;
        ASSERT_TRUE(reader.Read(src.path(), corpus)) << reader.GetReason();
        const CorpusBook& book = corpus.categories.at(0).books.at(0);
        std::string catalog = NameText(book.name) + ":";
        for (const CorpusVolume& volume : book.volumes) catalog += " " + NameText(volume.name);
        EXPECT_EQ(catalog, c.catalog);
        if (c.title.find('\x1b') != std::string::npos) {
            EXPECT_EQ(corpus.report, std::vector<std::string>{"KR1a0001/KR1a0001_001.txt: control characters dropped "
                                                              "from the name of its book or volume"});
        } else {
            EXPECT_TRUE(corpus.report.empty()) << corpus.report.front();
        }
    }
}

// Copies of one text in several folders, and editions kept as subfolders of a text
// folder, are each a book of their own, labelled by their witness or folder.
TEST(KanripoReaderTest, CopiesAndEditionFoldersOnDiskBecomeBooksOfOneText) {
    // The three copies of KR3a0005 sit in folders named again, default and wyg. default also holds
    // the catalog one level down. KR3a0006 holds edition subfolders master, WYG and _data.
    TempDir src;
    WriteTree(src.path(),
              {{"default/KR-Catalog/README.org", "** KR3 子部\n*** [[file:KR/KR3a.txt][KR3a 儒家類]]\n"},
               {"default/KR3a0005/KR3a0005_001.txt", "#+TITLE: 新書\n#+PROPERTY: WITNESS SBCK\n<pb:KR3a0005_SBCK_001-1a>過秦¶\n"},
               {"wyg/KR3a0005/KR3a0005_001.txt", "#+TITLE: 新書\n<pb:KR3a0005_WYG_001-1a>過秦上¶\n"},
               {"again/KR3a0005/KR3a0005_001.txt", "#+TITLE: 新書\n<pb:KR3a0005_WYG_001-1a>過秦上¶\n"},
               {"KR3a0006/master/KR3a0006_001.txt", "#+TITLE: 新語\n道基¶\n"},
               {"KR3a0006/WYG/KR3a0006_001.txt", "#+TITLE: 新語\n<pb:KR3a0006_WYG_001-1a>道基第一¶\n"},
               {"KR3a0006/_data/KR3a0006_001.txt", "#+TITLE: 新語\nno edition¶\n"}});
    Corpus corpus;
    CKanripoReader reader;
    // The copy with "#+PROPERTY: WITNESS SBCK" is labelled SBCK, the others WYG from their page
    // breaks. The second WYG copy also gets its folder path, "wyg/KR3a0005", so the labels stay
    // distinct. master has no page break and takes its folder name. _data becomes no book and is
    // not reported.
    ASSERT_TRUE(reader.Read(src.path(), corpus)) << reader.GetReason();
    // The catalog one level down names the category.
    EXPECT_EQ(DumpCatalog(corpus),
              "子部 儒家類\n"
              " 新書 〔WYG〕\n  卷一: [新書 〔WYG〕 卷一 1a]\n"
              " 新書 〔SBCK〕\n  卷一: [新書 〔SBCK〕 卷一 1a]\n"
              " 新書 〔WYG wyg/KR3a0005〕\n  卷一: [新書 〔WYG wyg/KR3a0005〕 卷一 1a]\n"
              " 新語 〔master〕\n  卷一: [新語 〔master〕 卷一 1]\n"
              " 新語 〔WYG〕\n  卷一: [新語 〔WYG〕 卷一 1a]\n");
    EXPECT_TRUE(corpus.report.empty()) << corpus.report.front();
    std::string editions;
    // textId is the text's KR number; edition is the label shown between 〔〕 in the book name.
    for (const CorpusBook& book : corpus.categories[0].books) editions += book.textId + ":" + book.edition + " ";
    EXPECT_EQ(editions, "KR3a0005:WYG KR3a0005:SBCK KR3a0005:WYG wyg/KR3a0005 KR3a0006:master KR3a0006:WYG ");
}

// A tree of files held in memory, for editions read without a repository.
class CMemoryTree final : public CTextTree {
public:
    explicit CMemoryTree(Files files) : m_files(std::move(files)) {}
    bool List(std::vector<std::string>& names, std::string&) const override {
        for (const auto& [name, bytes] : m_files) names.push_back(name);
        return true;
    }
    bool Read(const std::string& name, std::string& bytes, std::string& reason) const override {
        const auto it = m_files.find(name);
        if (it == m_files.end()) {
            reason = "does not exist";
            return false;
        }
        bytes = it->second;
        return true;
    }

private:
    Files m_files;
};

// Each edition read becomes a book of its own, labelled by its edition when several
// are read, and knows its text; a missing branch leaves that edition out alone.
TEST(KanripoReaderTest, EditionsBecomeBooksOfOneText) {
    TempDir src;
    // Only the two text folders exist on disk; the editions' files come from the access callbacks
    // below.
    WriteTree(src.path(), {{"KR3a0005/", ""}, {"KR3a0006/", ""}});
    const std::map<std::string, std::map<std::string, Files>> branches = {
        {"KR3a0005",
         {{"master", {{"KR3a0005_001.txt", "#+TITLE: 新書\n<pb:KR3a0005_SBCK_001-1a>過秦¶\n"}}},
          {"WYG", {{"KR3a0005_001.txt", "#+TITLE: 新書\n<pb:KR3a0005_WYG_001-1a>過秦上¶\n"}}}}},
        {"KR3a0006", {{"master", {{"KR3a0006_001.txt", "#+TITLE: 新語\n道基¶\n"}}}}},
    };
    EditionAccess access;
    // open looks up the text by folder name and the edition by branch name. A missing branch gives
    // null and a reason, which the reader reports as "KR3a0006@WYG: no branch WYG".
    access.open = [&](const fs::path& folder, const std::string& edition,
                      std::string& reason) -> std::unique_ptr<CTextTree> {
        const auto& text = branches.at(folder.filename().string());
        const auto it = text.find(edition);
        if (it == text.end()) {
            reason = "no branch " + edition;
            return nullptr;
        }
        return std::make_unique<CMemoryTree>(it->second);
    };
    // list gives a text's branch names in map order, so KR3a0005 yields WYG and then master.
    access.list = [&](const fs::path& folder, std::vector<std::string>& editions, std::string&) {
        for (const auto& [name, files] : branches.at(folder.filename().string())) editions.push_back(name);
        return true;
    };
    struct Case {
        const char* name;
        std::vector<std::string> editions;
        std::string catalog;
        std::vector<std::string> report;
    };
    // With "all", every branch of every text is read and each book is labelled with its edition,
    // KR3a0006's lone master included. With "WYG" alone, 新書 keeps its plain name, and KR3a0006,
    // which lacks that branch, is left out by itself.
    const Case cases[] = {
        {"every edition", {"all"},
         "KR3a\n 新書 〔WYG〕\n  卷一: [新書 〔WYG〕 卷一 1a]\n 新書 〔master〕\n  卷一: [新書 〔master〕 卷一 1a]\n"
         " 新語 〔master〕\n  卷一: [新語 〔master〕 卷一 1]\n",
         {}},
        {"one edition keeps the name", {"WYG"}, "KR3a\n 新書\n  卷一: [新書 卷一 1a]\n",
         {"KR3a0006@WYG: no branch WYG; KR3a0006@WYG left out"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Corpus corpus;
        CKanripoReader reader({c.editions, access, false});
        ASSERT_TRUE(reader.Read(src.path(), corpus)) << reader.GetReason();
        EXPECT_EQ(DumpCatalog(corpus), c.catalog);
        EXPECT_EQ(corpus.report, c.report);
        for (const CorpusBook& book : corpus.categories[0].books) {
            // 新書 is the text in folder KR3a0005, and every other book here belongs to KR3a0006.
            EXPECT_EQ(book.textId, NameText(book.name).starts_with("新書") ? "KR3a0005" : "KR3a0006");
            EXPECT_FALSE(book.edition.empty());
        }
    }

    // A scope numbers the editions as books, read or not.
    ReadScope scope;
    // Book 1 of category 0 is 新書〔master〕, the second edition of KR3a0005 after WYG, so each
    // edition counts as a book in the numbering.
    scope.keepBook = [](std::size_t category, std::size_t book) { return category == 0 && book == 1; };
    Corpus corpus;
    CKanripoReader reader({{"all"}, access, false});
    ASSERT_TRUE(reader.Read(src.path(), corpus, scope)) << reader.GetReason();
    EXPECT_EQ(DumpCatalog(corpus), "KR3a\n 新書 〔master〕\n  卷一: [新書 〔master〕 卷一 1a]\n");

    // Without access to editions, asking for one leaves every text out.
    CKanripoReader without({{"WYG"}, {}, false});
    EXPECT_FALSE(without.Read(src.path(), corpus));
}

TEST(KanripoReaderTest, LimitsNameHowFarTheTextsGoPast) {
    Corpus corpus;
    corpus.categories.resize(1);
    corpus.categories[0].books.resize(1);
    CorpusBook& book = corpus.categories[0].books[0];
    // Entries are counted as categories plus books plus volumes: 1 + 1 + 9,997 = 9,999, which
    // fits.
    book.volumes.resize(9997);
    std::string reason;
    EXPECT_TRUE(CheckCorpusLimits(corpus, reason)) << reason;  // 9,999 entries
    // 1 + 1 + 10,000 = 10,002 entries, 3 past the 9,999 the catalog holds.
    book.volumes.resize(10'000);
    EXPECT_FALSE(CheckCorpusLimits(corpus, reason));
    EXPECT_EQ(reason, "the catalog would need 10,002 entries, 3 more than the 9,999 it can hold");

    // Pages are counted over all volumes: 4,194,304 fits exactly, and 5 more make 4,194,309.
    book.volumes.resize(2);
    book.volumes[0].pages.resize(4'194'304);
    EXPECT_TRUE(CheckCorpusLimits(corpus, reason)) << reason;
    book.volumes[1].pages.resize(5);
    EXPECT_FALSE(CheckCorpusLimits(corpus, reason));
    EXPECT_EQ(reason, "the texts make 4,194,309 pages, 5 more than the 4,194,304 the index can number");
}

// The layout of what the reader gives: positions run on over a printed line end,
// which shows as LF with its indentation; a glyph shows as 〓 with its name.
TEST(KanripoReaderTest, LaidOutLineEndsTakeNoPositionAndGlyphsShowTheirName) {
    TempDir src;
    WriteTree(src.path(), {{"KR1a0001/KR1a0001_001.txt",
                            "#+TITLE: 周易\n<pb:X_001-1a>¶\n天雲行雨¶\n　施(乾下/乾上)&KR0694;¶\n"}});
    Corpus corpus;
    CKanripoReader reader;
    ASSERT_TRUE(reader.Read(src.path(), corpus)) << reader.GetReason();
    LaidOutPage laid;
    std::string error;
    // The page number is given as 1. The HTML shows the line end as LF, followed by the next
    // line's indentation, with the note in a small coloured font.
    ASSERT_TRUE(LayOutPage(corpus.categories[0].books[0].volumes[0].pages[0], 1, laid, error)) << error;
    EXPECT_NE(laid.html.find("<p>天雲行雨\n　施<font size=-1 color=\"#993366\">乾下乾上</font>"
                             "<span title=\"KR0694\">〓</span></p>"),
              std::string::npos)
        << laid.html;
    // pre-line white space makes the LF in the paragraph show as a line break.
    EXPECT_NE(laid.html.find("white-space:pre-line;"), std::string::npos);
    std::vector<std::uint32_t> positions;
    for (const Occurrence& o : laid.occurrences) positions.push_back(o.position);
    // The first line's four characters take 0 to 3. The line end adds no position before 4. The
    // note's four characters stand at 1004 to 1007. The last occurrence, at 2007, is the glyph,
    // whose code point is 〓.
    const std::vector<std::uint32_t> expected = {0, 1, 2, 3, 4, 1004, 1005, 1006, 1007, 2007};
    EXPECT_EQ(positions, expected);
    EXPECT_EQ(laid.occurrences.back().codePoint, U'〓');
}

}  // namespace
}  // namespace vyn
