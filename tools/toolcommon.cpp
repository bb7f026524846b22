/*
 * Implements the helpers shared by vyn-tool's commands: messages to stderr, parsing one command's
 * options, turning UTF-8 words into UTF-16 text, and resolving what --data names. ReadDataArgument
 * underlies both OneDataFolder and OpenData, and each decides from the library's member count
 * whether to read one data folder or several. FindFolder picks a member by folder name and
 * complains itself when none matches. ReadRefinement and ParsePart read values from an Options, so
 * Options::Parse must run before them.
 */
#include "tools/toolcommon.h"

#include <charconv>
#include <cstdio>

#include "encoding/utf.h"
#include "index/datageneration.h"
#include "index/index.h"
#include "index/library.h"
#include "tools/usage.h"

namespace vyn::tool {

int Usage(const std::string& problem) {
    std::fprintf(stderr, "vyn-tool: %s\n%s", problem.c_str(), kUsage);
    return kExitError;
}

void Complain(const std::string& message) {
    std::fprintf(stderr, "vyn-tool: %s\n", message.c_str());
}

std::filesystem::path ProgramDir(const char* argv0) {
    std::error_code error;
    // /proc/self/exe names the real binary even when it was started through a symlink or a PATH
    // lookup. When it cannot be read, argv0's folder is used instead, and that is empty for a bare
    // program name.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && self.has_parent_path()) return self.parent_path();
    return std::filesystem::path(argv0).parent_path();
}

bool Options::Parse(int argc, char** argv, int first, const std::vector<std::string_view>& valued,
                    const std::vector<std::string_view>& flags, std::string& problem,
                    const std::vector<std::string_view>& repeatable) {
    // A linear scan, which is enough for the few options one command takes.
    auto has = [](const std::vector<std::string_view>& list, std::string_view arg) {
        for (auto k : list) {
            if (k == arg) return true;
        }
        return false;
    };
    bool onlyPositional = false;
    for (int i = first; i < argc; ++i) {
        std::string_view arg = argv[i];
        // This is tested before "--", so after the first "--" a second "--" is positional too. A
        // single "-" or "-x" is also positional.
        if (onlyPositional || !arg.starts_with("--")) {
            m_positional.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyPositional = true;
            continue;
        }
        if (has(flags, arg)) {
            // emplace fails for a key already present, which is how a repeated flag is detected.
            if (!m_flags.emplace(std::string(arg), true).second) {
                problem = std::string(arg) + " given twice";
                return false;
            }
            continue;
        }
        if (!has(valued, arg)) {
            problem = "unknown option " + std::string(arg);
            return false;
        }
        // The next argument is always taken as the value, even when it starts with "--": "--near
        // --exclude" gives --near the value "--exclude".
        if (i + 1 >= argc) {
            problem = std::string(arg) + " needs a value";
            return false;
        }
        if (has(repeatable, arg)) {
            // Every value is kept in m_repeated, and m_values is overwritten each time, so Text
            // yields the last one: "--x a --x b" gives Texts {"a", "b"} and Text "b".
            m_repeated[std::string(arg)].emplace_back(argv[i + 1]);
            m_values[std::string(arg)] = argv[++i];
            continue;
        }
        // emplace keeps the first value and reports a second occurrence as a duplicate.
        if (!m_values.emplace(std::string(arg), argv[++i]).second) {
            problem = std::string(arg) + " given twice";
            return false;
        }
    }
    return true;
}

std::optional<std::string> Options::Text(const std::string& name) const {
    auto it = m_values.find(name);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> Options::Texts(const std::string& name) const {
    auto it = m_repeated.find(name);
    return it == m_repeated.end() ? std::vector<std::string>() : it->second;
}

std::optional<std::uint32_t> Options::Number(const std::string& name) const {
    auto text = Text(name);
    if (!text || text->empty()) return std::nullopt;
    std::uint32_t value = 0;
    // from_chars rejects a sign, leading spaces and overflow ("4294967296" gives
    // result_out_of_range). The end check rejects trailing text, so "12x" yields nullopt.
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

bool JoinedText(const std::vector<std::string>& words, std::u16string& text) {
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Words are joined by exactly one space: {"a", "b"} becomes "a b", and a single word is
        // not changed.
        if (i > 0) joined += ' ';
        joined += words[i];
    }
    return Utf8ToUtf16(joined, text);
}

bool ParsePart(const std::optional<std::string>& name, SearchScope& part) {
    if (!name || *name == "whole") {
        part = SearchScope::kWhole;
    } else if (*name == "main") {
        part = SearchScope::kMain;
    } else if (*name == "notes") {
        part = SearchScope::kNotes;
    } else {
        return false;
    }
    return true;
}

DataArgument ReadDataArgument(const std::string& data) {
    DataArgument argument;
    argument.folder = data;
    argument.members = LibraryMembers(data);
    // A library of exactly one member is read as that member's folder.
    if (argument.members.size() == 1) argument.folder = argument.members.front().string();
    return argument;
}

std::string FolderName(const std::filesystem::path& member) { return member.filename().string(); }

std::u16string FolderNameText(const std::filesystem::path& member) {
    const std::string name = FolderName(member);
    std::u16string text;
    if (Utf8ToUtf16(name, text)) return text;
    text.clear();
    // In this fallback, ASCII bytes are kept and each other byte becomes its own U+FFFD, so an
    // invalid two-byte sequence yields two replacement characters.
    for (unsigned char c : name) text.push_back(c < 0x80 ? c : u'\uFFFD');
    return text;
}

namespace {

// "001 to 012": the first and the last of a library's data folders, in name order.
std::string FolderRange(const std::vector<std::filesystem::path>& folders) {
    if (folders.empty()) return "none";
    if (folders.size() == 1) return FolderName(folders.front());
    return FolderName(folders.front()) + " to " + FolderName(folders.back());
}

}  // namespace

std::size_t FindFolder(const std::string& data, const std::vector<std::filesystem::path>& folders,
                       const std::string& name) {
    // The first member whose filename matches exactly is returned. folders.size() serves as the
    // not-found result.
    for (std::size_t m = 0; m < folders.size(); ++m) {
        if (FolderName(folders[m]) == name) return m;
    }
    Complain("the library " + data + " has no data folder " + name + " (its data folders: " +
             FolderRange(folders) + ")");
    return folders.size();
}

bool OneDataFolder(const Options& options, std::string& folder) {
    const std::string data = options.Text("--data").value_or("");
    const auto name = options.Text("--folder");
    const DataArgument argument = ReadDataArgument(data);
    if (!name) {
        // Without --folder, only a library of several members is ambiguous. A data folder, or a
        // library of one member, uses argument.folder.
        if (argument.Several()) {
            Complain(data + " is a library of " + std::to_string(argument.members.size()) +
                     " data folders: name one with --folder NAME (" + FolderRange(argument.members) + ")");
            return false;
        }
        folder = argument.folder;
        return true;
    }
    if (!argument.IsLibrary()) {
        Complain("--folder names a data folder of a library, and " + data + " is no library");
        return false;
    }
    const std::size_t m = FindFolder(data, argument.members, *name);
    if (m == argument.members.size()) return false;
    folder = argument.members[m].string();
    return true;
}

int WriteOut(const std::string& out) {
    // The flush is checked as well, so a failure of buffered output is reported here with
    // kExitError rather than lost at exit.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        Complain("cannot write to stdout");
        return kExitError;
    }
    return 0;
}

bool OpenData(CIndex& index, const std::string& data, IndexScope scope, std::vector<std::string>* names) {
    if (names) names->clear();
    const DataArgument argument = ReadDataArgument(data);
    // A single folder is opened by its base name. Several members are opened together through a
    // data generation.
    if (!argument.Several()) return index.Open(argument.folder, kIndexBaseName, scope);
    CDataGeneration generation;
    generation.Open(data);  // a failure fails the index's open, which says so
    if (names) {
        for (const auto& member : generation.Members()) names->push_back(FolderName(member->Folder()));
    }
    return index.Open(generation, scope);
}

bool ReadRefinement(const Options& options, SearchRefinement& refinement, std::string& problem) {
    refinement = {};
    // Text is tested first, so an absent --near is no error, while a present value that is not a
    // number in range fails.
    if (options.Text("--near")) {
        const auto near = options.Number("--near");
        if (!near || *near < 1 || *near > SearchRefinement::kMaxNear) {
            problem = "--near is a number of characters, 1 to 999";
            return false;
        }
        refinement.near = *near;
    }
    if (const auto longer = options.Text("--exclude")) {
        // Wrapping the value in a one-word vector makes JoinedText only convert it. An empty value
        // is also rejected, so --exclude "" fails.
        if (!JoinedText({*longer}, refinement.exclude) || refinement.exclude.empty()) {
            problem = "--exclude needs a word in UTF-8";
            return false;
        }
    }
    return true;
}

}  // namespace vyn::tool
