// Citations of pages: the line that names a page ("（御定全唐詩・卷一・第1頁）"), and
// the reading of what a scholar types or pastes to go to a page ("卷三十 第12頁").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "encoding/bytestring.h"
#include "textstore/catalog.h"
#include "textstore/foliotable.h"

namespace vyn {

class CIndex;

// A page of a volume: the volume's catalog slot and the page's number.
struct PagePlace {
    int volumeSlot = 0;  // 0: no volume
    int pageNumber = 0;

    bool operator==(const PagePlace&) const = default;
};

// value in ASCII digits, as UTF-16: page numbers and counts in texts.
std::u16string DecimalText(std::int64_t value);

// The page numbers of the volume in slot, first and last: its first page number and
// the docNo pages after it; {0, -1} when the slot holds no volume with pages.
std::pair<int, int> VolumePageRange(const CCatalog& catalog, int volumeSlot);

// The slot of the volume (level 3) whose pages hold store record (0-based); 0 when
// none does.
int VolumeSlotOf(const CCatalog& catalog, std::uint32_t record);

// The volume and page number of store record (0-based); volumeSlot 0 when no volume
// holds it.
PagePlace PlaceOfRecord(const CCatalog& catalog, std::uint32_t record);

// The book (level 2) above the volume in slot; 0 when there is none.
int BookSlotOf(const CCatalog& catalog, int volumeSlot);

// The folio label of a store record ("1b"), empty when its page carries none.
using FolioOf = std::function<std::u16string(std::uint32_t record)>;
// The labels of the base-edition pages that begin on a store record ("SBCK 1b").
using BaseLabelsOf = std::function<std::vector<std::u16string>(std::uint32_t record)>;

// The folio a stored page is labelled with: the last word of its title when that is
// a folio: digits and a letter, possibly after further runs of a letter and digits
// ("子夏易傳 卷一 1b" gives "1b", "… 0283a" "0283a", "… 01p001a" "01p001a"); empty
// otherwise ("御定全唐詩 卷一 第3頁").
std::u16string FolioOfPage(const ByteString& page);

// The folios of index's records as its data folders' folio tables give them; empty
// (no function) when no folder of index has a table. What lists, exports and
// bookmarks name pages by. index must outlive the function.
FolioOf ListedFolios(const CIndex& index);
// The folios citations and go-to name pages by: from the folio table where the
// record's data folder has one, else from the page's title (FolioOfPage), as in data
// built before folio tables. index must outlive the function.
FolioOf CitedFolios(CIndex& index);
// The same for record of one data folder: table's folio when table is open, else the
// folio of the page's title, which readPage reads (false: none).
std::u16string CitedFolio(const CFolioTable* table, std::uint32_t record,
                          const std::function<bool(ByteString& page)>& readPage);
// The labels of the base-edition pages beginning on each record, from the folio
// tables. index must outlive the function.
BaseLabelsOf BaseLabels(const CIndex& index);
// The same for record of one data folder; none when table is null or closed.
std::vector<std::u16string> BaseLabelsOn(const CFolioTable* table, std::uint32_t record);

// How lists name a page: its folio when it has one ("1b"), else its number ("12").
std::u16string PageName(std::u16string_view folio, std::int64_t pageNumber);
// How titles name a page: its folio when it has one ("1b"), else "第12頁".
std::u16string PageTitle(std::u16string_view folio, std::int64_t pageNumber);

// The store record of place by the catalog's numbering; nullopt when the slot holds
// no volume with that page.
std::optional<std::uint32_t> RecordOfPlace(const CCatalog& catalog, PagePlace place);

// "（book・volume・第N頁）" from the catalog names; without a book above the volume
// "（volume・第N頁）"; empty when the slot holds no volume. Where folioOf gives the
// page a folio, the folio stands for the page: "（子夏易傳・卷一・1b）". In a library,
// when another data folder has a book of the book's name (without a book: a volume of
// the volume's name), the folder's title comes first: "（詩・全唐詩・卷一・第1頁）".
std::u16string CitationText(const CCatalog& catalog, PagePlace place, const FolioOf& folioOf = {});

// What a go-to text resolved to: a place, or the Japanese message saying what was
// not found.
struct CitationTarget {
    PagePlace place;
    std::string error;  // UTF-8; empty on success
    // UTF-8; on success, when the folio or base label stands on several pages of the
    // volume: which ones ("卷一には1aの丁が2箇所あります（第3頁・第40頁）。…").
    std::string note{};

    bool Found() const { return error.empty(); }
};

// Reads text as "[book] volume [page]": separated by blanks, "・", "，", "、" or "/",
// optionally in brackets (a citation as CitationText writes it reads back). The page
// is a number at the end, with "第" before or "頁" after it or set apart by a blank;
// full-width digits count. Without a page, the volume's first page; a number alone
// is a page of the current volume. The volume is matched by its catalog name, also
// with its number written in other digits ("卷30", "卷十" for "卷一十"); without a
// book, a volume of the current volume's book comes first, then one whose name no
// other book uses. currentVolume is the slot of the volume shown, or 0. With folioOf,
// a folio at the end ("卷一 1b", "1b") names the volume's page that carries it: typed
// in either case or width, its runs of digits compared without leading zeros ("1a"
// finds "001a", "1p1a" "01p001a"). With baseLabelsOf, a base edition's page ("卷一
// SBCK 1b", "SBCK 1b") names the page on which it begins. A folio or label found on
// several pages names the first, and the target's note lists them all.
// In a library the text may start with a data folder's title ("詩 全唐詩 卷一"), which
// limits the search to that folder (to those of that title), unless nothing is found
// there and the whole text names a volume. A book found in several folders, or a
// volume of one name in several folders' books of one name, is taken from the folder
// of the volume shown when it has one, else from the first folder in library order.
CitationTarget ResolveCitation(const CCatalog& catalog, std::u16string_view text, int currentVolume,
                               const FolioOf& folioOf = {}, const BaseLabelsOf& baseLabelsOf = {});

}  // namespace vyn
