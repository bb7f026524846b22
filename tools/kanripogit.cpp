/*
 * Opens the Git repository of a text folder with libgit2 and serves one branch's top-level files
 * as a CTextTree, or lists the branch names. GitEditionAccess hands out two lambdas, open and
 * list, and both go through OpenRepository, which first needs the process-wide CLibrary to be
 * ready. FindGitDir then walks .git, commondir and the object alternates by hand, so libgit2 never
 * opens anything but folders and regular files. OpenEdition resolves the branch to its commit and
 * tree, reading each object's header before loading it so sizes are bounded. Every failure comes
 * back as a reason string, with memory errors and other exceptions caught in the lambdas.
 */
#include "tools/kanripogit.h"

#include <git2.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace vyn {
namespace {

namespace fs = std::filesystem;

// Commits and trees are loaded whole, as blobs are; no real one comes near this.
constexpr std::uint64_t kMaxObjectBytes = kMaxTextFileBytes;

// libgit2 follows alternates this deep.
constexpr int kMaxAlternateDepth = 5;

// The small files read here before libgit2 (.git, commondir, alternates).
constexpr std::uintmax_t kMaxPointerFileBytes = 64 * 1024;

// Deleter that hands a libgit2 handle to its matching free function, so a GitPtr frees each handle
// exactly once.
template <typename T, void (*Free)(T*)>
struct GitFree {
    void operator()(T* object) const { Free(object); }
};
template <typename T, void (*Free)(T*)>
using GitPtr = std::unique_ptr<T, GitFree<T, Free>>;

using Repository = GitPtr<git_repository, git_repository_free>;
using Odb = GitPtr<git_odb, git_odb_free>;
using Reference = GitPtr<git_reference, git_reference_free>;
using BranchIterator = GitPtr<git_branch_iterator, git_branch_iterator_free>;
using Commit = GitPtr<git_commit, git_commit_free>;
using Tree = GitPtr<git_tree, git_tree_free>;
using Blob = GitPtr<git_blob, git_blob_free>;

// libgit2's message for the last failure on this thread, on one line.
std::string GitMessage() {
    // git_error_last holds the last failure of the calling thread, so this is read right after the
    // call that failed.
    const git_error* error = git_error_last();
    std::string text =
        error && error->message && *error->message ? error->message : "unknown error";
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string Damaged() { return "damaged repository: " + GitMessage(); }

std::string SizeText(std::uint64_t bytes) {
    // Exact multiples of 1 MiB are shown in MiB: 3145728 gives "3 MiB" and 1000 gives "1000
    // bytes". 0 gives "0 MiB".
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr clamps, so a text shorter than the prefix compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// libgit2 for the life of the process. The user's and the system's configuration
// stay unread, so a text reads the same for everyone; the owner check is off, as
// nothing here runs a program the repository's configuration names.
class CLibrary {
public:
    // m_started records that git_libgit2_init succeeded, so shutdown pairs with it even when a
    // later setup step fails. Each config search path is set to the empty string, and owner
    // validation is turned off.
    CLibrary() {
        if (git_libgit2_init() < 0) {
            m_reason = "cannot start libgit2: " + GitMessage();
            return;
        }
        m_started = true;
        for (int level : {GIT_CONFIG_LEVEL_PROGRAMDATA, GIT_CONFIG_LEVEL_SYSTEM,
                          GIT_CONFIG_LEVEL_XDG, GIT_CONFIG_LEVEL_GLOBAL}) {
            if (git_libgit2_opts(GIT_OPT_SET_SEARCH_PATH, level, "") < 0) {
                m_reason = "cannot set up libgit2: " + GitMessage();
                return;
            }
        }
        if (git_libgit2_opts(GIT_OPT_SET_OWNER_VALIDATION, 0) < 0) {
            m_reason = "cannot set up libgit2: " + GitMessage();
            return;
        }
        m_ready = true;
    }
    ~CLibrary() {
        if (m_started) git_libgit2_shutdown();
    }
    CLibrary(const CLibrary&) = delete;
    CLibrary& operator=(const CLibrary&) = delete;

    // reason is written only on failure, and then carries the first setup step that failed.
    bool Ready(std::string& reason) const {
        if (!m_ready) reason = m_reason;
        return m_ready;
    }

private:
    bool m_started = false;
    bool m_ready = false;
    std::string m_reason;
};

const CLibrary& Library() {
    // A function-local static, built once on first call and shut down at process exit.
    static const CLibrary library;
    return library;
}

// How a path is named in a reason: relative to the text folder when inside it.
std::string Shown(const fs::path& path, const fs::path& folder) {
    // With folder /t, /t/.git/HEAD is shown as .git/HEAD. A path outside the folder, or one with
    // no relative form, is shown whole.
    fs::path relative = path.lexically_relative(folder);
    if (relative.empty() || StartsWith(relative.native(), "..")) return path.string();
    return relative.string();
}

// The first line of a small regular file, without its line end.
bool ReadFirstLine(const fs::path& path, std::string& line) {
    std::error_code ec;
    // The size is checked before opening, so a large file is never read. An empty file fails at
    // getline.
    std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMaxPointerFileBytes) return false;
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (!in || !std::getline(in, text)) return false;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    line = std::move(text);
    return true;
}

// libgit2 opens a repository's files without looking at their type first, and
// opening a FIFO blocks until a writer comes. So every entry under dir must be a
// folder, a regular file, or a link to a regular file (a link to a folder could lead
// anywhere).
bool CheckEntries(const fs::path& dir, const fs::path& folder, std::string& reason) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        reason = "damaged repository: " + Shown(dir, folder) + " is not a folder";
        return false;
    }
    fs::recursive_directory_iterator it(dir, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        // symlink_status looks at the entry itself, not what it points to. A link passes only when
        // its target is a regular file, so links to folders, sockets or FIFOs are refused.
        fs::file_status status = entry.symlink_status(ec);
        if (ec) break;
        if (fs::is_directory(status) || fs::is_regular_file(status)) continue;
        if (fs::is_symlink(status) && fs::is_regular_file(fs::status(entry.path(), ec)) && !ec)
            continue;
        reason = "damaged repository: " + Shown(entry.path(), folder) + " is not a regular file";
        return false;
    }
    // An iteration or status error stops the loop and is reported here, with the folder it came
    // from.
    if (ec) {
        reason = "damaged repository: cannot read " + Shown(dir, folder) + ": " + ec.message();
        return false;
    }
    return true;
}

