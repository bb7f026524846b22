// CFolioWriter: the folio table of a data folder (textstore/foliotable.h) from its
// pages' folios and base marks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "builder/corpus.h"

namespace vyn {

// Collects one entry per store record, in record order, and writes the table once
// the store is written. Holds the entries in memory (a few bytes per page without a
// folio). One object per build.
class CFolioWriter {
public:
    // Adds the entry of the next record from page. False with a reason naming what is
    // wrong when its folio or a base mark's label is not valid UTF-8, holds a control
    // character or is longer than 65,535 bytes, or the table would pass 4 GiB; nothing
    // is added then.
    bool Add(const CorpusPage& page, std::string& reason);

    // True when some page added has a folio or a base mark: only then is a table
    // written.
    bool Needed() const { return m_needed; }

    // Writes folder/"vyn-folios.bin" for the text store baseName + "-fl.h" and
    // "-fl.cnt" already written in folder, naming it by its stamp (StampStore). False
    // with a reason in error when the store cannot be read or the table written.
    bool Write(const std::filesystem::path& folder, std::string_view baseName,
               std::string& error) const;

private:
    std::vector<std::uint32_t> m_ends;  // per record, the end of its entry in m_data
    std::string m_data;
    bool m_needed = false;
};

}  // namespace vyn
