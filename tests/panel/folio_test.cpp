// Pages named by their folios: go-to in every form a folio takes, and the folio
// wherever a page is named (citations, the result list, hits in context, the slider,
// bookmarks, exports and vyn-tool), on data built with folio tables, on data whose
// folios stand only in the pages' titles, and on data without folios.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "builder/databuilder.h"
#include "encoding/utf.h"
#include "index/index.h"
#include "panel/bookmarks.h"
#include "panel/citation.h"
#include "panel/export.h"
#include "panel/fixture.h"
#include "panel/hitmarks.h"
#include "panel/kwicrows.h"
#include "panel/panellogic.h"
#include "support/tempdir.h"
#include "support/toolrun.h"

namespace vyn {
namespace {

namespace fs = std::filesystem;
using test::RunTool;
using test::U16;
using test::U8;

// Builds a page with one main-text paragraph. An empty folio gives the page no folio. Each base
// mark pairs a position with a base label, and by the table below a mark with an empty label
// starts no base page.
CorpusPage Page(std::string title, std::string text, std::string folio = {},
                std::vector<BaseMark> marks = {}) {
    CorpusPage page;
    page.title = std::move(title);
    page.paragraphs = {Paragraph{{TextRun{TextRun::kMain, std::move(text)}}}};
    page.folio = std::move(folio);
    page.baseMarks = std::move(marks);
    return page;
}

//   slot  record        store records  text / folio / base pages beginning there
//    1    經部          0..10
//    2      子夏易傳    0..8
//    3        卷一      0  甲乙  001a   SBCK 1a
//                       1  甲    001b   SBCK 1b
//                       2  丙    002a   SBCK 1b (the base edition restarts)
//                       3  甲丙  001a   SBCK 2a (so does the folio)
//    4        卷二      4  甲    0283a
//                       5  乙    0283b
//                       6  甲    0907c
//    5        卷三      7  甲    01p001a
//                       8  丁    01p001b
//    6      周易        9..10
//    7        卷一      9  甲    none
//                       10 乙    none
void BuildFolioCorpus(const fs::path& folder) {
    // In 卷一, folio 001a appears on pages 1 and 4, and base label 1b begins on pages 2 and 3. This
    // is what the repeated go-to cases rely on.
    CorpusVolume one{"卷一",
                     1,
                     {Page("子夏易傳 卷一", "甲乙", "001a", {{0, "SBCK 1a"}, {1, ""}}),
                      Page("子夏易傳 卷一", "甲", "001b", {{0, "SBCK 1b"}}),
                      Page("子夏易傳 卷一", "丙", "002a", {{0, ""}, {1, "SBCK 1b"}}),
                      Page("子夏易傳 卷一", "甲丙", "001a", {{1, "SBCK 2a"}})}};
    // Folios with a register letter: 0283a and 0283b share a number, and 0907c has no 907a beside
    // it.
    CorpusVolume two{
        "卷二",
        1,
        {Page("卷二", "甲", "0283a"), Page("卷二", "乙", "0283b"), Page("卷二", "甲", "0907c")}};
    // Volume-and-page folios, matched later in padded, unpadded and full-width forms.
    CorpusVolume three{"卷三", 1, {Page("卷三", "甲", "01p001a"), Page("卷三", "丁", "01p001b")}};
    // A title ending in a folio: with a table in the folder, only the table counts.
    CorpusVolume plain{"卷一", 1, {Page("周易 卷一 9a", "甲"), Page("周易 卷一 第2頁", "乙")}};
    // Slots run category, book, volume in this order, which gives the numbering in the table
    // above: 經部 1, 子夏易傳 2, its volumes 3 to 5, 周易 6 and its volume 7.
    Corpus corpus;
    corpus.categories.push_back({"經部", {{"子夏易傳", {one, two, three}}, {"周易", {plain}}}});
    CDataBuilder builder;
    BuildStats stats;
    // An ASSERT in a void helper returns only from the helper, so the calling test goes on even if
    // the build fails.
    ASSERT_TRUE(builder.Build(corpus, folder, stats)) << builder.GetReason();
}

// Data built before folio tables: the folio is the last word of the page's title.
void BuildTitleCorpus(const fs::path& folder) {
    // The folio stands only as the last word of each title, and no folio table is built.
    CorpusVolume one{"卷一",
                     1,
                     {Page("子夏易傳 卷一 1a", "甲"), Page("子夏易傳 卷一 1b", "甲乙"),
                      Page("子夏易傳 卷一 2a", "丙")}};
    Corpus corpus;
    corpus.categories.push_back({"經部", {{"子夏易傳", {one}}}});
    CDataBuilder builder;
    BuildStats stats;
    ASSERT_TRUE(builder.Build(corpus, folder, stats)) << builder.GetReason();
}

class FolioTest : public testing::Test {
protected:
    // Each test builds its own corpus in a fresh temporary folder and opens it with an empty
    // second argument.
    void SetUp() override {
        BuildFolioCorpus(m_dir.path());
        ASSERT_TRUE(m_panel.Open(m_dir.path(), {}));
    }

