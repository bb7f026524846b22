// Words near each other and a word apart from a longer one: the pages, counts, marks
// and rows of refined searches against a plain scan of each page's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "builder/databuilder.h"
#include "panel/fixture.h"
#include "panel/kwicrows.h"
#include "panel/panellogic.h"
#include "panel/refinement.h"
#include "support/corpustext.h"
#include "support/tempdir.h"
#include "textstore/kwic.h"
#include "textstore/storeformat.h"

namespace vyn {
namespace {

using test::Para;
using test::U16;
using test::U8;

Paragraph Runs(std::vector<TextRun> runs) { return Paragraph{std::move(runs)}; }
TextRun Main(std::string text) { return {TextRun::kMain, std::move(text)}; }
TextRun Note(std::string text) { return {TextRun::kNote, std::move(text)}; }

// Pages that place the words on either side of a note, across paragraphs, at
// distances around N, overlapping, and inside their longer word.
struct RefinedCorpus {
    test::TempDir dir;
    CPanelLogic panel;

    RefinedCorpus() {
        std::vector<CorpusPage> pages = {
            {"頁", {Para("明月在天上長安")}},                              // 明月 and 長安 5 apart
            {"頁", {Para("明月在天上之長安")}},                            // 6 apart
            {"頁", {Runs({Main("明月"), Note("長安")})}},                  // a note between
            {"頁", {Runs({Main("明月"), Note("注"), Main("長安")})}},      // main text on both sides of a note
            {"頁", {Runs({Note("明月長安")})}},                            // inside one note
            {"頁", {Para("明月"), Para("長安")}},                          // a paragraph between
            {"頁", {Para("明月長安明月")}},                                // overlapping windows
            {"頁", {Para("長安明月")}},                                    // the other way round
            {"頁", {Para("舍利弗言舍利子舍利弗")}},                        // the word inside its longer twice
            {"頁", {Para("舍利弗舍利弗")}},                                // every hit inside
            {"頁", {Para("舍利子")}},                                      // none inside
            {"頁", {Para("朙月照長安")}},                                  // a variant of 明
            {"頁", {Para("明月長"), Para("月長明")}},                      // the words overlap
            {"頁", {Runs({Main("天地"), Note("人"), Main("天人地")})}},    // three words
            {"頁", {Para("人人人之人")}},                                  // a longer word overlapping itself
        };
        Corpus corpus;
        CorpusVolume volume{"卷一", 1, {}};
        volume.pages = std::move(pages);
        corpus.categories.push_back({"詩", {{"全唐詩", {volume}}}});
        corpus.variantGroups = {{0x660E, 0x6719}};
        CDataBuilder builder;
        BuildStats stats;
        EXPECT_TRUE(builder.Build(corpus, dir.path(), stats)) << builder.GetReason();
        EXPECT_TRUE(panel.Open(dir.path(), {}));
        EXPECT_TRUE(panel.Session().Navigator().SetScopeItem(1));
    }
};

// --- The plain scan: substring matches in the text cell, segment by segment.

struct Text {
    std::u32string text;
    std::vector<int> segment;  // -1 for a paragraph mark
};

// The text cell of record read as characters with their segments: runs of main text
// or of one note between paragraph marks.
Text TextOf(CIndex& index, std::uint32_t record) {
    ByteString page;
    std::uint64_t pageNumber = 0;
    EXPECT_TRUE(index.ReadPage(record, page));
    EXPECT_TRUE(index.GetPageNumber(record, pageNumber));
    const std::vector<KwicCell> cells = ReadKwicCells(page);
    Text out;
    if (pageNumber % 2 >= cells.size()) return out;
    const KwicCell& cell = cells[pageNumber % 2];
    int segment = 0;
    for (std::size_t i = 0; i < cell.text.size(); ++i) {
        const bool mark = cell.text[i] == kKwicParagraphMark;
        if (i > 0 && (mark || out.segment.back() < 0 || cell.notes[i] != cell.notes[i - 1] ||
                      cell.positions[i] != cell.positions[i - 1] + 1)) {
            ++segment;
        }
        out.text.push_back(cell.text[i]);
        out.segment.push_back(mark ? -1 : segment);
    }
    return out;
}

char32_t Folded(char32_t c, bool variants) { return variants && c == 0x6719 ? 0x660E : c; }

// Where word occurs in text, within one segment: the index of its first character.
std::vector<std::size_t> Occurrences(const Text& text, const std::u32string& word, bool variants) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i + word.size() <= text.text.size(); ++i) {
        bool match = text.segment[i] >= 0;
        for (std::size_t k = 0; k < word.size() && match; ++k) {
            match = Folded(text.text[i + k], variants) == Folded(word[k], variants) &&
                    text.segment[i + k] == text.segment[i];
        }
        if (match) at.push_back(i);
    }
    return at;
}

