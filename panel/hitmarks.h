// The marks of the page slider: the result pages of the search inside the open volume.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "panel/citation.h"
#include "panel/searchcommand.h"
#include "textstore/catalog.h"

namespace vyn {

struct PageMark {
    int pageNumber = 0;
    std::uint32_t hits = 0;
    std::u16string folio{};  // the page's folio; empty when it has none

    bool operator==(const PageMark&) const = default;
};

// The entries whose page lies in the volume of slot, as page numbers of that volume
// with their hits and the folios folioOf gives them, by page number; empty when the
// slot holds no volume.
std::vector<PageMark> HitMarks(const CCatalog& catalog, int volumeSlot,
                               const CResultEntries& entries, const FolioOf& folioOf = {});

// "第N頁（k箇所）", or for a page with a folio "1b（k箇所）".
std::u16string HitMarkToolTip(const PageMark& mark);

}  // namespace vyn
