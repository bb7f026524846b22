// Where the hits of a search fall: per catalog node of one level, the result entries'
// pages and hits it holds, the characters of its text and the hits per 10,000 of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "index/index.h"
#include "panel/resultentries.h"
#include "textstore/catalog.h"

namespace vyn {

// The level a distribution counts by; the values are the catalog's levels.
enum class DistributionLevel : std::int32_t { kCategory = 1, kBook = 2, kVolume = 3 };

// "category", "book" or "volume"; false, level untouched, for anything else.
bool ParseDistributionLevel(std::string_view name, DistributionLevel& level);

// The characters of one page's text: those the index numbers in the text cell that
// the page number picks, in the main text and in the notes.
struct PageCharacters {
    std::uint32_t main = 0;
    std::uint32_t notes = 0;

    std::uint32_t In(SearchScope part) const {
        return part == SearchScope::kMain ? main : part == SearchScope::kNotes ? notes : main + notes;
    }
};

// Counts a stored page (unmasked) with its record's page number.
PageCharacters CountPageCharacters(const ByteString& page, std::uint64_t pageNumber);

// The characters of the pages of an open index, each page read once, when first
// asked for. One thread at a time.
class CTextSizes {
public:
    explicit CTextSizes(CIndex& index) : m_index(index) {}

    // The characters in part of records [first, first + count); a record that cannot
    // be read counts 0.
    std::uint64_t Characters(std::uint32_t first, std::uint32_t count, SearchScope part);

private:
    CIndex& m_index;
    std::vector<PageCharacters> m_pages;
    std::vector<bool> m_known;
};

// The characters of every page of an open index, in record order. Stops early, with
// the pages counted so far, when goOn returns false (checked every few pages).
std::vector<PageCharacters> CountAllPages(CIndex& index, const std::function<bool()>& goOn);
// The characters in part of records [first, first + count) of pages; records past its
// end count 0.
std::uint64_t CharactersIn(const std::vector<PageCharacters>& pages, std::uint32_t first, std::uint32_t count,
                           SearchScope part);

struct DistributionRow {
    const ContentsNodeTag* node = nullptr;
    // The names from the category down to the node, joined by "/".
    std::u16string name;
    std::uint64_t pages = 0;
    std::uint64_t hits = 0;
    std::uint64_t characters = 0;
    std::u16string folder{};  // the data folder's title in a library; empty outside one
    // The node's records: those its characters are counted over.
    std::uint32_t firstRecord = 0;
    std::uint32_t records = 0;

    // Hits per 10,000 characters; 0 without characters.
    double Rate() const { return characters ? static_cast<double>(hits) * 10000.0 / characters : 0.0; }
};

// One row per node of level inside scope that holds a result entry, in catalog order
// (the scope itself when it lies at level or below it). An entry counts in the first
// node of the level, in catalog order, whose pages hold its record, as the result
// list places it; entries in no such node count nowhere. characters are those of
// part over the node's pages.
std::vector<DistributionRow> Distribution(const CResultEntries& entries, const ContentsNodeTag& scope,
                                          DistributionLevel level, SearchScope part, CTextSizes& sizes);
// The same without characters (0): what the catalog and the entries alone tell.
std::vector<DistributionRow> CountDistribution(const CResultEntries& entries, const ContentsNodeTag& scope,
                                               DistributionLevel level);
// Sets each row's characters in part over its records.
void AddCharacters(std::vector<DistributionRow>& rows, SearchScope part, CTextSizes& sizes);

// A row with the rows of the next level inside it: a category's books, a book's
// volumes.
struct DistributionNode {
    DistributionRow row;
    std::vector<DistributionNode> children;
};

// The categories inside scope that hold an entry, their books and volumes below them,
// without characters, each level as CountDistribution gives it.
std::vector<DistributionNode> DistributionTree(const CResultEntries& entries, const ContentsNodeTag& scope);

}  // namespace vyn
