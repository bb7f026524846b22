#include "panel/refinement.h"

#include <algorithm>
#include <cstdio>

#include "encoding/charslot.h"
#include "encoding/utf.h"
#include "index/wordtext.h"
#include "textstore/storeformat.h"

namespace vyn {

namespace {

bool g_fromPageText = false;

bool IsWordBreak(char16_t unit) { return unit == u' ' || unit == u'\u3000'; }

// The segment of each character of cell: a new one starts after a paragraph mark, where
// main text and notes change, and where the index numbers the next character apart
// (another note, or a glyph between).
std::vector<std::uint32_t> SegmentsOf(const KwicCell& cell) {
    std::vector<std::uint32_t> segments(cell.text.size(), 0);
    std::uint32_t segment = 0;
    for (std::size_t i = 0; i < cell.text.size(); ++i) {
        const bool mark = cell.positions[i] == kNoPosition;
        if (i > 0) {
            const bool apart = mark || cell.positions[i - 1] == kNoPosition ||
                               cell.notes[i] != cell.notes[i - 1] ||
                               cell.positions[i] != cell.positions[i - 1] + 1;
            if (apart) ++segment;
        }
        segments[i] = segment;
    }
    return segments;
}

// Calls counted(w, k) for each hit k of word w that stands near hits of all the
// others: some window [from, from + near] holding it holds a hit of every word. Keys
// are where hits begin, ascending within each word; keys of different runs of text lie
// more than near apart. The windows that hold every word are found in one pass, from
// at each hit in turn (each word's first hit at or after from only moves on), then
// the hits inside one.
template <typename Key, typename Counted>
void ForEachNearHit(std::span<const std::span<const Key>> words, Key near, Counted counted) {
    for (const auto& word : words) {
        if (word.empty()) return;
    }
    thread_local std::vector<Key> windows;
    thread_local std::vector<std::size_t> next, head;
    windows.clear();
    next.assign(words.size(), 0);
    head.assign(words.size(), 0);
    // The hits' keys in order, each once: the words' lists merged.
    for (;;) {
        Key from{};
        bool any = false;
        for (std::size_t w = 0; w < words.size(); ++w) {
            if (head[w] < words[w].size() && (!any || words[w][head[w]] < from)) {
                from = words[w][head[w]];
                any = true;
            }
        }
        if (!any) break;
        for (std::size_t w = 0; w < words.size(); ++w) {
            while (head[w] < words[w].size() && words[w][head[w]] == from) ++head[w];
        }
        Key reach = from;
        bool every = true;
        for (std::size_t w = 0; w < words.size() && every; ++w) {
            while (next[w] < words[w].size() && words[w][next[w]] < from) ++next[w];
            every = next[w] < words[w].size();
            if (every) reach = std::max(reach, words[w][next[w]]);
        }
        if (!every) break;
        if (reach - from <= near) windows.push_back(from);
    }
    // A hit counts when the last window starting at or before it reaches it.
    for (std::size_t w = 0; w < words.size(); ++w) {
        std::size_t at = 0;
        for (std::size_t k = 0; k < words[w].size(); ++k) {
            while (at < windows.size() && windows[at] <= words[w][k]) ++at;
            if (at > 0 && words[w][k] - windows[at - 1] <= near) counted(w, k);
        }
    }
}

// The hits of each word that stand near hits of all the others (see SearchRefinement).
void KeepNear(std::vector<std::vector<CIndex::CellHit>>& hits, const KwicCell& cell,
              std::uint32_t near) {
    const std::vector<std::uint32_t> segments = SegmentsOf(cell);
    // Keys: a segment's lie far beyond the one's before it.
    std::vector<std::vector<std::uint64_t>> keys(hits.size());
    std::vector<std::span<const std::uint64_t>> words;
    for (std::size_t w = 0; w < hits.size(); ++w) {
        std::sort(
            hits[w].begin(), hits[w].end(),
            [](const CIndex::CellHit& a, const CIndex::CellHit& b) { return a.begin < b.begin; });
        for (const CIndex::CellHit& hit : hits[w]) {
            const std::uint64_t segment =
                hit.begin < segments.size() ? segments[hit.begin] : UINT32_MAX;
            keys[w].push_back(segment << 32 | hit.begin);
        }
        words.emplace_back(keys[w]);
    }
    std::vector<std::vector<bool>> kept(hits.size());
    for (std::size_t w = 0; w < hits.size(); ++w) kept[w].assign(hits[w].size(), false);
    ForEachNearHit<std::uint64_t>(words, near,
                                  [&](std::size_t w, std::size_t k) { kept[w][k] = true; });
    for (std::size_t w = 0; w < hits.size(); ++w) {
        std::size_t k = 0;
        std::erase_if(hits[w], [&](const CIndex::CellHit&) { return !kept[w][k++]; });
    }
}

bool HasWildcard(std::u16string_view word) {
    return std::any_of(word.begin(), word.end(),
                       [](char16_t unit) { return unit == u'*' || unit == u'?' || unit == u'？'; });
}

// The characters of word folded as the search relates them (each to the first member
// of its variant group with variants); empty when one has no index slot or is a
// wildcard.
std::u32string FoldedWord(const CIndex& index, std::u16string_view word, bool variants) {
    std::u32string folded;
    for (std::size_t i = 0; i < word.size();) {
        const char32_t c = NextCodePoint(word, i);
        if (c == U'*' || c == U'?' || c == U'？' || CharSlot(c) == kNotIndexed) return {};
        folded.push_back(variants ? index.VariantsOf(c).front() : c);
    }
    return folded;
}

// Whether a proper prefix of text is also its suffix: then occurrences may overlap.
bool OverlapsItself(const std::u32string& text) {
    for (std::size_t k = 1; k < text.size(); ++k) {
        if (text.compare(0, k, text, text.size() - k, k) == 0) return true;
    }
    return false;
}

// The hits of word inside longer on a page are as many as longer's hits there when the
// word stands once in longer and neither can overlap itself: each occurrence of longer
// then holds one of the word, and the search counts every occurrence of both.
bool ExclusionBySubtraction(const CIndex& index, std::u16string_view word,
                            std::u16string_view longer, bool variants) {
    const std::u32string w = FoldedWord(index, word, variants);
    const std::u32string l = FoldedWord(index, longer, variants);
    if (w.empty() || l.size() <= w.size() || OverlapsItself(w) || OverlapsItself(l)) return false;
    const std::size_t first = l.find(w);
    return first != std::u32string::npos && l.find(w, first + 1) == std::u32string::npos;
}

// The page text cell of record that the page number's parity picks, read with byte
// spans; false when the page cannot be read or has no such cell.
bool ReadTextCell(CIndex& index, std::uint32_t record, ByteString& page, KwicCell& cell) {
    std::uint64_t pageNumber = 0;
    if (!index.GetPageNumber(record, pageNumber) || !index.ReadPage(record, page)) return false;
    std::vector<KwicCell> cells = ReadKwicCells(page, true);
    const std::size_t pick = pageNumber % 2;
    if (pick >= cells.size()) return false;
    cell = std::move(cells[pick]);
    return true;
}

}  // namespace

void CountRefinedHitsFromPageText(bool fromText) { g_fromPageText = fromText; }

bool RefinementRecounts(const SearchRefinement& refinement, std::u16string_view keyword) {
    return refinement.exclude.empty() && refinement.near > 0 && KeywordWords(keyword).size() > 1;
}

std::vector<std::u16string_view> KeywordWords(std::u16string_view keyword) {
    std::vector<std::u16string_view> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= keyword.size(); ++i) {
        if (i < keyword.size() && !IsWordBreak(keyword[i])) continue;
        if (i > start) words.push_back(keyword.substr(start, i - start));
        start = i + 1;
    }
    return words;
}