// Checks an object folder (unless checked already) and, as libgit2 would follow them,
// its alternates.
bool CheckObjects(const fs::path& objects, const fs::path& folder, bool checked, int depth,
                  std::set<fs::path>& seen, std::string& reason) {
    std::error_code ec;
    // The canonical path is the key in seen, so a cycle of alternates, or two names for one
    // folder, is checked only once.
    fs::path key = fs::weakly_canonical(objects, ec);
    if (ec) key = objects;
    if (!seen.insert(key).second) return true;
    // checked skips the entry walk when the caller's check of the Git folder already covered this
    // object folder.
    if (!checked && !CheckEntries(objects, folder, reason)) return false;
    if (depth >= kMaxAlternateDepth) return true;
    fs::path alternates = objects / "info" / "alternates";
    if (!fs::exists(fs::symlink_status(alternates, ec))) return true;
    std::ifstream in(alternates, std::ios::binary);
    std::string line;
    std::uintmax_t read = 0;
    while (std::getline(in, line)) {
        read += line.size() + 1;
        // Bytes are counted with their line ends, and reading stops after kMaxPointerFileBytes.
        if (read > kMaxPointerFileBytes) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // A relative alternate is taken against this object folder.
        fs::path other = fs::path(line).is_absolute() ? fs::path(line) : objects / line;
        if (!fs::exists(other, ec)) continue;  // libgit2 skips a missing alternate too
        if (!CheckObjects(other, folder, false, depth + 1, seen, reason)) return false;
    }
    return true;
}

