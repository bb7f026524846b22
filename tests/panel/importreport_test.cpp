// The report of an import: which reports belong to the data open, what is read of a
// damaged or long one, what is never opened, and the reports vyn-tool leaves in a
// data folder and a library as later builds replace the data.
#include "panel/importreport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "encoding/utf.h"
#include "index/datageneration.h"
#include "panel/fixture.h"
#include "support/filetree.h"
#include "support/tempdir.h"
#include "support/toolrun.h"

namespace vyn {
namespace {

namespace fs = std::filesystem;
using test::U8;

// The store size a data folder's report is read against: the header's store line must name exactly
// these 12 pages and 3456 bytes, so a report naming 13 pages or 3457 bytes is another build's.
constexpr StoreSize kStore{12, 3456};

// Puts each line in UTF-8 with "|" between lines and none before the first, so no lines give ""
// and one line gives itself, the form the table's expected fields use.
std::string Joined(const std::vector<std::u16string>& lines) {
    std::string text;
    for (const std::u16string& line : lines) text += (text.empty() ? "" : "|") + U8(line);
    return text;
}

TEST(ImportReport, ReadsTheReportOfTheStoreOpen) {
    const std::string head = "# vyn import report\n# store: 12 pages, 3456 bytes\n";
    const std::string body =
        "KR6i0341/KR6i0341_001.txt:805: control character U+0001 dropped\n"
        "KR1b0001/KR1b0001_002.txt:1: not valid UTF-8; file left out\n"
        "KR1b0001: no file could be read; KR1b0001 left out\n"
        "imported 29 texts, left out 1\n";
    // Both lines that leave something out are expected ahead of the line that only drops a
    // character, and the count line is never among them.
    const std::string leftOutFirst =
        "KR1b0001/KR1b0001_002.txt:1: not valid UTF-8; file left out|"
        "KR1b0001: no file could be read; KR1b0001 left out|"
        "KR6i0341/KR6i0341_001.txt:805: control character U+0001 dropped";
    // Each case is one file's bytes. The read field is what both Available and Read must return
    // for the case's store, and the remaining fields are checked only when the read succeeds.
    const struct {
        const char* name;
        std::string bytes;
        bool library;  // read without a store to match
        bool read;
        std::string shown;  // LeftOutFirst, joined by "|"
        // The count line expected, empty where the file has none.
        std::string countLine;
    } cases[] = {
        {"report of the store", head + body, false, true, leftOutFirst,
         "imported 29 texts, left out 1"},
        {"CR LF and blank lines",
         "# vyn import report\r\n# store: 12 pages, 3456 bytes\r\n\r\nKR1/KR1_001.txt:3: note "
         "closed; file left out\r\n"
         "\r\nimported 1 text, left out 0\r\n",
         false, true, "KR1/KR1_001.txt:3: note closed; file left out",
         "imported 1 text, left out 0"},
        {"no line end after the count line", head + "imported 2 texts, left out 0", false, true, "",
         "imported 2 texts, left out 0"},
        {"header only", head, false, true, "", ""},
        {"another build's pages", "# vyn import report\n# store: 13 pages, 3456 bytes\n" + body,
         false, false, "", ""},
        {"another build's content size",
         "# vyn import report\n# store: 12 pages, 3457 bytes\n" + body, false, false, "", ""},
        {"no store line in a data folder", "# vyn import report\n" + body, false, false, "", ""},
        {"store line without bytes", "# vyn import report\n# store: 12 pages\n" + body, false,
         false, "", ""},
        {"store line with a blank after it",
         "# vyn import report\n# store: 12 pages, 3456 bytes \n" + body, false, false, "", ""},
        {"store line with a signed number",
         "# vyn import report\n# store: +12 pages, 3456 bytes\n" + body, false, false, "", ""},
        {"store line past 64 bits",
         "# vyn import report\n# store: 18446744073709551628 pages, 3456 bytes\n" + body, false,
         false, "", ""},
        {"library report", "# vyn import report\n" + body, true, true, leftOutFirst,
         "imported 29 texts, left out 1"},
        {"library report naming a store", "# vyn import report\n# store: 1 pages, 2 bytes\n" + body,
         true, true, leftOutFirst, "imported 29 texts, left out 1"},
        {"other first line", "# vyn import\n# store: 12 pages, 3456 bytes\n" + body, false, false,
         "", ""},
        {"byte order mark", "\xEF\xBB\xBF" + head + body, false, false, "", ""},
        {"empty file", "", true, false, "", ""},
        {"invalid UTF-8 and controls",
         head +
             "KR1/\xFF\xFE.txt:1: not valid UTF-8; file left out\nKR2/KR2_001.txt:4: 甲\xE4\xB8\n"
             "KR3/KR3_001.txt:\x01\x7F\xC2\x85\tU+0001\xC0\xAF\xED\xA0\x80\n",
         false, true,
         "KR1/\xEF\xBF\xBD\xEF\xBF\xBD.txt:1: not valid UTF-8; file left out|KR2/KR2_001.txt:4: "
         "甲\xEF\xBF\xBD\xEF\xBF\xBD|"
         "KR3/"
         "KR3_001.txt:\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\tU+"
         "0001\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
         "\xEF\xBF\xBD",
         ""},
    };
    // One file is rewritten for every case, so each read sees only that case's bytes.
    test::TempDir dir;
    const fs::path file = dir / std::string(kImportReportFile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFile(file, c.bytes);
        // Library cases pass no store. A report without a store line is then read, and so is one
        // naming 1 page and 2 bytes, while an empty file still fails.
        const StoreSize* store = c.library ? nullptr : &kStore;
        // Available must agree with Read for every case. The number past 64 bits is 12 more than
        // 2^64, so a reader that wrapped it to 64 bits would wrongly match 12 pages.
        EXPECT_EQ(CImportReport::Available(file, store), c.read);
        // A failed read leaves the report read before.
        CImportReport report;
        // A read with no store fills the report first, so a case whose store does not match, such
        // as 13 pages, has lines to lose. Only cases expected to read must succeed here.
        ASSERT_TRUE(report.Read(file, nullptr) || !c.read);
        const std::vector<std::u16string> before = report.Lines();
        // The store-checked read must fail exactly where the case says, and where it fails the
        // lines read before must stay unchanged.
        ASSERT_EQ(report.Read(file, store), c.read);
        if (!c.read) {
            EXPECT_EQ(report.Lines(), before);
            continue;
        }
        // Every case is far below kMaxBytes, so nothing is cut.
        EXPECT_FALSE(report.Cut());
        EXPECT_EQ(Joined(report.LeftOutFirst()), c.shown);
        EXPECT_EQ(U8(report.CountLine()), c.countLine);
        // LeftOutCount is checked against an independent count of every line except the count line
        // that contains "left out". For the report of the store that is two, since the count
        // line's own "left out 1" is excluded.
        std::size_t leftOut = 0;
        for (const std::u16string& line : report.Lines()) {
            if (line != report.CountLine() && U8(line).find("left out") != std::string::npos)
                ++leftOut;
        }
        EXPECT_EQ(report.LeftOutCount(), leftOut);
        // The sizes show that Lines holds the LeftOutFirst lines plus the count line when there is
        // one, and that header and blank lines are in neither. The CR LF case gives one line plus
        // its count line, two in all.
        EXPECT_EQ(report.Lines().size(),
                  report.LeftOutFirst().size() + (c.countLine.empty() ? 0 : 1));
    }
}

// A report longer than the reader reads: its first whole lines, no count line.
TEST(ImportReport, LongReportIsCutAfterItsLastWholeLine) {
    // The header line is 20 bytes, the 20 used in the loop below.
    std::string bytes = "# vyn import report\n";
    std::vector<std::string> lines;
    // Lines are added until the file is more than 100 bytes past kMaxBytes, so the limit falls
    // inside a line and the count line lies beyond it.
    for (int i = 0; bytes.size() <= CImportReport::kMaxBytes + 100; ++i) {
        // Each line differs by its number. 甲 takes three bytes in UTF-8, and all sizes here are
        // byte counts of the UTF-8 text.
        lines.push_back("KR1a" + std::to_string(i) + "/KR1a_001.txt:" + std::to_string(i) +
                        ": 甲 dropped");
        bytes += lines.back() + "\n";
    }
    bytes += "imported 1 text, left out 0\n";
    // whole becomes the number of lines whose end, newline included, lies within the first
    // kMaxBytes. end starts after the header and the first line and advances one line while it
    // stays within the limit, so the line crossing the limit is not counted.
    std::size_t whole = 0;
    for (std::size_t end = 20 + lines[0].size() + 1; end <= CImportReport::kMaxBytes;
         end += lines[++whole].size() + 1) {
    }
    test::TempDir dir;
    const fs::path file = dir / std::string(kImportReportFile);
    test::WriteFile(file, bytes);
    CImportReport report;
    ASSERT_TRUE(report.Read(file, nullptr));
    // The count line is never reached, so it stays empty.
    EXPECT_TRUE(report.Cut());
    EXPECT_TRUE(report.CountLine().empty());
    ASSERT_EQ(report.Lines().size(), whole);
    EXPECT_EQ(U8(report.Lines().front()), lines.front());
    EXPECT_EQ(U8(report.Lines().back()), lines[whole - 1]);
    // A cut report still counts as available.
    EXPECT_TRUE(CImportReport::Available(file, nullptr));

    // Exactly kMaxBytes is whole.
    bytes = "# vyn import report\n";
    // The header's 20 bytes, the run of a and its newline add up to exactly kMaxBytes. The file
    // must therefore stay whole, with one line and no count line.
    bytes += std::string(CImportReport::kMaxBytes - bytes.size() - 1, 'a') + "\n";
    test::WriteFile(file, bytes);
    ASSERT_TRUE(report.Read(file, nullptr));
    EXPECT_FALSE(report.Cut());
    EXPECT_EQ(report.Lines().size(), 1u);
}

// Only a regular file is opened: a FIFO would block an open for reading.
TEST(ImportReport, NothingButARegularFileIsRead) {
    test::TempDir dir;
    const std::string good = "# vyn import report\nimported 1 text, left out 0\n";
    test::WriteFile(dir / "good.txt", good);
    // Nothing ever writes to this FIFO, so a read that opened it would hang the test rather than
    // fail.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    // The links are followed: the one to the regular file reads and the one to the FIFO does not,
    // so the kind of the target decides.
    fs::create_symlink(dir / "good.txt", dir / "link-to-file");
    fs::create_symlink(dir / "fifo", dir / "link-to-fifo");
    const struct {
        const char* name;
        bool read;
    } cases[] = {
        {"good.txt", true},      {"link-to-file", true}, {"fifo", false},
        {"link-to-fifo", false}, {"folder", false},      {"missing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CImportReport report;
        // Read and Available must agree for each path, including one that does not exist.
        EXPECT_EQ(report.Read(dir / c.name, nullptr), c.read);
        EXPECT_EQ(CImportReport::Available(dir / c.name, nullptr), c.read);
    }
}

// The reports vyn-tool writes: an import's report belongs to its build, to a reader
// still on that build after another build replaced it, and to a library; not to a
// build of a source folder over the import, nor to a library's member opened alone.
TEST(ImportReport, BelongsToTheBuildThatWroteIt) {
    test::TempDir dir;
    // The second book file is expected to be left out, as the first left-out line below names it.
    test::WriteTree(dir / "kanripo", {{"KR1a0001/KR1a0001_001.txt", "#+TITLE: 周易\n甲¶\n"},
                                      {"KR1a0001/KR1a0001_002.txt", "\xFF\xFE"}});
    test::WriteTree(dir / "source",
                    {{"catalog.txt", "category\t經\nbook\t詩\nvolume\t卷一\tv1.txt\n"},
                     {"v1.txt", "乙\n---\n丙\n"}});
    const std::string data = (dir / "data").string();
    // The import builds into the data folder that the source build below writes over.
    test::ToolResult built =
        test::RunTool({"build", "--kanripo", (dir / "kanripo").string(), "--out", data});
    ASSERT_EQ(built.exitCode, 3) << built.err;

    CDataGeneration imported;
    ASSERT_TRUE(imported.Open(data));
    EXPECT_TRUE(CImportReport::Available(imported));
    CImportReport report;
    // A report read through an opened generation must belong to that generation's build.
    ASSERT_TRUE(report.Read(imported));
    ASSERT_GE(report.LeftOutCount(), 1u);
    EXPECT_TRUE(U8(report.LeftOutFirst()[0]).starts_with("KR1a0001/KR1a0001_002.txt"))
        << U8(report.LeftOutFirst()[0]);
    EXPECT_TRUE(U8(report.CountLine()).starts_with("imported 1 text")) << U8(report.CountLine());

    // The source build writes into the same folder. The report file stays there, but it belongs to
    // the earlier build.
    built = test::RunTool({"build", "--source", (dir / "source").string(), "--out", data});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    ASSERT_TRUE(fs::exists(dir / "data" / std::string(kImportReportFile)));
    CDataGeneration rebuilt;
    ASSERT_TRUE(rebuilt.Open(data));
    // The new generation must not read the leftover report, while imported, still open on the
    // earlier build, still can.
    EXPECT_FALSE(CImportReport::Available(rebuilt));
    EXPECT_FALSE(CImportReport().Read(rebuilt));
    EXPECT_TRUE(CImportReport::Available(imported));
    EXPECT_TRUE(CImportReport().Read(imported));

    const std::string library = (dir / "library").string();
    // The same import written as a library. The whole library reads the report, checked by its
    // first left-out line.
    built = test::RunTool({"build", "--kanripo", (dir / "kanripo").string(), "--library", library});
    ASSERT_EQ(built.exitCode, 3) << built.err;
    CDataGeneration whole;
    ASSERT_TRUE(whole.Open(library));
    ASSERT_TRUE(whole.IsLibrary());
    EXPECT_TRUE(CImportReport::Available(whole));
    ASSERT_TRUE(report.Read(whole));
    EXPECT_TRUE(U8(report.LeftOutFirst()[0]).starts_with("KR1a0001/KR1a0001_002.txt"));
    CDataGeneration member;
    // The library's member 001, opened alone, must not take the library's report.
    ASSERT_TRUE(member.Open(dir / "library" / "001"));
    EXPECT_FALSE(CImportReport::Available(member));
    EXPECT_FALSE(CImportReport().Read(member));

    CDataGeneration closed;
    // A generation never opened reads nothing.
    EXPECT_FALSE(CImportReport::Available(closed));
    EXPECT_FALSE(CImportReport().Read(closed));
}

}  // namespace
}  // namespace vyn