std::string_view RefinementProblem(const SearchRefinement& refinement, std::u16string_view keyword,
                                   int andOr) {
    if (refinement.near > SearchRefinement::kMaxNear) return kNearTooFarMessage;
    if (refinement.near > 0 && andOr == 1) return kNearNeedsAndMessage;
    if (!refinement.exclude.empty()) {
        const std::vector<std::u16string_view> words = KeywordWords(keyword);
        if (words.size() != 1) return kExcludeNeedsOneWordMessage;
        // As searched: without the characters the index leaves out.
        std::u16string word(words[0]), longer = refinement.exclude;
        DropUnindexed(word);
        DropUnindexed(longer);
        if (longer.size() <= word.size() || longer.find(word) == std::u16string::npos) {
            return kExcludeMustHoldWordMessage;
        }
    }
    return {};
}

std::vector<CIndex::CellHit> RefinedCellHits(const CIndex& engine, std::u16string_view keyword,
                                             bool variants, SearchScope scope, const KwicCell& cell,
                                             const SearchRefinement& refinement) {
    std::vector<std::vector<CIndex::CellHit>> hits;
    for (const std::u16string_view word : KeywordWords(keyword)) {
        hits.push_back(engine.WordHitsInCell(word, variants, scope, cell));
    }
    if (!refinement.exclude.empty()) {
        const std::vector<CIndex::CellHit> longer =
            engine.WordHitsInCell(refinement.exclude, variants, scope, cell);
        for (auto& word : hits) {
            std::erase_if(word, [&](const CIndex::CellHit& hit) {
                return std::any_of(longer.begin(), longer.end(), [&](const CIndex::CellHit& outer) {
                    return outer.begin <= hit.begin && hit.end <= outer.end;
                });
            });
        }
    }
    if (refinement.near > 0) KeepNear(hits, cell, refinement.near);
    std::vector<CIndex::CellHit> all;
    for (const auto& word : hits) all.insert(all.end(), word.begin(), word.end());
    return all;
}

