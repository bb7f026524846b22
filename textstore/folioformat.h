// Constants of the folio table. The file is described field by field at the top of
// textstore/foliotable.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vyn {

constexpr std::string_view kFolioFile = "vyn-folios.bin";
constexpr std::string_view kFolioMagic = "VYNFOLIO";
constexpr std::uint32_t kFolioVersion = 1;
// Magic, version, record count, the store's directory and content sizes and its hash.
constexpr std::size_t kFolioHeaderSize = 40;
// The longest folio or base-mark label, in bytes of UTF-8.
constexpr std::size_t kMaxFolioLabelBytes = 0xFFFF;
// The store's hash covers this many bytes (or fewer, in a smaller file) at the end of
// its directory file and at either end of its content file.
constexpr std::size_t kStoreHashSpan = 16384;

// What names one text store: its record count (the directory's header number), the
// sizes of its two files and a hash of their ends (see StampStore).
struct StoreStamp {
    std::uint32_t records = 0;
    std::uint64_t directoryBytes = 0;
    std::uint64_t contentBytes = 0;
    std::uint64_t hash = 0;

    bool operator==(const StoreStamp&) const = default;
};

}  // namespace vyn
