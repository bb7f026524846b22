// A library of three data folders read by the panel as one: its tree, searches over
// the library, a folder and a node inside one against the folders searched alone,
// result steps, hits in context, export and bookmarks across folders.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "builder/databuilder.h"
#include "encoding/utf.h"
#include "index/library.h"
#include "panel/bookmarks.h"
#include "panel/distribution.h"
#include "panel/export.h"
#include "panel/fixture.h"
#include "panel/panellogic.h"
#include "panel/searchhits.h"
#include "support/corpustext.h"
#include "support/tempdir.h"

namespace vyn {
namespace {

namespace fs = std::filesystem;
using test::Para;
using test::U8;

// Every page is named 頁 and holds its text with the note 注人, which the distribution test counts as
// two note characters a page.
CorpusVolume Volume(std::string name, std::vector<std::string> pages) {
    CorpusVolume volume{std::move(name), 1, {}};
    for (std::string& text : pages) volume.pages.push_back({"頁", {Para(std::move(text), "注人")}});
    return volume;
}

// Folder "a" (titled 詩歌) and folder "b" (untitled) both hold a book 全唐詩 with a
// volume 卷一; folder "c" (titled 經史) has two categories.
struct Library {
    test::TempDir dir;
    std::vector<fs::path> folders;
    // The names the library is expected to give the three folders: a and c by their title files, b
    // by its folder name since it has none.
    std::vector<std::u16string> titles{u"詩歌", u"b", u"經史"};

