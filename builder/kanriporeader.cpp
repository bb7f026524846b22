#include "builder/kanriporeader.h"

#include <algorithm>
#include <deque>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "builder/kanripotext.h"
#include "builder/readfault.h"
#include "encoding/utf.h"
#include "index/indexformat.h"
#include "textstore/catalogformat.h"

namespace vyn {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCatalogFolder = "KR-Catalog";
constexpr std::string_view kCatalogReadme = "README.org";
constexpr std::string_view kTextReadme = "Readme.org";
constexpr std::string_view kTitleKey = "#+TITLE:";
// The longest catalog name, in UTF-16 units.
constexpr std::size_t kMaxNameUnits = 99;
constexpr std::string_view kPageBreakOpen = "<pb:";
constexpr char32_t kLineEndMark = U'¶';
constexpr char32_t kIdeographicSpace = 0x3000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// "KR1a0002": "KR", a digit, a letter, four digits.
bool IsTextNumber(std::string_view name) {
    return name.size() == 8 && name.starts_with("KR") && IsDigit(name[2]) && IsLower(name[3]) &&
           std::all_of(name.begin() + 4, name.end(), IsDigit);
}

std::string_view Trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Text without blanks or ideographic spaces at either end.
std::string TrimWide(std::string_view text) {
    constexpr std::string_view kWide = "\xE3\x80\x80";
    for (;;) {
        const std::string_view before = text;
        text = Trim(text);
        if (text.starts_with(kWide)) text.remove_prefix(kWide.size());
        if (text.ends_with(kWide)) text.remove_suffix(kWide.size());
        if (text == before) return std::string(text);
    }
}

// The lines of a file's bytes: without "\n", a trailing "\r" and, on line 1, a
// byte-order mark; each checked to be UTF-8.
std::vector<std::string> SplitLines(const std::string& bytes, std::string_view file) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    std::u32string decoded;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lines.empty() && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
        decoded.clear();
        if (!DecodeUtf8(line, decoded)) FailAt(file, lines.size() + 1, "not valid UTF-8");
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

// The lines of file name in tree, shown as shown in messages.
std::vector<std::string> ReadLines(const CTextTree& tree, const std::string& name, std::string_view shown) {
    std::string bytes;
    std::string reason;
    if (!tree.Read(name, bytes, reason)) FailFile(shown, reason);
    return SplitLines(bytes, shown);
}

// The links of an org file, "[[file:NAME::…][DESCRIPTION]]" or "[[file:NAME][…]]":
// every description of each NAME, in file order. Linear in the line: each link is
// looked for only up to its own "]]".
std::map<std::string, std::vector<std::string>> OrgFileLinks(const std::vector<std::string>& lines) {
    std::map<std::string, std::vector<std::string>> links;
    constexpr std::string_view kOpen = "[[file:";
    for (std::string_view line : lines) {
        std::size_t at = line.find(kOpen);
        while (at != std::string_view::npos) {
            const std::size_t end = line.find("]]", at + kOpen.size());
            if (end == std::string_view::npos) break;  // nothing after it closes
            const std::string_view link = line.substr(at + kOpen.size(), end - at - kOpen.size());
            const std::size_t middle = link.find("][");
            if (middle != std::string_view::npos) {
                std::string_view target = link.substr(0, middle);
                target = target.substr(0, target.find("::"));
                links[std::string(target)].push_back(std::string(link.substr(middle + 2)));
            }
            at = line.find(kOpen, end + 2);
        }
    }
    return links;
}

// The names of the catalog's sections ("KR1" 經部) and classes ("KR1a" 易類), from
// its headlines "** KR1 經部" and "*** [[file:KR/KR1a.txt][KR1a 易類]]".
std::map<std::string, std::string> CatalogNames(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> names;
    for (std::string_view line : lines) {
        if (!line.starts_with('*')) continue;
        line.remove_prefix(line.find_first_not_of('*') == std::string_view::npos ? line.size()
                                                                                  : line.find_first_not_of('*'));
        line = Trim(line);
        if (line.starts_with("[[")) {
            const std::size_t middle = line.find("][");
            const std::size_t end = line.rfind("]]");
            if (middle == std::string_view::npos || end == std::string_view::npos || end < middle) continue;
            line = line.substr(middle + 2, end - middle - 2);
        }
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) continue;
        const std::string_view code = line.substr(0, space);
        const std::string name = TrimWide(line.substr(space + 1));
        const bool section = code.size() == 3 && code.starts_with("KR") && IsDigit(code[2]);
        const bool kind = code.size() == 4 && code.starts_with("KR") && IsDigit(code[2]) && IsLower(code[3]);
        if ((section || kind) && !name.empty()) names.emplace(std::string(code), name);
    }
    return names;
}

