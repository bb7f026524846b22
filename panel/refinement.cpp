#include "panel/refinement.h"

#include <algorithm>
#include <cstdio>

#include "textstore/storeformat.h"

namespace vyn {

namespace {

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
            const bool apart = mark || cell.positions[i - 1] == kNoPosition || cell.notes[i] != cell.notes[i - 1] ||
                               cell.positions[i] != cell.positions[i - 1] + 1;
            if (apart) ++segment;
        }
        segments[i] = segment;
    }
    return segments;
}

// The hits of each word that stand near hits of all the others (see SearchRefinement).
void KeepNear(std::vector<std::vector<CIndex::CellHit>>& hits, const KwicCell& cell, std::uint32_t near) {
    const std::vector<std::uint32_t> segments = SegmentsOf(cell);
    const auto segmentOf = [&](const CIndex::CellHit& hit) {
        return hit.begin < segments.size() ? segments[hit.begin] : UINT32_MAX;
    };
    // Per word, its hits' (segment, first character) in order; and all of them.
    using Start = std::pair<std::uint32_t, std::size_t>;
    std::vector<std::vector<Start>> starts(hits.size());
    std::vector<Start> all;
    for (std::size_t w = 0; w < hits.size(); ++w) {
        for (const CIndex::CellHit& hit : hits[w]) starts[w].emplace_back(segmentOf(hit), hit.begin);
        std::sort(starts[w].begin(), starts[w].end());
        all.insert(all.end(), starts[w].begin(), starts[w].end());
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // Whether [from, from + near] of segment holds a hit of every word.
    const auto windowHoldsAll = [&](std::uint32_t segment, std::size_t from) {
        return std::all_of(starts.begin(), starts.end(), [&](const std::vector<Start>& word) {
            const auto it = std::lower_bound(word.begin(), word.end(), Start{segment, from});
            return it != word.end() && it->first == segment && it->second - from <= near;
        });
    };
    for (std::size_t w = 0; w < hits.size(); ++w) {
        std::erase_if(hits[w], [&](const CIndex::CellHit& hit) {
            const std::uint32_t segment = segmentOf(hit);
            if (segment == UINT32_MAX) return true;
            // Some window holding the hit starts at the first character of a hit.
            const std::size_t lowest = hit.begin - std::min<std::size_t>(hit.begin, near);
            for (auto it = std::lower_bound(all.begin(), all.end(), Start{segment, lowest});
                 it != all.end() && it->first == segment && it->second <= hit.begin; ++it) {
                if (windowHoldsAll(segment, it->second)) return false;
            }
            return true;
        });
    }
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

std::string_view RefinementProblem(const SearchRefinement& refinement, std::u16string_view keyword, int andOr) {
    if (refinement.near > SearchRefinement::kMaxNear) return kNearTooFarMessage;
    if (refinement.near > 0 && andOr == 1) return kNearNeedsAndMessage;
    if (!refinement.exclude.empty()) {
        const std::vector<std::u16string_view> words = KeywordWords(keyword);
        if (words.size() != 1) return kExcludeNeedsOneWordMessage;
        if (refinement.exclude.size() <= words[0].size() ||
            refinement.exclude.find(words[0]) == std::u16string::npos) {
            return kExcludeMustHoldWordMessage;
        }
    }
    return {};
}

std::vector<CIndex::CellHit> RefinedCellHits(const CIndex& engine, std::u16string_view keyword, bool variants,
                                             SearchScope scope, const KwicCell& cell,
                                             const SearchRefinement& refinement) {
    std::vector<std::vector<CIndex::CellHit>> hits;
    for (const std::u16string_view word : KeywordWords(keyword)) {
        hits.push_back(engine.WordHitsInCell(word, variants, scope, cell));
    }
    if (!refinement.exclude.empty()) {
        const std::vector<CIndex::CellHit> longer = engine.WordHitsInCell(refinement.exclude, variants, scope, cell);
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
                    std::vector<std::uint32_t>& pages, std::vector<std::uint32_t>& counts) {
    if (!refinement.Active()) return;
    counts.resize(pages.size(), 0);
    ByteString page;
    KwicCell cell;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::uint32_t record = pages[i];
        std::uint32_t count = counts[i];
        // Without the longer word on it and without nearness asked, a page counts as found.
        const bool read = refinement.near > 0 || std::binary_search(longerPages.begin(), longerPages.end(), record);
        if (read) {
            count = 0;
            std::uint32_t local = record;
            const CIndex* engine = index.EngineFor(local);
            if (engine && ReadTextCell(index, record, page, cell)) {
                count = static_cast<std::uint32_t>(
                    RefinedCellHits(*engine, keyword, variants, scope, cell, refinement).size());
            }
        }
        if (count == 0) continue;
        pages[kept] = record;
        counts[kept] = count;
        ++kept;
    }
    pages.resize(kept);
    counts.resize(kept);
}

int RenderRefinedHitPage(CIndex& index, std::uint32_t record, ByteString& out, std::u16string_view keyword,
                         SearchScope scope, bool variants, const SearchRefinement& refinement,
                         std::vector<KwicHit>* hitsInContext, std::size_t context) {
    out.clear();
    ByteString page;
    KwicCell cell;
    std::uint32_t local = record;
    const CIndex* engine = index.EngineFor(local);
    if (!engine) return 0;
    if (!ReadTextCell(index, record, page, cell)) {
        // A page without its text cell shows unmarked.
        std::uint64_t pageNumber = 0;
        if (index.GetPageNumber(record, pageNumber) && index.ReadPage(record, page)) out = std::move(page);
        return 0;
    }
    std::vector<CIndex::CellHit> hits = RefinedCellHits(*engine, keyword, variants, scope, cell, refinement);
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
            hitsInContext->push_back(KwicHitIn(cell, static_cast<int>(k), hits[k].begin, hits[k].end, context));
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
            const int n = std::snprintf(anchor, sizeof anchor, "<a name=\"%04d\"></a>", insert.anchor);
            Append(out, std::string_view(anchor, static_cast<std::size_t>(n)));
        }
    }
    Append(out, page.data() + written, page.data() + page.size());
    return anchors;
}

}  // namespace vyn
