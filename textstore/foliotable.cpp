// Folio table (kFolioFile, "vyn-folios.bin"), little-endian:
//   0    8     magic "VYNFOLIO"
//   8    u32   version, 1
//   12   u32   record count R: the store's header number
//   16   u64   size of the store's directory file in bytes
//   24   u64   size of the store's content file in bytes
//   32   u64   hash of the store (see StampStore)
//   40   4(R+1) entry offsets: entry i is bytes [offset i, offset i+1) of the data
//              area; offset 0 is 0 and offset R the size of the data area
//   40 + 4(R+1)  the data area, up to the end of the file.
// An entry: u16 folio byte count F and the folio in F bytes of UTF-8 (F 0: none),
// then the base marks to the end of the entry, each a u32 offset (characters of the
// page's text before it), a u16 label byte count L and the label in L bytes of UTF-8
// (L 0: a printed line end of the base edition). An empty entry: neither.
//
// Only the header and the last offset are read at Open; the rest stays mapped and an
// entry is checked as it is read: its offsets against the data area, each count
// against what remains of it, the text for UTF-8 without control characters.
#include "textstore/foliotable.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "encoding/utf.h"

namespace vyn {

namespace {

std::uint64_t LoadLe(const std::uint8_t* p, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// Folds bytes [offset, offset + length) of file into hash.
bool HashRange(const CLockedFile& file, std::uint64_t offset, std::uint64_t length,
               std::uint64_t& hash) {
    std::array<std::uint8_t, 4096> buffer;
    while (length > 0) {
        const std::size_t chunk =
            static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
        if (!file.ReadAt(offset, buffer.data(), chunk)) return false;
        for (std::size_t i = 0; i < chunk; ++i) hash = (hash ^ buffer[i]) * kFnvPrime;
        offset += chunk;
        length -= chunk;
    }
    return true;
}

// UTF-16 of a folio or label: valid UTF-8 without control characters.
bool LabelText(std::string_view bytes, std::u16string& out) {
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F;
        })) {
        return false;
    }
    return Utf8ToUtf16(bytes, out);
}

// The folio and marks of entry; false when it is damaged.
bool ParseEntry(std::string_view entry, std::u16string* folio, std::vector<FolioMark>* marks) {
    if (entry.empty()) return true;
    const auto* p = reinterpret_cast<const std::uint8_t*>(entry.data());
    if (entry.size() < 2) return false;
    const std::size_t folioBytes = LoadLe(p, 2);
    if (folioBytes > entry.size() - 2) return false;
    std::u16string text;
    if (!LabelText(entry.substr(2, folioBytes), text)) return false;
    std::vector<FolioMark> found;
    std::size_t at = 2 + folioBytes;
    while (at < entry.size()) {
        if (entry.size() - at < 6) return false;
        FolioMark mark;
        mark.offset = static_cast<std::uint32_t>(LoadLe(p + at, 4));
        const std::size_t labelBytes = LoadLe(p + at + 4, 2);
        at += 6;
        if (labelBytes > entry.size() - at || !LabelText(entry.substr(at, labelBytes), mark.label))
            return false;
        at += labelBytes;
        if (marks) found.push_back(std::move(mark));
    }
    if (folio) *folio = std::move(text);
    if (marks) *marks = std::move(found);
    return true;
}

}  // namespace

bool StampStore(const CLockedFile& directory, const CLockedFile& content, StoreStamp& stamp) {
    StoreStamp result;
    std::uint8_t header[4];
    if (!directory.Size(result.directoryBytes) || !content.Size(result.contentBytes) ||
        result.directoryBytes < sizeof header || !directory.ReadAt(0, header, sizeof header)) {
        return false;
    }
    result.records = static_cast<std::uint32_t>(LoadLe(header, 4));
    const std::uint64_t directoryTail =
        std::min<std::uint64_t>(result.directoryBytes, kStoreHashSpan);
    const std::uint64_t contentSpan = std::min<std::uint64_t>(result.contentBytes, kStoreHashSpan);
    std::uint64_t hash = kFnvOffset;
    if (!HashRange(directory, result.directoryBytes - directoryTail, directoryTail, hash) ||
        !HashRange(content, 0, contentSpan, hash) ||
        !HashRange(content, result.contentBytes - contentSpan, contentSpan, hash)) {
        return false;
    }
    result.hash = hash;
    stamp = result;
    return true;
}

bool CFolioTable::Open(const CLockedFile& table, const CLockedFile& directory,
                       const CLockedFile& content) {
    Close();
    std::uint64_t size = 0;
    std::uint8_t header[kFolioHeaderSize];
    if (!table.IsOpen() || !table.Size(size) || size < kFolioHeaderSize ||
        size > std::numeric_limits<std::size_t>::max() || !table.ReadAt(0, header, sizeof header) ||
        std::memcmp(header, kFolioMagic.data(), kFolioMagic.size()) != 0 ||
        LoadLe(header + 8, 4) != kFolioVersion) {
        return false;
    }
    const StoreStamp named{static_cast<std::uint32_t>(LoadLe(header + 12, 4)),
                           LoadLe(header + 16, 8), LoadLe(header + 24, 8), LoadLe(header + 32, 8)};
    const std::uint64_t dataStart = kFolioHeaderSize + 4 * (std::uint64_t{named.records} + 1);
    std::uint8_t last[4];
    if (size < dataStart || !table.ReadAt(dataStart - 4, last, sizeof last) ||
        LoadLe(last, 4) != size - dataStart) {
        return false;
    }
    // The sizes first: a stale table rarely gets as far as the hash.
    std::uint64_t directoryBytes = 0, contentBytes = 0;
    if (!directory.Size(directoryBytes) || !content.Size(contentBytes) ||
        directoryBytes != named.directoryBytes || contentBytes != named.contentBytes) {
        return false;
    }
    StoreStamp stamp;
    if (!StampStore(directory, content, stamp) || !(stamp == named)) return false;
    void* address = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE,
                           table.Descriptor(), 0);
    if (address == MAP_FAILED) return false;
    m_bytes = static_cast<const std::uint8_t*>(address);
    m_size = static_cast<std::size_t>(size);
    m_records = named.records;
    m_dataStart = static_cast<std::size_t>(dataStart);
    return true;
}

void CFolioTable::Close() {
    if (m_bytes) ::munmap(const_cast<std::uint8_t*>(m_bytes), m_size);
    m_bytes = nullptr;
    m_size = 0;
    m_records = 0;
    m_dataStart = 0;
}

std::string_view CFolioTable::Entry(std::uint32_t record) const {
    if (!m_bytes || record >= m_records) return {};
    const std::uint8_t* offsets = m_bytes + kFolioHeaderSize + 4 * std::size_t{record};
    const std::uint64_t begin = LoadLe(offsets, 4);
    const std::uint64_t end = LoadLe(offsets + 4, 4);
    if (begin > end || end > m_size - m_dataStart) return {};
    return {reinterpret_cast<const char*>(m_bytes + m_dataStart + begin),
            static_cast<std::size_t>(end - begin)};
}

std::u16string CFolioTable::Folio(std::uint32_t record) const {
    std::u16string folio;
    if (!ParseEntry(Entry(record), &folio, nullptr)) return {};
    return folio;
}

std::vector<FolioMark> CFolioTable::BaseMarks(std::uint32_t record) const {
    std::vector<FolioMark> marks;
    if (!ParseEntry(Entry(record), nullptr, &marks)) return {};
    return marks;
}

}  // namespace vyn
