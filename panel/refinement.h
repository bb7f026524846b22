// Refined searches: words near each other, and a word apart from a longer word that
// holds it. The engine finds the pages; the hits that count are then read off each
// page's text, and only they are counted, listed and marked.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/bytestring.h"
#include "index/index.h"
#include "textstore/kwic.h"

namespace vyn {

// near: every word's hit must stand in one segment (a run of main text or one note,
// inside one paragraph) with the first character of the last hit at most near
// characters after the first character of the first; 0 is off.
// exclude: a one-word search's hits that lie inside an occurrence of this longer word
// do not count; empty is off.
struct SearchRefinement {
    static constexpr std::uint32_t kMaxNear = 999;

    std::uint32_t near = 0;
    std::u16string exclude;

    bool Active() const { return near > 0 || !exclude.empty(); }
    bool operator==(const SearchRefinement&) const = default;
};

inline constexpr std::string_view kNearNeedsAndMessage = "近接の指定は and の検索でだけ使えます。";
inline constexpr std::string_view kNearTooFarMessage =
    "近接の文字数は 1 から 999 までで指定して下さい。";
inline constexpr std::string_view kExcludeNeedsOneWordMessage =
    "除外の指定は一語の検索でだけ使えます。";
inline constexpr std::string_view kExcludeMustHoldWordMessage =
    "除外する語は、検索する語を含む長い語にして下さい（例：舍利 に対して 舍利弗）。";

// What keeps refinement from applying to keyword searched with andOr (0 "and", 1 "or");
// empty when it applies.
std::string_view RefinementProblem(const SearchRefinement& refinement, std::u16string_view keyword,
                                   int andOr);

// The words of keyword, split at U+0020 and U+3000, empty ones dropped.
std::vector<std::u16string_view> KeywordWords(std::u16string_view keyword);

// The hits that count in cell (the text cell of a page), each word's hits in turn as
// CIndex::WordHitsInCell gives them, those refinement rules out dropped.
std::vector<CIndex::CellHit> RefinedCellHits(const CIndex& engine, std::u16string_view keyword,
                                             bool variants, SearchScope scope, const KwicCell& cell,
                                             const SearchRefinement& refinement);

// Narrows the result list of a search of keyword (pages ascending and counts parallel,
// as the engine gives them) to the pages where hits count, each with their number.
// With an exclusion, longerPages (ascending) and longerCounts are the pages holding
// the longer word and its hits there, as the engine gives them. Where the words'
// positions in the index tell (words without wildcards; for an exclusion, a word that
// stands once in its longer word, neither overlapping itself), the hits are counted
// from the posting lists; otherwise each page that may change is read on index (a
// library's records through their folders) and counted as RefinedCellHits counts.
void RefineHitPages(CIndex& index, std::u16string_view keyword, bool variants, SearchScope scope,
                    const SearchRefinement& refinement, std::span<const std::uint32_t> longerPages,
                    std::span<const std::uint32_t> longerCounts, std::vector<std::uint32_t>& pages,
                    std::vector<std::uint32_t>& counts);

// True when RefineHitPages counts every page's hits anew for refinement of keyword, so
// that the search before it need not count them.
bool RefinementRecounts(const SearchRefinement& refinement, std::u16string_view keyword);

// With fromText on, RefineHitPages reads every page that may change, never the posting
// lists; the counts are the same either way. Off by default; tests compare the two.
// Not thread-safe: set it before searching.
void CountRefinedHitsFromPageText(bool fromText);

// Searches keyword on index, all words (andOr 0) or any word (1), with the variant
// option, and narrows the result by refinement (RefineHitPages; the longer word is
// searched first): pages and counts get the pages where hits count and their
// numbers. The index's result list is then the words' plain one; keyword is left as
// the engine leaves it. Requires: refinement is active.
void SearchRefined(CIndex& index, std::u16string& keyword, int andOr, bool variants,
                   SearchScope scope, const SearchRefinement& refinement,
                   std::vector<std::uint32_t>& pages, std::vector<std::uint32_t>& counts);

// The page of record with the hits that count marked as a plain search marks its hits,
// one anchor per hit numbered from 0 in page order; overlapping hits share one
// highlight. Returns the number of anchors; 0, out empty, when the page cannot be read.
// With hitsInContext, appends each hit in anchor order with up to context characters
// on either side (see ExtractKwic).
int RenderRefinedHitPage(CIndex& index, std::uint32_t record, ByteString& out,
                         std::u16string_view keyword, SearchScope scope, bool variants,
                         const SearchRefinement& refinement,
                         std::vector<KwicHit>* hitsInContext = nullptr, std::size_t context = 0);

}  // namespace vyn
