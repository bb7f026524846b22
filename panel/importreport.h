// CImportReport: the report an import of Kanseki Repository texts leaves beside its
// data, read for the reader to show, and whether it belongs to the data open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vyn {

class CDataGeneration;

// The report's file: in a data folder, or in a library's own folder beside its data
// folders.
constexpr std::string_view kImportReportFile = "vyn-import.txt";

// The build a data folder's report must name to belong to it: the page count of its
// store and the size in bytes of its content file.
struct StoreSize {
    std::uint64_t pages = 0;
    std::uint64_t contentBytes = 0;
};

// Holds the lines of one report, read whole or up to kMaxBytes. A value: copy it
// freely; not shared between threads while it is being read.
class CImportReport {
public:
    // The most read of a report; the rest is left unread and the report is cut.
    static constexpr std::size_t kMaxBytes = std::size_t{4} << 20;

    // Reads the report of data: its folder's file, which for a data folder must name
    // data's store (see StoreOf), for a library is taken as it stands. True when read;
    // false, object untouched, when data is closed or there is no report that
    // belongs to it (missing, not a regular file, unreadable, no report, of another
    // build).
    bool Read(const CDataGeneration& data);
    // Whether Read would find a report, from the first few kilobytes of the file only.
    static bool Available(const CDataGeneration& data);

    // The same on a file: with store, only a report that names exactly that store
    // belongs; with none (a library's report), any report does. Never opens anything
    // but a regular file, so a FIFO does not block.
    bool Read(const std::filesystem::path& file, const StoreSize* store);
    static bool Available(const std::filesystem::path& file, const StoreSize* store);

    // The store of a data folder's generation (its store's header number and its
    // content file's size). False, store untouched, for a library or a closed
    // generation, or when the content file's size cannot be had.
    static bool StoreOf(const CDataGeneration& data, StoreSize& store);

    // The lines after the header in file order, empty ones dropped: UTF-16, each
    // byte that is not part of well-formed UTF-8 and each control character but TAB
    // shown as U+FFFD.
    const std::vector<std::u16string>& Lines() const { return m_lines; }
    // The last line when it counts the texts imported ("imported 29 texts, left out
    // 1"); empty when there is none, as in a cut report.
    const std::u16string& CountLine() const { return m_countLine; }
    // The lines that tell of something left out, then all others but the count line,
    // each group in file order: what the reader lists.
    std::vector<std::u16string> LeftOutFirst() const;
    std::size_t LeftOutCount() const;
    // True when the file was longer than kMaxBytes: the lines are those of its first
    // kMaxBytes, up to the last whole line.
    bool Cut() const { return m_cut; }

private:
    static bool IsLeftOut(std::u16string_view line);

    std::vector<std::u16string> m_lines;
    std::u16string m_countLine;
    bool m_cut = false;
};

}  // namespace vyn
