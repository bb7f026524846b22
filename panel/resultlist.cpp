/*
 * Pages a search's entries 100 rows at a time. Reset sets the page count and current page. The
 * Prev, Next, Set and edit calls move the current page within 1..count. ShowResultListPage turns
 * that page's entries into rows, and UpdateListPageControls describes the pager. Until Reset runs
 * the count is 0, so moves return false or kRestored and ShowResultListPage returns false. A local
 * decimal reader parses the page edit and also orders rows in SortRowsByPageNo.
 */
#include "panel/resultlist.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "encoding/utf.h"

namespace vyn {

namespace {

// Decimal value of text as C's atoi reads it, clamped to the range of long long.
long long ParseDecimal(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    // Once value reaches kLimit, later digits are ignored, so value * 10 + 9 never exceeds long
    // long.
    constexpr long long kLimit = std::numeric_limits<long long>::max() / 10 - 9;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        if (value < kLimit) value = value * 10 + (text[i] - u'0');
    }
    return negative ? -value : value;
}

long long ParseDecimal(const std::string& text) {
    // Widens each byte to one char16_t, which keeps ASCII digits and signs as they are.
    return ParseDecimal(std::u16string(text.begin(), text.end()));
}

}  // namespace

void CResultList::Reset(std::size_t entryCount) {
    // Rounds up: 250 entries give 3 pages, and 0 entries give 0 pages.
    const std::size_t pages = (entryCount + kRowsPerPage - 1) / kRowsPerPage;
    m_listPageCount = static_cast<int>(std::min<std::size_t>(pages, std::numeric_limits<int>::max()));
    m_listPage = m_listPageCount > 0 ? 1 : 0;
}

bool CResultList::ShowResultListPage(const CResultEntries& entries, std::vector<ResultRow>& rows,
                                     const FolioOf& folioOf) const {
    if (m_listPage < 1 || m_listPage > m_listPageCount) return false;
    std::vector<ResultRow> result;
    // Page 3 starts at entry 200.
    const std::size_t first = static_cast<std::size_t>(m_listPage - 1) * kRowsPerPage;
    // The last page may hold fewer than 100 rows, so the loop also stops at entries.size().
    for (std::size_t i = first; i < entries.size() && i < first + kRowsPerPage; ++i) {
        const SearchNodeTag entry = entries[i];
        // Without folioOf, or when it gives empty text, the row is named by its pageNo and byFolio
        // stays false.
        const std::u16string folio = folioOf ? folioOf(entry.pageIndex) : std::u16string();
        const auto number = static_cast<std::int32_t>(entry.pageNo);
        result.push_back({entry.category,
                          entry.book,
                          entry.volume,
                          Utf16ToUtf8String(PageName(folio, number)),
                          entry.pageIndex,
                          {},
                          !folio.empty()});
    }
    // rows is assigned only after every row is built, so a false return or an exception leaves it
    // as it was.
    rows = std::move(result);
    return true;
}

ListPageControls CResultList::UpdateListPageControls() const {
    ListPageControls controls;
    // Everything starts enabled and editable, and the checks below narrow it.
    controls.prevEnabled = controls.nextEnabled = controls.editEnabled = true;
    controls.editReadOnly = false;
    controls.editText = std::to_string(m_listPage);
    controls.labelText = '/';
    controls.labelText += std::to_string(m_listPageCount);
    // With one page, the edit is read-only and both arrows are off.
    if (m_listPageCount == 1) {
        controls.prevEnabled = controls.nextEnabled = false;
        controls.editReadOnly = true;
    }
    if (m_listPage == 1) controls.prevEnabled = false;
    if (m_listPage == m_listPageCount) controls.nextEnabled = false;
    return controls;
}

bool CResultList::SetListPage(int page) {
    if (page < 1 || page > m_listPageCount) return false;
    m_listPage = page;
    return true;
}

bool CResultList::OnListPagePrev() {
    if (m_listPage <= 1) return false;
    --m_listPage;
    return true;
}

bool CResultList::OnListPageNext() {
    if (m_listPage >= m_listPageCount) return false;
    ++m_listPage;
    return true;
}

CResultList::EditResult CResultList::ApplyListPageEdit(std::u16string_view text) {
    const long long n = ParseDecimal(text);
    // Text with no number parses to 0 and lands here too.
    if (n < 1 || n > m_listPageCount) return EditResult::kRestored;
    if (n == m_listPage) return EditResult::kUnchanged;
    // n lies in 1..m_listPageCount here, so it fits in int.
    m_listPage = static_cast<int>(n);
    return EditResult::kChanged;
}

void CResultList::SortRowsByPageNo(std::vector<ResultRow>& rows) {
    // Folio rows sort after numbered ones because false orders before true. Folio rows order by
    // pageIndex, and the others by the parsed number, so "12" comes before "100".
    const auto key = [](const ResultRow& row) {
        return std::pair(row.byFolio, row.byFolio ? static_cast<long long>(row.pageIndex)
                                                  : ParseDecimal(row.pageNo));
    };
    // The stable sort keeps rows with equal keys in their current order.
    std::stable_sort(rows.begin(), rows.end(),
                     [&key](const ResultRow& a, const ResultRow& b) { return key(a) < key(b); });
}

}  // namespace vyn
