// CNodeFinder: among catalog nodes in a fixed order, the first whose page range holds
// a page.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "textstore/catalog.h"

namespace vyn {

// Catalogs list their nodes in page order without overlaps, which allows a binary
// search; any other order falls back to the scan the order itself defines. Nodes
// without pages are passed over. Holds a reference to nodes, which must outlive it.
// One thread at a time.
class CNodeFinder {
public:
    explicit CNodeFinder(const std::vector<const ContentsNodeTag*>& nodes) : m_nodes(nodes) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i]->docID >= 1 && nodes[i]->docNo >= 1) m_holding.push_back(i);
        }
        for (std::size_t k = 1; k < m_holding.size() && m_sorted; ++k) {
            const ContentsNodeTag& before = *nodes[m_holding[k - 1]];
            m_sorted = nodes[m_holding[k]]->docID > std::int64_t{before.docID} + before.docNo - 1;
        }
    }

    // The index in nodes of the first node holding docPage; nodes.size() when none
    // does. Pages asked for in rising order mostly fall in the node found last or the
    // next.
    std::size_t FindIndex(std::int64_t docPage) const {
        if (!m_sorted) {
            for (const std::size_t i : m_holding) {
                if (m_nodes[i]->Contains(docPage)) return i;
            }
            return m_nodes.size();
        }
        for (std::size_t k = m_last; k < m_holding.size() && k < m_last + 2; ++k) {
            if (m_nodes[m_holding[k]]->Contains(docPage)) {
                m_last = k;
                return m_holding[k];
            }
        }
        const auto it = std::upper_bound(
            m_holding.begin(), m_holding.end(), docPage,
            [this](std::int64_t page, std::size_t i) { return page < m_nodes[i]->docID; });
        if (it == m_holding.begin() || !m_nodes[*(it - 1)]->Contains(docPage))
            return m_nodes.size();
        m_last = static_cast<std::size_t>(it - 1 - m_holding.begin());
        return *(it - 1);
    }
    // The node itself; null when none holds docPage.
    const ContentsNodeTag* Find(std::int64_t docPage) const {
        const std::size_t i = FindIndex(docPage);
        return i < m_nodes.size() ? m_nodes[i] : nullptr;
    }

    // True when the nodes with pages lie in page order without overlaps.
    bool Sorted() const { return m_sorted; }

private:
    const std::vector<const ContentsNodeTag*>& m_nodes;
    std::vector<std::size_t> m_holding;
    bool m_sorted = true;
    mutable std::size_t m_last = 0;
};

}  // namespace vyn