void RefineHitPages(CIndex& index, std::u16string_view keyword, bool variants, SearchScope scope,
                    const SearchRefinement& refinement, std::span<const std::uint32_t> longerPages,
                    std::span<const std::uint32_t> longerCounts, std::vector<std::uint32_t>& pages,
                    std::vector<std::uint32_t>& counts) {
    if (!refinement.Active()) return;
    counts.resize(pages.size(), 0);
    // The longer word's pages as the lookups below need them: ascending.
    std::vector<std::uint32_t> sortedPages, sortedCounts;
    if (!std::is_sorted(longerPages.begin(), longerPages.end())) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
        for (std::size_t i = 0; i < longerPages.size(); ++i) {
            pairs.emplace_back(longerPages[i], i < longerCounts.size() ? longerCounts[i] : 0);
        }
        std::sort(pairs.begin(), pairs.end());
        for (const auto& [page, count] : pairs) {
            sortedPages.push_back(page);
            sortedCounts.push_back(count);
        }
        longerPages = sortedPages;
        longerCounts = longerCounts.size() == sortedPages.size()
                           ? std::span<const std::uint32_t>(sortedCounts)
                           : std::span<const std::uint32_t>();
    }
    const std::vector<std::u16string_view> words = KeywordWords(keyword);
    const bool exclude = !refinement.exclude.empty();
    // One word is always near itself.
    const bool near = RefinementRecounts(refinement, keyword);
    std::size_t kept = 0;
    const auto keep = [&](std::uint32_t record, std::uint32_t count) {
        if (count == 0) return;
        pages[kept] = record;
        counts[kept] = count;
        ++kept;
    };
    // From the posting lists where their positions tell.
    if (!g_fromPageText && exclude && words.size() == 1 &&
        longerCounts.size() == longerPages.size() &&
        ExclusionBySubtraction(index, words[0], refinement.exclude, variants)) {
        // Both ascend: one merge. The word's pages may come in another order (an "or"
        // has none here), which a search of the rest answers.
        std::size_t at = 0;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (at < longerPages.size() && longerPages[at] > pages[i]) {
                at = static_cast<std::size_t>(
                    std::lower_bound(longerPages.begin(), longerPages.end(), pages[i]) -
                    longerPages.begin());
            }
            while (at < longerPages.size() && longerPages[at] < pages[i]) ++at;
            const std::uint32_t inside =
                at < longerPages.size() && longerPages[at] == pages[i] ? longerCounts[at] : 0;
            keep(pages[i], counts[i] - std::min(counts[i], inside));
        }
        pages.resize(kept);
        counts.resize(kept);
        return;
    }
    if (!g_fromPageText && near && std::none_of(words.begin(), words.end(), HasWildcard)) {
        std::vector<std::vector<std::uint32_t>> starts(words.size()), first(words.size());
        bool read = true;
        for (std::size_t w = 0; w < words.size() && read; ++w) {
            read = index.WordHitStarts(words[w], variants, pages, starts[w], first[w]);
        }
        if (read) {
            // Positions jump by kKwicBoundaryGap between segments, more than near.
            std::vector<std::span<const std::uint32_t>> onPage(words.size());
            for (std::size_t i = 0; i < pages.size(); ++i) {
                for (std::size_t w = 0; w < words.size(); ++w) {
                    onPage[w] = std::span<const std::uint32_t>(starts[w]).subspan(
                        first[w][i], first[w][i + 1] - first[w][i]);
                }
                std::uint32_t count = 0;
                ForEachNearHit<std::uint32_t>(onPage, refinement.near,
                                              [&](std::size_t, std::size_t) { ++count; });
                keep(pages[i], count);
            }
            pages.resize(kept);
            counts.resize(kept);
            return;
        }
    }
    // From each page's text: without the longer word on it and without nearness asked,
    // a page counts as found.
    ByteString page;
    KwicCell cell;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::uint32_t record = pages[i];
        std::uint32_t count = counts[i];
        const bool read =
            near || (exclude && std::binary_search(longerPages.begin(), longerPages.end(), record));
        if (read) {
            count = 0;
            std::uint32_t local = record;
            const CIndex* engine = index.EngineFor(local);
            if (engine && ReadTextCell(index, record, page, cell)) {
                count = static_cast<std::uint32_t>(
                    RefinedCellHits(*engine, keyword, variants, scope, cell, refinement).size());
            }
        }
        keep(record, count);
    }
    pages.resize(kept);
    counts.resize(kept);
}