    // Builds the three corpora into subfolders a, b and c of dir, which is the folder the tests
    // open as the library. Only a declares a variant group.
    Library() {
        Corpus a;
        a.categories.push_back({"詩", {{"全唐詩", {Volume("卷一", {"明月光人", "人人"}), Volume("卷二", {"山人"})}}}});
        a.categories.push_back({"詞", {{"花間集", {Volume("卷一", {"人月"})}}}});
        a.variantGroups = {{0x660E, 0x6719}};
        Corpus b;
        b.categories.push_back({"文", {{"文選", {Volume("卷一", {"人文", "朙月"})}}, {"全唐詩", {Volume("卷一", {"白人"})}}}});
        Corpus c;
        c.categories.push_back({"經", {{"論語", {Volume("學而", {"人不知"})}}}});
        c.categories.push_back({"史", {{"史記", {Volume("卷一", {"明月", "人"})}}}});
        const Corpus* corpora[] = {&a, &b, &c};
        for (int f = 0; f < 3; ++f) {
            const fs::path folder = dir / std::string(1, static_cast<char>('a' + f));
            fs::create_directory(folder);
            CDataBuilder builder;
            BuildStats stats;
            EXPECT_TRUE(builder.Build(*corpora[f], folder, stats)) << builder.GetReason();
            folders.push_back(folder);
        }
        EXPECT_TRUE(WriteFolderTitle(folders[0], "詩歌"));
        // The stored title carries spaces and a carriage return, which are expected to be trimmed
        // to 經史.
        EXPECT_TRUE(WriteFolderTitle(folders[2], "  經史 \r"));
    }
};

// A folder's title is read from a regular file only, never blocking on a FIFO or
// reading a device without end, as far as a title reaches, without control
// characters.
TEST(FolderTitleTest, TitleFilesAreReadSafely) {
    test::TempDir dir;
    std::string longLine;
    while (longLine.size() < 100'000) longLine += "詩";
    const struct {
        const char* name;
        std::string bytes;  // empty: a FIFO
        std::u16string title;
    } cases[] = {
        {"a title", "詩歌\nsecond line\n", u"詩歌"},
        {"escape sequences dropped", "\x1b]0;forged\x07詩\x1b[2J歌\t\n", u"]0;forged詩[2J歌"},
        {"a line without end, cut to a title", longLine, std::u16string(99, u'詩')},
        {"a FIFO", "", u"folder"},
    };
    // The escape case keeps every printable byte and drops only the control characters, so
    // "]0;forged" and "[2J" stay in the title. The FIFO case falls back to the folder's name,
    // "folder".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder, all named folder, so the fallback title is the same in
        // every case.
        const fs::path folder = dir / c.name / "folder";
        fs::create_directories(folder);
        const fs::path file = folder / std::string(kFolderTitleFile);
        if (c.bytes.empty()) {
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        } else {
            test::WriteFile(file, c.bytes);
        }
        EXPECT_EQ(FolderTitle(folder), c.title);
    }
    const fs::path device = dir / "device";
    fs::create_directory(device);
    // The link makes the title file a device whose reads would never end, and the title is
    // expected to fall back to the folder's name.
    fs::create_symlink("/dev/zero", device / std::string(kFolderTitleFile));
    EXPECT_EQ(FolderTitle(device), u"device");
}

// An entry as text, its record given.
std::string EntryText(const SearchNodeTag& e, std::uint32_t record) {
    return U8(e.folder) + "|" + U8(e.category) + "|" + U8(e.book) + "|" + U8(e.volume) + "|" +
           std::to_string(e.pageNo) + "|" + std::to_string(e.hits) + "|" + std::to_string(record);
}

// Scopes the panel to slot, sets the and/or mode, searches one query field and returns the field
// as the search left it. Even a query with no hits must count as searched.
std::optional<std::u16string> Searched(CPanelLogic& panel, int slot, std::u16string query, int andOr = 0) {
    EXPECT_TRUE(panel.Session().Navigator().SetScopeItem(slot));
    panel.Search().SetAndOr(andOr);
    std::optional<std::u16string> field = std::move(query);
    EXPECT_EQ(panel.OnSearch(u"", {&field, 1}), CSearchCommand::Outcome::kSearched);
    return field;
}

// The entries of folder f searched alone over the slots given (its own catalog's),
// named as the library names them, records moved to the library's.
void AppendAlone(const Library& library, std::size_t f, std::uint32_t base, const std::vector<int>& slots,
                 const std::u16string& query, int andOr, std::vector<std::string>& entries,
                 std::uint64_t& total) {
    // A fresh panel on the folder alone. Each slot is searched in turn and the totals add up, so
    // the order of slots is the order of the expected entries.
    CPanelLogic alone;
    ASSERT_TRUE(alone.Open(library.folders[f], {}));
    for (int slot : slots) {
        Searched(alone, slot, query, andOr);
        total += alone.Search().Total();
        for (SearchNodeTag e : alone.Search().Results()) {
            // Renamed with the library's title and shifted by base, an entry can be compared as
            // text with the library's own. With a base of 5, a folder's record 2 is listed as 7.
            e.folder = library.titles[f];
            entries.push_back(EntryText(e, e.pageIndex + base));
        }
    }
}

// The categories of a catalog, in slot order.
std::vector<int> Categories(const fs::path& folder) {
    CCatalog catalog;
    EXPECT_TRUE(catalog.LoadCatalog(folder / std::string(kCatalogFile), {}));
    std::vector<int> slots;
    // Keeps only category records, in slot order, so searching them one after another covers the
    // folder in catalog order.
    for (int slot = 1; slot < catalog.NodeItemCount(); ++slot) {
        if (catalog.Record(slot).level == kLevelCategory) slots.push_back(slot);
    }
    return slots;
}

TEST(Library, TreeHasTheWholeLibraryAndEachFolderAboveItsCatalog) {
    Library library;
    CPanelLogic panel;
    ASSERT_TRUE(panel.Open(library.dir.path(), {}));
    const CCatalog& catalog = panel.Catalog();
    ASSERT_TRUE(catalog.IsLibrary());
    // Slot 1 is the whole library's item, at the top of the tree.
    EXPECT_EQ(catalog.Record(1).Name(), CCatalog::kLibraryItemName);
    EXPECT_EQ(catalog.TreeParent(1), 0);
    ASSERT_EQ(catalog.FolderSlots().size(), 3u);
    for (std::size_t f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        const int folderSlot = catalog.FolderSlots()[f];
        EXPECT_EQ(catalog.Record(folderSlot).Name(), library.titles[f]);
        // Folder items are top-level too, beside the library item rather than under it.
        EXPECT_EQ(catalog.TreeParent(folderSlot), 0);
        // Every record of the folder's own catalog, in its order, below the folder's item.
        CCatalog alone;
        ASSERT_TRUE(alone.LoadCatalog(library.folders[f] / std::string(kCatalogFile), {}));
        // The first record of folder f in the library's numbering. Each docID below is the
        // folder's own docID moved by it.
        const std::uint32_t base = panel.Data()->MemberBase(f);
        for (int local = 1; local < alone.NodeItemCount(); ++local) {
            // Local and library slots must map both ways. The record keeps its name, while its
            // scope path gains the folder's title and a backslash in front.
            const int slot = catalog.LibrarySlot(f, local);
            ASSERT_NE(slot, 0);
            EXPECT_EQ(catalog.LocalSlot(slot), local);
            EXPECT_EQ(catalog.FolderOf(slot), static_cast<int>(f));
            EXPECT_EQ(catalog.Record(slot).Name(), alone.Record(local).Name());
            EXPECT_EQ(catalog.Record(slot).docID, alone.Record(local).docID + static_cast<std::int32_t>(base));
            EXPECT_EQ(catalog.ScopePath(slot), library.titles[f] + u"\\" + alone.ScopePath(local));
            // Only the folder's own top-level records hang under the folder's item.
            if (alone.TreeParent(local) == 0) {
                EXPECT_EQ(catalog.TreeParent(slot), folderSlot);
            }
        }
        // The slot one past the folder's last maps to nothing, so no folder's mapping runs into
        // the next.
        EXPECT_EQ(catalog.LibrarySlot(f, alone.NodeItemCount()), 0);
    }
    // The engine's header count equals the records of all three folders together.
    EXPECT_EQ(panel.Index().GetHeaderNumber(), panel.Data()->Records());
}

TEST(Library, SearchesEqualTheFoldersSearchedAloneInLibraryOrder) {
    Library library;
    CPanelLogic panel;
    ASSERT_TRUE(panel.Open(library.dir.path(), {}));
    const CCatalog& catalog = panel.Catalog();
    std::vector<std::uint32_t> bases;
    for (std::size_t f = 0; f < 3; ++f) bases.push_back(panel.Data()->MemberBase(f));

    struct Case {
        const char* name;
        std::u16string query;
        int andOr;
    };
    // The expectations come from each folder searched alone, so whatever each folder's own variant
    // groups and wildcards give is what the library must give. "Nothing" expects empty lists and a
    // total of zero on both sides.
    const Case cases[] = {
        {"OneCharacter", u"人", 0},
        {"Variants", u"明月", 0},
        {"And", u"人 月", 0},
        {"Or", u"文 知", 1},
        {"Wildcard", u"明?", 0},
        {"Nothing", u"龍", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole library: every folder's categories in order.
        std::vector<std::string> expected;
        std::uint64_t total = 0;
        for (std::size_t f = 0; f < 3; ++f) {
            AppendAlone(library, f, bases[f], Categories(library.folders[f]), c.query, c.andOr, expected, total);
        }
        Searched(panel, 1, c.query, c.andOr);
        std::vector<std::string> got;
        for (const SearchNodeTag& e : panel.Search().Results()) got.push_back(EntryText(e, e.pageIndex));
        EXPECT_EQ(got, expected);
        EXPECT_EQ(panel.Search().Total(), total);
        // The count line must be the one built from the expected entry count and total alone.
        EXPECT_EQ(panel.Search().LastCountLine(), CSearchCommand::CountLine(expected.size(), total));

        // One folder, and a node inside one (folder b's book 全唐詩, its slot 4).
        for (const auto& [f, localSlot] : {std::pair<std::size_t, int>{1, 0}, {1, 4}, {2, 0}, {0, 2}}) {
            SCOPED_TRACE(testing::Message() << "folder " << f << " slot " << localSlot);
            std::vector<std::string> alone;
            std::uint64_t aloneTotal = 0;
            const std::vector<int> slots = localSlot ? std::vector<int>{localSlot} : Categories(library.folders[f]);
            AppendAlone(library, f, bases[f], slots, c.query, c.andOr, alone, aloneTotal);
            // A whole folder is searched through its folder item, and a node through its library
            // slot.
            Searched(panel, localSlot ? catalog.LibrarySlot(f, localSlot) : catalog.FolderSlots()[f], c.query,
                     c.andOr);
            got.clear();
            for (const SearchNodeTag& e : panel.Search().Results()) got.push_back(EntryText(e, e.pageIndex));
            EXPECT_EQ(got, alone);
            EXPECT_EQ(panel.Search().Total(), aloneTotal);
        }
    }
}

TEST(Library, ResultStepsHitsInContextAndExportCrossFolders) {
    Library library;
    CPanelLogic panel;
    ASSERT_TRUE(panel.Open(library.dir.path(), {}));
    Searched(panel, 1, u"人");
    const std::vector<SearchNodeTag> entries = panel.Search().Results().ToVector();
    // The search must give more than five entries, with the first and last in different folders,
    // so stepping has to cross folders.
    ASSERT_GT(entries.size(), 5u);
    ASSERT_NE(entries.front().folder, entries.back().folder);

    // Next result from the first entry to the last, each page with its hits marked.
    CReadingSession& session = panel.Session();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        // With no current entry, the first step targets entry 0. After each commit, the next step
        // targets the following entry.
        const std::optional<std::size_t> target = session.ResultStepTarget(1);
        ASSERT_EQ(target, i);
        // The page is prepared and its hit count checked before it is committed, and only the
        // commit moves the current entry.
        const ResultPage page = session.PrepareResultPage(entries[i].pageIndex);
        EXPECT_EQ(page.hitCount, static_cast<int>(entries[i].hits));
        session.CommitResultPage(page);
        EXPECT_EQ(session.CurrentEntry(), i);
    }
    // Past the last entry there is no target.
    EXPECT_FALSE(session.ResultStepTarget(1).has_value());

    // Hits in context on a worker's engine name each row's folder; exported, the
    // records are the folders' own, as each folder's export gives them.
    CSearchHits hits = panel.HitsOfSearch();
    ASSERT_TRUE(hits.Open());
    std::vector<KwicRow> rows;
    hits.AppendRows(0, entries.size(), kDefaultKwicContext, rows);
    std::string expectedKwic, expectedResults;
    std::size_t row = 0;
    // Rows are expected in library order: folder by folder, and category by category within each
    // folder, each as the folder's own search gives them.
    for (std::size_t f = 0; f < 3; ++f) {
        CPanelLogic alone;
        ASSERT_TRUE(alone.Open(library.folders[f], {}));
        for (int slot : Categories(library.folders[f])) {
            Searched(alone, slot, u"人");
            CSearchHits aloneHits = alone.HitsOfSearch();
            ASSERT_TRUE(aloneHits.Open());
            std::vector<KwicRow> aloneRows;
            aloneHits.AppendRows(0, aloneHits.Entries().size(), kDefaultKwicContext, aloneRows);
            for (const KwicRow& r : aloneRows) {
                ASSERT_LT(row, rows.size());
                EXPECT_EQ(rows[row].folder, library.titles[f]);
                // Only the joined text of each row is compared, in the same concatenation order on
                // both sides.
                EXPECT_EQ(rows[row].hit + rows[row].left + rows[row].right, r.hit + r.left + r.right);
                ++row;
                // Each exported library row is expected to be the folder's title, a tab, then that
                // folder's own export of the row.
                expectedKwic += U8(library.titles[f]) + "\t" + ExportKwic({r}, ExportFormat::kTsv);
            }
            for (const SearchNodeTag& e : alone.Search().Results()) {
                const std::string line = ExportResults({e}, 0, ExportFormat::kTsv);
                // A single entry's export ends with its own count line, so only its first line,
                // the entry, is kept.
                expectedResults += U8(library.titles[f]) + "\t" + line.substr(0, line.find('\n') + 1);
            }
        }
    }
    EXPECT_EQ(row, rows.size());
    const std::vector<std::uint32_t> bases = hits.FolderBases();
    EXPECT_EQ(ExportKwic(rows, ExportFormat::kTsv, bases), expectedKwic);
    // The library export closes with one count line for all the entries.
    expectedResults += CSearchCommand::CountLine(entries.size(), panel.Search().Total()) + "\n";
    EXPECT_EQ(ExportResults(entries, panel.Search().Total(), ExportFormat::kTsv, bases), expectedResults);
    const std::string json = ExportResults(entries, panel.Search().Total(), ExportFormat::kJson, bases);
    EXPECT_NE(json.find("{\"folder\": \"詩歌\", \"category\": "), std::string::npos);
    const std::string csv = ExportKwic(rows, ExportFormat::kCsv, bases);
    // The CSV must start with the UTF-8 byte order mark and a header whose first column names the
    // folder.
    EXPECT_EQ(csv.rfind(std::string(kUtf8ByteOrderMark) + "フォルダ,レコード,", 0), 0u);
}

// The distribution's tree over the whole library: each category, book and volume
// holding a result page, in catalog order, with the pages and hits of its entries and
// the characters of its text (every page here is its text and the note 注人), counted
// on a worker's engine.
TEST(Library, DistributionTreeNestsTheLevelsAndAddsUp) {
    Library library;
    CPanelLogic panel;
    ASSERT_TRUE(panel.Open(library.dir.path(), {}));
    // Each text part is selected and searched afresh, with the and/or mode reset first.
    for (const SearchScope part : {SearchScope::kWhole, SearchScope::kMain, SearchScope::kNotes}) {
        SCOPED_TRACE(static_cast<int>(part));
        panel.Search().SetAndOr(0);
        ASSERT_TRUE(panel.SelectTextPart(part));
        Searched(panel, 1, u"人");
        const CResultEntries& entries = panel.Search().Results();
        // Pages and hits per place, in the order places first come.
        std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> expected;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const CResultEntries::Place& place = entries.PlaceOf(i);
            const std::string folder = U8(place.folder) + "|";
            for (const std::string& key : {folder + U8(place.category), folder + U8(place.category) + "/" + U8(place.book),
                                           folder + U8(place.category) + "/" + U8(place.book) + "/" + U8(place.volume)}) {
                ++expected[key].first;
                expected[key].second += entries.Hits(i);
            }
        }
        CSearchHits hits = panel.HitsOfSearch();
        ASSERT_TRUE(hits.Open());
        // Character counts come from the hit engine, not from the panel's.
        CTextSizes sizes(*hits.Engine());
        // Read in blocks across the folders, the pages count as one by one.
        const std::vector<PageCharacters> all = CountAllPages(*hits.Engine(), [] { return true; });
        EXPECT_EQ(all.size(), hits.Engine()->GetHeaderNumber());
        std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> got;
        std::int32_t lastDocId = 0;
        std::uint64_t categoryPages = 0;
        const std::function<void(const std::vector<DistributionNode>&, std::int32_t)> walk =
            [&](const std::vector<DistributionNode>& nodes, std::int32_t level) {
                for (const DistributionNode& node : nodes) {
                    EXPECT_EQ(node.row.node->level, level);
                    // Category docIDs must rise strictly through the walk, which is catalog order.
                    // Lower levels need only a positive docID.
                    EXPECT_GT(node.row.node->docID, level == kLevelCategory ? lastDocId : 0);
                    if (level == kLevelCategory) {
                        lastDocId = node.row.node->docID;
                        categoryPages += node.row.pages;
                    }
                    // Each row's name is expected to be its path, joined by "/", matching the keys
                    // built above.
                    got[U8(node.row.folder) + "|" + U8(node.row.name)] = {node.row.pages, node.row.hits};
                    // Each page of the fixture holds its text and the note 注人.
                    std::vector<DistributionRow> notes = {node.row}, main = {node.row}, whole = {node.row};
                    AddCharacters(notes, SearchScope::kNotes, sizes);
                    AddCharacters(main, SearchScope::kMain, sizes);
                    AddCharacters(whole, SearchScope::kWhole, sizes);
                    // 注人 is two characters on every page, so notes give twice the records. Every
                    // page has at least one main character, and whole is the other two counts
                    // added.
                    EXPECT_EQ(notes[0].characters, 2u * node.row.records);
                    EXPECT_GE(main[0].characters, node.row.records);
                    EXPECT_EQ(whole[0].characters, main[0].characters + notes[0].characters);
                    // Summing the precounted table over the row's record range must give the same
                    // counts.
                    EXPECT_EQ(CharactersIn(all, node.row.firstRecord, node.row.records, SearchScope::kMain),
                              main[0].characters);
                    EXPECT_EQ(CharactersIn(all, node.row.firstRecord, node.row.records, SearchScope::kNotes),
                              notes[0].characters);
                    std::uint64_t childPages = 0, childHits = 0;
                    for (const DistributionNode& child : node.children) {
                        childPages += child.row.pages;
                        childHits += child.row.hits;
                    }
                    // A node with children must split its pages and hits among them exactly.
                    if (!node.children.empty()) EXPECT_EQ(std::make_pair(childPages, childHits), std::make_pair(node.row.pages, node.row.hits));
                    walk(node.children, level + 1);
                }
            };
        // The walk starts at the categories below the catalog's root.
        walk(DistributionTree(entries, *panel.Catalog().Root()), kLevelCategory);
        EXPECT_EQ(got, expected);
        // Each entry lies in one category, so the category pages add up to the entry count.
        EXPECT_EQ(categoryPages, entries.size());
    }
}

// A facet on each node of the distribution narrows the list, the hits in context and
// the export to that node's pages, and clearing it brings the whole search back.
TEST(Library, FacetsNarrowTheListHitsInContextAndExportAndClear) {
    Library library;
    CPanelLogic panel;
    ASSERT_TRUE(panel.Open(library.dir.path(), {}));
    Searched(panel, 1, u"人");
    const std::vector<SearchNodeTag> whole = panel.Search().Results().ToVector();
    const std::uint64_t wholeTotal = panel.Search().Total();
    const std::string countLine = panel.Search().LastCountLine();
    // The tree is walked depth first from a stack, so every node at every level gets a facet of
    // its own.
    std::vector<DistributionNode> pending = DistributionTree(panel.Search().Results(), *panel.Catalog().Root());
    std::size_t faceted = 0;
    while (!pending.empty()) {
        const DistributionNode node = std::move(pending.back());
        pending.pop_back();
        for (const DistributionNode& child : node.children) pending.push_back(child);
        SCOPED_TRACE(U8(node.row.folder) + "|" + U8(node.row.name));
        // A facet is a named record range: the node's first record and its number of records.
        panel.SetFacet(node.row.name, node.row.firstRecord, node.row.records);
        ++faceted;
        EXPECT_TRUE(panel.Search().HasFacet());
        EXPECT_EQ(panel.Search().FacetName(), node.row.name);
        std::vector<SearchNodeTag> expected;
        // The expected list is the whole search's entries whose page falls in [firstRecord,
        // firstRecord + records).
        for (const SearchNodeTag& e : whole) {
            if (e.pageIndex >= node.row.firstRecord && e.pageIndex < node.row.firstRecord + node.row.records) {
                expected.push_back(e);
            }
        }
        std::vector<std::string> got, want;
        for (const SearchNodeTag& e : panel.Search().Results()) got.push_back(EntryText(e, e.pageIndex));
        for (const SearchNodeTag& e : expected) want.push_back(EntryText(e, e.pageIndex));
        EXPECT_EQ(got, want);
        EXPECT_EQ(want.size(), node.row.pages);
        EXPECT_EQ(panel.Search().Total(), node.row.hits);
        // With this fixture's few entries, the list has one page when any entry remains and none
        // when none do.
        EXPECT_EQ(panel.List().ListPageCount(), expected.empty() ? 0 : 1);
        // The count line stays the whole search's while a facet narrows the list.
        EXPECT_EQ(panel.Search().LastCountLine(), countLine);
        CSearchHits hits = panel.HitsOfSearch();
        ASSERT_TRUE(hits.Open());
        std::vector<KwicRow> rows;
        hits.AppendRows(0, hits.Entries().size(), kDefaultKwicContext, rows);
        // There must be one hits-in-context row per hit, all inside the facet's range.
        EXPECT_EQ(rows.size(), node.row.hits);
        for (const KwicRow& row : rows) {
            EXPECT_GE(row.record, node.row.firstRecord);
            EXPECT_LT(row.record, node.row.firstRecord + node.row.records);
        }
        // Exporting under the facet must give the same text as exporting the expected entries
        // directly.
        EXPECT_EQ(ExportResults(panel.Search().Results(), panel.Search().Total(), ExportFormat::kTsv),
                  ExportResults(CResultEntries(expected), node.row.hits, ExportFormat::kTsv));
        panel.ClearFacet();
        EXPECT_FALSE(panel.Search().HasFacet());
        EXPECT_EQ(panel.Search().Results().size(), whole.size());
        EXPECT_EQ(panel.Search().Total(), wholeTotal);
    }
    EXPECT_GT(faceted, 6u);
    // A new search ends the facet.
    panel.SetFacet(u"x", 0, 1);
    Searched(panel, 1, u"人");
    EXPECT_FALSE(panel.Search().HasFacet());
    EXPECT_EQ(panel.Search().Results().size(), whole.size());
}

TEST(Library, BookmarksNameTheirFolder) {
    Library library;
    CPanelLogic panel;
    ASSERT_TRUE(panel.Open(library.dir.path(), {}));
    const CCatalog& catalog = panel.Catalog();
    // 全唐詩・卷一 is in folders a (local slot 3) and b (local slot 5).
    const int inA = catalog.LibrarySlot(0, 3), inB = catalog.LibrarySlot(1, 5);
    ASSERT_EQ(catalog.Record(inA).Name(), u"卷一");
    ASSERT_EQ(catalog.Record(inB).Name(), u"卷一");
    // The place is the volume slot and page 1. The bookmark takes its folder's name from the
    // catalog.
    const std::optional<Bookmark> mark = CBookmarks::Make(catalog, {inB, 1}, "2026-12-11 10:00", u"白");
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->folder, u"b");
    // The title joins folder, book, volume and page with ・.
    EXPECT_EQ(BookmarkTitle(*mark), u"b・全唐詩・卷一・第1頁");