std::u32string U32(std::u16string_view text) {
    std::u32string out;
    for (char16_t unit : text) out.push_back(unit);  // the test words lie in the basic plane
    return out;
}

// The first characters of the hits that count, by the definitions, sorted.
std::vector<std::size_t> CountedHits(const Text& text, const std::vector<std::u16string>& words,
                                     const SearchRefinement& refinement, bool variants) {
    std::vector<std::vector<std::size_t>> hits;
    for (const std::u16string& word : words) hits.push_back(Occurrences(text, U32(word), variants));
    if (!refinement.exclude.empty()) {
        const std::u32string longer = U32(refinement.exclude);
        const std::vector<std::size_t> outer = Occurrences(text, longer, variants);
        for (std::size_t w = 0; w < words.size(); ++w) {
            std::erase_if(hits[w], [&](std::size_t b) {
                for (std::size_t o : outer) {
                    if (o <= b && b + words[w].size() <= o + longer.size()) return true;
                }
                return false;
            });
        }
    }
    std::vector<std::size_t> counted;
    for (std::size_t w = 0; w < words.size(); ++w) {
        for (std::size_t b : hits[w]) {
            bool counts = refinement.near == 0;
            for (std::size_t from = b - std::min<std::size_t>(b, refinement.near); from <= b && !counts; ++from) {
                counts = std::all_of(hits.begin(), hits.end(), [&](const std::vector<std::size_t>& other) {
                    return std::any_of(other.begin(), other.end(), [&](std::size_t o) {
                        return text.segment[o] == text.segment[b] && o >= from && o <= from + refinement.near;
                    });
                });
            }
            if (counts) counted.push_back(b);
        }
    }
    std::sort(counted.begin(), counted.end());
    return counted;
}

std::vector<std::u16string> Words(std::u16string_view query) {
    std::vector<std::u16string> words;
    for (std::u16string_view word : KeywordWords(query)) words.emplace_back(word);
    return words;
}

