// The report file, UTF-8, one line each (LF or CR LF):
//
//   "# vyn import report"               the first line, exactly
//   "# store: P pages, B bytes"         in a data folder's report only: the page count
//                                       of the store built with it and the size in
//                                       bytes of its content file, both decimal
//   further lines starting with "#"     header lines, not shown
//   "FILE:LINE: reason", "TEXT: reason" what the import left out or changed
//   "imported N texts, left out M ..."  the count line, last
//
// The header ends at the first line that does not start with "#". A report is read
// only as far as kMaxBytes; the line cut there is dropped.
#include "panel/importreport.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "encoding/utf.h"
#include "index/datageneration.h"

namespace vyn {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFirstLine = "# vyn import report";
constexpr std::string_view kStorePrefix = "# store: ";
constexpr std::string_view kCountPrefix = "imported ";
// Enough for the header of any report the tool writes.
constexpr std::size_t kHeadBytes = 4096;
constexpr std::size_t kReadChunk = 64 * 1024;

class CDescriptor {
public:
    explicit CDescriptor(int fd) : m_fd(fd) {}
    ~CDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Reads the first limit bytes of the regular file at path into bytes; more tells
// whether the file holds more. False, bytes untouched, when path names no regular
// file or it cannot be read. Refuses anything else before opening it, and opens
// without blocking, so a FIFO put there after the check does not block either.
bool ReadRegularFile(const fs::path& path, std::size_t limit, std::string& bytes, bool& more) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const CDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::string read;
    while (read.size() <= limit) {
        const std::size_t done = read.size();
        read.resize(done + std::min(kReadChunk, limit + 1 - done));
        const ssize_t n = ::read(fd.Get(), read.data() + done, read.size() - done);
        if (n < 0 && errno == EINTR) {
            read.resize(done);
            continue;
        }
        if (n < 0) return false;
        read.resize(done + static_cast<std::size_t>(n));
        if (n == 0) break;
    }
    more = read.size() > limit;
    if (more) read.resize(limit);
    bytes = std::move(read);
    return true;
}

// The lines of bytes without their line ends; with cut, the last line, which may have
// lost its end, is dropped.
std::vector<std::string_view> SplitLines(std::string_view bytes, bool cut) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            if (!cut) lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    for (std::string_view& line : lines) {
        if (line.ends_with('\r')) line.remove_suffix(1);
    }
    return lines;
}

// A decimal number, digits only.
bool ParseNumber(std::string_view text, std::uint64_t& value) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "# store: P pages, B bytes".
bool ParseStore(std::string_view line, StoreSize& store) {
    constexpr std::string_view kPages = " pages, ";
    constexpr std::string_view kBytes = " bytes";
    if (!line.starts_with(kStorePrefix) || !line.ends_with(kBytes)) return false;
    line.remove_prefix(kStorePrefix.size());
    line.remove_suffix(kBytes.size());
    const std::size_t split = line.find(kPages);
    if (split == std::string_view::npos) return false;
    StoreSize named;
    if (!ParseNumber(line.substr(0, split), named.pages) ||
        !ParseNumber(line.substr(split + kPages.size()), named.contentBytes)) {
        return false;
    }
    store = named;
    return true;
}

// The lines after the header of a report that belongs to store (any report without
// store). False when bytes are no report or name another store.
bool ParseReport(std::string_view bytes, bool cut, const StoreSize* store,
                 std::vector<std::string_view>& body) {
    std::vector<std::string_view> lines = SplitLines(bytes, cut);
    if (lines.empty() || lines[0] != kFirstLine) return false;
    std::size_t first = 1;
    bool named = false;
    StoreSize built;
    for (; first < lines.size() && lines[first].starts_with('#'); ++first) {
        if (lines[first].starts_with(kStorePrefix)) named = ParseStore(lines[first], built);
    }
    if (store &&
        (!named || built.pages != store->pages || built.contentBytes != store->contentBytes)) {
        return false;
    }
    body.clear();
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (!lines[i].empty()) body.push_back(lines[i]);
    }
    return true;
}