    CBookmarks stored;
    stored.Add(*mark);
    const std::string text = stored.Serialize();
    // Serialized as slot, page, time, book, volume and text separated by tabs, with the folder
    // added last as folder=b.
    EXPECT_EQ(text, std::to_string(inB) + "\t1\t2026-12-11 10:00\t全唐詩\t卷一\t白\tfolder=b\n");
    CBookmarks read;
    read.Load(text);
    ASSERT_EQ(read.Items().size(), 1u);
    // Loading the text must give back an equal bookmark.
    EXPECT_EQ(read.Items()[0], *mark);

    // Found in its folder when the slots move, not in the first folder with the names.
    Bookmark moved = read.Items()[0];
    // With the slot pointing at folder a's copy, the folder field still leads back to folder b's
    // volume.
    moved.place.volumeSlot = inA;
    EXPECT_EQ(LocateBookmark(catalog, moved), inB);
    moved.folder.clear();  // a bookmark of a single data folder: the first with its names
    EXPECT_EQ(LocateBookmark(catalog, moved), inA);

    // The folder alone finds it by its names, and keeps its folder.
    CPanelLogic alone;
    // Folder b opened alone must find the volume by its names at its own local slot 5, and must
    // write the folder field back unchanged.
    ASSERT_TRUE(alone.Open(library.folders[1], {}));
    CBookmarks single;
    single.Load(text);
    ASSERT_EQ(single.Items().size(), 1u);
    EXPECT_EQ(LocateBookmark(alone.Catalog(), single.Items()[0]), 5);
    EXPECT_EQ(single.Serialize(), text);
}

}  // namespace
}  // namespace vyn
