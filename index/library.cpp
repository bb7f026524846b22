/*
 * Finds the data folders of a library and reads and writes a folder's title. A folder is a data
 * folder when it holds a regular catalog file. LibraryMembers lists the data-folder subdirectories
 * of a folder that is not itself one, sorted by name. FolderTitle takes the first line of the
 * title file through TitleLine, cleans and caps it, and falls back to the folder's own name when
 * nothing is left.
 */
#include "index/library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "encoding/utf.h"
#include "textstore/catalogformat.h"

namespace vyn {

namespace {

// Space, tab and the ideographic space U+3000 are the blanks trimmed from a title.
bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\u3000'; }

// Uses the last path component, or the parent's when the path ends in a separator ("lib/a/" gives
// "a"); bytes that are not valid UTF-8 keep only ASCII, each other byte becoming U+FFFD.
std::u16string NameOf(const std::filesystem::path& folder) {
    std::u16string name;
    std::string text = folder.filename().string();
    if (text.empty()) text = folder.parent_path().filename().string();
    if (!Utf8ToUtf16(text, name)) {
        name.clear();
        for (unsigned char c : text) name.push_back(c < 0x80 ? c : u'\uFFFD');
    }
    return name;
}

}  // namespace

// The error-code overload turns a missing folder or a denied lookup into false instead of an
// exception.
bool IsDataFolder(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_regular_file(folder / std::string(kCatalogFile), error);
}

std::vector<std::filesystem::path> LibraryMembers(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> members;
    if (IsDataFolder(folder)) return members;
    std::error_code error;
    // An error opening or advancing the scan ends it quietly, keeping the members found so far.
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        std::error_code kind;
        if (it->is_directory(kind) && IsDataFolder(it->path())) members.push_back(it->path());
    }
    // Sorting by name makes the order independent of the directory's iteration order.
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
        return a.filename().string() < b.filename().string();
    });
    return members;
}

namespace {

// The first line of a title file, read only from a regular file (checked on the open
// file, which a FIFO cannot block) and only as far as a title can reach.
std::string TitleLine(const std::filesystem::path& file) {
    constexpr std::size_t kMostBytes = 4096;
    // O_NONBLOCK keeps the open from waiting on a FIFO, and O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {};
    std::string bytes;
    struct stat status {};
    // Anything but a regular file leaves bytes empty, so the title falls back to the folder name.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        bytes.resize(kMostBytes);
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            // An interrupted read is retried; end of file or an error keeps what was read so far.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    const std::size_t end = bytes.find('\n');
    if (end != std::string::npos) return bytes.substr(0, end);
    // Only a read that hit the cap without a newline can end inside a character, so only then are
    // trailing continuation bytes and their lead byte dropped.
    if (bytes.size() == kMostBytes) {
        // Cut: no character split at the end.
        while (!bytes.empty() && (static_cast<unsigned char>(bytes.back()) & 0xC0) == 0x80) bytes.pop_back();
        if (!bytes.empty() && (static_cast<unsigned char>(bytes.back()) & 0xC0) == 0xC0) bytes.pop_back();
    }
    return bytes;
}

}  // namespace

std::u16string FolderTitle(const std::filesystem::path& folder) {
    std::string line = TitleLine(folder / std::string(kFolderTitleFile));
    std::u16string title;
    // A UTF-8 byte-order mark would otherwise become part of the title.
    if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    // Invalid UTF-8 empties the title, which then falls back to the folder name.
    if (!Utf8ToUtf16(line, title)) title.clear();
    // Control characters would forge what the tools print (ESC sequences, TABs).
    std::erase_if(title, [](char16_t c) { return c != u'\r' && (c < 0x20 || (c >= 0x7F && c <= 0x9F)); });
    while (!title.empty() && (IsBlank(title.back()) || title.back() == u'\r')) title.pop_back();
    const auto first = std::find_if_not(title.begin(), title.end(), IsBlank);
    title.erase(title.begin(), first);
    // The cap counts UTF-16 units; a high surrogate left last is dropped too, so no half pair
    // remains.
    if (title.size() > kMaxFolderTitleUnits) {
        std::size_t cut = kMaxFolderTitleUnits;
        if (title[cut - 1] >= 0xD800 && title[cut - 1] < 0xDC00) --cut;
        title.resize(cut);
    }
    return title.empty() ? NameOf(folder) : title;
}

// Replaces the file with the title bytes as given and one newline; a failed open or write leaves
// the stream failed, so the result is false.
bool WriteFolderTitle(const std::filesystem::path& folder, std::string_view title) {
    std::ofstream out(folder / std::string(kFolderTitleFile), std::ios::binary | std::ios::trunc);
    out << title << '\n';
    return static_cast<bool>(out.flush());
}

}  // namespace vyn
