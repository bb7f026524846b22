// WordSearch: the plain evaluator of one word, a simultaneous walk over the posting
// lists of its characters with one CPostingCursor each.
#pragma once

#include <cstdint>
#include <vector>

#include "index/greedy.h"
#include "index/postingcursor.h"

namespace vyn {

// The walk of one word over its characters' posting lists.
class WordSearch {
public:
    // Both vectors are kept by reference, so the caller's cursors and query positions must outlive
    // this object; Run advances the cursors in place.
    WordSearch(std::vector<CPostingCursor>& cursors, const std::vector<std::uint32_t>& queryPos,
               const std::vector<Segment>& segments, std::uint32_t n, bool countHits)
        : m_cursors(cursors), m_queryPos(queryPos), m_segments(SearchedSegments(segments)), m_countHits(countHits),
          m_n(n) {}

    // Intersects the posting lists by leapfrogging: the target page is the largest document any
    // cursor is on, and each cursor behind it skips forward. For example, with cursors on 3, 5 and
    // 5 the target is 5, and the first cursor skips until it reaches at least 5; if it lands on 7,
    // the next round targets 7. The walk ends as soon as any one list cannot go further, because
    // no later page can then hold all the characters.
    void Run(std::vector<std::uint32_t>& pages, std::vector<std::uint32_t>& counts) {
        for (CPostingCursor& cursor : m_cursors) {
            if (!cursor.ReadEntryHead()) return;
        }
        for (;;) {
            std::uint32_t cur = 0;
            for (const CPostingCursor& cursor : m_cursors) cur = std::max(cur, cursor.Document());
            const bool allOnCur = std::all_of(m_cursors.begin(), m_cursors.end(),
                                              [&](const auto& c) { return c.Document() == cur; });
            if (allOnCur) {
                EvaluatePage(cur, pages, counts);
                // Without this return, ++cur would wrap to 0 and the walk would never end.
                if (cur == std::numeric_limits<std::uint32_t>::max()) return;  // no later page
                ++cur;
            }
            for (CPostingCursor& cursor : m_cursors) {
                while (cursor.Document() < cur) {
                    // AtLastEntry is tested first so that SkipEntry is never asked to move past
                    // the final entry; ReadEntryHead then loads the Document the loop compares.
                    if (cursor.AtLastEntry() || !cursor.SkipEntry() || !cursor.ReadEntryHead()) {
                        return;
                    }
                }
            }
        }
    }

private:
    // Each cursor is set to an index derived from its character's query offset: with m_n 4 and
    // query position 1, the index is 2. If any cursor fails to read a position, the page is
    // skipped without output. Otherwise EvaluateGreedy pulls positions through the two callbacks,
    // one returning the current position and one advancing it.
    void EvaluatePage(std::uint32_t cur, std::vector<std::uint32_t>& pages,
                      std::vector<std::uint32_t>& counts) {
        for (std::size_t k = 0; k < m_cursors.size(); ++k) {
            m_cursors[k].SetPosition(m_n - 1 - m_queryPos[k]);
            if (!m_cursors[k].ReadPosition()) return;
        }
        EvaluateGreedy(
            m_segments, m_cursors.size(), m_countHits, cur,
            [&](std::size_t k) { return m_cursors[k].Position(); },
            [&](std::size_t k) { return m_cursors[k].ReadPosition(); }, pages, counts);
    }

    std::vector<CPostingCursor>& m_cursors;
    const std::vector<std::uint32_t>& m_queryPos;
    std::vector<Segment> m_segments;  // the non-empty ones
    bool m_countHits;
    std::uint32_t m_n;
};

}  // namespace vyn
