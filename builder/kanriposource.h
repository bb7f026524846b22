// Where the files of a Kanseki Repository text come from: its folder on disk, or one
// edition (a branch) of the Git repository that the folder is a clone of.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vyn {

// The largest file a text may hold; larger ones are refused, never read.
constexpr std::uint64_t kMaxTextFileBytes = 256u << 20;

// The files at the top of one text's tree.
class CTextTree {
public:
    virtual ~CTextTree() = default;

    // The names of the files at the top of the tree, in any order: everything but
    // folders, so that what cannot be read (a link out of the tree, a FIFO) is
    // refused by Read with its reason rather than passed over. False with a
    // one-line reason.
    virtual bool List(std::vector<std::string>& names, std::string& reason) const = 0;

    // The bytes of the file name (as List gives it), at most kMaxTextFileBytes.
    // False with a one-line reason that does not repeat the name.
    virtual bool Read(const std::string& name, std::string& bytes, std::string& reason) const = 0;
};

// The files of a text folder on disk. Only regular files are read, checked before
// they are opened (never a FIFO or a device), and a link is followed only where it
// stays inside the folder.
std::unique_ptr<CTextTree> OpenTextFolder(const std::filesystem::path& folder);

// How the editions of a text are read from the Git repository its folder is a clone
// of. Set by a caller that can read Git repositories (vyn-tool); the builder itself
// reads only files on disk.
struct EditionAccess {
    // The tree of branch edition in the repository of folder; nullptr with a one-line
    // reason ("no branch WYG", "not a Git repository").
    std::function<std::unique_ptr<CTextTree>(const std::filesystem::path& folder,
                                             const std::string& edition, std::string& reason)>
        open;
    // The branches of the repository of folder, the default branch first, then the
    // others in name order. False with a one-line reason.
    std::function<bool(const std::filesystem::path& folder, std::vector<std::string>& editions,
                       std::string& reason)>
        list;
};

}  // namespace vyn