bool IsNumeralText(std::string_view text) {
    std::u32string decoded;
    if (text.empty() || !DecodeUtf8(text, decoded)) return false;
    constexpr std::u32string_view kNumerals = U"0123456789０１２３４５６７８９〇一二三四五六七八九十百千零";
    return std::all_of(decoded.begin(), decoded.end(),
                       [&](char32_t c) { return kNumerals.find(c) != std::u32string_view::npos; });
}

struct TextFolder {
    std::string number;  // KR1a0002
    fs::path path;
    std::string shown;  // relative to the source folder, for messages
};

struct VolumeFile {
    unsigned number = 0;
    std::string name;  // file name
};

// Whether entry, a folder found in root, is a folder that stays inside root when its
// links are followed.
bool FolderInside(const fs::path& root, const fs::path& entry) {
    std::error_code ec;
    if (!fs::is_directory(entry, ec)) return false;
    if (!fs::is_symlink(fs::symlink_status(entry, ec))) return true;
    const fs::path target = fs::weakly_canonical(entry, ec);
    return !ec && Within(root, target);
}

// The text folders of source: directories named by a KR number, in it or one level
// down, in KR order (one number's folders in the order found). A folder whose link
// leads out of source is reported and left out.
std::vector<TextFolder> FindTextFolders(const fs::path& source, std::vector<std::string>& report,
                                        std::size_t& leftOut) {
    std::vector<TextFolder> found;
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::absolute(source, ec), ec);
    auto look = [&](const fs::path& folder, const std::string& shownPrefix, bool descend) {
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            entries.push_back(it->path());
        }
        if (ec) FailFile(shownPrefix.empty() ? "." : shownPrefix, "cannot be listed");
        std::sort(entries.begin(), entries.end());
        std::vector<fs::path> deeper;
        for (const fs::path& entry : entries) {
            const std::string name = entry.filename().string();
            if (name.starts_with('.') || !fs::is_directory(entry, ec)) continue;
            const bool text = IsTextNumber(name);
            if (!text && (!descend || name == kCatalogFolder)) continue;
            if (!FolderInside(root, entry)) {
                report.push_back(shownPrefix + name + ": leads outside the source folder; left out");
                if (text) ++leftOut;
                continue;
            }
            if (text) {
                found.push_back({name, entry, shownPrefix + name});
            } else {
                deeper.push_back(entry);
            }
        }
        return deeper;
    };
    for (const fs::path& folder : look(source, "", true)) {
        look(folder, folder.filename().string() + "/", false);
    }
    // A text found in several folders (a copy of each edition) is read from each.
    std::stable_sort(found.begin(), found.end(),
                     [](const TextFolder& a, const TextFolder& b) { return a.number < b.number; });
    return found;
}

// The volume files among the names of a text's tree, "KR1a0002_001.txt", by file
// number.
std::vector<VolumeFile> FindVolumeFiles(const std::vector<std::string>& names, const std::string& number) {
    std::vector<VolumeFile> files;
    const std::string prefix = number + "_";
    for (const std::string& name : names) {
        if (!name.starts_with(prefix) || !name.ends_with(".txt")) continue;
        const std::string_view digits = std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - 4);
        if (digits.empty() || digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), IsDigit)) continue;
        files.push_back({static_cast<unsigned>(std::stoul(std::string(digits))), name});
    }
    std::sort(files.begin(), files.end(), [](const VolumeFile& a, const VolumeFile& b) {
        return a.number != b.number ? a.number < b.number : a.name < b.name;
    });
    return files;
}

// The file's "#+TITLE:" value, as a book name.
std::optional<std::string> FileTitle(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (!line.starts_with(kTitleKey)) continue;
        std::string title = KanripoTitle(std::string_view(line).substr(kTitleKey.size()));
        if (!title.empty()) return title;
    }
    return std::nullopt;
}

