/*
 * Tests searching in CPanelLogic and CSearchCommand. Searches over the panel corpus must give
 * entries inside the chosen scope, sorted by page number, with the right count line, list page and
 * messages. Unsearchable words, empty or absent keywords and a missing scope must be refused
 * without touching the last results. BuildResults turns hit page indices and hit counts into
 * category/book/volume entries. It is checked on odd catalogs, against a model of the placing rule
 * written out in the test, and, for a large two-file library, against separate builds for each
 * category.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "panel/fixture.h"
#include "panel/panellogic.h"
#include "support/tempdir.h"

namespace vyn {
namespace {

using Outcome = CSearchCommand::Outcome;

// An entry as category/book/volume/pageNo/hits/pageIndex.
std::string Describe(const SearchNodeTag& e) {
    // Truncates each UTF-16 unit to a char; only the ASCII catalog names survive intact, which is
    // all the expected strings use.
    auto narrow = [](const std::u16string& text) { return std::string(text.begin(), text.end()); };
    return narrow(e.category) + "/" + narrow(e.book) + "/" + narrow(e.volume) + "/" +
           std::to_string(e.pageNo) + "/" + std::to_string(e.hits) + "/" + std::to_string(e.pageIndex);
}

std::vector<std::string> Describe(const CResultEntries& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(Describe(e));
    return out;
}

// SetUp builds the panel corpus into a fresh temporary directory and opens it, so each test starts
// with no earlier search; a fatal failure there stops the test before its body runs.
class PanelSearchTest : public testing::Test {
protected:
    void SetUp() override {
        test::BuildPanelCorpus(m_dir.path());
        ASSERT_TRUE(m_panel.Open(m_dir.path(), m_dir / "vyn.txt"));
    }
    // Stores the typed text in m_field and hands OnSearch a one-element span over it, with an
    // empty hidden edit, as a single keyword field.
    Outcome Search(std::u16string typed) {
        m_field = std::move(typed);
        return m_panel.OnSearch(u"", {&m_field, 1});
    }

    test::TempDir m_dir;
    test::CRecordingSink m_sink;
    // Declared after m_sink, so the sink the panel reports to is constructed first and destroyed
    // last.
    CPanelLogic m_panel{&m_sink};
    std::optional<std::u16string> m_field;
};

// Each expected entry reads category/book/volume/pageNo/hits/pageIndex. In the first case,
// "A/A2/a2v1/1/3/5" is record 5, page number 1, with 3 hits. The count line's two numbers are the
// entry count and the hit sum, here 4 and 1+3+2+1 = 7.
TEST_F(PanelSearchTest, EntriesLieInTheScopeAndAreSortedByPageNumber) {
    const struct {
        const char* name;
        int scopeSlot;
        std::u16string query;
        int andOr;
        TextPart part;
        std::vector<std::string> entries;
        std::string countLine;
    } cases[] = {
        {"category: books and volumes found by page range", 1, u"甲", 0, TextPart::kWhole,
         {"A/A1/a1v1/1/1/0", "A/A2/a2v1/1/3/5", "A/A1/a1v1/3/2/2", "A/A1/a1v2/5/1/3"},
         "全部で 4 頁で、7 箇所でした。"},
        {"book", 2, u"甲", 0, TextPart::kWhole,
         {"A/A1/a1v1/1/1/0", "A/A1/a1v1/3/2/2", "A/A1/a1v2/5/1/3"}, "全部で 3 頁で、4 箇所でした。"},
        {"volume drops the pages outside it", 4, u"甲", 0, TextPart::kWhole, {"A/A1/a1v2/5/1/3"},
         "全部で 1 頁で、1 箇所でした。"},
        {"second category", 8, u"甲", 0, TextPart::kWhole, {"B/B1/b1v1/10/1/8", "B/B1/b1v1/11/1/9"},
         "全部で 2 頁で、2 箇所でした。"},
        {"or: the engine's order breaks page number ties", 1, u"乙 丙", 1, TextPart::kWhole,
         {"A/A1/a1v1/2/1/1", "A/A2/a2v1/2/1/6", "A/A1/a1v2/6/1/4"}, "全部で 3 頁で、3 箇所でした。"},
        {"and", 9, u"甲 乙", 0, TextPart::kWhole, {"B/B1/b1v1/11/2/9"}, "全部で 1 頁で、2 箇所でした。"},
        {"ideographic space separates words", 9, u"甲\u3000乙", 0, TextPart::kWhole,
         {"B/B1/b1v1/11/2/9"}, "全部で 1 頁で、2 箇所でした。"},
        {"main text", 6, u"甲", 0, TextPart::kMain, {"A/A2/a2v1/1/2/5"}, "全部で 1 頁で、2 箇所でした。"},
        {"annotations", 6, u"甲", 0, TextPart::kNotes, {"A/A2/a2v1/1/1/5"}, "全部で 1 頁で、1 箇所でした。"},
        {"no hits", 1, u"戊", 0, TextPart::kWhole, {}, "全部で 0 頁で、0 箇所でした。"},
        {"invalid query finds nothing, not the last results", 1, u"a", 0, TextPart::kWhole, {},
         "全部で 0 頁で、0 箇所でした。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text part, the and/or mode and the scope are set before searching, so each case runs
        // on the settings it names rather than on those left by the previous case.
        ASSERT_TRUE(m_panel.Search().SelectTextPart(m_panel.Index(), m_dir.path(), c.part));
        m_panel.Search().SetAndOr(c.andOr);
        ASSERT_TRUE(m_panel.Session().Navigator().SetScopeItem(c.scopeSlot));
        // Something to replace: the previous search left other entries.
        EXPECT_EQ(Search(u"甲"), Outcome::kSearched);
        EXPECT_EQ(Search(c.query), Outcome::kSearched);
        // Entries from A1 and A2 with equal page numbers interleave by page number, not by book,
        // so the list is not grouped by catalog order.
        EXPECT_EQ(Describe(m_panel.Search().Results()), c.entries);
        EXPECT_EQ(m_panel.Search().LastCountLine(), c.countLine);
        // All the expected lists fit on one list page: one page of one when there are entries, and
        // page 0 of 0 when there are none.
        EXPECT_EQ(m_panel.List().ListPage(), c.entries.empty() ? 0 : 1);
        EXPECT_EQ(m_panel.List().ListPageCount(), c.entries.empty() ? 0 : 1);
    }
    // Only the query that searches nothing says so.
    EXPECT_EQ(m_sink.messages,
              std::vector<std::string>{std::string(CSearchCommand::kNothingSearchableMessage)});
}

// A query that finds nothing because one of its "and" words searches nothing says
// which word; "or" and a query that finds pages stay silent.
TEST_F(PanelSearchTest, AWordThatSearchesNothingIsNamed) {
    ASSERT_TRUE(m_panel.Session().Navigator().SetScopeItem(1));
    // Fills the "{word}" placeholder, six characters long, with the word, giving the message the
    // command should send.
    const auto named = [](const char* word) {
        std::string message(CSearchCommand::kWordSearchesNothingMessage);
        return message.replace(message.find("{word}"), 6, word);
    };
    const struct {
        std::u16string query;
        int andOr;
        std::vector<std::string> messages;
    } cases[] = {
        {u"？ 甲", 0, {named("？")}},
        {u"甲\u3000* ", 0, {named("*")}},
        {u"甲 ? 乙", 0, {named("?")}},
        {u"？ 甲", 1, {}},
        {u"甲 乙", 0, {}},
        {u"？ ?", 0, {std::string(CSearchCommand::kNothingSearchableMessage)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.query.begin(), c.query.end()) + " " + std::to_string(c.andOr));
        // Cleared per case, so each case sees only its own messages; every case still counts as
        // searched.
        m_sink.messages.clear();
        m_panel.Search().SetAndOr(c.andOr);
        EXPECT_EQ(Search(c.query), Outcome::kSearched);
        EXPECT_EQ(m_sink.messages, c.messages);
    }
}

// A query searches something only if it has an indexable character. Latin letters, digits,
// wildcards and spaces alone do not. A Latin letter beside 甲 makes the whole query fail, while
// wildcards beside it do not. The supplementary-plane character, stored as a surrogate pair, does
// count.
TEST(SearchesSomething, NeedsACharacterWithAnIndexSlot) {
    const struct {
        std::u16string query;
        bool searches;
    } cases[] = {
        {u"甲", true},      {u"a甲", false},   {u"甲 *", true},  {u"*甲?", true},
        {u"abc", false},    {u"12", false},    {u"*", false},    {u"? ？ *", false},
        {u"\u3000", false}, {u"", false},      {u"\U00020001", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.query.begin(), c.query.end()));
        EXPECT_EQ(CSearchCommand::SearchesSomething(c.query), c.searches);
    }
}

TEST_F(PanelSearchTest, KeywordIsReadAsThePanelReadsIt) {
    // The first search sets the keyword, results and count line that every refused input below
    // must leave as they are.
    ASSERT_EQ(Search(u"甲 乙"), Outcome::kSearched);
    // The engine leaves ideographic spaces where spaces were typed.
    EXPECT_EQ(m_panel.Search().Keyword(), u"甲\u3000乙");
    const auto results = Describe(m_panel.Search().Results());
    const std::string countLine = m_panel.Search().LastCountLine();

    const struct {
        const char* name;
        std::u16string hiddenEdit;
        std::vector<std::optional<std::u16string>> fields;
        Outcome outcome;
        std::vector<std::string> messages;
    } cases[] = {
        {"empty field", u"丙", {u""}, Outcome::kNoKeyword, {"何かキーワードを入力して検索をして下さい。"}},
        {"absent value ends silently", u"丙", {std::nullopt}, Outcome::kCancelled, {}},
        {"absent value after a good one", u"", {u"丙", std::nullopt}, Outcome::kCancelled, {}},
        {"no keyword page: the hidden edit's text", u"", {}, Outcome::kNoKeyword,
         {"何かキーワードを入力して検索をして下さい。"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_sink.messages.clear();
        m_panel.Session().Navigator().OnSearchStarted();
        // None of these outcomes may start a search, so the keyword keeps its ideographic space
        // and the results and count line stay those of the first search.
        EXPECT_EQ(m_panel.OnSearch(c.hiddenEdit, c.fields), c.outcome);
        EXPECT_EQ(m_sink.messages, c.messages);
        EXPECT_EQ(m_panel.Search().Keyword(), u"甲\u3000乙");
        EXPECT_EQ(Describe(m_panel.Search().Results()), results);
        EXPECT_EQ(m_panel.Search().LastCountLine(), countLine);
    }

    // With no fields, the hidden edit is read and its ideographic space becomes an ASCII space.
    // With two fields, the later one is read and the hidden edit and the earlier field are
    // ignored.
    EXPECT_EQ(CSearchCommand::ReadKeyword(u"甲\u3000", {}), u"甲 ");
    const std::optional<std::u16string> fields[] = {u"乙", u"丙\u3000丁"};
    EXPECT_EQ(CSearchCommand::ReadKeyword(u"甲", fields), u"丙 丁");
}

TEST_F(PanelSearchTest, WithoutScopeTheMessageIsShownAndNothingChanges) {
    ASSERT_EQ(Search(u"甲"), Outcome::kSearched);
    // A separate command, so the panel's own search state takes no part; scope slot 0 stands for
    // no scope chosen.
    CSearchCommand command(&m_sink);
    const std::optional<std::u16string> field = u"乙";
    EXPECT_EQ(command.OnSearch(m_panel.Index(), m_panel.Catalog(), 0, u"", {&field, 1}),
              Outcome::kNoScope);
    EXPECT_EQ(m_sink.messages, std::vector<std::string>{"検索範囲をまた指定していません。"});
    // Refused before searching: the command keeps no keyword and no count line.
    EXPECT_TRUE(command.Keyword().empty());
    EXPECT_TRUE(command.LastCountLine().empty());
}

TEST(BuildResultsTest, PlacesPagesThroughOverlappingOrMissingNodes) {
    test::TempDir dir;
    using test::CatalogRecordBytes;
    // X's range covers Y's; pages 7 and 10 lie in no volume.
    test::WriteFile(dir / "vyn.dir",
                    CatalogRecordBytes(u"C", 1, 1, 10, 1) + CatalogRecordBytes(u"X", 2, 1, 10, 1) +
                        CatalogRecordBytes(u"x1", 3, 1, 5, 1) + CatalogRecordBytes(u"Y", 2, 3, 4, 20) +
                        CatalogRecordBytes(u"y1", 3, 3, 4, 20) + CatalogRecordBytes(u"bad", 3, -5, 100, 1));
    CCatalog catalog;
    ASSERT_TRUE(catalog.LoadCatalog(dir / "vyn.dir", {}));
    // Page indices are 0-based; the page in the catalog is index + 1, so index 6 is page 7. Index
    // 10 is page 11 and 4000000000 lies far out, so both fall outside every scope.
    const std::uint32_t pages[] = {6, 2, 0, 4000000000u, 9, 10};
    const std::uint32_t counts[] = {1, 2, 3, 4};  // the rest count 0
    const struct {
        int scopeSlot;
        std::vector<std::string> entries;
        std::uint64_t total;
    } cases[] = {
        {1, {"C/X//0/1/6", "C/X//0/0/9", "C/X/x1/1/3/0", "C/X/x1/3/2/2"}, 6},
        {4, {"C/Y/y1/20/2/2"}, 2},
        {5, {"C/Y/y1/20/2/2"}, 2},
        {6, {}, 0},  // a node holding no pages: its docID is below 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scopeSlot);
        CSearchCommand command;
        EXPECT_EQ(command.BuildResults(catalog.ScopeNode(c.scopeSlot), pages, counts), c.total);
        EXPECT_EQ(Describe(command.Results()), c.entries);
    }
    CSearchCommand command;
    // A null scope places nothing and returns a total of 0.
    EXPECT_EQ(command.BuildResults(nullptr, pages, counts), 0u);
    EXPECT_TRUE(command.Results().empty());
}

// Every scope's entries against the rule itself: the hits inside the scope, each
// placed in the first book and the first volume below the scope holding it (the scope
// standing for the volume below a book), ordered by page number, equal numbers in
// hit order. Category A's small page numbers are counted into place; B's volume
// numbered from 60000 is sorted. Pages 61, 62 lie in no volume, 101..110 in no book.
TEST(BuildResultsTest, EveryScopeListsItsHitsByPageNumberInHitOrder) {
    test::TempDir dir;
    using test::CatalogRecordBytes;
    // Category A: a1 spans 1–62 over a1v1 (1–30) and a1v2 (31–60, numbered from 5). a2 spans
    // 63–100. A itself reaches 110. Category B's b1v2 is numbered from 60000.
    test::WriteFile(dir / "vyn.dir",
                    CatalogRecordBytes(u"A", 1, 1, 110, 1) + CatalogRecordBytes(u"a1", 2, 1, 62, 1) +
                        CatalogRecordBytes(u"a1v1", 3, 1, 30, 1) + CatalogRecordBytes(u"a1v2", 3, 31, 30, 5) +
                        CatalogRecordBytes(u"a2", 2, 63, 38, 1) + CatalogRecordBytes(u"a2v1", 3, 63, 18, 1) +
                        CatalogRecordBytes(u"a2v2", 3, 81, 20, 3) + CatalogRecordBytes(u"B", 1, 111, 40, 1) +
                        CatalogRecordBytes(u"b1", 2, 111, 40, 1) + CatalogRecordBytes(u"b1v1", 3, 111, 20, 1) +
                        CatalogRecordBytes(u"b1v2", 3, 131, 20, 60000));
    CCatalog catalog;
    ASSERT_TRUE(catalog.LoadCatalog(dir / "vyn.dir", {}));

    std::vector<std::uint32_t> ascending, counts;
    // Steps of 1 or 2 give an irregular set of pages below 150; hit counts run from 1 to 5.
    for (std::uint32_t page = 0; page < 150; page += 1 + page % 3) {
        ascending.push_back(page);
        counts.push_back(1 + page % 5);
    }
    std::vector<std::uint32_t> shuffled = ascending;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
    // Only the first third of the shuffled pages get counts, so the rest must come out with 0
    // hits.
    const std::vector<std::uint32_t> fewerCounts(counts.begin(), counts.begin() + counts.size() / 3);

    // The first node, in catalog order, whose page range holds docPage, or null when none does.
    const auto firstHolding = [](const std::vector<const ContentsNodeTag*>& nodes, std::int64_t docPage) {
        for (const ContentsNodeTag* node : nodes) {
            if (node->Contains(docPage)) return node;
        }
        return static_cast<const ContentsNodeTag*>(nullptr);
    };
    // The rule written out in the test. A category scope looks for books among its children and
    // for volumes among all its grandchildren. A book scope looks for volumes among its children.
    // A volume scope is its own volume.
    const auto expect = [&](const ContentsNodeTag& scope, std::span<const std::uint32_t> pages,
                            std::span<const std::uint32_t> hitCounts, std::uint64_t& total) {
        std::vector<const ContentsNodeTag*> books, volumes;
        if (scope.level == kLevelCategory) {
            for (const auto& book : scope.children) {
                books.push_back(book.get());
                for (const auto& volume : book->children) volumes.push_back(volume.get());
            }
        } else {
            for (const auto& volume : scope.children) volumes.push_back(volume.get());
        }
        std::vector<SearchNodeTag> entries;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // Widened to 64 bits before adding 1, so the largest uint32 index cannot wrap to page
            // 0.
            const std::int64_t docPage = std::int64_t{pages[i]} + 1;
            if (!scope.Contains(docPage)) continue;
            SearchNodeTag e;
            const ContentsNodeTag* volume = &scope;
            if (scope.level == kLevelCategory) {
                e.category = scope.name;
                if (const ContentsNodeTag* book = firstHolding(books, docPage)) e.book = book->name;
                volume = firstHolding(volumes, docPage);
            } else if (scope.level == kLevelBook) {
                e.category = scope.parent->name;
                e.book = scope.name;
                volume = firstHolding(volumes, docPage);
            } else {
                e.category = scope.parent->parent->name;
                e.book = scope.parent->name;
            }
            if (volume) {
                e.volume = volume->name;
                // Page number = page − volume's first page + its first number; for example, page
                // 32 in a1v2 is 32 − 31 + 5 = 6. A page in no volume keeps page number 0 and sorts
                // first.
                e.pageNo = static_cast<std::uint32_t>(docPage - volume->docID + volume->curFileName);
            }
            e.pageIndex = pages[i];
            // Pages beyond the given counts count 0 hits but are still listed.
            e.hits = i < hitCounts.size() ? hitCounts[i] : 0;
            total += e.hits;
            entries.push_back(e);
        }
        // A stable sort keeps pages with equal page numbers in the order they came in.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const SearchNodeTag& a, const SearchNodeTag& b) { return a.pageNo < b.pageNo; });
        std::vector<std::string> out;
        for (const SearchNodeTag& e : entries) out.push_back(Describe(e));
        return out;
    };

    const struct {
        const char* name;
        const std::vector<std::uint32_t>& pages;
        const std::vector<std::uint32_t>& counts;
    } inputs[] = {{"ascending", ascending, counts}, {"shuffled, a third counted", shuffled, fewerCounts}};
    // One command throughout: each list is written over the storage of the one before
    // last, longer or shorter.
    CSearchCommand command;
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        // Slots with no scope node are skipped; every other catalog node is tried as a scope, from
        // category down to volume.
        for (int slot = 1; slot <= catalog.SlotCount(); ++slot) {
            const ContentsNodeTag* scope = catalog.ScopeNode(slot);
            if (!scope) continue;
            SCOPED_TRACE(std::string(scope->name.begin(), scope->name.end()));
            std::uint64_t expectedTotal = 0;
            const std::vector<std::string> expected = expect(*scope, input.pages, input.counts, expectedTotal);
            EXPECT_EQ(command.BuildResults(scope, input.pages, input.counts), expectedTotal);
            EXPECT_EQ(Describe(command.Results()), expected);
        }
    }
}

// Enough hits to be placed on several cores: the whole library and a folder list
// each category's entries as that category's scope does, in catalog order, whether
// the hit pages ascend (runs of them per category) or not (copied per category).
TEST(BuildResultsTest, ALibraryPlacesManyHitsAsItsCategoriesDo) {
    test::TempDir dir;
    using test::CatalogRecordBytes;
    // Each file holds three categories, each with two books of two volumes of 25000 pages, so 12
    // volumes make 300000 pages per file.
    constexpr std::int32_t kVolumePages = 25000;
    std::array<CLockedFile, 2> files;
    std::vector<LibraryCatalogPart> parts;
    std::uint32_t firstRecord = 0;
    for (std::size_t f = 0; f < files.size(); ++f) {
        std::string catalogBytes;
        std::int32_t page = 1;
        for (char16_t c = u'A'; c <= u'C'; ++c) {
            catalogBytes += CatalogRecordBytes(std::u16string(1, c), 1, page, 4 * kVolumePages, 1);
            for (char16_t b = u'a'; b <= u'b'; ++b) {
                catalogBytes += CatalogRecordBytes(std::u16string{c, b}, 2, page, 2 * kVolumePages, 1);
                for (int v = 1; v <= 2; ++v, page += kVolumePages) {
                    catalogBytes += CatalogRecordBytes(u"v" + std::u16string(1, char16_t(u'0' + v)), 3, page,
                                                       kVolumePages, 1);
                }
            }
        }
        const auto path = dir / ("vyn" + std::to_string(f) + ".dir");
        test::WriteFile(path, catalogBytes);
        ASSERT_TRUE(files[f].Open(path.string()));
        // page began at 1 and grew by kVolumePages for each volume, so page − 1 is the file's page
        // count. firstRecord gives the second file the record offset 300000.
        const std::uint32_t records = static_cast<std::uint32_t>(page - 1);
        parts.push_back({&files[f], u"F" + std::u16string(1, char16_t(u'0' + f)), firstRecord, records});
        firstRecord += records;
    }
    CCatalog catalog;
    ASSERT_TRUE(catalog.LoadLibrary(parts, {}));
    const ContentsNodeTag* library = catalog.ScopeNode(1);
    ASSERT_TRUE(library && library->children.size() == 2);

    std::vector<std::uint32_t> ascending, counts;
    // Every even page across both files gives 300000 hit pages, with counts 0 to 6 from page % 7.
    for (std::uint32_t page = 0; page < firstRecord; page += 2) {
        ascending.push_back(page);
        counts.push_back(page % 7);
    }
    std::vector<std::uint32_t> shuffled = ascending;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    const std::vector<std::uint32_t> fewerCounts(counts.begin(), counts.begin() + counts.size() / 2);
    const struct {
        const char* name;
        const std::vector<std::uint32_t>& pages;
        const std::vector<std::uint32_t>& counts;
    } inputs[] = {{"ascending", ascending, counts}, {"shuffled, half counted", shuffled, fewerCounts}};
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        for (const ContentsNodeTag* scope : std::array<const ContentsNodeTag*, 2>{library, library->children[1].get()}) {
            SCOPED_TRACE(std::string(scope->name.begin(), scope->name.end()));
            std::vector<std::string> expected;
            std::uint64_t expectedTotal = 0;
            // The expected list builds each category of a folder alone, in catalog order, and
            // prefixes each entry with the folder's name.
            const auto addFolder = [&](const ContentsNodeTag& folder) {
                for (const auto& category : folder.children) {
                    CSearchCommand alone;
                    expectedTotal += alone.BuildResults(category.get(), input.pages, input.counts);
                    for (const SearchNodeTag& e : alone.Results()) {
                        expected.push_back(std::string(folder.name.begin(), folder.name.end()) + "/" + Describe(e));
                    }
                }
            };
            if (scope == library) {
                for (const auto& folder : library->children) addFolder(*folder);
            } else {
                addFolder(*scope);
            }
            // Checks that the case is large enough: more than 131072 entries, both for the library
            // (300000) and for folder F1 alone (150000).
            ASSERT_GT(expected.size(), std::size_t{1} << 17);
            CSearchCommand command;
            EXPECT_EQ(command.BuildResults(scope, input.pages, input.counts), expectedTotal);
            std::vector<std::string> got;
            for (const SearchNodeTag& e : command.Results()) {
                got.push_back(std::string(e.folder.begin(), e.folder.end()) + "/" + Describe(e));
            }
            // Compared as one boolean so a mismatch does not print the two lists of hundreds of
            // thousands of strings; the size check that follows gives a short hint when it fails.
            EXPECT_TRUE(got == expected);
            EXPECT_EQ(got.size(), expected.size());
        }
    }
}

}  // namespace
}  // namespace vyn