// UTF-16 of line for display: a byte that does not begin a well-formed sequence, and
// a control character but TAB, become U+FFFD.
std::u16string DisplayText(std::string_view line) {
    std::u16string text;
    text.reserve(line.size());
    std::u32string decoded;
    for (std::size_t i = 0; i < line.size();) {
        const auto lead = static_cast<unsigned char>(line[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        decoded.clear();
        if (i + length <= line.size() && DecodeUtf8(line.substr(i, length), decoded) &&
            decoded.size() == 1) {
            const char32_t c = decoded[0];
            const bool control = (c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F);
            AppendUtf16(text, control ? U'\uFFFD' : c);
            i += length;
        } else {
            text.push_back(u'\uFFFD');
            ++i;
        }
    }
    return text;
}

}  // namespace

bool CImportReport::StoreOf(const CDataGeneration& data, StoreSize& store) {
    std::uint64_t contentBytes = 0;
    if (!data.IsOpen() || data.IsLibrary() ||
        !data.FileOf(CDataGeneration::File::kContent).Size(contentBytes)) {
        return false;
    }
    store = {data.Records(), contentBytes};
    return true;
}

bool CImportReport::Read(const CDataGeneration& data) {
    try {
        if (!data.IsOpen()) return false;
        const fs::path file = data.Folder() / kImportReportFile;
        if (data.IsLibrary()) return Read(file, nullptr);
        StoreSize store;
        return StoreOf(data, store) && Read(file, &store);
    } catch (...) {
        return false;
    }
}

bool CImportReport::Available(const CDataGeneration& data) {
    try {
        if (!data.IsOpen()) return false;
        const fs::path file = data.Folder() / kImportReportFile;
        if (data.IsLibrary()) return Available(file, nullptr);
        StoreSize store;
        return StoreOf(data, store) && Available(file, &store);
    } catch (...) {
        return false;
    }
}

bool CImportReport::Read(const fs::path& file, const StoreSize* store) {
    try {
        std::string bytes;
        bool more = false;
        std::vector<std::string_view> body;
        if (!ReadRegularFile(file, kMaxBytes, bytes, more) ||
            !ParseReport(bytes, more, store, body))
            return false;
        CImportReport report;
        report.m_cut = more;
        for (std::string_view line : body) report.m_lines.push_back(DisplayText(line));
        if (!more && !body.empty() && body.back().starts_with(kCountPrefix))
            report.m_countLine = report.m_lines.back();
        *this = std::move(report);
        return true;
    } catch (...) {
        return false;
    }
}

bool CImportReport::Available(const fs::path& file, const StoreSize* store) {
    try {
        std::string bytes;
        bool more = false;
        std::vector<std::string_view> body;
        return ReadRegularFile(file, kHeadBytes, bytes, more) &&
               ParseReport(bytes, more, store, body);
    } catch (...) {
        return false;
    }
}

bool CImportReport::IsLeftOut(std::u16string_view line) {
    return line.find(u"left out") != std::u16string_view::npos;
}

std::vector<std::u16string> CImportReport::LeftOutFirst() const {
    std::vector<std::u16string> lines;
    const std::size_t shown = m_countLine.empty() ? m_lines.size() : m_lines.size() - 1;
    for (std::size_t i = 0; i < shown; ++i) {
        if (IsLeftOut(m_lines[i])) lines.push_back(m_lines[i]);
    }
    for (std::size_t i = 0; i < shown; ++i) {
        if (!IsLeftOut(m_lines[i])) lines.push_back(m_lines[i]);
    }
    return lines;
}

std::size_t CImportReport::LeftOutCount() const {
    const std::size_t shown = m_countLine.empty() ? m_lines.size() : m_lines.size() - 1;
    return static_cast<std::size_t>(std::count_if(
        m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(shown), IsLeftOut));
}

}  // namespace vyn
