// Where a word's hits begin on given pages, read from its characters' posting lists.
#include <algorithm>
#include <limits>
#include <tuple>

#include "index/index.h"
#include "index/wordplan.h"

namespace vyn {

bool CIndex::WordHitStarts(std::u16string_view word, bool useVariants,
                           std::span<const std::uint32_t> pages, std::vector<std::uint32_t>& starts,
                           std::vector<std::uint32_t>& first) {
    starts.clear();
    first.assign(1, 0);
    // Ends page i's run of starts (first[i + 1]); every page gets one, empty or not.
    const auto endPage = [&] { first.push_back(static_cast<std::uint32_t>(starts.size())); };
    if (!m_members.empty()) {
        // Each member answers for its own records, which lie in a run of pages.
        std::size_t at = 0;
        std::vector<std::uint32_t> local, memberStarts, memberFirst;
        for (std::size_t m = 0; m < m_members.size() && at < pages.size(); ++m) {
            const std::uint64_t base = m_memberBase[m], end = base + MemberRecords(m);
            for (; at < pages.size() && pages[at] < base; ++at) endPage();
            local.clear();
            for (std::size_t to = at; to < pages.size() && pages[to] < end; ++to) {
                local.push_back(pages[to] - static_cast<std::uint32_t>(base));
            }
            if (local.empty()) continue;
            if (!m_members[m]->WordHitStarts(word, useVariants, local, memberStarts, memberFirst))
                return false;
            for (std::size_t i = 0; i < local.size(); ++i) {
                starts.insert(starts.end(), memberStarts.begin() + memberFirst[i],
                              memberStarts.begin() + memberFirst[i + 1]);
                endPage();
            }
            at += local.size();
        }
        for (; at < pages.size(); ++at) endPage();
        return true;
    }
    if (!std::is_sorted(pages.begin(), pages.end())) return false;
    WordPlan plan;
    if (!PlanWord(word, useVariants, plan)) return false;
    // Without a hit anywhere, every page's run is empty.
    const auto none = [&] {
        first.assign(pages.size() + 1, 0);
        return true;
    };
    if (!plan.searchable) return none();
    for (const std::int32_t slot : plan.slots) {
        if (!HasList(slot)) return none();
    }
    const std::vector<Segment> segments = SearchedSegments(plan.segments);
    std::vector<std::uint32_t> found, counts;
    // On the entry tables: each list's entry of a page found by its documents. A list
    // without one (a damaged list), or plain evaluation, is answered from the text.
    std::vector<const CEntryTable*> tables;
    DropTablesOverBudget();
    if (m_plainEvaluation || !TablesOf(plan.slots, tables)) return false;
    const std::size_t lists = tables.size();
    const PostingView view{m_postings, m_blockChain, {}};
    m_gatherBuffers.resize(std::max(m_gatherBuffers.size(), lists));
    // First each page's entry in each list (none: kNoEntry), so that the position
    // data of pages ahead can be fetched while a page is read.
    constexpr std::uint32_t kNoEntry = UINT32_MAX;
    std::vector<std::uint32_t> entries(pages.size() * lists, kNoEntry);
    for (std::size_t k = 0; k < lists; ++k) {
        const std::span<const std::uint32_t> docs = tables[k]->Documents();
        std::size_t low = 0;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // Pages ascend: gallop from the entry before, then search the last step.
            std::size_t step = 1;
            while (low + step < docs.size() && docs[low + step] < pages[i]) {
                low += step;
                step *= 2;
            }
            const std::size_t high = std::min(docs.size(), low + step + 1);
            low = static_cast<std::size_t>(
                std::lower_bound(docs.begin() + static_cast<std::ptrdiff_t>(low),
                                 docs.begin() + static_cast<std::ptrdiff_t>(high), pages[i]) -
                docs.begin());
            if (low < docs.size() && docs[low] == pages[i])
                entries[i * lists + k] = static_cast<std::uint32_t>(low);
        }
    }
    constexpr std::size_t kAhead = 8;
    std::vector<const std::uint8_t*> next(lists), end(lists);
    std::vector<std::uint32_t> value(lists);
    std::vector<std::size_t> entry(lists);
    for (std::size_t i = 0; i < pages.size(); ++i, endPage()) {
        if (i + kAhead < pages.size()) {
            for (std::size_t k = 0; k < lists; ++k) {
                const std::uint32_t ahead = entries[(i + kAhead) * lists + k];
                if (ahead == kNoEntry) continue;
                const CEntryTable::Location& at = tables[k]->At(ahead);
                __builtin_prefetch(m_postings.data() + std::size_t{at.block} * kPostingBlockSize +
                                   std::min<std::uint32_t>(at.offset, kPostingBlockSize - 1));
            }
        }
        bool onPage = true;
        for (std::size_t k = 0; k < lists && onPage; ++k) {
            entry[k] = entries[i * lists + k];
            onPage = entry[k] != kNoEntry;
        }
        if (!onPage) continue;
        bool read = true;
        for (std::size_t k = 0; k < lists && read; ++k) {
            std::tie(next[k], end[k]) = tables[k]->PositionData(view, entry[k], m_gatherBuffers[k]);
            value[k] = plan.n - 1 - plan.queryPos[k];
            read = AddNextPosition(next[k], end[k], value[k]);
        }
        if (!read) continue;
        if (lists == 1 && plan.n == 1) {
            // One character: each position read is a hit (EvaluateGreedy stops at
            // the largest value, which no later position can pass).
            do {
                starts.push_back(value[0]);
            } while (value[0] != std::numeric_limits<std::uint32_t>::max() &&
                     AddNextPosition(next[0], end[0], value[0]));
            continue;
        }
        found.clear();
        counts.clear();
        EvaluateGreedy(
            segments, lists, true, pages[i], [&](std::size_t k) { return value[k]; },
            [&](std::size_t k) { return AddNextPosition(next[k], end[k], value[k]); }, found,
            counts, [&] { starts.push_back(value[0] - std::min(value[0], plan.n - 1)); });
    }
    return true;
}

}  // namespace vyn
