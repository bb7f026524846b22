/*
 * Turns distribution rows, result entries, KWIC rows and hit-form counts into TSV, CSV or JSON
 * text in UTF-8. Every text value passes through Utf8, which replaces unpaired surrogates, and
 * then through TextCell or TsvField for a TSV or CSV cell, or through JsonText for a JSON string.
 * When any item carries a data folder, a folder column or key comes first, and record numbers are
 * made relative to their folder through folderBases. CSV output starts with a UTF-8 byte order
 * mark and a Japanese header row; TSV output has no header.
 */
#include "panel/export.h"

#include <algorithm>
#include <cstdio>

#include "encoding/utf.h"

namespace vyn {

namespace {

// UTF-8 that any reader takes: an unpaired surrogate becomes U+FFFD.
std::string Utf8(std::u16string_view text) {
    // Works on a copy, since replacements change code units in place. A high surrogate followed by
    // a low one is a pair and both are kept by skipping the low one; anything else in D800–DFFF,
    // such as a high surrogate at the very end, becomes U+FFFD.
    std::u16string whole(text);
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const char16_t c = whole[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < whole.size() && whole[i + 1] >= 0xDC00 &&
            whole[i + 1] <= 0xDFFF) {
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            whole[i] = u'\uFFFD';
        }
    }
    return Utf16ToUtf8String(whole);
}

// A text cell that a spreadsheet would run as a formula gets a leading apostrophe,
// so that it opens as the text it is.
std::string TextCell(std::u16string_view text) {
    std::string cell = Utf8(text);
    // Only the first byte is checked: "=SUM(A1)" becomes "'=SUM(A1)" and "-3" becomes "'-3";
    // numbers written through Number never pass here.
    if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos) {
        cell.insert(0, 1, '\'');
    }
    return cell;
}

std::string TsvField(std::u16string_view text) {
    std::string field = TextCell(text);
    for (char& c : field) {
        // Runs after TextCell, so a name starting with a tab first gets its apostrophe and then
        // has the tab turned into a space: "\tx" gives "' x". A tab or line break left inside
        // would split the field or the row.
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return field;
}

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view field) {
    // A field that needs quotes has each quote doubled inside the surrounding quotes: a"b gives
    // "a""b".
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string CsvRecord(const std::vector<std::string>& fields) {
    std::string record;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) record += ',';
        record += CsvField(fields[i]);
    }
    // Records end in CRLF whatever the platform.
    return record + "\r\n";
}

std::string JsonString(std::u16string_view text) { return JsonText(Utf8(text)); }

std::string Number(std::uint64_t value) { return std::to_string(value); }

// Items of a library name their data folder in a first column or key.
template <typename Item>
bool NameFolders(const std::vector<Item>& items) {
    // One item with a folder is enough for the whole export to get the folder column; items
    // without one then give an empty cell.
    return std::any_of(items.begin(), items.end(), [](const Item& item) { return !item.folder.empty(); });
}

bool NameFolders(const CResultEntries& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries.PlaceOf(i).folder.empty()) return true;
    }
    return false;
}

constexpr std::string_view kFolderHeader = "フォルダ";

// bases must be ascending; the record is made relative to the last base not above it: with bases
// {0, 500, 1200}, record 730 gives 230 and 1200 gives 0. With no bases, or a record below the
// first base, the record is returned unchanged.
std::uint32_t FolderRecord(std::span<const std::uint32_t> bases, std::uint32_t record) {
    const auto after = std::upper_bound(bases.begin(), bases.end(), record);
    return after == bases.begin() ? record : record - *(after - 1);
}

// The page field: the folio where there is one, else the page's number.
std::string PageField(std::u16string_view folio, std::uint32_t pageNo, bool tsv) {
    const std::u16string name = PageName(folio, pageNo);
    // The TSV form also turns tabs and line breaks into spaces; the CSV form leaves quoting to
    // CsvField.
    return tsv ? TsvField(name) : TextCell(name);
}

// The json key of a folio, after "page"; nothing without one.
std::string JsonFolio(std::u16string_view folio) {
    // Starts with its own comma so it can be appended straight after the page number.
    return folio.empty() ? std::string() : ", \"folio\": " + JsonString(folio);
}

// fields, with folder first when folders are named.
std::vector<std::string> Folded(bool folders, std::string folder, std::vector<std::string> fields) {
    if (folders) fields.insert(fields.begin(), std::move(folder));
    return fields;
}

}  // namespace