// The Git folder of a text folder: folder/.git, the folder a .git file names
// ("gitdir: PATH"), or folder itself when it is a bare repository. Checked entry by
// entry before libgit2 sees it.
bool FindGitDir(const fs::path& folder, fs::path& gitDir, std::string& reason) {
    std::error_code ec;
    fs::path dotGit = folder / ".git";
    fs::file_status dotGitStatus = fs::status(dotGit, ec);
    fs::path found;
    if (fs::is_directory(dotGitStatus)) {
        found = dotGit;
    } else if (fs::is_regular_file(dotGitStatus)) {
        std::string line;
        constexpr std::string_view kPrefix = "gitdir: ";
        // The .git file's first line must be "gitdir: " followed by a non-empty path. A relative
        // path is taken against the text folder.
        if (!ReadFirstLine(dotGit, line) || !StartsWith(line, kPrefix) ||
            line.size() == kPrefix.size()) {
            reason = "not a Git repository";
            return false;
        }
        fs::path target(line.substr(kPrefix.size()));
        found = target.is_absolute() ? target : folder / target;
    } else if (fs::is_regular_file(fs::status(folder / "HEAD", ec)) &&
               fs::is_directory(fs::status(folder / "objects", ec))) {
        found = folder;
    } else {
        reason = "not a Git repository";
        return false;
    }
    if (!fs::is_directory(found, ec)) {
        reason = "not a Git repository";
        return false;
    }
    if (!CheckEntries(found, folder, reason)) return false;

    // A linked worktree keeps its objects and branches in the common folder.
    fs::path common = found;
    // A relative commondir path is taken against the Git folder. The common folder is checked too,
    // as libgit2 reads objects and branches from it.
    if (fs::exists(fs::symlink_status(found / "commondir", ec))) {
        std::string line;
        if (!ReadFirstLine(found / "commondir", line) || line.empty()) {
            reason =
                "damaged repository: " + Shown(found / "commondir", folder) + " names no folder";
            return false;
        }
        common = fs::path(line).is_absolute() ? fs::path(line) : found / line;
        if (!CheckEntries(common, folder, reason)) return false;
    }
    std::set<fs::path> seen;
    if (fs::is_directory(common / "objects", ec) &&
        !CheckObjects(common / "objects", folder, common == found, 0, seen, reason)) {
        return false;
    }
    gitDir = std::move(found);
    return true;
}

bool OpenRepository(const fs::path& folder, Repository& repo, Odb& odb, std::string& reason) {
    if (!Library().Ready(reason)) return false;
    fs::path gitDir;
    if (!FindGitDir(folder, gitDir, reason)) return false;
    git_repository* rawRepo = nullptr;
    // No search upwards: a text folder inside some other repository is not that one.
    int error =
        git_repository_open_ext(&rawRepo, gitDir.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr);
    // The handle is wrapped before the error test, so whatever libgit2 gave back is freed on every
    // path.
    Repository opened(rawRepo);
    // GIT_ENOTFOUND reads as not a repository; any other error reads as damage.
    if (error == GIT_ENOTFOUND) {
        reason = "not a Git repository";
        return false;
    }
    if (error < 0) {
        reason = Damaged();
        return false;
    }
    git_odb* rawOdb = nullptr;
    error = git_repository_odb(&rawOdb, opened.get());
    Odb objects(rawOdb);
    if (error < 0) {
        reason = Damaged();
        return false;
    }
    repo = std::move(opened);
    odb = std::move(objects);
    return true;
}

// The branch names, as GitEditionAccess's list gives them.
bool ListBranches(git_repository* repo, std::vector<std::string>& editions, std::string& reason) {
    git_branch_iterator* rawIt = nullptr;
    if (git_branch_iterator_new(&rawIt, repo, GIT_BRANCH_ALL) < 0) {
        reason = Damaged();
        return false;
    }
    BranchIterator it(rawIt);
    constexpr std::string_view kLocal = "refs/heads/";
    constexpr std::string_view kOrigin = "refs/remotes/origin/";
    std::set<std::string> names;
    for (;;) {
        git_reference* rawRef = nullptr;
        git_branch_t type;
        int error = git_branch_next(&rawRef, &type, it.get());
        Reference ref(rawRef);
        if (error == GIT_ITEROVER) break;
        if (error < 0) {
            reason = Damaged();
            return false;
        }
        // Local branches lose refs/heads/. Of remote branches, only origin's count, and
        // origin/HEAD is skipped. The set removes duplicates and sorts the names.
        std::string_view name = git_reference_name(ref.get());
        if (StartsWith(name, kLocal)) {
            names.emplace(name.substr(kLocal.size()));
        } else if (StartsWith(name, kOrigin) && name.substr(kOrigin.size()) != "HEAD") {
            names.emplace(name.substr(kOrigin.size()));
        }
    }

    std::string defaultName;
    git_reference* rawHead = nullptr;
    int error = git_reference_lookup(&rawHead, repo, "HEAD");
    Reference head(rawHead);
    // A missing HEAD is tolerated; the list then just has no default first.
    if (error < 0 && error != GIT_ENOTFOUND) {
        reason = Damaged();
        return false;
    }
    // The default is HEAD's local branch, put first. With local main and draft, origin/print, and
    // HEAD on main, the result is main, draft, print.
    if (error == 0 && git_reference_type(head.get()) == GIT_REFERENCE_SYMBOLIC) {
        std::string_view target = git_reference_symbolic_target(head.get());
        if (StartsWith(target, kLocal) && names.count(std::string(target.substr(kLocal.size())))) {
            defaultName = target.substr(kLocal.size());
        }
    }

    std::vector<std::string> ordered;
    if (!defaultName.empty()) ordered.push_back(defaultName);
    for (const std::string& name : names) {
        if (name != defaultName) ordered.push_back(name);
    }
    editions = std::move(ordered);
    return true;
}

