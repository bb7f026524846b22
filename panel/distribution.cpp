/*
 * Counts where a search's result entries fall in the catalog and how much text each place holds.
 * CountDistribution collects the nodes of one level under a scope, maps each entry's record to one
 * of them with CNodeFinder and keeps those that got an entry. AddCharacters then sums per-page
 * character counts over each row's records, which CTextSizes reads lazily and caches.
 * CountAllPages and CharactersIn do the same counting over a vector filled up front.
 * DistributionTree runs CountDistribution once per level and hangs each level's rows under the
 * rows of the level above.
 */
#include "panel/distribution.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>

#include "panel/nodefinder.h"
#include "textstore/kwic.h"

namespace vyn {

namespace {

// The nodes of level inside scope in catalog order; the scope alone when it lies at
// level or below it.
void CollectNodes(const ContentsNodeTag& node, std::int32_t level, std::vector<const ContentsNodeTag*>& out) {
    // Descent stops at the first node at or below level, so nodes under a matched node are never
    // visited.
    if (node.level >= level) {
        out.push_back(&node);
        return;
    }
    for (const auto& child : node.children) CollectNodes(*child, level, out);
}

// The title of the library's data folder holding node; empty outside a library.
std::u16string FolderTitleOf(const ContentsNodeTag* node) {
    for (; node; node = node->parent) {
        // A folder-level node without a parent is skipped, so a tree whose top node sits at that
        // level gives no folder title.
        if (node->level == kLevelFolder && node->parent) return node->name;
    }
    return {};
}

// Joins the names of the node and its ancestors at kLevelCategory or deeper, top first: volume 卷一
// in book 全唐詩 under category 詩 gives "詩/全唐詩/卷一". A node above category level gives its own name.
std::u16string PathOf(const ContentsNodeTag& node) {
    std::vector<const std::u16string*> names;
    for (const ContentsNodeTag* at = &node; at && at->level >= kLevelCategory; at = at->parent) {
        names.push_back(&at->name);
    }
    std::u16string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) path += u'/';
        path += **it;
    }
    return path.empty() ? node.name : path;
}

}  // namespace

bool ParseDistributionLevel(std::string_view name, DistributionLevel& level) {
    if (name == "category") {
        level = DistributionLevel::kCategory;
    } else if (name == "book") {
        level = DistributionLevel::kBook;
    } else if (name == "volume") {
        level = DistributionLevel::kVolume;
    } else {
        return false;
    }
    return true;
}

PageCharacters CountPageCharacters(const ByteString& page, std::uint64_t pageNumber) {
    const std::vector<KwicCell> cells = ReadKwicCells(page);
    // Even page numbers count the first text cell and odd ones the second: page 7 reads cells[1],
    // and a page with fewer cells than that counts 0.
    const std::size_t pick = pageNumber % 2 == 0 ? 0 : 1;
    PageCharacters count;
    if (pick >= cells.size()) return count;
    const KwicCell& cell = cells[pick];
    for (std::size_t i = 0; i < cell.text.size(); ++i) {
        if (cell.positions[i] == kNoPosition) continue;
        ++(cell.notes[i] ? count.notes : count.main);
    }
    return count;
}

std::vector<PageCharacters> CountAllPages(CIndex& index, const std::function<bool()>& goOn) {
    const std::uint32_t records = index.GetHeaderNumber();
    std::vector<PageCharacters> pages;
    pages.reserve(records);
    index.VisitPages(0, records, [&](std::uint32_t record, std::uint64_t pageNumber, const ByteString& page) {
        // goOn is asked on records 0, 1024, 2048 and so on; returning false stops VisitPages, so
        // the vector then ends with the record before.
        if (record % 1024 == 0 && !goOn()) return false;
        pages.push_back(page.empty() ? PageCharacters{} : CountPageCharacters(page, pageNumber));
        return true;
    });
    return pages;
}

std::uint64_t CharactersIn(const std::vector<PageCharacters>& pages, std::uint32_t first, std::uint32_t count,
                           SearchScope part) {
    std::uint64_t characters = 0;
    // The sum is taken in size_t so first + count cannot wrap: with 100 pages, first 90 and count
    // 20, end is 100.
    const std::size_t end = std::min<std::size_t>(pages.size(), std::size_t{first} + count);
    for (std::size_t record = first; record < end; ++record) characters += pages[record].In(part);
    return characters;
}