bool ParseExportFormat(std::string_view name, ExportFormat& format) {
    if (name == "tsv") {
        format = ExportFormat::kTsv;
    } else if (name == "csv") {
        format = ExportFormat::kCsv;
    } else if (name == "json") {
        format = ExportFormat::kJson;
    } else {
        return false;
    }
    return true;
}

std::string_view ExportExtension(ExportFormat format) {
    switch (format) {
        case ExportFormat::kTsv:
            return "tsv";
        case ExportFormat::kCsv:
            return "csv";
        case ExportFormat::kJson:
            break;
    }
    // kJson and any value outside the enumeration give "json".
    return "json";
}

std::string ExportDistribution(const std::vector<DistributionRow>& rows, ExportFormat format) {
    const bool folders = NameFolders(rows);
    const auto rate = [](const DistributionRow& row) {
        // Rates are written with two decimals, 0.00 for a row without characters.
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", row.Rate());
        return std::string(text);
    };
    std::string out;
    switch (format) {
        case ExportFormat::kTsv:
            for (const DistributionRow& row : rows) {
                // Columns: the folder when folders are named, then name, pages, hits, characters
                // and rate.
                if (folders) out += TsvField(row.folder) + '\t';
                out += TsvField(row.name) + '\t' + Number(row.pages) + '\t' + Number(row.hits) + '\t' +
                       Number(row.characters) + '\t' + rate(row) + '\n';
            }
            break;
        case ExportFormat::kCsv:
            out = std::string(kUtf8ByteOrderMark) +
                  CsvRecord(Folded(folders, std::string(kFolderHeader), {"名称", "頁", "箇所", "文字数", "一万字あたり"}));
            for (const DistributionRow& row : rows) {
                out += CsvRecord(Folded(folders, TextCell(row.folder),
                                        {TextCell(row.name), Number(row.pages), Number(row.hits),
                                         Number(row.characters), rate(row)}));
            }
            break;
        case ExportFormat::kJson:
            out = "[";
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const DistributionRow& row = rows[i];
                out += i == 0 ? "\n  {" : ",\n  {";
                if (folders) out += "\"folder\": " + JsonString(row.folder) + ", ";
                out += "\"name\": " + JsonString(row.name) + ", \"pages\": " + Number(row.pages) +
                       ", \"hits\": " + Number(row.hits) + ", \"characters\": " + Number(row.characters) +
                       ", \"rate\": " + rate(row) + "}";
            }
            // An empty list gives "[]" on one line; otherwise each object stands on its own
            // indented line.
            out += rows.empty() ? "]\n" : "\n]\n";
            break;
    }
    return out;
}

std::string ExportResults(const CResultEntries& entries, std::uint64_t totalHits,
                          ExportFormat format, std::span<const std::uint32_t> folderBases,
                          const FolioOf& folioOf) {
    const bool folders = NameFolders(entries);
    const auto folio = [&folioOf](const SearchNodeTag& entry) {
        // Without folioOf every page is named by its number.
        return folioOf ? folioOf(entry.pageIndex) : std::u16string();
    };
    std::string out;
    switch (format) {
        case ExportFormat::kTsv:
            for (const SearchNodeTag& entry : entries) {
                if (folders) out += TsvField(entry.folder) + '\t';
                // The last column is the record number within the entry's data folder, which the
                // CSV form leaves out.
                out += TsvField(entry.category) + '\t' + TsvField(entry.book) + '\t' +
                       TsvField(entry.volume) + '\t' + PageField(folio(entry), entry.pageNo, true) +
                       '\t' + Number(entry.hits) + '\t' +
                       Number(FolderRecord(folderBases, entry.pageIndex)) + '\n';
            }
            // A summary line from CSearchCommand::CountLine with the number of entries and
            // totalHits ends the TSV; the CSV has no such line.
            out += CSearchCommand::CountLine(entries.size(), totalHits) + '\n';
            break;
        case ExportFormat::kCsv:
            out = std::string(kUtf8ByteOrderMark) +
                  CsvRecord(Folded(folders, std::string(kFolderHeader), {"類別", "書名", "巻", "頁", "箇所"}));
            for (const SearchNodeTag& entry : entries) {
                out += CsvRecord(
                    Folded(folders, TextCell(entry.folder),
                           {TextCell(entry.category), TextCell(entry.book), TextCell(entry.volume),
                            PageField(folio(entry), entry.pageNo, false), Number(entry.hits)}));
            }
            break;
        case ExportFormat::kJson:
            out = "{\"entries\": [";
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const SearchNodeTag entry = entries[i];
                out += i == 0 ? "\n" : ",\n";
                out += "  {";
                if (folders) out += "\"folder\": " + JsonString(entry.folder) + ", ";
                // The JSON page is always the number, with the folio as an extra key only where
                // there is one.
                out += "\"category\": " + JsonString(entry.category) +
                       ", \"book\": " + JsonString(entry.book) +
                       ", \"volume\": " + JsonString(entry.volume) +
                       ", \"page\": " + Number(entry.pageNo) + JsonFolio(folio(entry)) +
                       ", \"hits\": " + Number(entry.hits) +
                       ", \"record\": " + Number(FolderRecord(folderBases, entry.pageIndex)) + "}";
            }
            out += entries.empty() ? "]" : "\n]";
            // pages counts the entries; hits is totalHits as given, not a sum of the entries'
            // hits.
            out += ", \"pages\": " + Number(entries.size()) + ", \"hits\": " + Number(totalHits) +
                   "}\n";
            break;
    }
    return out;
}