// The type and size of an object, without loading it.
bool ReadHeader(git_odb* odb, const git_oid* id, git_object_t& type, std::uint64_t& bytes,
                std::string& reason) {
    std::size_t size = 0;
    git_object_t found = GIT_OBJECT_INVALID;
    if (git_odb_read_header(&size, &found, odb, id) < 0) {
        reason = Damaged();
        return false;
    }
    type = found;
    bytes = size;
    return true;
}

// A tree entry that is a file of the text: a blob, plain or executable, with a plain
// name.
bool IsTextFile(const git_tree_entry* entry) {
    git_filemode_t mode = git_tree_entry_filemode(entry);
    // Links, submodules and subtrees are left out, so only top-level blobs count as text files.
    if (mode != GIT_FILEMODE_BLOB && mode != GIT_FILEMODE_BLOB_EXECUTABLE) return false;
    std::string_view name = git_tree_entry_name(entry);
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// One commit's tree with the repository it belongs to; one thread at a time.
class CGitTree final : public CTextTree {
public:
    CGitTree(Repository repo, Odb odb, Tree tree, std::uint64_t maxFileBytes)
        : m_repo(std::move(repo)),
          m_odb(std::move(odb)),
          m_tree(std::move(tree)),
          m_maxFileBytes(maxFileBytes) {}

    // Lists only the top-level blobs that IsTextFile accepts, in the tree's own order. names is
    // replaced only on success.
    bool List(std::vector<std::string>& names, std::string& reason) const override {
        try {
            std::vector<std::string> found;
            std::size_t count = git_tree_entrycount(m_tree.get());
            for (std::size_t i = 0; i < count; ++i) {
                const git_tree_entry* entry = git_tree_entry_byindex(m_tree.get(), i);
                if (entry && IsTextFile(entry)) found.emplace_back(git_tree_entry_name(entry));
            }
            names = std::move(found);
            return true;
        } catch (const std::bad_alloc&) {
            reason = "out of memory";
            return false;
        }
    }

    bool Read(const std::string& name, std::string& bytes, std::string& reason) const override {
        try {
            // A name holding NUL is refused outright, since c_str() would cut it short and look up
            // some other file.
            const git_tree_entry* entry = name.find('\0') == std::string::npos
                                              ? git_tree_entry_byname(m_tree.get(), name.c_str())
                                              : nullptr;
            if (!entry) {
                reason = "no such file";
                return false;
            }
            if (!IsTextFile(entry)) {
                reason = "not a regular file";
                return false;
            }
            const git_oid* id = git_tree_entry_id(entry);
            git_object_t type = GIT_OBJECT_INVALID;
            std::uint64_t size = 0;
            if (!ReadHeader(m_odb.get(), id, type, size, reason)) return false;
            if (type != GIT_OBJECT_BLOB) {
                reason = "damaged repository: the file's object is not a blob";
                return false;
            }
            // The size comes from the header, so an oversized blob is refused before it is loaded.
            if (size > m_maxFileBytes) {
                reason = "larger than " + SizeText(m_maxFileBytes);
                return false;
            }
            git_blob* rawBlob = nullptr;
            int error = git_blob_lookup(&rawBlob, m_repo.get(), id);
            Blob blob(rawBlob);
            if (error < 0) {
                reason = Damaged();
                return false;
            }
            git_object_size_t loaded = git_blob_rawsize(blob.get());
            const void* data = git_blob_rawcontent(blob.get());
            // The loaded blob must have exactly the size its header claimed, and a non-empty blob
            // must have content.
            if (loaded > m_maxFileBytes || loaded != size || (loaded > 0 && !data)) {
                reason = "damaged repository: the file's size is not the one its object claims";
                return false;
            }
            bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(loaded));
            return true;
        } catch (const std::bad_alloc&) {
            reason = "out of memory";
            return false;
        }
    }

private:
    Repository m_repo;
    Odb m_odb;
    Tree m_tree;
    std::uint64_t m_maxFileBytes;
};