// text without every "¶" and every "<…>" tag.
std::string WithoutMarkup(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i).starts_with("¶")) {
            i += std::string_view("¶").size();
        } else if (text[i] == '<' && text.find('>', i) != std::string_view::npos) {
            i = text.find('>', i) + 1;
        } else {
            out += text[i++];
        }
    }
    return out;
}

bool IsAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// A name without a leading section number ("1.1 〈隱公元年〉", "2 〈梁惠王下〉"), a
// source collection's catalogue number ("No.515-A", "No. 86 [No. 26]") or list
// numbering ("- ", "1. "); empty when nothing else is left.
std::string WithoutNumbering(std::string_view name) {
    std::u32string text;
    if (!DecodeUtf8(name, text)) return {};
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == U' ' || text[i] == U'\t' || text[i] == kIdeographicSpace)) ++i;
    };
    skipBlanks();
    if (i < text.size() && (text[i] == U'-' || text[i] == U'+')) {
        ++i;
        skipBlanks();
    }
    if (text.compare(i, 3, U"No.") == 0) {
        // "No.515-A", "No. 86 [No. 26(199)]": the number, its part letter and a
        // bracketed concordance.
        i += 3;
        skipBlanks();
        while (i < text.size() && (IsAsciiDigit(text[i]) || text[i] == U'-' ||
                                   (text[i] >= U'A' && text[i] <= U'Z') || (text[i] >= U'a' && text[i] <= U'z'))) {
            ++i;
        }
        skipBlanks();
        if (i < text.size() && text[i] == U'[') {
            const std::size_t close = text.find(U']', i);
            i = close == std::u32string::npos ? text.size() : close + 1;
        }
    } else {
        std::size_t j = i;
        while (j < text.size() && (IsAsciiDigit(text[j]) || (text[j] == U'.' && j > i))) ++j;
        if (j > i && (j == text.size() || !IsAsciiDigit(text[j]))) i = j;
    }
    std::string out;
    for (std::size_t k = i; k < text.size(); ++k) AppendUtf8(out, text[k]);
    return TrimWide(out);
}

// The Readme's title: its "#+TITLE:" without an edition after " / " ("新書 / SBCK").
std::string ReadmeTitle(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (!line.starts_with(kTitleKey)) continue;
        std::string_view value = std::string_view(line).substr(kTitleKey.size());
        value = value.substr(0, value.find(" / "));
        return KanripoTitle(value);
    }
    return {};
}

// A volume's name: the Readme's one entry for its file, with the book's (or the
// Readme's) title in front, markup, "¶" and numbering taken off; "卷" and the file
// number in numerals when there is no such entry, when a file has several entries
// (sections, not volumes) or when only a number is left; "卷首" for file 0 of a
// text of several files.
std::string VolumeName(const std::map<std::string, std::vector<std::string>>& entries, const VolumeFile& file,
                       const std::string& bookTitle, const std::string& readmeTitle, bool onlyFile) {
    if (const auto entry = entries.find(file.name); entry != entries.end() && entry->second.size() == 1) {
        std::string name = TrimWide(WithoutMarkup(entry->second.front()));
        for (const std::string& title : {bookTitle, readmeTitle}) {
            if (!title.empty() && name.starts_with(title)) {
                name = TrimWide(std::string_view(name).substr(title.size()));
                break;
            }
        }
        name = WithoutNumbering(name);
        if (!name.empty() && !IsNumeralText(name)) return name;
    }
    if (file.number == 0 && !onlyFile) return "卷首";
    return "卷" + ChineseNumeral(std::max(file.number, 1u));
}

// The name of the n-th (from 2) volume of a book to bear name: "序（二）".
std::string Distinct(const std::string& name, unsigned n) { return name + "（" + ChineseNumeral(n) + "）"; }

// name cut to what a catalog record holds (kMaxNameUnits UTF-16 units), never
// inside a surrogate pair.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// name without control characters (TAB and ESC included), which would forge what the
// tools print; whether it held any.
bool HasControl(const std::string& name) {
    std::u32string text;
    return DecodeUtf8(name, text) && std::any_of(text.begin(), text.end(), IsControl);
}

