// The result list and the hit rows as text for other programs: tab-separated, CSV
// (RFC 4180, UTF-8 with a byte-order mark and a Japanese header row, as spreadsheet
// programs in Japan expect) and JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "panel/citation.h"
#include "panel/distribution.h"
#include "panel/kwicrows.h"
#include "panel/searchcommand.h"

namespace vyn {

enum class ExportFormat { kTsv, kCsv, kJson };

// "tsv", "csv" or "json"; false, format untouched, for anything else.
bool ParseExportFormat(std::string_view name, ExportFormat& format);
// "tsv", "csv" or "json": the file name extension of the format.
std::string_view ExportExtension(ExportFormat format);

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Entries and rows of a library (a non-empty folder in any of them) have a first
// column (tsv, csv "フォルダ") or a first key ("folder") naming their data folder,
// and their records are those of their folder: the library record less the greatest
// of folderBases (the folders' first records, ascending) not above it.
//
// A page with a folio (folioOf for the entries, KwicRow::folio for the rows) is named
// by it in the page field of tsv and csv ("1b" for "12"); in json its object gets the
// key "folio" after "page", which keeps the page's number.
//
// The result entries of a search:
//   tsv   one line per entry: category, book, volume, page, hits, record; then the
//         count line ("全部で N 頁で、M 箇所でした。")
//   csv   類別,書名,巻,頁,箇所 and one record per entry
//   json  {"entries": [{"category", "book", "volume", "page", "hits", "record"}...],
//          "pages": N, "hits": M}
std::string ExportResults(const CResultEntries& entries, std::uint64_t totalHits,
                          ExportFormat format, std::span<const std::uint32_t> folderBases = {},
                          const FolioOf& folioOf = {});

// The hit rows:
//   tsv   one line per row: record, anchor, category, book, volume, page, hit, left,
//         right; no header
//   csv   レコード,アンカー,類別,書名,巻,頁,前,語,後 and one record per row
//   json  an array of objects with the keys record, anchor, category, book, volume,
//         page, left, hit, right
// In tsv, a tab or line break inside a field becomes a space.
std::string ExportKwic(const std::vector<KwicRow>& rows, ExportFormat format,
                       std::span<const std::uint32_t> folderBases = {});

// Where the hits fall (see Distribution), hits per 10,000 characters with two
// decimals:
//   tsv   one line per row: name, pages, hits, characters, rate; no header
//   csv   名称,頁,箇所,文字数,一万字あたり and one record per row
//   json  an array of objects with the keys name, pages, hits, characters, rate
std::string ExportDistribution(const std::vector<DistributionRow>& rows, ExportFormat format);

// utf8 as a JSON string, quoted, with '"', '\\' and the control characters escaped.
std::string JsonText(std::string_view utf8);

// One line per hit form, "<hit>\t<count>", in the order given.
std::string ExportForms(const std::vector<std::pair<std::u16string, std::size_t>>& forms);

}  // namespace vyn
