/*
 * Implements CReadingSession on top of its CNavigator. Page steps go through the navigator, while
 * the session records which place is shown and which result entry is current. Pages are shown in
 * two steps: a Prepare builds the bytes without changing any state, and a Commit runs after the
 * caller has written them. The history and the bookmarks change through Changed. It applies each
 * edit to the stored copy inside the store's update, so other readers' edits are kept. When there
 * is no store, or it cannot be read, it falls back to the list in memory.
 */
#include "panel/readingsession.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vyn {

namespace {

// The first entry from start on that shows pageIndex.
std::optional<std::size_t> FindEntry(const CResultEntries& entries, std::uint32_t pageIndex, std::size_t start) {
    // This is a linear scan, so with duplicate records the earliest match at or after start wins.
    for (std::size_t i = start; i < entries.size(); ++i) {
        if (entries.PageIndex(i) == pageIndex) return i;
    }
    return std::nullopt;
}

// list with change applied: to the list as stored under entry now (read, then readied
// by prepare), which is written back; to list itself without a store, or when the
// store cannot be locked or read.
template <typename List, typename Prepare>
List Changed(CSessionStore* store, std::string_view entry, const List& list, const Prepare& prepare,
             const std::function<void(List&)>& change) {
    // merged stays empty when Update never runs the lambda, which is how a store that cannot be
    // locked or read is detected below.
    std::optional<List> merged;
    if (store) {
        store->Update(entry, [&](const std::string& stored) {
            merged.emplace();
            merged->Load(stored);
            // prepare runs before change, so the edit sees state carried over from the session's
            // list, such as the bookmarks' last removal.
            prepare(*merged);
            change(*merged);
            return merged->Serialize();
        });
    }
    // In the fallback the change is made to a copy of the session's own list, and nothing is
    // written.
    if (!merged) {
        merged = list;
        change(*merged);
    }
    return std::move(*merged);
}

ByteString MissingPageNotice(int pageNumber) {
    // snprintf never writes past the buffer; the fixed markup, its UTF-8 text and the digits of
    // any int fit within 256 bytes.
    char text[256];
    std::snprintf(text, sizeof text,
                  "<html><head><meta charset=\"UTF-8\"><title></title></head>"
                  "<body><p>第%d頁はこの巻のデータにありません。</p></body></html>",
                  pageNumber);
    return ToBytes(text);
}

}  // namespace

bool CReadingSession::OpenPlace(PagePlace place) {
    // A negative end of the page range means the slot holds no volume with pages, so the navigator
    // is never asked to open it.
    if (VolumePageRange(m_catalog, place.volumeSlot).second < 0) return false;
    return m_navigator.OpenVolumePage(place.volumeSlot, place.pageNumber);
}

bool CReadingSession::CanReadOn() const {
    // volumeSlot 0 means no volume page is shown, so there is nowhere to read on from. Example: a
    // result page at slot 5, page 12, while the navigator is at slot 5, page 11, gives true.
    return m_shownPlace.volumeSlot != 0 &&
           (m_shownPlace.volumeSlot != m_navigator.CurItem() || m_shownPlace.pageNumber != m_navigator.CurPage());
}

bool CReadingSession::ReadOn() { return CanReadOn() && OpenPlace(m_shownPlace); }

CatalogPage CReadingSession::PrepareCurrentPage() const {
    CatalogPage page;
    const int slot = m_navigator.CurItem();
    const int number = m_navigator.CurPage();
    // On failure the notice keeps volumeSlot 0, so it is never recorded as a shown page.
    if (!m_navigator.ReadCurrentPage(m_index, page.bytes)) {
        page.bytes = MissingPageNotice(number);
        return page;
    }
    // Only a volume-level record yields a place; other nodes show their page with volumeSlot 0,
    // which CanReadOn treats as nothing shown.
    if (m_catalog.Record(slot).level == kLevelVolume) page.place = {slot, number};
    return page;
}

ResultPage CReadingSession::PrepareResultPage(std::uint32_t pageIndex) const {
    return m_navigator.PrepareResultPage(m_index, pageIndex, m_search.Keyword(), m_search.ScopeKind(),
                                         m_search.Variants(), m_search.Refinement());
}

void CReadingSession::CommitResultPage(const ResultPage& page) {
    m_navigator.CommitResultPage(page);
    // The navigator commits first; then the entry and the shown place are both derived from the
    // same record.
    SetCurrentEntry(page.pageIndex);
    m_shownPlace = PlaceOfRecord(m_catalog, page.pageIndex);
}

void CReadingSession::SetCurrentEntry(std::uint32_t pageIndex) {
    const CResultEntries& entries = m_search.Results();
    // The row chosen is usually on the current list page: look there first.
    const std::size_t pageStart =
        std::min(entries.size(), static_cast<std::size_t>(std::max(m_list.ListPage() - 1, 0)) *
                                     CResultList::kRowsPerPage);
    std::optional<std::size_t> found = FindEntry(entries, pageIndex, pageStart);
    // If the record is not found from there, the whole list is scanned; with no match no entry is
    // current.
    if (!found) found = FindEntry(entries, pageIndex, 0);
    m_currentEntry = found;
}

