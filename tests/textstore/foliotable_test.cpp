// The folio table: what the builder writes, read back, and what the reader makes of
// a damaged or stale table.
#include "textstore/foliotable.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "builder/databuilder.h"
#include "encoding/utf.h"
#include "support/tempdir.h"
#include "textstore/folioformat.h"

namespace vyn {
namespace {

namespace fs = std::filesystem;

// A page of one main-text run in one paragraph. The folio also ends the title, which for a page
// without a folio is the book name followed by a space.
CorpusPage Page(std::string text, std::string folio = {}, std::vector<BaseMark> marks = {}) {
    CorpusPage page;
    page.title = "子夏易傳 " + folio;
    page.paragraphs = {Paragraph{{TextRun{TextRun::kMain, std::move(text)}}}};
    page.folio = std::move(folio);
    page.baseMarks = std::move(marks);
    return page;
}

//   record  volume  folio   base marks
//    0      卷一    001a    0 "SBCK 1a", 3 (line end)
//    1      卷一    001b    2 "SBCK 1b"
//    2      卷一    -       -
//    3      卷一    002a    0 (line end)
//    4      卷二    0283a   -
Corpus FolioCorpus() {
    // Records are numbered across volumes in order, so the one page of 卷二 is record 4.
    CorpusVolume one{"卷一",
                     1,
                     {Page("乾元亨利貞", "001a", {{0, "SBCK 1a"}, {3, ""}}),
                      Page("初九潛龍勿用", "001b", {{2, "SBCK 1b"}}), Page("九二見龍在田"),
                      Page("九三君子終日乾乾", "002a", {{0, ""}})}};
    CorpusVolume two{"卷二", 1, {Page("坤元亨", "0283a")}};
    Corpus corpus;
    corpus.categories.push_back({"經部", {{"子夏易傳", {one, two}}}});
    return corpus;
}

const std::vector<std::string> kFolios = {"001a", "001b", "", "002a", "0283a"};

// The corpus without folios or marks, its text changed so that its store differs.
Corpus PlainCorpus() {
    // Appending 也 to every page changes the content file, so a table built from FolioCorpus cannot
    // match the store built from this corpus.
    Corpus corpus = FolioCorpus();
    for (CorpusVolume& volume : corpus.categories[0].books[0].volumes) {
        for (CorpusPage& page : volume.pages) {
            page.folio.clear();
            page.baseMarks.clear();
            page.paragraphs[0].runs[0].text += "也";
        }
    }
    return corpus;
}

// A failed build fails the test and shows the builder's reason, yet the stats are still returned.
BuildStats Build(const Corpus& corpus, const fs::path& folder) {
    CDataBuilder builder;
    BuildStats stats;
    EXPECT_TRUE(builder.Build(corpus, folder, stats)) << builder.GetReason();
    return stats;
}

// The results of the three CLockedFile opens are ignored. table.Open alone decides whether the
// table is used, given the folio file together with the store's directory and content.
bool OpenTable(const fs::path& folder, CFolioTable& table) {
    CLockedFile file, directory, content;
    directory.Open((folder / "Index-fl.h").string());
    content.Open((folder / "Index-fl.cnt").string());
    file.Open((folder / std::string(kFolioFile)).string());
    return table.Open(file, directory, content);
}

// Folio gives UTF-16; the folios of records 0 to records - 1 are turned into UTF-8 for comparison.
std::vector<std::string> Folios(const CFolioTable& table, std::uint32_t records) {
    std::vector<std::string> folios;
    for (std::uint32_t record = 0; record < records; ++record)
        folios.push_back(Utf16ToUtf8String(table.Folio(record)));
    return folios;
}

std::vector<std::string> FileNames(const BuildStats& stats) {
    std::vector<std::string> names;
    for (const BuiltFile& file : stats.files) names.push_back(file.name);
    return names;
}

TEST(FolioTable, ReadsBackWhatTheBuilderWrote) {
    test::TempDir dir;
    const BuildStats stats = Build(FolioCorpus(), dir.path());
    ASSERT_FALSE(stats.files.empty());
    EXPECT_EQ(stats.files.back().name, kFolioFile)
        << "listed, so that the publish step installs it";
    EXPECT_EQ(stats.files.back().bytes, fs::file_size(dir / std::string(kFolioFile)));

    CFolioTable table;
    ASSERT_TRUE(OpenTable(dir.path(), table));
    EXPECT_EQ(table.Records(), 5u);
    EXPECT_EQ(Folios(table, 5), kFolios);
    EXPECT_EQ(table.BaseMarks(0), (std::vector<FolioMark>{{0, u"SBCK 1a"}, {3, u""}}));
    EXPECT_EQ(table.BaseMarks(1), (std::vector<FolioMark>{{2, u"SBCK 1b"}}));
    EXPECT_TRUE(table.BaseMarks(2).empty());
    EXPECT_EQ(table.BaseMarks(3), (std::vector<FolioMark>{{0, u""}}));
    // Record 5 and the largest index both lie past the table, and each reads as an empty folio
    // with no marks.
    for (std::uint32_t past : {5u, 0xFFFFFFFFu}) {
        EXPECT_EQ(table.Folio(past), u"") << past;
        EXPECT_TRUE(table.BaseMarks(past).empty()) << past;
    }
}

// Pages without folios build exactly the files they built before.
TEST(FolioTable, NoTableWithoutFolios) {
    test::TempDir dir;
    // The list is exactly what a build writes without the folio file.
    const BuildStats stats = Build(PlainCorpus(), dir.path());
    EXPECT_FALSE(fs::exists(dir / std::string(kFolioFile)));
    EXPECT_EQ(
        FileNames(stats),
        (std::vector<std::string>{"Index-fl.h", "Index-fl.cnt", "Index-idx.h", "Index-idx.m",
                                  "Index_content-idx.h", "Index_content-idx.m", "Index_desc-idx.h",
                                  "Index_desc-idx.m", "vyn.dir", "yitizi.txt"}));
}

// A table stays in the folder when a later build writes none; it belongs to the store
// it was written with and to no other.
TEST(FolioTable, StaleTableIsIgnored) {
    test::TempDir dir;
    Build(FolioCorpus(), dir.path());
    const std::string written = test::ReadFile(dir / std::string(kFolioFile));
    // The second build writes no table and leaves the first one byte for byte. Open still refuses
    // that table for the new store, and Folio(0) is then empty.
    Build(PlainCorpus(), dir.path());
    ASSERT_EQ(test::ReadFile(dir / std::string(kFolioFile)), written) << "left behind";
    CFolioTable table;
    EXPECT_FALSE(OpenTable(dir.path(), table));
    EXPECT_EQ(table.Folio(0), u"");

    // The same pages built again with their folios own a table again.
    Build(FolioCorpus(), dir.path());
    EXPECT_TRUE(OpenTable(dir.path(), table));
}

// Each damage either fails the open (no table) or empties the entries it touches;
// nothing is read outside the file.
TEST(FolioTable, DamagedTables) {
    constexpr std::size_t kOffsets = kFolioHeaderSize;  // entry offset of record 0
    // Five records have six 4-byte offsets, the last one closing record 4, and the entry data
    // follows them.
    constexpr std::size_t kData = kOffsets + 4 * 6;     // the data area of 5 records
    // Writes a 16-bit value into two bytes, low byte first.
    const auto put16 = [](std::string& bytes, std::size_t at, std::uint16_t value) {
        bytes[at] = static_cast<char>(value & 0xFF);
        bytes[at + 1] = static_cast<char>(value >> 8);
    };
    const std::vector<std::string> none(5, "");
    const struct Case {
        const char* name;
        // damage gets the table's bytes, or the folder for cases that change the store instead. As
        // the cases use it, the magic starts at byte 0, the version at byte 8 and the record count
        // at byte 12, low byte first.
        std::function<void(std::string& table, const fs::path& folder)> damage;
        bool opens;
        // Damage inside entries still opens and empties only what it touches. Writing 65535 at
        // kOffsets + 4 ends record 0 and starts record 1 past the data, so both come back empty.
        // The length at kData, the label length ten bytes further on and the first folio byte at
        // kData + 2 all lie in record 0's entry.
        std::vector<std::string> folios;
    } cases[] = {
        {"Intact", [](std::string&, const fs::path&) {}, true, kFolios},
        {"Empty", [](std::string& t, const fs::path&) { t.clear(); }, false, none},
        {"CutToTheHeader", [](std::string& t, const fs::path&) { t.resize(kFolioHeaderSize); },
         false, none},
        {"LastByteCut", [](std::string& t, const fs::path&) { t.pop_back(); }, false, none},
        {"ByteAdded", [](std::string& t, const fs::path&) { t += 'x'; }, false, none},
        {"Garbage",
         [](std::string& t, const fs::path&) {
             std::uint32_t state = 7;
             // A linear congruential sequence seeded with 7 gives the same bytes on every run.
             for (char& c : t) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
         },
         false, none},
        {"OtherMagic", [](std::string& t, const fs::path&) { t[0] = 'X'; }, false, none},
        {"OtherVersion", [](std::string& t, const fs::path&) { t[8] = 2; }, false, none},
        {"MoreRecordsThanItHolds", [](std::string& t, const fs::path&) { t[12] = 6; }, false, none},
        {"HugeRecordCount",
         [](std::string& t, const fs::path&) { t.replace(12, 4, "\xFF\xFF\xFF\xFF"); }, false,
         none},
        {"AnotherStoreOfTheSameSize",
         [](std::string&, const fs::path& folder) {
             std::string content = test::ReadFile(folder / "Index-fl.cnt");
             // Flipping the content file's last bit keeps its size but makes it another store,
             // which the table must not match.
             content.back() = static_cast<char>(content.back() ^ 1);
             test::WriteFile(folder / "Index-fl.cnt", content);
         },
         false, none},
        {"DirectoryOfAnotherSize",
         [](std::string&, const fs::path& folder) {
             // One more zero byte changes only the directory's size, and that alone makes the
             // table refused.
             test::WriteFile(folder / "Index-fl.h",
                             test::ReadFile(folder / "Index-fl.h") + std::string(1, '\0'));
         },
         false, none},
        {"EntryEndPastTheData",
         [&](std::string& t, const fs::path&) { put16(t, kOffsets + 4, 0xFFFF); },
         true,
         {"", "", "", "002a", "0283a"}},
        {"FolioLengthPastItsEntry",
         [&](std::string& t, const fs::path&) { put16(t, kData, 0xFFFF); },
         true,
         {"", "001b", "", "002a", "0283a"}},
        {"LabelLengthPastItsEntry",
         [&](std::string& t, const fs::path&) { put16(t, kData + 2 + 4 + 4, 0xFFFF); },
         true,
         {"", "001b", "", "002a", "0283a"}},
        {"ControlCharacterInAFolio",
         [](std::string& t, const fs::path&) { t[kData + 2] = '\t'; },
         true,
         {"", "001b", "", "002a", "0283a"}},
        {"InvalidUtf8InAFolio",
         [](std::string& t, const fs::path&) { t[kData + 2] = '\xC3'; },
         true,
         {"", "001b", "", "002a", "0283a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        Build(FolioCorpus(), dir.path());
        std::string table = test::ReadFile(dir / std::string(kFolioFile));
        // The damaged bytes are written back before the table is opened.
        c.damage(table, dir.path());
        test::WriteFile(dir / std::string(kFolioFile), table);
        CFolioTable folios;
        EXPECT_EQ(OpenTable(dir.path(), folios), c.opens);
        EXPECT_EQ(Folios(folios, 5), c.folios);
        // BaseMarks is called on every record only so that damaged entries are parsed too; what it
        // returns is not checked.
        for (std::uint32_t record = 0; record < 5; ++record) folios.BaseMarks(record);
    }
}

// A FIFO where the table belongs is refused at once, never waited on.
TEST(FolioTable, FifoInPlaceOfTheTable) {
    test::TempDir dir;
    Build(FolioCorpus(), dir.path());
    const fs::path path = dir / std::string(kFolioFile);
    fs::remove(path);
    // Opening a FIFO for reading would wait for a writer. CLockedFile::Open instead returns false,
    // and so does the table open.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    CLockedFile file;
    EXPECT_FALSE(file.Open(path.string()));
    CFolioTable table;
    EXPECT_FALSE(OpenTable(dir.path(), table));
}

// Each case changes page index 1 of 卷一, which the reason reports as page 2, and the build must
// fail with exactly that reason. 70000 bytes exceeds the 65535 the limit names.
TEST(FolioTable, BuilderRefusesFoliosItCannotStore) {
    const struct {
        const char* name;
        std::function<void(CorpusPage&)> change;
        const char* reason;
    } cases[] = {
        {"ControlCharacter", [](CorpusPage& p) { p.folio = "1\ta"; },
         "page 2 of volume 卷一: the folio (1\ta) holds a control character"},
        {"NotUtf8", [](CorpusPage& p) { p.folio = "1\xC3"; },
         "page 2 of volume 卷一: the folio is not valid UTF-8"},
        {"LabelNotUtf8",
         [](CorpusPage& p) {
             p.baseMarks = {{0, "SBCK \xFF"}};
         },
         "page 2 of volume 卷一: a base edition's label is not valid UTF-8"},
        {"TooLong", [](CorpusPage& p) { p.folio = std::string(70000, 'a'); },
         "page 2 of volume 卷一: the folio is longer than 65535 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        Corpus corpus = FolioCorpus();
        c.change(corpus.categories[0].books[0].volumes[0].pages[1]);
        CDataBuilder builder;
        BuildStats stats;
        EXPECT_FALSE(builder.Build(corpus, dir.path(), stats));
        EXPECT_EQ(builder.GetReason(), c.reason);
    }
}

}  // namespace
}  // namespace vyn