std::string CatalogNameOf(const std::string& name) {
    std::u32string text;
    if (!DecodeUtf8(name, text)) return name;
    std::string out;
    std::size_t units = 0;
    for (char32_t c : text) {
        if (IsControl(c)) continue;
        units += c > 0xFFFF ? 2 : 1;
        if (units > kMaxNameUnits) break;
        AppendUtf8(out, c);
    }
    return out;
}

// One edition of one text, as a book is read from it.
struct TextSource {
    const TextFolder* folder = nullptr;
    std::string edition;  // empty: the files on disk
    std::string failure;  // set when the edition cannot be opened
    std::string shown;    // KR1a0002, KR1a0002@WYG
    // One of several folders of one text on disk: labelled by the witness its files
    // name.
    bool copy = false;
    // An edition kept as a subfolder of the text's folder on disk, named by it.
    bool onDisk = false;
};

// The subfolders of a text folder that hold its editions, each as the files of one
// branch (KR3a0005/WYG/KR3a0005_001.txt …), in name order with "master" first;
// empty when the folder holds volume files itself or no such subfolder.
std::vector<std::string> EditionFolders(const TextFolder& text) {
    const std::string prefix = text.number + "_";
    auto holdsVolumes = [&](const fs::path& folder) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.starts_with(prefix) && name.ends_with(".txt")) return true;
        }
        return false;
    };
    std::vector<std::string> editions;
    if (holdsVolumes(text.path)) return editions;
    std::error_code ec;
    for (fs::directory_iterator it(text.path, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        if (name.starts_with('.') || name.starts_with('_') || !it->is_directory(kind) || it->is_symlink(kind)) continue;
        if (holdsVolumes(it->path())) editions.push_back(name);
    }
    std::sort(editions.begin(), editions.end(), [](const std::string& a, const std::string& b) {
        return (a == "master") != (b == "master") ? a == "master" : a < b;
    });
    return editions;
}

// The witness a text file names: "#+PROPERTY: WITNESS X", else the edition of its
// first page break ("<pb:KR3a0005_WYG_001-1a>", "<pb:CK-KZ_KR5i0017_01p001a>");
// empty when it names none.
std::string WitnessOf(const std::vector<std::string>& lines, const std::string& number) {
    constexpr std::string_view kWitness = "#+PROPERTY: WITNESS";
    for (const std::string& line : lines) {
        if (line.starts_with(kWitness)) {
            const std::string witness = TrimWide(std::string_view(line).substr(kWitness.size()));
            if (!witness.empty()) return witness;
        }
    }
    for (const std::string& line : lines) {
        const std::size_t open = line.find("<pb:");
        if (open == std::string::npos) continue;
        const std::size_t close = line.find('>', open);
        std::string_view id = std::string_view(line).substr(open + 4, close == std::string::npos ? 0 : close - open - 4);
        const std::size_t at = id.find(number);
        if (at == std::string_view::npos) return {};
        std::string_view edition = at > 0 ? id.substr(0, at) : id.substr(number.size());
        while (edition.starts_with('_')) edition.remove_prefix(1);
        while (edition.ends_with('_')) edition.remove_suffix(1);
        if (at == 0) edition = edition.substr(0, edition.find('_'));
        const bool plain = !edition.empty() && edition.size() <= 16 &&
                           std::all_of(edition.begin(), edition.end(), [](char c) {
                               return IsDigit(c) || IsLower(c) || (c >= 'A' && c <= 'Z') || c == '-' || c == '@';
                           });
        return plain ? std::string(edition) : std::string();
    }
    return {};
}

