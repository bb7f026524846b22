// vyn-tool build --kanripo on texts in the repository's markup, then the searches,
// pages and go-to texts a reader of them uses.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/filetree.h"
#include "support/tempdir.h"
#include "support/toolrun.h"

namespace vyn {
namespace {

namespace fs = std::filesystem;
using test::RunTool;
using test::Snapshot;
using test::TempDir;

// Two files of one text: records 0 提要 1a, 1 卷一 1a, 2 卷一 1b, 3 卷一 2a.
void WriteTexts(const fs::path& src, const std::string& firstVolume) {
    // Every text file starts with this header of title and text ID. The catalog README places KR1a
    // under 經部 易類, and the text's Readme names its two files as 提要 and 卷一.
    const std::string header = "# -*- mode: mandoku-view; -*-\n#+TITLE: 周易\n#+PROPERTY: ID KR1a0009\n";
    fs::create_directories(src / "KR1a0009");
    fs::create_directories(src / "KR-Catalog");
    test::WriteFile(src / "KR-Catalog/README.org", "** KR1 經部\n*** [[file:KR/KR1a.txt][KR1a 易類]]\n");
    test::WriteFile(src / "KR1a0009/Readme.org",
                    "[[file:KR1a0009_000.txt::000-1a][周易 提要]]\n[[file:KR1a0009_001.txt::001-1a][周易 卷一]]\n");
    // The 提要 file has a single page, 1a, which becomes record 0.
    test::WriteFile(src / "KR1a0009/KR1a0009_000.txt", header + "<pb:KR1a0009_WYG_000-1a>¶\n臣等謹案¶\n");
    test::WriteFile(src / "KR1a0009/KR1a0009_001.txt", header + firstVolume);
}

// Three pages give records 1 (1a), 2 (1b) and 3 (2a). On 1a, a note in parentheses follows the
// hexagram, and 雲行雨 ends a printed line with 施 starting the next. The lines of 1b start with an
// ideographic space. 2a has a character beyond the BMP and an &KR0694; entity.
constexpr const char* kFirstVolume =
    "<pb:KR1a0009_WYG_001-1a>¶\n"
    "䷀(乾下/乾上)¶\n"
    "乾元亨利貞彖曰大哉乾元萬物資始乃綂天雲行雨¶\n"
    "施品物流形¶\n"
    "<pb:KR1a0009_WYG_001-1b>¶\n"
    "　乾始降氣者也¶\n"
    "　故能雲行雨施¶\n"
    "<pb:KR1a0009_WYG_001-2a>¶\n"
    "𧰼曰天行健&KR0694;¶\n";

// Each search result line is the record, a tab and its hits. So "1\t1\n2\t1\n" means one hit on 1a
// across the line break and one on 1b within the line 故能雲行雨施.
TEST(VynToolKanripoTest, ImportedTextsAreSearchedReadAndCitedByFolio) {
    TempDir src;
    WriteTexts(src.path(), kFirstVolume);
    TempDir parent;
    const std::string dir = (parent / "data").string();
    auto built = RunTool({"build", "--kanripo", src.path().string(), "--out", dir});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    // The counts are 1 category from the catalog README, 1 book, 2 volumes from the two files, and
    // 4 pages.
    EXPECT_NE(built.out.find("built 1 category, 1 book, 2 volumes: 4 pages"), std::string::npos) << built.out;
    EXPECT_NE(built.err.find("building: 100% (4/4 pages)"), std::string::npos) << built.err;

    const std::string catalog = RunTool({"catalog", "--data", dir}).out;
    EXPECT_NE(catalog.find("name=經部 易類\t"), std::string::npos) << catalog;
    EXPECT_NE(catalog.find("\t\tname=提要\t"), std::string::npos) << catalog;
    EXPECT_NE(catalog.find("\t\tname=卷一\t"), std::string::npos) << catalog;

    // Each case's args follow "search --data dir". --part picks the main text or the notes, and
    // without it the phrase is sought in both.
    struct Search {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    } const searches[] = {
        {"a phrase over a printed line break, and one within a line", {"--part", "main", "--", "雲行雨施"},
         "1\t1\n2\t1\n"},
        {"a note's words in the notes", {"--part", "notes", "--", "乾下乾上"}, "1\t1\n"},
        {"a note's words are not main text", {"--part", "main", "--", "乾下乾上"}, ""},
        {"main text is not in the notes", {"--part", "notes", "--", "雲行"}, ""},
        {"a phrase does not run from a note into the text", {"--", "乾上乾元"}, ""},
        {"a character beyond the BMP", {"--", "𧰼曰"}, "3\t1\n"},
        {"the indentation of a printed line is passed over", {"--part", "main", "--", "也故能"}, "2\t1\n"},
    };
    for (const Search& s : searches) {
        SCOPED_TRACE(s.name);
        std::vector<std::string> args = {"search", "--data", dir};
        args.insert(args.end(), s.args.begin(), s.args.end());
        EXPECT_EQ(RunTool(args).out, s.out);
    }

    // The hit over the line break is marked on the page, which keeps its lines.
    auto rendered = RunTool({"render", "--data", dir, "--record", "1", "--part", "main", "--", "雲行雨施"});
    // The render reports one anchor. The newline stays inside the marked hit, so the page keeps
    // its printed lines.
    EXPECT_NE(rendered.err.find("anchors: 1"), std::string::npos) << rendered.err;
    EXPECT_NE(rendered.out.find("雲行雨\n施</b>品物"), std::string::npos) << rendered.out;
    EXPECT_NE(rendered.out.find("<title>周易 卷一 1a</title>"), std::string::npos);
    auto glyph = RunTool({"page", "--data", dir, "--record", "3"});
    // The entity is shown as 〓 with its name as the title, and the raw entity text must not
    // remain.
    EXPECT_NE(glyph.out.find("<span title=\"KR0694\">〓</span>"), std::string::npos) << glyph.out;
    EXPECT_EQ(glyph.out.find("&KR0694;"), std::string::npos);

    // Goto prints the record, a tab and 4. 1b gives record 2. The bracketed citation for 2a gives
    // record 3. 第2頁 means the volume's second page, which is 1b and so also record 2.
    EXPECT_EQ(RunTool({"goto", "--data", dir, "--", "周易", "卷一", "1b"}).out, "2\t4\n");
    EXPECT_EQ(RunTool({"goto", "--data", dir, "--", "（周易・卷一・2a）"}).out, "3\t4\n");
    EXPECT_EQ(RunTool({"goto", "--data", dir, "--", "周易 卷一 第2頁"}).out, "2\t4\n");
    // A folio the volume lacks gives exit 1 and a message in Japanese naming the volume and the
    // folio.
    auto missing = RunTool({"goto", "--data", dir, "--", "周易 卷一 9a"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "vyn-tool: 卷一には9aの丁がありません。\n");

    // A kwic line holds the record, 0, the category, book, volume and folio, the hit, and the left
    // and right context. The note's parentheses and slash are left out of the context (䷀乾下), and
    // the right context runs into the main text.
    auto kwic = RunTool({"kwic", "--data", dir, "--scope-slot", "1", "--context", "4", "--", "乾上"});
    EXPECT_EQ(kwic.out, "1\t0\t經部 易類\t周易\t卷一\t1a\t乾上\t䷀乾下\t乾元亨利\n");
}

// One text or file that cannot be read is left out alone: the rest is built, each
// left-out file is named on stderr and in the data folder's report, the exit status
// says so; --strict, or nothing readable at all, leaves the folder as it was.
TEST(VynToolKanripoTest, WhatCannotBeReadIsLeftOutAndTheRestBuilt) {
    // The explicit length keeps the bytes after the NULs. Built from the literal alone, the string
    // would end at the first \0.
    const std::string binary("\x89PNG\r\n\x1a\n\0\0\xFF", 11);
    // Exit 3 means files or texts were left out but the rest was built. Exit 2 means nothing was
    // written.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> extra;  // files added to the good text
        bool strict;
        int exitCode;
        std::vector<std::string> errLines;  // the lines of stderr after the progress
        std::string catalogBooks;           // the books built, "" when nothing was
    } cases[] = {
        {"every text imported", {}, false, 0, {"vyn-tool: imported 1 text, left out 0"}, "周易"},
        {"a binary file of a text", {{"KR1a0009/KR1a0009_002.txt", binary}}, false, 3,
         {"vyn-tool: KR1a0009/KR1a0009_002.txt:1: not valid UTF-8; file left out",
          "vyn-tool: imported 1 text, left out 0 (and 1 file of the texts imported)"},
         "周易"},
        {"a text of one binary file", {{"KR1a0010/KR1a0010_001.txt", binary}}, false, 3,
         {"vyn-tool: KR1a0010/KR1a0010_001.txt:1: not valid UTF-8; file left out",
          "vyn-tool: KR1a0010: no file could be read; KR1a0010 left out",
          "vyn-tool: imported 1 text, left out 1 (and 1 file of the texts imported)"},
         "周易"},
        {"strict stops at it", {{"KR1a0010/KR1a0010_001.txt", binary}}, true, 2,
         {"vyn-tool: KR1a0010/KR1a0010_001.txt:1: not valid UTF-8"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir src;
        WriteTexts(src.path(), kFirstVolume);
        // Each extra file is written into the source tree beside the good text KR1a0009.
        for (const auto& [file, bytes] : c.extra) {
            fs::create_directories((src / file).parent_path());
            test::WriteFile(src / file, bytes);
        }
        TempDir parent;
        const fs::path dir = parent / "data";
        fs::create_directory(dir);
        // A data folder with an old catalog is already there. A run that builds nothing must leave
        // it byte for byte as it was.
        test::WriteFile(dir / "vyn.dir", "old catalog");
        const auto before = Snapshot(parent.path());
        std::vector<std::string> args = {"build", "--kanripo", src.path().string(), "--out", dir.string()};
        if (c.strict) args.push_back("--strict");
        auto r = RunTool(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        std::vector<std::string> errLines;
        std::size_t start = 0;
        // Splits stderr into lines and drops the progress lines. A last line without a newline is
        // kept, and find's npos ends the loop.
        while (start < r.err.size()) {
            const std::size_t end = r.err.find('\n', start);
            const std::string line = r.err.substr(start, end - start);
            if (!line.starts_with("building:")) errLines.push_back(line);
            start = end == std::string::npos ? r.err.size() : end + 1;
        }
        EXPECT_EQ(errLines, c.errLines);
        // An empty catalogBooks means nothing was built, so the whole parent tree must match the
        // snapshot taken before the run.
        if (c.catalogBooks.empty()) {
            EXPECT_EQ(Snapshot(parent.path()), before);
            continue;
        }
        const std::string catalog = RunTool({"catalog", "--data", dir.string()}).out;
        EXPECT_NE(catalog.find("name=" + c.catalogBooks + "\t"), std::string::npos) << catalog;
        // The good text is searched as in the full import, whatever else was left out.
        EXPECT_EQ(RunTool({"search", "--data", dir.string(), "--", "雲行雨施"}).out, "1\t1\n2\t1\n");
        // The report in the data folder: the store it belongs to, the lines, the count.
        const std::string report = Snapshot(dir).at("vyn-import.txt");
        EXPECT_TRUE(report.starts_with("# vyn import report\n# store: 4 pages, ")) << report;
        // Each stderr line, without its "vyn-tool: " prefix, must appear as a whole line of the
        // report.
        for (std::size_t i = 0; i < c.errLines.size(); ++i) {
            EXPECT_NE(report.find(c.errLines[i].substr(std::string("vyn-tool: ").size()) + "\n"), std::string::npos)
                << report;
        }
    }

    // Nothing readable: nothing built, the folder as it was.
    TempDir src;
    // The only text here is one unreadable file, so there is nothing to import. The run must fail
    // with exit 2 and never create the data folder.
    fs::create_directories(src / "KR1a0010");
    test::WriteFile(src / "KR1a0010/KR1a0010_001.txt", binary);
    TempDir parent;
    auto r = RunTool({"build", "--kanripo", src.path().string(), "--out", (parent / "data").string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("vyn-tool: no text could be read; the first: KR1a0010/KR1a0010_001.txt:1: not valid UTF-8"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(parent / "data"));
}

// Imports fold variants by the table installed beside vyn-tool, or by --variants.
TEST(VynToolKanripoTest, ImportsFoldVariants) {
    // The page text is 為人甲. With the table beside vyn-tool, 爲人 finds it, and with --no-variants it
    // does not.
    TempDir src;
    WriteTexts(src.path(), "<pb:KR1a0009_WYG_001-1a>¶\n為人甲¶\n");
    TempDir parent;
    const std::string dir = (parent / "data").string();
    auto built = RunTool({"build", "--kanripo", src.path().string(), "--out", dir});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    EXPECT_EQ(RunTool({"search", "--data", dir, "--", "爲人"}).out, "1\t1\n");
    EXPECT_EQ(RunTool({"search", "--data", dir, "--no-variants", "--", "爲人"}).out, "");

    // A line of the table groups the characters on it, so 甲 and 乙 fold together. Built with this
    // table alone, 乙 finds 甲, and 爲人 no longer finds 為人.
    test::WriteFile(parent / "variants.txt", "# test\n甲乙\n");
    const std::string other = (parent / "other").string();
    built = RunTool({"build", "--kanripo", src.path().string(), "--out", other, "--variants",
                     (parent / "variants.txt").string()});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    EXPECT_EQ(RunTool({"search", "--data", other, "--", "乙"}).out, "1\t1\n");
    EXPECT_EQ(RunTool({"search", "--data", other, "--", "爲人"}).out, "");

    // A --variants file that does not exist fails the build with exit 2 and names the path.
    auto missing = RunTool({"build", "--kanripo", src.path().string(), "--out", other, "--variants",
                            (parent / "none.txt").string()});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "vyn-tool: " + (parent / "none.txt").string() + ": does not exist\n");
}

// A text in three editions made into a Git repository: --edition all makes three
// books of one text, and one edition gives the data of that branch checked out.
TEST(VynToolKanripoTest, EditionsAreReadFromTheRepository) {
    // The test is skipped, not failed, when the three-edition text is not present.
    const fs::path editions = fs::path(VYN_KANRIPO_WILD) / "editions/KR3a0005";
    if (!fs::is_directory(editions)) GTEST_SKIP() << "no real text in three editions beside the checkout";
    TempDir src;
    // The paths are single-quoted for the shell, and the script's stdout is discarded. Only its
    // exit status counts.
    const std::string make =
        std::string("bash '") + VYN_EDITION_SCRIPT + "' '" + editions.string() + "' '" + (src / "KR3a0005").string() +
        "' > /dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    TempDir parent;
    const std::string all = (parent / "all").string();
    auto built = RunTool({"build", "--kanripo", src.path().string(), "--out", all, "--edition", "all"});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const std::string catalog = RunTool({"catalog", "--data", all}).out;
    for (const char* book : {"新書 〔master〕", "新書 〔SBCK〕", "新書 〔WYG〕"}) {
        EXPECT_NE(catalog.find(std::string("\tname=") + book + "\t"), std::string::npos) << catalog;
    }
    // The table of texts gives each built book its number, the text ID and the edition branch,
    // under a header with the total pages.
    EXPECT_EQ(Snapshot(parent / "all").at("vyn-texts.txt"),
              "# vyn texts: 1101 pages\n0001\tKR3a0005\tmaster\n0002\tKR3a0005\tSBCK\n0003\tKR3a0005\tWYG\n");

    // One edition from the repository, and the same branch as files on disk.
    const std::string wyg = (parent / "wyg").string();
    built = RunTool({"build", "--kanripo", src.path().string(), "--out", wyg, "--edition", "WYG"});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    TempDir checkout;
    fs::create_directory(checkout / "KR3a0005");
    // The WYG edition is copied as plain files under the same text ID. This is the on-disk
    // counterpart of the WYG branch.
    fs::copy(editions / "WYG", checkout / "KR3a0005", fs::copy_options::recursive);
    const std::string files = (parent / "files").string();
    built = RunTool({"build", "--kanripo", checkout.path().string(), "--out", files});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    test::Files fromBranch = Snapshot(parent / "wyg");
    test::Files fromFiles = Snapshot(parent / "files");
    // Only the table of texts knows the edition; the reports name where they read.
    for (const char* file : {"vyn-texts.txt", "vyn-import.txt"}) {
        fromBranch.erase(file);
        fromFiles.erase(file);
    }
    // Apart from those two files, building from the branch and from the copied files must give
    // identical data folders.
    EXPECT_TRUE(fromBranch == fromFiles);
    EXPECT_NE(RunTool({"catalog", "--data", wyg}).out.find("\tname=新書\t"), std::string::npos);

    // A branch the repository lacks leaves the text out, and so nothing is built.
    auto missing = RunTool({"build", "--kanripo", src.path().string(), "--out", (parent / "x").string(),
                            "--edition", "CK-KZ"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("KR3a0005@CK-KZ: no branch CK-KZ (branches: master, SBCK, WYG)"), std::string::npos)
        << missing.err;
}

// A FIFO or a device where the catalog should be is refused, never waited on or
// read without end.
TEST(VynToolKanripoTest, ACatalogThatIsNoRegularFileIsRefused) {
    TempDir src;
    WriteTexts(src.path(), kFirstVolume);
    TempDir parent;
    const fs::path dir = parent / "data";
    ASSERT_EQ(RunTool({"build", "--kanripo", src.path().string(), "--out", dir.string()}).exitCode, 0);
    fs::remove(dir / "vyn.dir");
    // Replaces the built catalog with a FIFO. The catalog command must fail with exit 2 and print
    // nothing, rather than block on the open or the read.
    ASSERT_EQ(mkfifo((dir / "vyn.dir").c_str(), 0600), 0);
    auto fifo = RunTool({"catalog", "--data", dir.string()});
    EXPECT_EQ(fifo.exitCode, 2);
    EXPECT_TRUE(fifo.out.empty()) << fifo.out;
    fs::remove(dir / "vyn.dir");
    // A symlink to /dev/zero, a device that never ends, must be refused in the same way.
    fs::create_symlink("/dev/zero", dir / "vyn.dir");
    auto device = RunTool({"catalog", "--data", dir.string()});
    EXPECT_EQ(device.exitCode, 2);
    EXPECT_TRUE(device.out.empty()) << device.out;
}

// Every case exits with 2 and is checked by the first line of stderr only. An empty --kanripo
// counts as missing, and an empty --edition is rejected.
TEST(VynToolKanripoTest, UsageNeedsOneInputAndTheOutput) {
    TempDir src;
    const std::string s = src.path().string();
    const struct {
        std::vector<std::string> args;
        std::string err;  // the first line of stderr
    } cases[] = {
        {{"build", "--kanripo", s, "--source", s, "--out", "x"},
         "vyn-tool: build takes --source SRC or --kanripo SRC, not both"},
        {{"build", "--kanripo", s}, "vyn-tool: build needs --kanripo SRC and --out DIR"},
        {{"build", "--kanripo", "", "--out", "x"}, "vyn-tool: build needs --kanripo SRC and --out DIR"},
        {{"build", "--source", s, "--out", "x", "--edition", "WYG"}, "vyn-tool: --edition needs --kanripo"},
        {{"build", "--source", s, "--out", "x", "--strict"}, "vyn-tool: --strict needs --kanripo"},
        {{"build", "--kanripo", s, "--out", "x", "--edition", ""},
         "vyn-tool: --edition takes a branch name or \"all\""},
    };
    for (const auto& c : cases) {
        auto r = RunTool(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
    }
}

}  // namespace
}  // namespace vyn