// The branch reference of edition: local first, then origin's.
bool FindBranch(git_repository* repo, const std::string& edition, Reference& branch,
                std::string& reason) {
    for (const char* prefix : {"refs/heads/", "refs/remotes/origin/"}) {
        git_reference* rawRef = nullptr;
        // Local branches are looked up first, then origin's, so a local branch hides the remote
        // branch of the same name.
        int error = git_reference_lookup(&rawRef, repo, (prefix + edition).c_str());
        Reference ref(rawRef);
        if (error == 0) {
            branch = std::move(ref);
            return true;
        }
        if (error != GIT_ENOTFOUND) {
            reason = Damaged();
            return false;
        }
    }
    reason = "no branch " + edition;
    std::vector<std::string> editions;
    std::string ignored;
    // A failure to list the branches only drops the suggestion list, giving for example "no branch
    // x (branches: main, draft)".
    if (ListBranches(repo, editions, ignored)) {
        if (editions.empty()) {
            reason += " (no branches)";
        } else {
            reason += " (branches: ";
            for (std::size_t i = 0; i < editions.size(); ++i)
                reason += (i ? ", " : "") + editions[i];
            reason += ")";
        }
    }
    return false;
}

std::unique_ptr<CTextTree> OpenEdition(const fs::path& folder, const std::string& edition,
                                       std::uint64_t maxFileBytes, std::string& reason) {
    int valid = 0;
    // The edition must be a valid branch name with no NUL before the repository is even opened.
    if (edition.find('\0') != std::string::npos ||
        git_branch_name_is_valid(&valid, edition.c_str()) < 0 || !valid) {
        reason = "not a branch name: \"" + edition + "\"";
        return nullptr;
    }
    Repository repo;
    Odb odb;
    if (!OpenRepository(folder, repo, odb, reason)) return nullptr;
    Reference branch;
    if (!FindBranch(repo.get(), edition, branch, reason)) return nullptr;

    git_reference* rawResolved = nullptr;
    // Resolving follows symbolic references down to a direct one, whose target is the commit id.
    int error = git_reference_resolve(&rawResolved, branch.get());
    Reference resolved(rawResolved);
    const git_oid* commitId = error < 0 ? nullptr : git_reference_target(resolved.get());
    if (!commitId) {
        reason = Damaged();
        return nullptr;
    }
    git_object_t type = GIT_OBJECT_INVALID;
    std::uint64_t size = 0;
    if (!ReadHeader(odb.get(), commitId, type, size, reason)) return nullptr;
    // Commit and tree headers are checked against kMaxObjectBytes before each object is looked up
    // and loaded.
    if (type != GIT_OBJECT_COMMIT || size > kMaxObjectBytes) {
        reason = "damaged repository: branch " + edition + " does not lead to a commit";
        return nullptr;
    }
    git_commit* rawCommit = nullptr;
    error = git_commit_lookup(&rawCommit, repo.get(), commitId);
    Commit commit(rawCommit);
    if (error < 0) {
        reason = Damaged();
        return nullptr;
    }
    const git_oid* treeId = git_commit_tree_id(commit.get());
    if (!ReadHeader(odb.get(), treeId, type, size, reason)) return nullptr;
    if (type != GIT_OBJECT_TREE || size > kMaxObjectBytes) {
        reason = "damaged repository: the commit of branch " + edition + " has no usable tree";
        return nullptr;
    }
    git_tree* rawTree = nullptr;
    error = git_tree_lookup(&rawTree, repo.get(), treeId);
    Tree tree(rawTree);
    if (error < 0) {
        reason = Damaged();
        return nullptr;
    }
    // The repository, object database and tree move into CGitTree and are freed with it. The
    // commit and references are freed on return.
    return std::make_unique<CGitTree>(std::move(repo), std::move(odb), std::move(tree),
                                      maxFileBytes);
}

}  // namespace

EditionAccess GitEditionAccess(std::uint64_t maxFileBytes) {
    // Starts libgit2 as the access is built; a setup failure surfaces later through Ready as each
    // call's reason.
    Library();
    EditionAccess access;
    access.open = [maxFileBytes](const fs::path& folder, const std::string& edition,
                                 std::string& reason) -> std::unique_ptr<CTextTree> {
        // Memory errors and other standard exceptions become the reason, and open returns null.
        try {
            return OpenEdition(folder, edition, maxFileBytes, reason);
        } catch (const std::bad_alloc&) {
            reason = "out of memory";
        } catch (const std::exception& e) {
            reason = e.what();
        }
        return nullptr;
    };
    access.list = [](const fs::path& folder, std::vector<std::string>& editions,
                     std::string& reason) {
        try {
            Repository repo;
            Odb odb;
            return OpenRepository(folder, repo, odb, reason) &&
                   ListBranches(repo.get(), editions, reason);
        } catch (const std::bad_alloc&) {
            reason = "out of memory";
        } catch (const std::exception& e) {
            reason = e.what();
        }
        return false;
    };
    return access;
}

}  // namespace vyn