// Reads one edition of a text into a book: its volume files in number order, a file
// that cannot be read left out with a report line. Fails (Fault) when the text has no
// file to read or no file could be read; strict fails on the first file left out.
CorpusBook ReadBook(const TextSource& source, const CTextTree& tree, bool labelEdition, bool strict,
                    const std::function<void(CorpusVolume&)>& onVolume, std::vector<std::string>& report,
                    std::vector<std::string>& labelsUsed) {
    const TextFolder& text = *source.folder;
    std::vector<std::string> names;
    if (std::string reason; !tree.List(names, reason)) FailFile(source.shown, reason);
    const std::vector<VolumeFile> files = FindVolumeFiles(names, text.number);
    if (files.empty()) FailFile(source.shown, "holds no text file (" + text.number + "_001.txt …)");
    std::map<std::string, std::vector<std::string>> entries;
    std::string readmeTitle;
    {
        if (std::find(names.begin(), names.end(), kTextReadme) != names.end()) {
            const std::string shown = source.shown + "/" + std::string(kTextReadme);
            try {
                const std::vector<std::string> lines = ReadLines(tree, std::string(kTextReadme), shown);
                entries = OrgFileLinks(lines);
                readmeTitle = ReadmeTitle(lines);
            } catch (const Fault& fault) {
                if (strict) throw;
                report.push_back(fault.message + "; volume names taken from the file numbers");
            }
        }
    }
    CorpusBook book;
    std::string bookTitle;
    std::vector<std::string> warnings;
    CKanripoText parser(warnings);
    std::map<std::string, unsigned> namesUsed;
    std::vector<std::string> volumeNames;
    std::string firstFailure;
    std::string witness;
    for (const VolumeFile& file : files) {
        const std::string shown = source.shown + "/" + file.name;
        CorpusVolume volume;
        try {
            const std::vector<std::string> lines = ReadLines(tree, file.name, shown);
            const std::optional<std::string> title = FileTitle(lines);
            if (!title) FailFile(shown, "has no #+TITLE line");
            if (bookTitle.empty()) bookTitle = *title;
            if (source.copy && witness.empty()) witness = WitnessOf(lines, text.number);
            if (!parser.ParseFile(shown, lines, volume)) {
                warnings.push_back(shown + ": holds no text; skipped");
                continue;
            }
        } catch (const Fault& fault) {
            if (strict) throw;
            if (firstFailure.empty()) firstFailure = fault.message;
            report.push_back(fault.message + "; file left out");
            continue;
        }
        std::string name = VolumeName(entries, file, bookTitle, readmeTitle, files.size() == 1);
        if (HasControl(name) || (book.volumes.empty() && HasControl(bookTitle))) {
            warnings.push_back(shown + ": control characters dropped from the name of its book or volume");
        }
        if (const unsigned n = ++namesUsed[name]; n > 1) name = Distinct(name, n);
        volumeNames.push_back(name);
        book.volumes.push_back(std::move(volume));
    }
    parser.Finish();
    report.insert(report.end(), warnings.begin(), warnings.end());
    if (book.volumes.empty()) {
        FailFile(source.shown, firstFailure.empty() ? "holds no text" : "no file could be read");
    }
    std::string edition = source.edition;
    if (source.copy) {
        // A copy's label: its witness (an edition folder's name), else (or when another
        // copy has that one) its folder.
        if (!source.onDisk) edition = witness;
        if (edition.empty() || std::find(labelsUsed.begin(), labelsUsed.end(), edition) != labelsUsed.end()) {
            edition = (edition.empty() ? "" : edition + " ") + text.shown;
        }
    }
    labelsUsed.push_back(edition);
    std::string name = bookTitle;
    if ((labelEdition || source.copy) && !edition.empty()) name += " 〔" + edition + "〕";
    for (std::size_t v = 0; v < book.volumes.size(); ++v) {
        CorpusVolume& volume = book.volumes[v];
        volume.name = CatalogNameOf(volumeNames[v]);
        for (std::size_t p = 0; p < volume.pages.size(); ++p) {
            CorpusPage& page = volume.pages[p];
            page.title = name + " " + volumeNames[v] + " " + (page.folio.empty() ? std::to_string(p + 1) : page.folio);
        }
        if (onVolume) onVolume(volume);
    }
    book.name = CatalogNameOf(name);
    book.textId = text.number;
    book.edition = edition;
    return book;
}

}  // namespace

