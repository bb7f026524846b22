/*
 * Builds bookmarks of volume pages from a catalog, keeps them newest first with a single undoable
 * removal, and stores them as tab-separated UTF-8 lines. Make takes the book, volume and folder
 * names from the catalog; Add, Remove and Undo edit m_items and share m_removal. Load and
 * Serialize round-trip the list, and lines Load cannot read are held in m_unread and written back
 * after the bookmarks. LocateBookmark finds a bookmark's volume again after slots have moved,
 * first by its stored slot, then by its names.
 */
#include "panel/bookmarks.h"

#include <algorithm>
#include <charconv>
#include <span>

#include "encoding/utf.h"

namespace vyn {

namespace {

// The field that names a library bookmark's folder: "folder=" and its title.
constexpr std::string_view kFolderField = "folder=";
// The field that names the folio of a bookmark's page.
constexpr std::string_view kFolioField = "folio=";

// Tabs and line breaks become spaces so that a value can never split a stored field or line:
// "a\tb" is written as "a b".
std::u16string OneLine(std::u16string_view text) {
    std::u16string out(text);
    std::replace_if(out.begin(), out.end(), [](char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r'; },
                    u' ');
    return out;
}

std::u16string BookName(const CCatalog& catalog, int volumeSlot) {
    // A book slot of 0 means the volume has no book, which gives an empty name.
    const int book = BookSlotOf(catalog, volumeSlot);
    return book ? std::u16string(catalog.Record(book).Name()) : std::u16string();
}

// The title of the library folder that holds slot; empty outside a library.
std::u16string FolderName(const CCatalog& catalog, int slot) {
    // A negative folder index means the slot is outside any folder; otherwise it indexes
    // FolderSlots.
    const int folder = catalog.FolderOf(slot);
    return folder < 0 ? std::u16string()
                      : std::u16string(catalog.Record(catalog.FolderSlots()[static_cast<std::size_t>(folder)]).Name());
}

bool HoldsVolume(const CCatalog& catalog, int slot, const Bookmark& bookmark) {
    // The folder is compared only when the bookmark has one and the catalog is a library, so a
    // bookmark saved without a folder matches a volume in any folder.
    return catalog.HasRecord(slot) && catalog.Record(slot).level == kLevelVolume &&
           catalog.Record(slot).Name() == bookmark.volume && BookName(catalog, slot) == bookmark.book &&
           (bookmark.folder.empty() || !catalog.IsLibrary() || FolderName(catalog, slot) == bookmark.folder);
}

bool ReadInt(std::string_view text, int& value) {
    // The whole text must be consumed: "12x" and "" both fail, while a leading minus sign is
    // accepted.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Reads the field named name from the front of fields into value, which must not be
// empty; true, fields untouched, when the first field has another name.
bool ReadNamed(std::span<const std::string_view>& fields, std::string_view name,
               std::u16string& value) {
    // An absent field is not an error and consumes nothing, which makes each named field optional;
    // a field that is present must come in the expected order.
    if (fields.empty() || !fields.front().starts_with(name)) return true;
    // "folder=" with nothing after it fails, because an empty value could not be told apart from
    // an absent one.
    if (!Utf8ToUtf16(fields.front().substr(name.size()), value) || value.empty()) return false;
    fields = fields.subspan(1);
    return true;
}

}  // namespace

std::optional<Bookmark> CBookmarks::Make(const CCatalog& catalog, PagePlace place,
                                         std::string added, std::u16string_view note,
                                         const FolioOf& folioOf) {
    if (!catalog.HasRecord(place.volumeSlot) || catalog.Record(place.volumeSlot).level != kLevelVolume) {
        return std::nullopt;
    }
    Bookmark bookmark;
    bookmark.book = BookName(catalog, place.volumeSlot);
    bookmark.volume = catalog.Record(place.volumeSlot).Name();
    bookmark.place = place;
    bookmark.added = std::move(added);
    bookmark.note = OneLine(note);
    bookmark.folder = FolderName(catalog, place.volumeSlot);
    if (folioOf) {
        // The folio is left empty when no record is found for the page.
        if (const auto record = RecordOfPlace(catalog, place)) {
            bookmark.folio = OneLine(folioOf(*record));
        }
    }
    return bookmark;
}

void CBookmarks::Add(Bookmark bookmark) {
    // Matching uses SamePage, so a bookmark whose date or note differs still replaces the older
    // one instead of appearing twice.
    std::erase_if(m_items, [&](const Bookmark& b) { return b.SamePage(bookmark); });
    m_items.insert(m_items.begin(), std::move(bookmark));
}

bool CBookmarks::Remove(std::size_t at) {
    if (at >= m_items.size()) return false;
    // This overwrites any earlier removal, so only the most recent one can be undone.
    m_removal = Removal{std::move(m_items[at]), at};
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

bool CBookmarks::Undo() {
    if (!m_removal) return false;
    Removal removal = std::move(*m_removal);
    // The removal is cleared before reinserting, which makes Undo one-shot.
    m_removal.reset();
    // Drops any bookmark of the same page added since the removal, so the undo cannot produce a
    // duplicate.
    std::erase_if(m_items, [&](const Bookmark& b) { return b.SamePage(removal.bookmark); });
    // The list may have shrunk since the removal: with a removal at 5 and 3 items left, the
    // bookmark goes in at 3, the end.
    const std::size_t at = std::min(removal.at, m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(removal.bookmark));
    return true;
}

std::optional<std::size_t> CBookmarks::Find(const Bookmark& bookmark) const {
    // This uses the defaulted operator==, comparing every field, unlike SamePage.
    const auto it = std::find(m_items.begin(), m_items.end(), bookmark);
    if (it == m_items.end()) return std::nullopt;
    return static_cast<std::size_t>(it - m_items.begin());
}

std::string CBookmarks::Serialize() const {
    std::string text;
    for (const Bookmark& b : m_items) {
        // The field order is the one Load reads back as fields[0] to fields[5].
        text += std::to_string(b.place.volumeSlot) + '\t' + std::to_string(b.place.pageNumber) + '\t' +
                b.added + '\t' + Utf16ToUtf8String(OneLine(b.book)) + '\t' +
                Utf16ToUtf8String(OneLine(b.volume)) + '\t' + Utf16ToUtf8String(OneLine(b.note));
        if (!b.folder.empty()) text += "\t" + std::string(kFolderField) + Utf16ToUtf8String(OneLine(b.folder));
        if (!b.folio.empty()) {
            text += "\t" + std::string(kFolioField) + Utf16ToUtf8String(OneLine(b.folio));
        }
        text += '\n';
    }
    // Unread lines follow the bookmarks, so saving keeps them even though they move to the end.
    for (const std::string& line : m_unread) text += line + '\n';
    return text;
}

void CBookmarks::Load(std::string_view text) {
    m_items.clear();
    m_unread.clear();
    m_removal.reset();
    while (!text.empty()) {
        // When the last line has no newline, find returns npos and the minimum turns it into the
        // text's end.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view whole = text.substr(0, end);
        std::string_view line = whole;
        // The minimum keeps remove_prefix within the text when there is no trailing newline.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty()) continue;
        std::vector<std::string_view> fields;
        for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos;) {
            fields.push_back(line.substr(0, tab));
            line.remove_prefix(tab + 1);
        }
        // The text after the last tab is always a field, so "a\t" splits into "a" and an empty
        // field.
        fields.push_back(line);
        Bookmark b;
        // After the six fields, the folder and the folio, each when there is one.
        std::span<const std::string_view> named;
        if (fields.size() > 6) named = std::span<const std::string_view>(fields).subspan(6);
        // A line needs at least six fields, then an optional folder and an optional folio in that
        // order, with nothing left over. A seventh field "folio=1b" reads; "folio=1b" followed by
        // "folder=x" leaves a field over, so the line is kept unread.
        if (fields.size() < 6 || !ReadNamed(named, kFolderField, b.folder) ||
            !ReadNamed(named, kFolioField, b.folio) || !named.empty() ||
            !ReadInt(fields[0], b.place.volumeSlot) || !ReadInt(fields[1], b.place.pageNumber) ||
            !Utf8ToUtf16(fields[3], b.book) || !Utf8ToUtf16(fields[4], b.volume) ||
            !Utf8ToUtf16(fields[5], b.note) || b.volume.empty()) {
            // The whole line is kept, not line, which splitting has already emptied of its fields.
            m_unread.emplace_back(whole);
            continue;
        }
        b.added = std::string(fields[2]);
        m_items.push_back(std::move(b));
    }
}

std::u16string BookmarkTitle(const Bookmark& bookmark) {
    std::u16string title;
    if (!bookmark.folder.empty()) title += bookmark.folder + u"・";
    if (!bookmark.book.empty()) title += bookmark.book + u"・";
    return title + bookmark.volume + u"・" + PageTitle(bookmark.folio, bookmark.place.pageNumber);
}

int LocateBookmark(const CCatalog& catalog, const Bookmark& bookmark) {
    if (HoldsVolume(catalog, bookmark.place.volumeSlot, bookmark)) return bookmark.place.volumeSlot;
    // Slot 0 is never tried, so a return of 0 can mean that no volume matched.
    for (int slot = 1; slot < catalog.NodeItemCount(); ++slot) {
        if (HoldsVolume(catalog, slot, bookmark)) return slot;
    }
    return 0;
}

}  // namespace vyn