std::string ExportKwic(const std::vector<KwicRow>& rows, ExportFormat format,
                       std::span<const std::uint32_t> folderBases) {
    const bool folders = NameFolders(rows);
    std::string out;
    switch (format) {
        case ExportFormat::kTsv:
            for (const KwicRow& row : rows) {
                if (folders) out += TsvField(row.folder) + '\t';
                // TSV puts the hit before its left and right context, while the CSV and JSON
                // columns run left, hit, right.
                out += Number(FolderRecord(folderBases, row.record)) + '\t' +
                       Number(static_cast<std::uint64_t>(row.anchor)) + '\t' +
                       TsvField(row.category) + '\t' + TsvField(row.book) + '\t' +
                       TsvField(row.volume) + '\t' + PageField(row.folio, row.page, true) + '\t' +
                       TsvField(row.hit) + '\t' + TsvField(row.left) + '\t' + TsvField(row.right) +
                       '\n';
            }
            break;
        case ExportFormat::kCsv:
            out = std::string(kUtf8ByteOrderMark) +
                  CsvRecord(Folded(folders, std::string(kFolderHeader),
                                   {"レコード", "アンカー", "類別", "書名", "巻", "頁", "前", "語", "後"}));
            for (const KwicRow& row : rows) {
                out +=
                    CsvRecord(Folded(folders, TextCell(row.folder),
                                     {Number(FolderRecord(folderBases, row.record)),
                                      Number(static_cast<std::uint64_t>(row.anchor)),
                                      TextCell(row.category), TextCell(row.book),
                                      TextCell(row.volume), PageField(row.folio, row.page, false),
                                      TextCell(row.left), TextCell(row.hit), TextCell(row.right)}));
            }
            break;
        case ExportFormat::kJson:
            out = "[";
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const KwicRow& row = rows[i];
                out += i == 0 ? "\n" : ",\n";
                out += "  {";
                if (folders) out += "\"folder\": " + JsonString(row.folder) + ", ";
                out += "\"record\": " + Number(FolderRecord(folderBases, row.record)) +
                       ", \"anchor\": " + Number(static_cast<std::uint64_t>(row.anchor)) +
                       ", \"category\": " + JsonString(row.category) +
                       ", \"book\": " + JsonString(row.book) +
                       ", \"volume\": " + JsonString(row.volume) +
                       ", \"page\": " + Number(row.page) + JsonFolio(row.folio) +
                       ", \"left\": " + JsonString(row.left) + ", \"hit\": " + JsonString(row.hit) +
                       ", \"right\": " + JsonString(row.right) + "}";
            }
            out += rows.empty() ? "]\n" : "\n]\n";
            break;
    }
    return out;
}

std::string JsonText(std::string_view utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string ExportForms(const std::vector<std::pair<std::u16string, std::size_t>>& forms) {
    std::string out;
    // One line per form: the hit form, a tab and its count, in the order given.
    for (const auto& [hit, count] : forms) out += TsvField(hit) + '\t' + Number(count) + '\n';
    return out;
}

}  // namespace vyn