std::string ChineseNumeral(unsigned n) {
    constexpr const char* kDigits[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    constexpr const char* kUnits[] = {"千", "百", "十", ""};
    constexpr unsigned kValues[] = {1000, 100, 10, 1};
    std::string out;
    bool zero = false;
    for (std::size_t u = 0; u < 4; ++u) {
        const unsigned digit = n / kValues[u] % 10;
        if (digit == 0) {
            zero = !out.empty();
            continue;
        }
        if (zero) out += "零";
        zero = false;
        // Ten to nineteen read 十, 十一 …; in larger numbers the one is written.
        if (!(u == 2 && digit == 1 && out.empty())) out += kDigits[digit];
        out += kUnits[u];
    }
    return out;
}

bool CheckCorpusLimits(const Corpus& corpus, std::string& reason) {
    std::uint64_t entries = 0;
    std::uint64_t pages = 0;
    for (const CorpusCategory& category : corpus.categories) {
        entries += 1 + category.books.size();
        for (const CorpusBook& book : category.books) {
            entries += book.volumes.size();
            for (const CorpusVolume& volume : book.volumes) pages += volume.pages.size();
        }
    }
    if (entries > kMaxCatalogRecords) {
        reason = "the catalog would need " + Grouped(entries) + " entries, " + Grouped(entries - kMaxCatalogRecords) +
                 " more than the " + Grouped(kMaxCatalogRecords) + " it can hold";
        return false;
    }
    const std::uint64_t maxPages = std::uint64_t{kMaxPacked} + 1;
    if (pages > maxPages) {
        reason = "the texts make " + Grouped(pages) + " pages, " + Grouped(pages - maxPages) + " more than the " +
                 Grouped(maxPages) + " the index can number";
        return false;
    }
    return true;
}

bool CKanripoReader::Read(const std::filesystem::path& folder, Corpus& corpus,
                          const ReadScope& scope) {
    m_reason.clear();
    m_outcome = {};
    try {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) FailFile(folder.string(), "is not a folder");
        std::vector<std::string> report;
        std::map<std::string, std::string> names;
        {
            // KR-Catalog in the source folder, else in the first of its subfolders
            // (in name order) that holds one, as text folders may stand one level down.
            fs::path where = folder;
            std::string prefix;
            if (!fs::exists(fs::symlink_status(folder / kCatalogFolder / kCatalogReadme, ec))) {
                std::vector<fs::path> subfolders;
                for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                    std::error_code kind;
                    if (it->is_directory(kind) && !it->path().filename().string().starts_with('.')) {
                        subfolders.push_back(it->path());
                    }
                }
                std::sort(subfolders.begin(), subfolders.end());
                for (const fs::path& sub : subfolders) {
                    if (fs::exists(fs::symlink_status(sub / kCatalogFolder / kCatalogReadme, ec))) {
                        where = sub;
                        prefix = sub.filename().string() + "/";
                        break;
                    }
                }
            }
            const std::unique_ptr<CTextTree> catalogTree = OpenTextFolder(where / kCatalogFolder);
            const std::string shown = prefix + std::string(kCatalogFolder) + "/" + std::string(kCatalogReadme);
            std::string bytes;
            std::string reason;
            if (fs::exists(fs::symlink_status(where / kCatalogFolder / kCatalogReadme, ec))) {
                const fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
                if (!FolderInside(root, where) || !FolderInside(root, where / kCatalogFolder) ||
                    !catalogTree->Read(std::string(kCatalogReadme), bytes, reason)) {
                    if (m_options.strict) FailFile(shown, reason.empty() ? "leads outside the source folder" : reason);
                    report.push_back(shown + ": " + (reason.empty() ? "leads outside the source folder" : reason) +
                                     "; categories named by their codes");
                } else {
                    names = CatalogNames(SplitLines(bytes, shown));
                }
            }
        }
        const std::vector<TextFolder> texts = FindTextFolders(folder, report, m_outcome.textsLeftOut);
        if (texts.empty()) FailFile(folder.string(), "holds no text folder (named by a KR number, as KR1a0002)");
        if (m_options.strict && !report.empty()) throw Fault{report.front()};

        // Every edition of every text to read, each a book numbered in its category
        // whether or not it can be read, so that a scope numbers books alike on
        // every read.
        std::vector<TextSource> sources;
        const bool allEditions =
            std::find(m_options.editions.begin(), m_options.editions.end(), "all") != m_options.editions.end();
        std::deque<TextFolder> editionFolders;  // editions kept as subfolders, on disk
        for (const TextFolder& text : texts) {
            std::vector<std::string> editions;
            std::string failure;
            if (allEditions) {
                if (!m_options.access.list) {
                    failure = "editions cannot be read here";
                } else if (!m_options.access.list(text.path, editions, failure)) {
                    editions.clear();
                }
                // Branches named with "_" (the repository's "_data") hold no edition.
                std::erase_if(editions, [](const std::string& name) { return name.starts_with('_'); });
                if (editions.empty() && failure.empty()) failure = "no edition among the branches";
            } else {
                editions = m_options.editions;
            }
            if (m_options.editions.empty()) {
                const std::vector<std::string> folders = EditionFolders(text);
                for (const std::string& edition : folders) {
                    editionFolders.push_back({text.number, text.path / edition, text.shown + "/" + edition});
                    TextSource source{&editionFolders.back(), edition, {}, editionFolders.back().shown};
                    source.onDisk = true;
                    source.copy = true;
                    sources.push_back(std::move(source));
                }
                if (!folders.empty()) continue;
            }
            if (editions.empty() && failure.empty()) editions.push_back({});
            if (editions.empty()) {
                sources.push_back({&text, {}, failure, text.shown});
                continue;
            }
            for (const std::string& edition : editions) {
                sources.push_back({&text, edition, {}, edition.empty() ? text.shown : text.shown + "@" + edition});
            }
        }
        const bool labelEditions = allEditions || m_options.editions.size() > 1;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const bool before = i > 0 && sources[i - 1].folder->number == sources[i].folder->number &&
                                sources[i - 1].folder != sources[i].folder;
            const bool after = i + 1 < sources.size() && sources[i + 1].folder->number == sources[i].folder->number &&
                               sources[i + 1].folder != sources[i].folder;
            sources[i].copy = sources[i].onDisk || (sources[i].edition.empty() && (before || after));
        }
        std::map<std::string, std::vector<std::string>> labelsUsed;  // by text number

        Corpus result;
        std::string currentClass;
        std::size_t category = 0;  // in the input
        std::size_t book = 0;      // in its category
        bool categoryKept = false;
        for (std::size_t t = 0; t < sources.size(); ++t) {
            const TextSource& source = sources[t];
            const std::string kind = source.folder->number.substr(0, 4);
            if (kind != currentClass) {
                if (t > 0) ++category;
                book = 0;
                categoryKept = false;
                currentClass = kind;
            } else {
                ++book;
            }
            if (scope.keepBook && !scope.keepBook(category, book)) continue;
            std::function<void(CorpusVolume&)> onVolume;
            if (scope.onVolume) {
                onVolume = [&, category, book](CorpusVolume& volume) { scope.onVolume(category, book, volume); };
            }
            std::vector<std::string> lines;
            std::optional<CorpusBook> read;
            try {
                if (!source.failure.empty()) FailFile(source.shown, source.failure);
                std::unique_ptr<CTextTree> tree;
                if (source.edition.empty() || source.onDisk) {
                    tree = OpenTextFolder(source.folder->path);
                } else {
                    std::string reason;
                    if (m_options.access.open) tree = m_options.access.open(source.folder->path, source.edition, reason);
                    if (!tree) FailFile(source.shown, reason.empty() ? "editions cannot be read here" : reason);
                }
                read = ReadBook(source, *tree, labelEditions, m_options.strict, onVolume, lines,
                                labelsUsed[source.folder->number]);
            } catch (const Fault& fault) {
                if (m_options.strict) throw;
                lines.push_back(fault.message + "; " + source.shown + " left out");
                ++m_outcome.textsLeftOut;
            }
            for (std::string& line : lines) {
                if (line.find("; file left out") != std::string::npos) ++m_outcome.filesLeftOut;
                report.push_back(std::move(line));
            }
            if (!read) continue;
            ++m_outcome.textsRead;
            if (!categoryKept) {
                const auto section = names.find(kind.substr(0, 3));
                const auto named = names.find(kind);
                std::string name = kind;
                if (named != names.end()) {
                    name = section != names.end() ? section->second + " " + named->second : named->second;
                }
                result.categories.push_back({CatalogNameOf(name), {}});
                categoryKept = true;
            }
            result.categories.back().books.push_back(std::move(*read));
        }
        if (result.categories.empty() && !scope.keepBook) {
            throw Fault{report.empty() ? folder.string() + ": no text could be read"
                                       : "no text could be read; the first: " + report.front()};
        }
        result.report = std::move(report);
        corpus = std::move(result);
        return true;
    } catch (const Fault& fault) {
        m_reason = fault.message;
    } catch (const std::bad_alloc&) {
        m_reason = "not enough memory";
    } catch (const std::exception& e) {
        m_reason = std::string("cannot read the texts: ") + e.what();
    } catch (...) {
        m_reason = "cannot read the texts";
    }
    return false;
}

}  // namespace vyn