    // Runs the query as the search's only field with an empty first argument, and stops the test
    // unless a search was actually run.
    void Search(std::u16string query) {
        const std::optional<std::u16string> field = std::move(query);
        ASSERT_EQ(m_panel.OnSearch(u"", {&field, 1}), CSearchCommand::Outcome::kSearched);
    }

    // The data folder as text for the tool's --data option.
    std::string Data() const { return m_dir.path().string(); }

    // Declared before the panel, so the panel is destroyed first and the folder it opened outlives
    // it.
    test::TempDir m_dir;
    CPanelLogic m_panel;
};

TEST_F(FolioTest, GoToFindsEveryFormOfFolio) {
    const struct {
        const char* name;
        const char* text;
        // Slot of the volume already open. With 0, a bare folio or base label has no volume to go
        // by and must name one.
        int current;
        // Slot and 1-based page within the volume; for example {3, 2} is the second page of 卷一,
        // folio 001b.
        PagePlace place;
        const char* error;  // "" when found
        // Notice returned beside a found place when a folio or label matches more than one page;
        // the first match is opened.
        const char* note;
    } cases[] = {
        {"Padded", "子夏易傳 卷一 001b", 0, {3, 2}, "", ""},
        {"Unpadded", "子夏易傳 卷一 1b", 0, {3, 2}, "", ""},
        {"FullWidth", "子夏易傳　卷一　１Ｂ", 0, {3, 2}, "", ""},
        {"UpperCase", "子夏易傳 卷一 2A", 0, {3, 3}, "", ""},
        {"Citation", "（子夏易傳・卷一・002a）", 0, {3, 3}, "", ""},
        {"CurrentVolume", "2a", 3, {3, 3}, "", ""},
        {"Repeated",
         "子夏易傳 卷一 1a",
         0,
         {3, 1},
         "",
         "卷一には1aの丁が2箇所あります（第1頁・第4頁）。第1頁を開きます。"},
        {"CbetaUnpadded", "卷二 283b", 0, {4, 2}, "", ""},
        {"CbetaRegister", "卷二 0907c", 0, {4, 3}, "", ""},
        {"CbetaOtherRegister", "卷二 907a", 0, {}, "卷二には907aの丁がありません。", ""},
        {"VolumeAndPage", "卷三 1p1b", 0, {5, 2}, "", ""},
        {"VolumeAndPagePadded", "卷三 01p001a", 0, {5, 1}, "", ""},
        {"VolumeAndPageFullWidth", "卷三 １ｐ１ｂ", 0, {5, 2}, "", ""},
        {"VolumeAndPageMissing", "卷三 1p2a", 0, {}, "卷三には1p2aの丁がありません。", ""},
        {"BaseLabel", "子夏易傳 卷一 SBCK 2a", 0, {3, 4}, "", ""},
        {"BaseLabelPadded", "子夏易傳 卷一 sbck 02a", 0, {3, 4}, "", ""},
        {"BaseLabelInCurrentVolume", "SBCK 1a", 3, {3, 1}, "", ""},
        {"BaseLabelRepeated",
         "子夏易傳 卷一 SBCK 1b",
         0,
         {3, 2},
         "",
         "卷一にはSBCK 1bの丁が2箇所あります（第2頁・第3頁）。第2頁を開きます。"},
        {"BaseLabelMissing",
         "子夏易傳 卷一 SBCK 9a",
         0,
         {},
         "卷一にはSBCK 9aの丁がありません。",
         ""},
        {"BaseLabelWithoutVolume",
         "SBCK 1a",
         0,
         {},
         "どの巻の頁か分かりません。巻の名も入れて下さい（例：卷三十 第12頁）。",
         ""},
        {"NoVolumeOfThatName",
         "卷九 SBCK 1a",
         0,
         {},
         "「卷九」という巻は見つかりませんでした。",
         ""},
        {"TitleIgnoredBesideATable", "周易 卷一 9a", 0, {}, "卷一には9aの丁がありません。", ""},
        {"PageNumberStillWorks", "子夏易傳 卷一 第4頁", 0, {3, 4}, "", ""},
        {"AmbiguousVolume",
         "卷一 1a",
         0,
         {},
         "「卷一」という巻はいくつかの書にあります。書名も入れて下さい。",
         ""},
    };
    // Both tables come from the opened index: folios as citations use them, and base labels per
    // record.
    const FolioOf folios = CitedFolios(m_panel.Index());
    const BaseLabelsOf labels = BaseLabels(m_panel.Index());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Error and note are checked for every case, but the place only when found, because
        // not-found cases leave it unset.
        const CitationTarget target =
            ResolveCitation(m_panel.Catalog(), U16(c.text), c.current, folios, labels);
        EXPECT_EQ(target.error, c.error);
        EXPECT_EQ(target.note, c.note);
        if (target.Found()) {
            EXPECT_EQ(target.place, c.place);
        }
    }
    // The reader's go-to reads the same.
    const CitationTarget shown = m_panel.Session().ResolveGoTo(u"子夏易傳 卷一 SBCK 2a");
    // The session's own go-to takes a base label to the same page 4 as the table lookup above.
    EXPECT_EQ(shown.place, (PagePlace{3, 4}));
}

TEST_F(FolioTest, PagesAreNamedByFolioWhereTheyHaveOne) {
    // The citing folios, which fall back to title folios; here the table supplies them.
    const FolioOf cited = m_panel.Session().Folios();
    EXPECT_EQ(U8(CitationText(m_panel.Catalog(), {3, 2}, cited)), "（子夏易傳・卷一・001b）");
    EXPECT_EQ(U8(CitationText(m_panel.Catalog(), {5, 1}, cited)), "（子夏易傳・卷三・01p001a）");
    // 周易 has no table entries, and its title folio is ignored beside a table, so the citation
    // names the page by number.
    EXPECT_EQ(U8(CitationText(m_panel.Catalog(), {7, 1}, cited)), "（周易・卷一・第1頁）");

    const struct {
        const char* folio;
        int number;
        const char* name;
        const char* title;
    } names[] = {{"1b", 12, "1b", "1b"}, {"", 12, "12", "第12頁"}, {"0283a", 1, "0283a", "0283a"}};
    for (const auto& n : names) {
        EXPECT_EQ(U8(PageName(U16(n.folio), n.number)), n.name);
        EXPECT_EQ(U8(PageTitle(U16(n.folio), n.number)), n.title);
    }

    // The slider's marks of 卷一.
    Search(u"甲");
    // 甲 is on pages 1, 2 and 4 of slot 3 (甲乙, 甲, 甲丙) but not on page 3 (丙). That gives three
    // marks, two of them named 001a.
    const std::vector<PageMark> marks =
        HitMarks(m_panel.Catalog(), 3, m_panel.Search().Results(), ListedFolios(m_panel.Index()));
    std::vector<std::string> tips;
    for (const PageMark& mark : marks) tips.push_back(U8(HitMarkToolTip(mark)));
    EXPECT_EQ(tips, (std::vector<std::string>{"001a（1箇所）", "001b（1箇所）", "001a（1箇所）"}));
    // Slot 7 has 甲 only on its first page, and with no folio the tooltip falls back to the page
    // title.
    const std::vector<PageMark> plain =
        HitMarks(m_panel.Catalog(), 7, m_panel.Search().Results(), ListedFolios(m_panel.Index()));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(U8(HitMarkToolTip(plain[0])), "第1頁（1箇所）");
}

TEST_F(FolioTest, ResultListNamesFoliosAndSortsThemByRecord) {
    Search(u"甲");
    std::vector<ResultRow> rows;
    ASSERT_TRUE(m_panel.ListPageRows(rows));
    const auto pages = [](const std::vector<ResultRow>& list) {
        std::vector<std::string> out;
        // A trailing # marks a row named by page number rather than by folio.
        for (const ResultRow& row : list) out.push_back(row.pageNo + (row.byFolio ? "" : "#"));
        return out;
    };
    // Entries by page number, equal numbers in record order.
    EXPECT_EQ(pages(rows), (std::vector<std::string>{"001a", "0283a", "01p001a", "1#", "001b",
                                                     "0907c", "001a"}));
    // After sorting, the numbered row comes first and the folio rows follow in record order (0, 1,
    // 3, 4, 6, 7). The repeated 001a therefore stays after 001b instead of joining the first one.
    CResultList::SortRowsByPageNo(rows);
    EXPECT_EQ(pages(rows), (std::vector<std::string>{"1#", "001a", "001b", "001a", "0283a", "0907c",
                                                     "01p001a"}));
    // Sorting the local copy leaves the panel's own rows in listing order, so entry 1 is still
    // 0283a.
    EXPECT_EQ(m_panel.CurrentRows().size(), 7u);
    EXPECT_EQ(m_panel.CurrentRows()[1].pageNo, "0283a");
}

TEST_F(FolioTest, HitsInContextAndExportsCarryTheFolio) {
    Search(u"甲丙");
    // 甲丙 is found only on page 4 of 卷一 (record 3), with up to two characters of context.
    const std::vector<KwicRow> rows = KwicRows(m_panel.Index(), m_panel.Search(), 2);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].folio, u"001a");
    // The row keeps the page number 4 beside folio 001a; the JSON below carries both.
    EXPECT_EQ(rows[0].page, 4u);
    // Columns are record, anchor, category, book, volume, folio, left, hit and right. The context
    // is empty because the hit fills the page.
    EXPECT_EQ(ExportKwic(rows, ExportFormat::kTsv), "3\t0\t經部\t子夏易傳\t卷一\t001a\t甲丙\t\t\n");
    // CSV starts with a UTF-8 byte order mark and a header row and ends lines with CRLF.
    EXPECT_EQ(ExportKwic(rows, ExportFormat::kCsv),
              std::string(kUtf8ByteOrderMark) +
                  "レコード,アンカー,類別,書名,巻,頁,前,語,後\r\n"
                  "3,0,經部,子夏易傳,卷一,001a,,甲丙,\r\n");
    EXPECT_EQ(ExportKwic(rows, ExportFormat::kJson),
              "[\n  {\"record\": 3, \"anchor\": 0, \"category\": \"經部\", \"book\": \"子夏易傳\", "
              "\"volume\": "
              "\"卷一\", \"page\": 4, \"folio\": \"001a\", \"left\": \"\", \"hit\": \"甲丙\", "
              "\"right\": \"\"}\n]\n");

    // 乙 occurs on records 0, 5 and 10. Record 10, in 周易, has no folio and is named 2.
    Search(u"乙");
    const CResultEntries& entries = m_panel.Search().Results();
    const FolioOf folios = ListedFolios(m_panel.Index());
    // Each row holds category, book, volume, page name, hits and record, and a summary line of
    // pages and hits follows.
    EXPECT_EQ(ExportResults(entries, 3, ExportFormat::kTsv, {}, folios),
              "經部\t子夏易傳\t卷一\t001a\t1\t0\n經部\t子夏易傳\t卷二\t0283b\t1\t5\n經部\t周易\t卷"
              "一\t2\t1\t10\n"
              "全部で 3 頁で、3 箇所でした。\n");
    EXPECT_EQ(ExportResults(entries, 3, ExportFormat::kCsv, {}, folios),
              std::string(kUtf8ByteOrderMark) +
                  "類別,書名,巻,頁,箇所\r\n經部,子夏易傳,卷一,001a,1\r\n"
                  "經部,子夏易傳,卷二,0283b,1\r\n經部,周易,卷一,2,1\r\n");
    // A page without a folio gets no folio key at all, as the second search checks.
    const std::string json = ExportResults(entries, 3, ExportFormat::kJson, {}, folios);
    EXPECT_NE(json.find("\"page\": 1, \"folio\": \"001a\", \"hits\": 1"), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"volume\": \"卷一\", \"page\": 2, \"hits\": 1, \"record\": 10"),
              std::string::npos)
        << json;
}