TEST(RefinementTest, PagesCountsMarksAndRowsAreThoseOfAPlainScan) {
    RefinedCorpus corpus;
    CPanelLogic& panel = corpus.panel;
    const struct {
        const char* query;
        std::uint32_t near;
        const char* exclude;
        bool variants;
    } cases[] = {
        {"明月 長安", 5, "", true},   {"明月 長安", 4, "", true},   {"明月 長安", 6, "", true},
        {"明月 長安", 1, "", true},   {"明月 長安", 2, "", false},  {"明月 月長", 1, "", true},
        {"明月 月長", 3, "", true},   {"天 地 人", 1, "", true},    {"天 地 人", 2, "", true},
        {"舍利", 0, "舍利弗", true},  {"舍利", 0, "言舍利", true}, {"明", 0, "明月", true},
        {"明", 0, "明月", false},     {"月", 3, "明月", true},       {"人", 0, "人人", true},
        {"人", 0, "之人", true},      {"人 之", 1, "", true},
    };
    const std::uint32_t records = panel.Index().GetHeaderNumber();
    // Counted from the posting lists where they tell, and from each page's text: asked
    // for, and where the lists have no tables (plain evaluation).
    enum Way { kTables, kPlain, kText };
    for (const Way way : {kTables, kPlain, kText})
    for (const auto& c : cases) {
        const bool fromText = way == kText;
        CountRefinedHitsFromPageText(fromText);
        panel.Index().SetPlainEvaluation(way == kPlain);
        const std::u16string query = U16(c.query);
        const SearchRefinement refinement{c.near, U16(c.exclude)};
        SCOPED_TRACE(std::string(c.query) + " near " + std::to_string(c.near) + " exclude " + c.exclude +
                     (c.variants ? "" : " without variants") + (fromText ? " from the text" : way == kPlain ? " plain" : ""));
        panel.Search().SetVariants(c.variants);
        panel.Search().SetRefinement(refinement);
        std::optional<std::u16string> field = query;
        ASSERT_EQ(panel.OnSearch(u"", {&field, 1}), CSearchCommand::Outcome::kSearched);

        std::map<std::uint32_t, std::vector<std::size_t>> expected;
        for (std::uint32_t record = 0; record < records; ++record) {
            auto counted = CountedHits(TextOf(panel.Index(), record), Words(query), refinement, c.variants);
            if (!counted.empty()) expected[record] = std::move(counted);
        }
        std::map<std::uint32_t, std::uint32_t> found;
        for (const SearchNodeTag& entry : panel.Search().Results()) found[entry.pageIndex] = entry.hits;
        std::map<std::uint32_t, std::uint32_t> expectedCounts;
        std::uint64_t total = 0;
        for (const auto& [record, hits] : expected) {
            expectedCounts[record] = static_cast<std::uint32_t>(hits.size());
            total += hits.size();
        }
        EXPECT_EQ(found, expectedCounts);
        EXPECT_EQ(panel.Search().Total(), total);

        for (const auto& [record, hits] : expected) {
            SCOPED_TRACE(record);
            // The page shows one anchor per counted hit, at its first character, and
            // without its marks is the stored page.
            const ResultPage page = panel.Session().PrepareResultPage(record);
            EXPECT_EQ(page.hitCount, static_cast<int>(hits.size()));
            std::uint64_t pageNumber = 0;
            ASSERT_TRUE(panel.Index().GetPageNumber(record, pageNumber));
            const std::vector<KwicCell> cells = ReadKwicCells(page.bytes);
            ASSERT_LT(pageNumber % 2, cells.size());
            std::vector<std::size_t> anchors;
            for (const KwicCell::Anchor& anchor : cells[pageNumber % 2].anchors) anchors.push_back(anchor.at);
            EXPECT_EQ(anchors, hits);
            std::string unmarked(page.bytes.begin(), page.bytes.end());
            for (std::size_t at; (at = unmarked.find("<a name=\"")) != std::string::npos;) {
                unmarked.erase(at, unmarked.find("</a>", at) + 4 - at);
            }
            for (std::size_t at; (at = unmarked.find(kHighlightOpen)) != std::string::npos;) {
                unmarked.erase(at, kHighlightOpen.size());
            }
            for (std::size_t at; (at = unmarked.find(kHighlightClose)) != std::string::npos;) {
                unmarked.erase(at, kHighlightClose.size());
            }
            ByteString stored;
            ASSERT_TRUE(panel.Index().ReadPage(record, stored));
            EXPECT_EQ(unmarked, std::string(stored.begin(), stored.end()));
        }

        // One row per counted hit, its text a word's.
        const std::vector<KwicRow> rows = KwicRows(panel.Index(), panel.Search(), 2);
        EXPECT_EQ(rows.size(), total);
        const std::vector<std::u16string> words = Words(query);
        for (const KwicRow& row : rows) {
            const bool isWord = std::any_of(words.begin(), words.end(), [&](const std::u16string& word) {
                return row.hit.size() == word.size();
            });
            EXPECT_TRUE(isWord) << U8(row.hit);
        }
    }
    CountRefinedHitsFromPageText(false);
}

