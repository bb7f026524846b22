/*
 * Implements CPanelLogic's commands by driving its members in a fixed order. A data generation is
 * opened first, then the index and catalog read it. The search command, result list and reading
 * session are told of every change to the entries. Each command that replaces the entries resets
 * the list paging to the new count and clears the session's current entry, so the three stay in
 * step. A new generation replaces m_data only once it exists, and no member is ever left with a
 * null generation.
 */
#include "panel/panellogic.h"

#include <new>

namespace vyn {

bool CPanelLogic::Open(const std::filesystem::path& folder, const std::filesystem::path& listingFile) {
    // Both halves run even when the index fails, so the catalog is still read; the result is true
    // only when both succeed.
    const bool indexOpen = OpenIndex(folder);
    const bool catalogRead = LoadCatalog(folder, listingFile);
    return indexOpen && catalogRead;
}

bool CPanelLogic::OpenIndex(const std::filesystem::path& folder) {
    auto data = std::make_shared<CDataGeneration>();
    // A closed generation fails the index's open, which says so.
    data->Open(folder);
    // The generation is kept even when it is closed, so m_data is never null and LoadCatalog can
    // see that it is closed and open another.
    m_data = std::move(data);
    return m_index.Open(*m_data, IndexScopeFor(m_search.Part()));
}

bool CPanelLogic::LoadCatalog(const std::filesystem::path& folder,
                              const std::filesystem::path& listingFile) {
    // The catalog reuses the index's generation when it is open and of the same folder, so both
    // read one build of the data.
    if (!m_data->IsOpen() || m_data->Folder() != folder) {
        auto data = std::make_shared<CDataGeneration>();
        data->Open(folder);
        m_data = std::move(data);
    }
    const bool read = LoadCatalogOf(*m_data, m_catalog, listingFile);
    // The scope path is taken again from the catalog just read; it could still name a record of
    // the previous catalog.
    m_session.Navigator().ResetScopePath();
    return read;
}

bool CPanelLogic::SelectTextPart(TextPart part) {
    return m_search.SelectTextPart(m_index, *m_data, part);
}

bool CPanelLogic::Reopen(const std::filesystem::path& listingFile) {
    auto data = std::make_shared<CDataGeneration>();
    // The new generation is tested before anything is replaced, so a failure leaves the panel
    // reading the old one unchanged.
    if (!data->Open(m_data->Folder())) {
        if (m_sink) m_sink->Warning(CIndex::kOpenFailedMessage);
        return false;
    }
    // Names, not slots: the new catalog may number its volumes otherwise.
    const std::optional<Bookmark> shown = m_session.ShownPlaceByName();
    // The shown place was captured by name from the old catalog above; only now is the catalog
    // replaced, and the session looks the name up in the new one.
    m_data = std::move(data);
    m_index.Open(*m_data, IndexScopeFor(m_search.Part()));
    LoadCatalogOf(*m_data, m_catalog, listingFile);
    m_search.ClearResults();
    m_list.Reset(0);
    m_session.OnDataReopened(shown);
    return true;
}

CSearchCommand::Outcome CPanelLogic::OnSearch(
    std::u16string_view hiddenEditText, std::span<const std::optional<std::u16string>> fieldValues) {
    // The hit goes back to 0 before the search runs, whatever its outcome.
    m_session.OnSearchStarted();
    const auto outcome = m_search.OnSearch(m_index, m_catalog, m_session.Navigator().ScopeItem(),
                                           hiddenEditText, fieldValues);
    // Only a completed search replaces the list pages; any other outcome leaves the entries, pages
    // and current entry as they were.
    if (outcome == CSearchCommand::Outcome::kSearched) {
        m_list.Reset(m_search.Results().size());
        m_session.OnResultsReplaced();
    }
    return outcome;
}

void CPanelLogic::SetFacet(std::u16string name, std::uint32_t first, std::uint32_t count) {
    m_search.SetFacet(std::move(name), first, count);
    m_list.Reset(m_search.Results().size());
    m_session.OnResultsReplaced();
}

void CPanelLogic::ClearFacet() {
    m_search.ClearFacet();
    m_list.Reset(m_search.Results().size());
    m_session.OnResultsReplaced();
}

bool CPanelLogic::ListPageRows(std::vector<ResultRow>& rows) {
    std::vector<ResultRow> page;
    // A false here means there is no list page, and rows is left untouched.
    if (!m_list.ShowResultListPage(m_search.Results(), page, ListedFolios(m_index))) return false;
    const KwicQuery query = KwicQuery::Of(m_search);
    std::vector<KwicRow> hits;
    for (ResultRow& row : page) {
        // hits is reused across rows and cleared each time, so front() is always this row's first
        // hit.
        hits.clear();
        SearchNodeTag entry;
        // Only the page index of the entry is set before AppendKwicRows reads its hits.
        entry.pageIndex = row.pageIndex;
        try {
            if (AppendKwicRows(m_index, query, entry, kDefaultKwicContext, hits) > 0) {
                row.firstHit = hits.front().left + u"【" + hits.front().hit + u"】" + hits.front().right;
            }
        } catch (const std::bad_alloc&) {
            row.firstHit.clear();  // a row without its tip; the list stays whole
        }
    }
    rows = std::move(page);
    return true;
}

CSearchHits CPanelLogic::HitsOfSearch() const {
    // Results() gives the entries as any facet narrows them; HitsOfWholeSearch passes AllResults()
    // instead.
    return {m_data, m_search.Part(), KwicQuery::Of(m_search), m_search.Results()};
}

CSearchHits CPanelLogic::HitsOfWholeSearch() const {
    return {m_data, m_search.Part(), KwicQuery::Of(m_search), m_search.AllResults()};
}

std::vector<ResultRow> CPanelLogic::CurrentRows() const {
    std::vector<ResultRow> rows;
    // The result is ignored; with no list page the rows stay empty.
    m_list.ShowResultListPage(m_search.Results(), rows, ListedFolios(m_index));
    return rows;
}

}  // namespace vyn
