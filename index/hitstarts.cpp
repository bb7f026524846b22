// Where a word's hits begin on given pages, read from its characters' posting lists.
#include <algorithm>

#include "index/index.h"
#include "index/wordplan.h"

namespace vyn {

bool CIndex::WordHitStarts(std::u16string_view word, bool useVariants, std::span<const std::uint32_t> pages,
                           std::vector<std::vector<std::uint32_t>>& starts) const {
    starts.assign(pages.size(), {});
    if (!m_members.empty()) {
        // Each member answers for its own records, which lie in a run of pages.
        std::size_t at = 0;
        for (std::size_t m = 0; m < m_members.size() && at < pages.size(); ++m) {
            const std::uint64_t base = m_memberBase[m], end = base + MemberRecords(m);
            while (at < pages.size() && pages[at] < base) ++at;
            std::size_t to = at;
            std::vector<std::uint32_t> local;
            while (to < pages.size() && pages[to] < end) local.push_back(pages[to++] - static_cast<std::uint32_t>(base));
            if (local.empty()) continue;
            std::vector<std::vector<std::uint32_t>> memberStarts;
            if (!m_members[m]->WordHitStarts(word, useVariants, local, memberStarts)) return false;
            std::move(memberStarts.begin(), memberStarts.end(), starts.begin() + static_cast<std::ptrdiff_t>(at));
            at = to;
        }
        return true;
    }
    if (!std::is_sorted(pages.begin(), pages.end())) return false;
    WordPlan plan;
    if (!PlanWord(word, useVariants, plan)) return false;
    if (!plan.searchable) return true;
    std::vector<CPostingCursor> cursors;
    for (const std::int32_t slot : plan.slots) {
        if (!HasList(slot)) return true;
        cursors.push_back(StartCursor(slot));
    }
    for (CPostingCursor& cursor : cursors) {
        if (!cursor.ReadEntryHead()) return true;
    }
    std::vector<Segment> segments;
    for (const Segment& segment : plan.segments) {
        if (segment.length > 0) segments.push_back(segment);
    }
    std::vector<std::uint32_t> found, counts;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::uint32_t page = pages[i];
        bool onPage = true;
        for (CPostingCursor& cursor : cursors) {
            while (cursor.Document() < page) {
                if (cursor.AtLastEntry() || !cursor.SkipEntry() || !cursor.ReadEntryHead()) return true;
            }
            onPage = onPage && cursor.Document() == page;
        }
        if (!onPage) continue;
        bool read = true;
        for (std::size_t k = 0; k < cursors.size() && read; ++k) {
            cursors[k].SetPosition(plan.n - 1 - plan.queryPos[k]);
            read = cursors[k].ReadPosition();
        }
        if (!read) continue;
        found.clear();
        counts.clear();
        // A hit begins n - 1 before the aligned value of its characters.
        std::vector<std::uint32_t>& out = starts[i];
        EvaluateGreedy(
            segments, cursors.size(), true, page, [&](std::size_t k) { return cursors[k].Position(); },
            [&](std::size_t k) { return cursors[k].ReadPosition(); }, found, counts,
            [&] { out.push_back(cursors[0].Position() - std::min(cursors[0].Position(), plan.n - 1)); });
    }
    return true;
}

}  // namespace vyn