// Random words, wildcards, signs and longer words of the corpus's characters: the
// posting lists and the page text count the same hits, on the plain search's pages,
// never more than it.
TEST(RefinementTest, RandomRefinementsCountAlikeBothWays) {
    RefinedCorpus corpus;
    CPanelLogic& panel = corpus.panel;
    // Pieces of the pages' text, sometimes with a wildcard or a sign in them.
    const std::u16string pieces[] = {u"明月", u"長安", u"舍利", u"弗", u"人", u"之", u"天", u"地",
                                     u"月", u"明", u"朙", u"利", u"言", u"子", u"光", u"長"};
    std::mt19937 random(7);
    const auto word = [&] {
        std::u16string text = pieces[random() % std::size(pieces)];
        switch (random() % 8) {
            case 0: text += u"?"; break;
            case 1: text += u"*" + pieces[random() % std::size(pieces)]; break;
            case 2: text = u"？" + text; break;
            case 3: text += u"，"; break;
            default: break;
        }
        return text;
    };
    std::size_t refined = 0;
    for (int round = 0; round < 400; ++round) {
        const bool exclude = round % 2 == 0;
        std::u16string query = word();
        if (!exclude) query += u" " + word() + (round % 3 == 0 ? u" " + word() : u"");
        SearchRefinement refinement;
        if (exclude) {
            const std::u16string other = pieces[random() % std::size(pieces)];
            refinement.exclude = random() % 2 ? other + query : query + other;
        } else {
            refinement.near = 1 + random() % 12;
        }
        const bool variants = round % 5 != 0;
        SCOPED_TRACE(U8(query) + " near " + std::to_string(refinement.near) + " exclude " + U8(refinement.exclude));
        panel.Search().SetVariants(variants);
        std::map<std::uint32_t, std::uint32_t> plain;
        panel.Search().SetRefinement({});
        std::optional<std::u16string> field = query;
        ASSERT_EQ(panel.OnSearch(u"", {&field, 1}), CSearchCommand::Outcome::kSearched);
        for (const SearchNodeTag& e : panel.Search().Results()) plain[e.pageIndex] = e.hits;
        std::map<std::uint32_t, std::uint32_t> found[2];
        for (const bool fromText : {false, true}) {
            CountRefinedHitsFromPageText(fromText);
            panel.Search().SetRefinement(refinement);
            if (panel.OnSearch(u"", {&field, 1}) != CSearchCommand::Outcome::kSearched) break;
            for (const SearchNodeTag& e : panel.Search().Results()) found[fromText][e.pageIndex] = e.hits;
        }
        CountRefinedHitsFromPageText(false);
        EXPECT_EQ(found[0], found[1]);
        for (const auto& [page, hits] : found[0]) {
            ASSERT_TRUE(plain.count(page));
            EXPECT_LE(hits, plain[page]);
        }
        refined += !found[0].empty() && found[0] != plain;
    }
    // The draw is worth its name: many searches lost hits to their refinement.
    EXPECT_GT(refined, 20u);
}

TEST(RefinementTest, ARefinementThatCannotApplyIsRefusedAndChangesNothing) {
    const struct {
        const char* query;
        int andOr;
        std::uint32_t near;
        const char* exclude;
        std::string_view message;
    } cases[] = {
        {"明月 長安", 1, 3, "", kNearNeedsAndMessage},
        {"明月 長安", 0, 1000, "", kNearTooFarMessage},
        {"舍利 子", 0, 0, "舍利弗", kExcludeNeedsOneWordMessage},
        {"舍利", 0, 0, "舍利", kExcludeMustHoldWordMessage},
        {"舍利", 0, 0, "利弗", kExcludeMustHoldWordMessage},
        {"舍利", 0, 0, "舍利,", kExcludeMustHoldWordMessage},
    };
    RefinedCorpus corpus;
    CPanelLogic& panel = corpus.panel;
    std::optional<std::u16string> first = u"明月";
    ASSERT_EQ(panel.OnSearch(u"", {&first, 1}), CSearchCommand::Outcome::kSearched);
    const std::size_t entries = panel.Search().Results().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(RefinementProblem({c.near, U16(c.exclude)}, U16(c.query), c.andOr), c.message);
        test::CRecordingSink sink;
        CSearchCommand command(&sink);
        command.SetAndOr(c.andOr);
        command.SetRefinement({c.near, U16(c.exclude)});
        std::optional<std::u16string> field = U16(c.query);
        CCatalog catalog;
        EXPECT_EQ(command.OnSearch(panel.Index(), catalog, 1, u"", {&field, 1}),
                  CSearchCommand::Outcome::kRefinementRejected);
        EXPECT_EQ(sink.messages, std::vector<std::string>{std::string(c.message)});
        EXPECT_TRUE(command.Keyword().empty());
    }
    EXPECT_EQ(panel.Search().Results().size(), entries);
    // A plain search after a refined one marks every hit again.
    panel.Search().SetRefinement({2, {}});
    std::optional<std::u16string> refined = u"明月 長安";
    ASSERT_EQ(panel.OnSearch(u"", {&refined, 1}), CSearchCommand::Outcome::kSearched);
    const std::size_t near = panel.Search().Results().size();
    panel.Search().SetRefinement({});
    ASSERT_EQ(panel.OnSearch(u"", {&refined, 1}), CSearchCommand::Outcome::kSearched);
    EXPECT_GT(panel.Search().Results().size(), near);
    EXPECT_FALSE(panel.Search().Refinement().Active());
}

}  // namespace
}  // namespace vyn
