// CFolioTable: the folios of a data folder's pages and the places of their base
// edition, read from the folio table a build writes beside the text store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textstore/folioformat.h"
#include "textstore/lockedfile.h"

namespace vyn {

// A place of the base edition on a page: where one of its pages begins (label, "SBCK
// 1b") or one of its printed lines ends (label empty), after offset characters of the
// page's text.
struct FolioMark {
    std::uint32_t offset = 0;
    std::u16string label;

    bool operator==(const FolioMark&) const = default;
};

// The stamp of the text store whose open files are directory and content: the
// directory's header number, both sizes and the FNV-1a hash (64 bits) of the last
// kStoreHashSpan bytes of the directory, then the first and the last kStoreHashSpan
// bytes of the content (whole files when smaller). False, stamp untouched, when a file
// is closed or cannot be read.
bool StampStore(const CLockedFile& directory, const CLockedFile& content, StoreStamp& stamp);

// Owns a read-only mapping of one folio table while open. Open checks the header, the
// sizes and that the table names the store it is opened with; each entry is checked
// when it is read, and a damaged one reads as an entry without folio or marks. The
// const calls may come from several threads at once.
class CFolioTable {
public:
    CFolioTable() = default;
    ~CFolioTable() { Close(); }
    CFolioTable(const CFolioTable&) = delete;
    CFolioTable& operator=(const CFolioTable&) = delete;

    // Maps table (closing what was open) when it belongs to the store whose files are
    // directory and content. The table needs the files no longer once open. False, the
    // object closed, when a file is closed, the table is too short, has another magic
    // or version, its entry offsets do not end where the file does, or it names
    // another store (another build wrote the store and no table).
    bool Open(const CLockedFile& table, const CLockedFile& directory, const CLockedFile& content);
    void Close();
    bool IsOpen() const { return m_bytes != nullptr; }

    // The number of records the table covers: the store's.
    std::uint32_t Records() const { return m_records; }

    // The folio of record ("1b", "0283a"); empty when it has none, when record is past
    // the table, or when its entry is damaged.
    std::u16string Folio(std::uint32_t record) const;
    // The base marks of record in page order; empty as Folio is.
    std::vector<FolioMark> BaseMarks(std::uint32_t record) const;

private:
    // The entry of record, when it lies inside the data area; empty otherwise.
    std::string_view Entry(std::uint32_t record) const;

    const std::uint8_t* m_bytes = nullptr;  // the mapping
    std::size_t m_size = 0;
    std::uint32_t m_records = 0;
    std::size_t m_dataStart = 0;  // the data area: [m_dataStart, m_size)
};

}  // namespace vyn