void SearchRefined(CIndex& index, std::u16string& keyword, int andOr, bool variants,
                   SearchScope scope, const SearchRefinement& refinement,
                   std::vector<std::uint32_t>& pages, std::vector<std::uint32_t>& counts) {
    // A one-character word's hits are counted straight off its list, which leaves the
    // longer word's own search cheaper than one limited to the word's many pages.
    std::vector<std::uint32_t> longerPages, longerCounts;
    const std::vector<std::u16string_view> words = KeywordWords(keyword);
    std::size_t characters = 0;
    if (words.size() == 1) {
        for (std::size_t i = 0; i < words[0].size(); ++characters) NextCodePoint(words[0], i);
    }
    const bool longerAlone =
        !refinement.exclude.empty() && characters == 1 && !HasWildcard(words[0]);
    if (longerAlone) {
        std::u16string longer = refinement.exclude;
        index.SearchAllWords(longer, true, variants);
        longerPages = index.GetHitPages();
        longerCounts = index.GetHitCounts();
    }
    if (andOr == 1) {
        index.SearchAnyWord(keyword, true, variants);
    } else {
        // Near words' hits are counted again from their positions.
        index.SearchAllWords(keyword, !RefinementRecounts(refinement, keyword), variants);
    }
    pages = index.GetHitPages();
    counts = index.GetHitCounts();
    // Else the longer word only matters on the word's pages: searched there alone
    // ("and"), its hits are the pages' hits less the word's.
    if (!refinement.exclude.empty() && !longerAlone && !pages.empty()) {
        index.SearchWord(refinement.exclude, CIndex::CombineIntersect, true, variants);
        longerPages = index.GetHitPages();
        longerCounts = index.GetHitCounts();
        longerCounts.resize(longerPages.size(), 0);
        const bool merge = std::is_sorted(pages.begin(), pages.end());
        std::size_t at = 0;
        for (std::size_t i = 0; i < longerPages.size(); ++i) {
            if (merge) {
                while (at < pages.size() && pages[at] < longerPages[i]) ++at;
            } else {
                at = static_cast<std::size_t>(
                    std::find(pages.begin(), pages.end(), longerPages[i]) - pages.begin());
            }
            const std::uint32_t own =
                at < pages.size() && pages[at] == longerPages[i] && at < counts.size() ? counts[at]
                                                                                       : 0;
            longerCounts[i] -= std::min(longerCounts[i], own);
        }
    }
    RefineHitPages(index, keyword, variants, scope, refinement, longerPages, longerCounts, pages,
                   counts);
}