std::uint64_t CTextSizes::Characters(std::uint32_t first, std::uint32_t count, SearchScope part) {
    const std::uint32_t records = m_index.GetHeaderNumber();
    // Both caches are sized by the index's current record count and reset when that count changes,
    // dropping every count read before.
    if (m_pages.size() != records) {
        m_pages.assign(records, {});
        m_known.assign(records, false);
    }
    // end is first + count clamped to the record count without wrapping; a first at or past the
    // count gives end == first, so nothing is read and 0 is returned.
    const std::uint32_t end = first < records ? first + std::min(count, records - first) : first;
    // The pages not read yet, read in blocks from the first of them on.
    std::uint32_t from = first;
    while (from < end && m_known[from]) ++from;
    if (from < end) {
        m_index.VisitPages(from, end - from, [this](std::uint32_t record, std::uint64_t pageNumber, const ByteString& page) {
            // The visit runs from the first unread record to end and may cover records already
            // known; their cached counts are kept.
            if (!m_known[record]) {
                m_pages[record] = page.empty() ? PageCharacters{} : CountPageCharacters(page, pageNumber);
                m_known[record] = true;
            }
            return true;
        });
        // A store that cannot be read leaves its pages at 0.
        for (std::uint32_t record = from; record < end; ++record) m_known[record] = true;
    }
    std::uint64_t characters = 0;
    for (std::uint32_t record = first; record < end; ++record) characters += m_pages[record].In(part);
    return characters;
}

std::vector<DistributionRow> CountDistribution(const CResultEntries& entries, const ContentsNodeTag& scope,
                                               DistributionLevel level) {
    std::vector<const ContentsNodeTag*> nodes;
    CollectNodes(scope, static_cast<std::int32_t>(level), nodes);
    std::vector<DistributionRow> counted(nodes.size());
    const CNodeFinder finder(nodes);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The finder takes 1-based record numbers, hence + 1 on the 0-based page index; it answers
        // nodes.size() when no collected node holds the record.
        const std::size_t n = finder.FindIndex(std::int64_t{entries.PageIndex(i)} + 1);
        if (n == nodes.size()) continue;
        ++counted[n].pages;
        counted[n].hits += entries.Hits(i);
    }
    std::vector<DistributionRow> rows;
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        if (counted[n].pages == 0) continue;
        DistributionRow row = counted[n];
        row.node = nodes[n];
        row.name = PathOf(*nodes[n]);
        row.folder = FolderTitleOf(nodes[n]);
        // A node holding an entry holds pages: docID and docNo are at least 1.
        row.firstRecord = static_cast<std::uint32_t>(nodes[n]->docID - 1);
        row.records = static_cast<std::uint32_t>(nodes[n]->docNo);
        rows.push_back(std::move(row));
    }
    return rows;
}

void AddCharacters(std::vector<DistributionRow>& rows, SearchScope part, CTextSizes& sizes) {
    for (DistributionRow& row : rows) row.characters = sizes.Characters(row.firstRecord, row.records, part);
}

std::vector<DistributionRow> Distribution(const CResultEntries& entries, const ContentsNodeTag& scope,
                                          DistributionLevel level, SearchScope part, CTextSizes& sizes) {
    std::vector<DistributionRow> rows = CountDistribution(entries, scope, level);
    AddCharacters(rows, part, sizes);
    return rows;
}

std::vector<DistributionNode> DistributionTree(const CResultEntries& entries, const ContentsNodeTag& scope) {
    std::vector<DistributionNode> categories;
    std::unordered_map<const ContentsNodeTag*, DistributionNode*> known;
    // Each level's rows go below the row of the nearest ancestor of the level above;
    // a row without one (a node above that level, or none holding an entry) stays out.
    for (const DistributionLevel level : {DistributionLevel::kCategory, DistributionLevel::kBook,
                                          DistributionLevel::kVolume}) {
        std::vector<std::pair<DistributionNode*, DistributionRow>> pending;
        for (DistributionRow& row : CountDistribution(entries, scope, level)) {
            if (level == DistributionLevel::kCategory) {
                categories.push_back({std::move(row), {}});
                continue;
            }
            DistributionNode* parent = nullptr;
            // The nearest ancestor found in known, which holds only the nodes of the previous
            // level's rows, becomes the parent.
            for (const ContentsNodeTag* at = row.node->parent; at && !parent; at = at->parent) {
                if (const auto it = known.find(at); it != known.end()) parent = it->second;
            }
            if (parent) pending.push_back({parent, std::move(row)});
        }
        // Pointers into a level are taken once it stops growing.
        for (auto& [parent, row] : pending) parent->children.push_back({std::move(row), {}});
        known.clear();
        // Rebuilds known from the tree so far: it descends past nodes of the earlier levels and
        // registers each node of the current level, so the next pass finds its parents there.
        const std::function<void(std::vector<DistributionNode>&)> index = [&](std::vector<DistributionNode>& nodes) {
            for (DistributionNode& node : nodes) {
                if (node.row.node->level == static_cast<std::int32_t>(level)) {
                    known.emplace(node.row.node, &node);
                } else {
                    index(node.children);
                }
            }
        };
        index(categories);
    }
    return categories;
}

}  // namespace vyn