TEST_F(FolioTest, BookmarksAreNamedByFolio) {
    CReadingSession& session = m_panel.Session();
    // The bookmarks are added out of slot order, but Items lists slot 3 first.
    ASSERT_TRUE(session.AddBookmark({7, 2}, "2026-01-02 03:04", u""));
    ASSERT_TRUE(session.AddBookmark({3, 2}, "2026-01-02 03:05", u"乾"));
    ASSERT_EQ(session.Bookmarks().Items().size(), 2u);
    const Bookmark& folio = session.Bookmarks().Items()[0];
    EXPECT_EQ(U8(BookmarkTitle(folio)), "子夏易傳・卷一・001b");
    EXPECT_EQ(U8(BookmarkTitle(session.Bookmarks().Items()[1])), "周易・卷一・第2頁");
    // Each line holds slot, page, time, book, volume and note, then folio=… only when the page has
    // a folio.
    const std::string stored = session.Bookmarks().Serialize();
    EXPECT_EQ(stored,
              "3\t2\t2026-01-02 03:05\t子夏易傳\t卷一\t乾\tfolio=001b\n"
              "7\t2\t2026-01-02 03:04\t周易\t卷一\t\n");

    // Read back, with a library's folder before the folio; a folio out of its place
    // or empty leaves the line unread (and kept).
    CBookmarks loaded;
    // Of the three added lines only the first is read. Items then holds the two stored bookmarks
    // plus that one, and Serialize writes all three extra lines back unchanged.
    loaded.Load(stored +
                "3\t1\t-\t子夏易傳\t卷一\t\tfolder=易\tfolio=001a\n"
                "3\t1\t-\t子夏易傳\t卷一\t\tfolio=001a\tfolder=易\n"
                "3\t1\t-\t子夏易傳\t卷一\t\tfolio=\n");
    ASSERT_EQ(loaded.Items().size(), 3u);
    // The folio read back from folio= gives a bookmark equal to the one created.
    EXPECT_EQ(loaded.Items()[0], folio);
    // The folder read back is put before the book in the title.
    EXPECT_EQ(U8(BookmarkTitle(loaded.Items()[2])), "易・子夏易傳・卷一・001a");
    EXPECT_EQ(loaded.Serialize(), stored +
                                      "3\t1\t-\t子夏易傳\t卷一\t\tfolder=易\tfolio=001a\n"
                                      "3\t1\t-\t子夏易傳\t卷一\t\tfolio=001a\tfolder=易\n"
                                      "3\t1\t-\t子夏易傳\t卷一\t\tfolio=\n");
}