int RenderRefinedHitPage(CIndex& index, std::uint32_t record, ByteString& out,
                         std::u16string_view keyword, SearchScope scope, bool variants,
                         const SearchRefinement& refinement, std::vector<KwicHit>* hitsInContext,
                         std::size_t context) {
    out.clear();
    ByteString page;
    KwicCell cell;
    std::uint32_t local = record;
    const CIndex* engine = index.EngineFor(local);
    if (!engine) return 0;
    if (!ReadTextCell(index, record, page, cell)) {
        // A page without its text cell shows unmarked.
        std::uint64_t pageNumber = 0;
        if (index.GetPageNumber(record, pageNumber) && index.ReadPage(record, page))
            out = std::move(page);
        return 0;
    }
    std::vector<CIndex::CellHit> hits =
        RefinedCellHits(*engine, keyword, variants, scope, cell, refinement);
    std::erase_if(hits, [&](const CIndex::CellHit& hit) {
        return hit.begin >= hit.end || hit.end > cell.spans.size();
    });
    std::sort(hits.begin(), hits.end(), [](const CIndex::CellHit& a, const CIndex::CellHit& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
    });
    // Highlights over the union of the hits, an anchor before each hit's first character.
    struct Insert {
        std::size_t at;
        int order;  // at one byte: a highlight's close, then anchors, then an open
        int anchor;
    };
    std::vector<Insert> inserts;
    int anchors = 0;
    if (hitsInContext) {
        for (std::size_t k = 0; k < hits.size(); ++k) {
            hitsInContext->push_back(
                KwicHitIn(cell, static_cast<int>(k), hits[k].begin, hits[k].end, context));
        }
    }
    std::size_t h = 0;
    while (h < hits.size()) {
        std::size_t end = hits[h].end;
        const std::size_t first = h;
        while (h < hits.size() && hits[h].begin < end) {
            end = std::max(end, hits[h].end);
            ++h;
        }
        inserts.push_back({cell.spans[hits[first].begin].begin, 1, anchors++});
        inserts.push_back({cell.spans[hits[first].begin].begin, 2, -1});
        for (std::size_t k = first + 1; k < h; ++k) {
            inserts.push_back({cell.spans[hits[k].begin].begin, 1, anchors++});
        }
        inserts.push_back({cell.spans[end - 1].end, 0, -1});
    }
    std::stable_sort(inserts.begin(), inserts.end(), [](const Insert& a, const Insert& b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
    });
    out.reserve(page.size() + inserts.size() * (kHighlightOpen.size() + 24));
    std::size_t written = 0;
    for (const Insert& insert : inserts) {
        Append(out, page.data() + written, page.data() + insert.at);
        written = insert.at;
        if (insert.order == 0) {
            Append(out, kHighlightClose);
        } else if (insert.order == 2) {
            Append(out, kHighlightOpen);
        } else {
            char anchor[40];
            const int n =
                std::snprintf(anchor, sizeof anchor, "<a name=\"%04d\"></a>", insert.anchor);
            Append(out, std::string_view(anchor, static_cast<std::size_t>(n)));
        }
    }
    Append(out, page.data() + written, page.data() + page.size());
    return anchors;
}

}  // namespace vyn
