/*
 * Builds the page slider's marks for the open volume from the search result entries, and a tooltip
 * for each mark giving its page and hit count.
 */
#include "panel/hitmarks.h"

#include <algorithm>
#include <cstdint>

#include "panel/citation.h"

namespace vyn {

std::vector<PageMark> HitMarks(const CCatalog& catalog, int volumeSlot,
                               const CResultEntries& entries, const FolioOf& folioOf) {
    std::vector<PageMark> marks;
    if (VolumePageRange(catalog, volumeSlot).second < 0) return marks;
    const CatalogRecord& volume = catalog.Record(volumeSlot);
    // Converts docID to a 0-based store index so that it lines up with PageIndex. For example,
    // with docID 101, curFileName 1 and docNo 50, entry 102 has offset 2 and becomes page 3.
    const std::int64_t first = std::int64_t{volume.docID} - 1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::int64_t offset = std::int64_t{entries.PageIndex(i)} - first;
        if (offset < 0 || offset >= volume.docNo) continue;
        const std::int64_t page = volume.curFileName + offset;
        // The page number is clamped to fit in an int.
        marks.push_back({static_cast<int>(std::min<std::int64_t>(page, INT32_MAX)), entries.Hits(i),
                         folioOf ? folioOf(entries.PageIndex(i)) : std::u16string()});
    }
    std::sort(marks.begin(), marks.end(),
              [](const PageMark& a, const PageMark& b) { return a.pageNumber < b.pageNumber; });
    return marks;
}

std::u16string HitMarkToolTip(const PageMark& mark) {
    // A negative page number is shown as 0.
    return PageTitle(mark.folio, std::max(mark.pageNumber, 0)) + u"（" + DecimalText(mark.hits) +
           u"箇所）";
}

}  // namespace vyn