TEST_F(FolioTest, ToolNamesFoliosAndGoesToThem) {
    // Slot 2 is book 子夏易傳, so record 10 in 周易 falls outside and only records 0 and 5 are listed.
    auto r = RunTool({"results", "--data", Data(), "--scope-slot", "2", "乙"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "經部\t子夏易傳\t卷一\t001a\t1\t0\n經部\t子夏易傳\t卷二\t0283b\t1\t5\n"
              "全部で 2 頁で、2 箇所でした。\n");
    // The message after << records the rule: a page with no folio gets no folio key.
    r = RunTool({"results", "--data", Data(), "--scope-slot", "7", "--format", "json", "乙"});
    EXPECT_EQ(
        r.out,
        "{\"entries\": [\n  {\"category\": \"經部\", \"book\": \"周易\", \"volume\": \"卷一\", "
        "\"page\": 2, \"hits\": 1, \"record\": 10}\n], \"pages\": 1, \"hits\": 1}\n")
        << "no folio, no key";
    // Slot 4 is 卷二, whose 乙 is on record 5, folio 0283b.
    r = RunTool({"kwic", "--data", Data(), "--scope-slot", "4", "--context", "1", "乙"});
    EXPECT_EQ(r.out, "5\t0\t經部\t子夏易傳\t卷二\t0283b\t乙\t\t\n");

    // A found page prints its record and slot. A repeated folio still exits 0, with the notice on
    // stderr. A missing folio exits 1 with the error.
    const struct {
        const char* text;
        int exitCode;
        const char* out;
        const char* err;
    } gotos[] = {
        {"子夏易傳 卷一 1b", 0, "1\t3\n", ""},
        {"卷三 1p1b", 0, "8\t5\n", ""},
        {"子夏易傳 卷一 SBCK 2a", 0, "3\t3\n", ""},
        {"子夏易傳 卷一 1a", 0, "0\t3\n",
         "vyn-tool: 卷一には1aの丁が2箇所あります（第1頁・第4頁）。第1頁を開きます。\n"},
        {"卷二 1a", 1, "", "vyn-tool: 卷二には1aの丁がありません。\n"},
    };
    for (const auto& g : gotos) {
        SCOPED_TRACE(g.text);
        // The text is passed after --, as its own argument.
        r = RunTool({"goto", "--data", Data(), "--", g.text});
        EXPECT_EQ(r.exitCode, g.exitCode);
        EXPECT_EQ(r.out, g.out);
        EXPECT_EQ(r.err, g.err);
    }
}

// Data built before folio tables keeps its behaviour: citations and go-to read the
// folio from the title, everything else names pages by number.
TEST(FolioTitles, OlderDataNamesFoliosInCitationsOnly) {
    test::TempDir dir;
    BuildTitleCorpus(dir.path());
    CPanelLogic panel;
    ASSERT_TRUE(panel.Open(dir.path(), {}));
    // Without a folio table the listed folios test false, so lists and exports fall back to page
    // numbers.
    EXPECT_FALSE(ListedFolios(panel.Index()));
    EXPECT_EQ(panel.Session().ResolveGoTo(u"子夏易傳 卷一 1b").error, "");
    // A padded 01b still matches the 1b taken from the title.
    EXPECT_EQ(panel.Session().ResolveGoTo(u"子夏易傳 卷一 01b").place, (PagePlace{3, 2}));
    EXPECT_EQ(U8(CitationText(panel.Catalog(), {3, 2}, panel.Session().Folios())),
              "（子夏易傳・卷一・1b）");

    const std::optional<std::u16string> field = u"甲";
    ASSERT_EQ(panel.OnSearch(u"", {&field, 1}), CSearchCommand::Outcome::kSearched);
    std::vector<ResultRow> rows;
    ASSERT_TRUE(panel.ListPageRows(rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].pageNo, "1");
    EXPECT_EQ(rows[1].pageNo, "2");
    const CResultEntries& entries = panel.Search().Results();
    // Passing the empty listed folios must give the same output as passing none.
    for (ExportFormat format : {ExportFormat::kTsv, ExportFormat::kCsv, ExportFormat::kJson}) {
        EXPECT_EQ(ExportResults(entries, 2, format, {}, ListedFolios(panel.Index())),
                  ExportResults(entries, 2, format));
    }
    for (const KwicRow& row : KwicRows(panel.Index(), panel.Search(), 10))
        EXPECT_EQ(row.folio, u"");
    ASSERT_TRUE(panel.Session().AddBookmark({3, 2}, "-", u""));
    // Outside citations and go-to, the title folio is not used, so the bookmark is named by
    // number.
    EXPECT_EQ(U8(BookmarkTitle(panel.Session().Bookmarks().Items()[0])), "子夏易傳・卷一・第2頁");
}

// In a library each data folder reads its own table; one without a table names its
// pages by number.
TEST(FolioLibrary, EachFolderReadsItsOwnTable) {
    test::TempDir dir;
    fs::create_directories(dir / "001");
    fs::create_directories(dir / "002");
    BuildFolioCorpus(dir / "001");
    BuildTitleCorpus(dir / "002");
    CIndex index;
    // Opening the parent folder makes a library whose members are the two data folders.
    ASSERT_TRUE(index.Open(dir.path(), kIndexBaseName, IndexScope::kWhole));
    ASSERT_EQ(index.MemberCount(), 2u);
    const FolioOf listed = ListedFolios(index);
    const FolioOf cited = CitedFolios(index);
    ASSERT_TRUE(listed);
    // Records count across the library. The first folder holds records 0 to 10, so 11 + 1 is the
    // second page of the second folder.
    EXPECT_EQ(listed(1), u"001b");
    EXPECT_EQ(listed(11 + 1), u"") << "002 has no table";
    EXPECT_EQ(cited(11 + 1), u"1b") << "its titles name the folio for citations";
    // Record 3, the fourth page of 卷一, carries the one base label SBCK 2a.
    EXPECT_EQ(BaseLabels(index)(3), std::vector<std::u16string>{u"SBCK 2a"});

    auto r = RunTool({"goto", "--data", dir.path().string(), "子夏易傳 卷一 SBCK 2a"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // In a library the tool puts the member folder before record and slot.
    EXPECT_EQ(r.out, "001\t3\t3\n");
    r = RunTool({"goto", "--data", dir.path().string(), "子夏易傳 卷一 1a"});
    // Both folders have 子夏易傳 卷一 with a page 1a; the first folder's is taken.
    EXPECT_EQ(r.out, "001\t0\t3\n") << "the first folder's book of that name";
    // A scope names a folder and a slot within it.
    r = RunTool({"results", "--data", dir.path().string(), "--scope", "001:7", "乙"});
    EXPECT_EQ(r.out, "001\t經部\t周易\t卷一\t2\t1\t10\n全部で 1 頁で、1 箇所でした。\n");
    r = RunTool({"results", "--data", dir.path().string(), "--scope", "001:4", "乙"});
    EXPECT_EQ(r.out, "001\t經部\t子夏易傳\t卷二\t0283b\t1\t5\n全部で 1 頁で、1 箇所でした。\n");
    r = RunTool({"results", "--data", dir.path().string(), "--scope", "002", "乙"});
    // Folder 002 has no table, so its page is named 2. Its record prints as 1, counted within that
    // folder.
    EXPECT_EQ(r.out, "002\t經部\t子夏易傳\t卷一\t2\t1\t1\n全部で 1 頁で、1 箇所でした。\n");
}

}  // namespace
}  // namespace vyn