std::optional<std::size_t> CReadingSession::ResultStepTarget(int direction) const {
    const std::size_t count = m_search.Results().size();
    if (count == 0) return std::nullopt;
    // With no current entry, only the next step has a target: the first entry.
    if (!m_currentEntry) {
        return direction > 0 ? std::optional<std::size_t>(0) : std::nullopt;
    }
    const std::size_t at = *m_currentEntry;
    if (direction > 0) return at + 1 < count ? std::optional<std::size_t>(at + 1) : std::nullopt;
    // The at <= count check covers a current entry left past the end; at == count still steps back
    // to count - 1.
    return at > 0 && at <= count ? std::optional<std::size_t>(at - 1) : std::nullopt;
}

CReadingSession::ListTurn CReadingSession::TurnListTo(std::uint32_t record) {
    const std::optional<std::size_t> found = FindEntry(m_search.Results(), record, 0);
    if (!found) return ListTurn::kNoEntry;
    const int listPage = CResultList::ListPageOf(*found);
    // A failed SetListPage counts as unchanged, just like an entry that is already on the current
    // page.
    if (listPage == m_list.ListPage() || !m_list.SetListPage(listPage)) return ListTurn::kUnchanged;
    return ListTurn::kTurned;
}

void CReadingSession::AttachStore(CSessionStore* store) {
    m_store = store;
    // Without a store, the lists in memory are kept as they are.
    if (!m_store) return;
    m_history.Load(m_store->Read(kHistoryEntry));
    m_bookmarks.Load(m_store->Read(kBookmarksEntry));
}

void CReadingSession::ReloadHistory() {
    if (m_store) m_history.Load(m_store->Read(kHistoryEntry));
}

void CReadingSession::ReloadBookmarks() {
    if (!m_store) return;
    CBookmarks stored;
    stored.Load(m_store->Read(kBookmarksEntry));
    stored.SetLastRemoval(m_bookmarks.LastRemoval());
    m_bookmarks = std::move(stored);
}

void CReadingSession::AddQuery(std::u16string_view query) {
    ChangeHistory([query](CQueryHistory& history) { history.Add(query); });
}

bool CReadingSession::AddBookmark(PagePlace place, std::string added, std::u16string_view note) {
    std::optional<Bookmark> bookmark =
        CBookmarks::Make(m_catalog, place, std::move(added), note, ListedFolios(m_index));
    if (!bookmark) return false;
    ChangeBookmarks([&bookmark](CBookmarks& list) { list.Add(*bookmark); });
    return true;
}

bool CReadingSession::RemoveBookmark(std::size_t at) {
    if (at >= m_bookmarks.Items().size()) return false;
    // The bookmark is copied because the lambda works on the stored list, whose items may differ
    // from m_bookmarks, so it looks the bookmark up there by equality.
    const Bookmark removed = m_bookmarks.Items()[at];
    ChangeBookmarks([&removed, at](CBookmarks& list) {
        if (const std::optional<std::size_t> found = list.Find(removed)) {
            list.Remove(*found);
        } else {
            // Gone already; undo still brings back what this reader removed.
            list.SetLastRemoval(CBookmarks::Removal{removed, at});
        }
    });
    return true;
}

bool CReadingSession::UndoBookmarkRemoval() {
    if (!m_bookmarks.CanUndo()) return false;
    ChangeBookmarks([](CBookmarks& list) { list.Undo(); });
    return true;
}

CReadingSession::BookmarkOpen CReadingSession::OpenBookmark(std::size_t at) {
    if (at >= m_bookmarks.Items().size()) return BookmarkOpen::kNotOpened;
    const Bookmark& bookmark = m_bookmarks.Items()[at];
    // The slot is looked up again by name, since the catalog may number its volumes differently
    // now.
    const int slot = LocateBookmark(m_catalog, bookmark);
    if (slot == 0) return BookmarkOpen::kGone;
    return OpenPlace({slot, bookmark.place.pageNumber}) ? BookmarkOpen::kOpened : BookmarkOpen::kNotOpened;
}

std::optional<Bookmark> CReadingSession::ShownPlaceByName() const {
    // The date and note are empty, since only the place's names matter for finding it again.
    return CBookmarks::Make(m_catalog, m_shownPlace, std::string(), std::u16string_view());
}

bool CReadingSession::OnDataReopened(const std::optional<Bookmark>& shown) {
    // All position state is cleared first, so a failed lookup below leaves no place pointing into
    // the old catalog.
    m_navigator.Reset();
    m_shownPlace = {};
    m_currentEntry.reset();
    if (!shown) return false;
    const int slot = LocateBookmark(m_catalog, *shown);
    return slot != 0 && OpenPlace({slot, shown->place.pageNumber});
}

void CReadingSession::ChangeHistory(const std::function<void(CQueryHistory&)>& change) {
    // The history needs no preparation of the list read from the store.
    m_history = Changed(m_store, kHistoryEntry, m_history, [](CQueryHistory&) {}, change);
}

void CReadingSession::ChangeBookmarks(const std::function<void(CBookmarks&)>& change) {
    // What this reader removed stays undoable on the list read again.
    const auto keepRemoval = [this](CBookmarks& read) { read.SetLastRemoval(m_bookmarks.LastRemoval()); };
    m_bookmarks = Changed(m_store, kBookmarksEntry, m_bookmarks, keepRemoval, change);
}

}  // namespace vyn
