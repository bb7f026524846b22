// The editions of a text read from the branches of its Git repository: repositories
// made by the edition script and the git command, some of them broken on purpose.
#include "tools/kanripogit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/filetree.h"
#include "support/tempdir.h"

namespace vyn {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::Files;
using test::TempDir;

// Wraps text in single quotes for the shell, turning each embedded quote into '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s' and any other byte, tabs and newlines included, passes
// through literally.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
std::string Quote(const fs::path& path) { return Quote(path.string()); }

// Runs a shell command and gives its output without the last line end; a command
// that fails fails the test. git reads no configuration of the user or the system
// and commits with fixed names and dates.
std::string Sh(const std::string& command) {
    // The lambda runs once per process, before the first popen, and every later child shell
    // inherits what it sets; unsetting the GIT_* location variables keeps an inherited environment
    // from sending git -C to some other repository or object store.
    static const bool prepared = [] {
        for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE",
                                 "GIT_OBJECT_DIRECTORY", "GIT_ALTERNATE_OBJECT_DIRECTORIES"}) {
            unsetenv(name);
        }
        // No system or global configuration is read, so the user's settings cannot change what the
        // tests see.
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
        // Fixed names, e-mail and date for author and committer make each commit's id the same on
        // every run, which EditionScriptMakesTheSameCommitsEachTime depends on.
        for (const char* role : {"AUTHOR", "COMMITTER"}) {
            setenv(("GIT_" + std::string(role) + "_NAME").c_str(), "test", 1);
            setenv(("GIT_" + std::string(role) + "_EMAIL").c_str(), "test@localhost", 1);
            setenv(("GIT_" + std::string(role) + "_DATE").c_str(), "946684800 +0000", 1);
        }
        return true;
    }();
    (void)prepared;
    std::string out;
    // popen runs the command through /bin/sh, and its output is read in 4096-byte chunks until
    // fread returns 0.
    FILE* pipe = popen(command.c_str(), "r");
    // A command that cannot be started is a nonfatal failure, and the caller carries on with empty
    // output.
    if (!pipe) {
        ADD_FAILURE() << "cannot run: " << command;
        return out;
    }
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    // pclose gives the wait status, and anything but 0 (a nonzero exit or a signal) fails the
    // test.
    int status = pclose(pipe);
    EXPECT_EQ(status, 0) << command;
    // Only one final newline is dropped, so "abc\n" gives "abc" and the inner line ends of a
    // longer output stay.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::string Git(const fs::path& repo, const std::string& args) {
    return Sh("git -C " + Quote(repo) + " " + args);
}

// Runs the edition script: a repository of src's folders, one branch each.
void MakeEditionRepo(const fs::path& src, const fs::path& out) {
    // VYN_EDITION_SCRIPT is the script's path, given at build time and run with bash.
    Sh("bash " + Quote(std::string(VYN_EDITION_SCRIPT)) + " " + Quote(src) + " " + Quote(out));
}

// A small text in three editions, each a folder named by its branch.
const Files kEditionFiles = {
    {"master/KR1a0001_000.txt", "#+TITLE: 周易\n"},
    {"master/KR1a0001_001.txt", "<pb:KR1a0001_WYG_001-1a>¶\n乾元亨利貞¶\n"},
    {"master/Readme.org", "#+TITLE: master\n"},
    {"master/notes/inside.txt", "a file of a subfolder\n"},
    {"WYG/KR1a0001_001.txt", "四庫全書本\r\n"},
    {"WYG/empty.txt", ""},
    {"WYG/run.sh", "#!/bin/sh\n"},
    {"SBCK/KR1a0001_001.txt", "\0\xff\xfe bytes as they are\n"s},
    {"SBCK/Readme.org", "#+TITLE: SBCK\n"},
};

// The files a branch must list: those at the top of its folder.
std::map<std::string, Files> ExpectedEditions() {
    // Each path is split at its first slash into branch and name, and names that still hold a
    // slash are skipped: "master/notes/inside.txt" gives "notes/inside.txt" and is left out, while
    // "WYG/empty.txt" gives editions["WYG"]["empty.txt"] = "".
    std::map<std::string, Files> editions;
    for (const auto& [path, bytes] : kEditionFiles) {
        std::size_t slash = path.find('/');
        std::string name = path.substr(slash + 1);
        if (name.find('/') == std::string::npos) editions[path.substr(0, slash)][name] = bytes;
    }
    return editions;
}

// The editions' folders under root/editions (master with a link beside its files and
// WYG's run.sh executable) and their repository root/repo.
fs::path MakeTextRepo(const fs::path& root) {
    // The link and the exec bit are added after the tree is written and before the script runs, so
    // the repository records them; link.txt is not in kEditionFiles, so the expected editions do
    // not list it.
    test::WriteTree(root / "editions", kEditionFiles);
    fs::create_symlink("Readme.org", root / "editions/master/link.txt");
    fs::permissions(root / "editions/WYG/run.sh", fs::perms::owner_exec, fs::perm_options::add);
    MakeEditionRepo(root / "editions", root / "repo");
    return root / "repo";
}

// Every file of branch edition, by name; false with the first reason.
bool ReadEdition(const EditionAccess& access, const fs::path& folder, const std::string& edition,
                 Files& files, std::string& reason) {
    // open gives null and fills reason when the folder or branch cannot be used.
    std::unique_ptr<CTextTree> tree = access.open(folder, edition, reason);
    if (!tree) return false;
    std::vector<std::string> names;
    if (!tree->List(names, reason)) return false;
    // files is cleared only after List succeeds, so a failed open or List leaves the caller's map
    // as it was.
    files.clear();
    for (const std::string& name : names) {
        std::string bytes;
        if (!tree->Read(name, bytes, reason)) return false;
        // A name that List gives twice fails the read, since emplace keeps the first bytes and
        // reports false.
        if (!files.emplace(name, bytes).second) {
            reason = "listed twice: " + name;
            return false;
        }
    }
    return true;
}

// The object file of a loose object.
fs::path ObjectFile(const fs::path& repo, const std::string& id) {
    // A loose object lies under .git/objects in a folder named by the first two hex digits of its
    // id, with the other 38 as the file name; this only fits a repository with a .git folder.
    return repo / ".git/objects" / id.substr(0, 2) / id.substr(2);
}

void MakeFifo(const fs::path& path) {
    // mkfifo fails on a path that exists, so the file it replaces is removed first.
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
}

void CutTo(const fs::path& path, std::uintmax_t size) {
    // Owner write is added first because the file may be read-only, and resize_file needs to write
    // to it.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    fs::resize_file(path, size);
}

// The only pack of repo, after packing every object into it.
fs::path PackAll(const fs::path& repo, const std::string& suffix) {
    // repack -a -d puts every object into one new pack and deletes the loose objects and the old
    // packs, so the only .pack (or .idx) file left is the one wanted.
    Git(repo, "repack -q -a -d");
    for (const auto& entry : fs::directory_iterator(repo / ".git/objects/pack")) {
        if (entry.path().extension() == suffix) return entry.path();
    }
    ADD_FAILURE() << "no pack in " << repo;
    return {};
}

// A branch whose commit holds exactly the tree entries given ("MODE TYPE ID\tNAME"
// lines, as git mktree reads them).
void CommitTree(const fs::path& repo, const std::string& branch, const std::string& entries) {
    // printf '%s' passes the entries without adding a newline, and --missing lets mktree take
    // entries, such as the submodule's commit, without checking the objects they name.
    std::string tree =
        Sh("printf '%s' " + Quote(entries) + " | git -C " + Quote(repo) + " mktree --missing");
    // commit-tree reads no message from standard input because of </dev/null, and its commit gets
    // the fixed author and date set up in Sh.
    std::string commit = Git(repo, "commit-tree -m " + branch + " " + tree + " </dev/null");
    // update-ref moves the branch to the new commit without touching the work tree or the index.
    Git(repo, "update-ref refs/heads/" + branch + " " + commit);
}

// printf '%s' stores the bytes with no newline added, and hash-object -w writes the blob and
// prints its id; because the bytes pass through shell quoting they cannot hold a NUL.
std::string StoreBlob(const fs::path& repo, const std::string& bytes) {
    return Sh("printf '%s' " + Quote(bytes) + " | git -C " + Quote(repo) +
              " hash-object -w --stdin");
}

TEST(KanripoGitTest, EachBranchReadsBackItsFolder) {
    TempDir dir;
    const fs::path repo = MakeTextRepo(dir.path());
    Sh("git clone -q " + Quote(repo) + " " + Quote(dir / "clone"));
    Sh("git clone -q --bare " + Quote(repo) + " " + Quote(dir / "bare.git"));
    // A linked worktree has a .git file instead of a folder, and that file points into the main
    // repository's Git folder.
    Git(repo, "worktree add -q " + Quote(dir / "worktree") + " SBCK");
    const struct {
        const char* name;
        fs::path folder;
    } repos[] = {
        {"the repository, every branch local", repo},
        {"a clone, branches of origin but master", dir / "clone"},
        {"a bare clone", dir / "bare.git"},
        {"a linked worktree (a .git file)", dir / "worktree"},
    };
    // Every layout is read for every branch, each checked against the top-level files of its
    // folder.
    const EditionAccess access = GitEditionAccess();
    for (const auto& r : repos) {
        for (const auto& [edition, expected] : ExpectedEditions()) {
            SCOPED_TRACE(std::string(r.name) + ", " + edition);
            Files files;
            std::string reason;
            ASSERT_TRUE(ReadEdition(access, r.folder, edition, files, reason)) << reason;
            EXPECT_EQ(files, expected);
        }
    }
}

// The branch HEAD names comes first and the rest follow in byte order, so uppercase sorts before
// lowercase: in the worktree on WYG, "SBCK" < "master" gives WYG, SBCK, master, and with no
// default the order is SBCK, WYG, master.
TEST(KanripoGitTest, ListGivesTheDefaultBranchFirstThenTheOthersByName) {
    TempDir dir;
    const fs::path repo = MakeTextRepo(dir.path());
    Sh("git clone -q " + Quote(repo) + " " + Quote(dir / "clone"));
    Sh("git clone -q --bare " + Quote(repo) + " " + Quote(dir / "bare.git"));
    Git(repo, "worktree add -q " + Quote(dir / "worktree") + " WYG");
    // The clone gets a local SBCK beside origin's, then HEAD is detached, so no branch is the
    // default and SBCK is listed once even though it is both local and origin's.
    Sh("git clone -q " + Quote(repo) + " " + Quote(dir / "detached"));
    Git(dir / "detached", "branch -q SBCK origin/SBCK");
    Git(dir / "detached", "checkout -q --detach");
    Sh("git clone -q " + Quote(repo) + " " + Quote(dir / "other-remote"));
    // A ref under another remote than origin must not add an edition.
    Git(dir / "other-remote", "update-ref refs/remotes/upstream/extra origin/WYG");
    const struct {
        const char* name;
        fs::path folder;
        std::vector<std::string> editions;
    } cases[] = {
        {"the repository", repo, {"master", "SBCK", "WYG"}},
        {"a clone: local master and origin's, once", dir / "clone", {"master", "SBCK", "WYG"}},
        {"a bare clone", dir / "bare.git", {"master", "SBCK", "WYG"}},
        {"a worktree on WYG", dir / "worktree", {"WYG", "SBCK", "master"}},
        {"a detached HEAD: no default", dir / "detached", {"SBCK", "WYG", "master"}},
        {"another remote's branch is not an edition",
         dir / "other-remote",
         {"master", "SBCK", "WYG"}},
    };
    const EditionAccess access = GitEditionAccess();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> editions;
        std::string reason;
        ASSERT_TRUE(access.list(c.folder, editions, reason)) << reason;
        EXPECT_EQ(editions, c.editions);
    }
}

// The local WYG points at SBCK's commit, so reading WYG must give SBCK's files; getting origin's
// WYG would mean the remote branch had won.
TEST(KanripoGitTest, LocalBranchComesBeforeOriginsOfTheSameName) {
    TempDir dir;
    const fs::path repo = MakeTextRepo(dir.path());
    Sh("git clone -q " + Quote(repo) + " " + Quote(dir / "clone"));
    // The local WYG holds SBCK's files, origin's WYG its own.
    Git(dir / "clone", "branch -q WYG origin/SBCK");
    Files files;
    std::string reason;
    ASSERT_TRUE(ReadEdition(GitEditionAccess(), dir / "clone", "WYG", files, reason)) << reason;
    EXPECT_EQ(files, ExpectedEditions().at("SBCK"));
}

TEST(KanripoGitTest, ReasonsNameWhatIsWrong) {
    TempDir dir;
    const fs::path repo = MakeTextRepo(dir.path());
    Git(repo, "tag v1 master");
    Sh("git clone -q " + Quote(repo) + " " + Quote(dir / "clone"));
    Git(dir / "clone", "update-ref refs/remotes/upstream/extra origin/WYG");
    Sh("git init -q " + Quote(dir / "empty"));
    fs::create_directories(dir / "plain");
    test::WriteFile(dir / "plain/KR1a0001_001.txt", "text\n");
    const struct {
        const char* name;
        fs::path folder;
        std::string edition;
        std::string reason;
        std::string listReason;  // empty: list succeeds
    } cases[] = {
        {"a branch the repository lacks", repo, "KR", "no branch KR (branches: master, SBCK, WYG)",
         ""},
        {"a tag is no branch", repo, "v1", "no branch v1 (branches: master, SBCK, WYG)", ""},
        {"a branch of another remote than origin", dir / "clone", "extra",
         "no branch extra (branches: master, SBCK, WYG)", ""},
        {"a repository without commits", dir / "empty", "master", "no branch master (no branches)",
         ""},
        {"a name no branch can have", repo, "../WYG", "not a branch name: \"../WYG\"", ""},
        {"HEAD is no branch", repo, "HEAD", "not a branch name: \"HEAD\"", ""},
        {"a folder without Git", dir / "plain", "master", "not a Git repository",
         "not a Git repository"},
        {"a folder inside a work tree: no search upwards", repo / "notes", "master",
         "not a Git repository", "not a Git repository"},
        {"a folder that does not exist", dir / "none", "master", "not a Git repository",
         "not a Git repository"},
    };
    const EditionAccess access = GitEditionAccess();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        // open must fail with the exact reason for every case, and list must fail exactly when
        // listReason is set and leave its reason empty when it succeeds; repo/notes exists in
        // master's work tree, yet it must not be taken as the repository.
        EXPECT_EQ(access.open(c.folder, c.edition, reason), nullptr);
        EXPECT_EQ(reason, c.reason);
        std::vector<std::string> editions;
        std::string listReason;
        EXPECT_EQ(access.list(c.folder, editions, listReason), c.listReason.empty());
        EXPECT_EQ(listReason, c.listReason);
    }
}

TEST(KanripoGitTest, OnlyBlobsAtTheTopOfTheTreeAreFiles) {
    TempDir dir;
    const fs::path repo = MakeTextRepo(dir.path());
    const std::string plain = StoreBlob(repo, "plain\n");
    const std::string script = StoreBlob(repo, "#!/bin/sh\n");
    // A 120000 entry's blob holds the link's target, here plain.txt.
    const std::string target = StoreBlob(repo, "plain.txt");
    // The folder entry is master's whole root tree, so folder/Readme.org really exists below the
    // top and must still not be found by name.
    const std::string subtree = Git(repo, "rev-parse master^{tree}");
    // A commit id in a 160000 entry is a submodule, and mktree --missing lets it stand without the
    // object being checked.
    const std::string module = Git(repo, "rev-parse SBCK");
    CommitTree(repo, "modes",
               "100644 blob " + plain + "\tplain.txt\n" + "100755 blob " + script + "\trun.sh\n" +
                   "120000 blob " + target + "\tlink.txt\n" + "040000 tree " + subtree +
                   "\tfolder\n" + "160000 commit " + module + "\tmodule\n");

    std::string reason;
    std::unique_ptr<CTextTree> tree = GitEditionAccess().open(repo, "modes", reason);
    ASSERT_NE(tree, nullptr) << reason;
    std::vector<std::string> names;
    ASSERT_TRUE(tree->List(names, reason)) << reason;
    // Names are sorted before comparing, so the test does not depend on the order List gives them
    // in.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"plain.txt", "run.sh"}));

    const struct {
        const char* name;
        std::string file;
        std::string reason;
    } refused[] = {
        {"a link", "link.txt", "not a regular file"},
        {"a subtree", "folder", "not a regular file"},
        {"a submodule", "module", "not a regular file"},
        {"a name the tree lacks", "none.txt", "no such file"},
        {"a path below the top", "folder/Readme.org", "no such file"},
        {"a name with a NUL", "plain.txt\0x"s, "no such file"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        // bytes starts as "untouched" so each refused Read can be checked to leave its output as
        // it was.
        std::string bytes = "untouched";
        std::string why;
        EXPECT_FALSE(tree->Read(r.file, bytes, why));
        EXPECT_EQ(why, r.reason);
        EXPECT_EQ(bytes, "untouched");
    }
}

// A loose object file whose header claims size bytes, with one byte of content:
// readable up to its header only.
void WriteClaimedBlob(const fs::path& repo, const std::string& id, std::uint64_t size) {
    // The header says size bytes but only "x" follows, and the 40-hex id it is stored under is not
    // the hash of this content; reading past the header fails, so only a check of the header's
    // size can give the expected reason.
    const std::string raw = "blob " + std::to_string(size) + std::string(1, '\0') + "x";
    // compressBound gives the largest size compress may need, and compress sets length to the real
    // size, which the resize then keeps.
    uLongf length = compressBound(raw.size());
    std::string packed(length, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &length,
                       reinterpret_cast<const Bytef*>(raw.data()), raw.size()),
              Z_OK);
    packed.resize(length);
    // The two-digit fan-out folder may not exist yet.
    fs::create_directories(ObjectFile(repo, id).parent_path());
    test::WriteFile(ObjectFile(repo, id), packed);
}

TEST(KanripoGitTest, FilesOverTheLimitAreRefusedBeforeTheyAreLoaded) {
    TempDir dir;
    const fs::path repo = MakeTextRepo(dir.path());
    // 16 bytes matches the limit of the first two cases exactly and 17 goes one over it.
    const std::string atLimit = StoreBlob(repo, std::string(16, 'a'));
    const std::string overLimit = StoreBlob(repo, std::string(17, 'b'));
    // Claims one byte more than any text may have; loading it would fail otherwise.
    const std::string huge = "0123456789abcdef0123456789abcdef01234567";
    WriteClaimedBlob(repo, huge, kMaxTextFileBytes + 1);
    CommitTree(repo, "sizes",
               "100644 blob " + atLimit + "\tat.txt\n" + "100644 blob " + overLimit +
                   "\tover.txt\n" + "100644 blob " + huge + "\thuge.txt\n");

    const struct {
        const char* name;
        std::uint64_t limit;
        std::string file;
        bool read;
        std::string result;  // the bytes read, or the reason
    } cases[] = {
        {"a file of the limit's size", 16, "at.txt", true, std::string(16, 'a')},
        {"a byte over the limit", 16, "over.txt", false, "larger than 16 bytes"},
        {"a header claiming more than 256 MiB", kMaxTextFileBytes, "huge.txt", false,
         "larger than 256 MiB"},
        {"a limit of whole MiB is named in MiB", 1u << 20, "huge.txt", false, "larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        // Each case opens with its own limit; the third case's message shows that
        // kMaxTextFileBytes is named as 256 MiB.
        std::unique_ptr<CTextTree> tree = GitEditionAccess(c.limit).open(repo, "sizes", reason);
        ASSERT_NE(tree, nullptr) << reason;
        std::string bytes;
        EXPECT_EQ(tree->Read(c.file, bytes, reason), c.read);
        // A successful read is checked by its bytes and a refused one by its reason; with 1u << 20
        // = 1048576 the reason names the limit as "1 MiB", not in bytes.
        EXPECT_EQ(c.read ? bytes : reason, c.result);
    }
}

// Opening a FIFO for reading blocks until a writer appears, so each FIFO case expects the reader
// to check the file's type before opening it; every case must fail with one line that starts with
// "damaged repository: ".
TEST(KanripoGitTest, DamagedRepositoriesGiveAReasonNeverAHang) {
    using Breaker = std::function<void(const fs::path& root, const fs::path& repo)>;
    auto blobOf = [](const fs::path& repo) {
        // The id of master's KR1a0001_001.txt, resolved after the repository is built, so the
        // cases that use it damage that file's object.
        return Git(repo, "rev-parse master:KR1a0001_001.txt");
    };
    const struct {
        const char* name;
        std::string edition;
        Breaker breaker;
        std::string reasonHolds;
    } cases[] = {
        {"a FIFO in place of a file's object", "master",
         [&](const fs::path&, const fs::path& repo) { MakeFifo(ObjectFile(repo, blobOf(repo))); },
         "is not a regular file"},
        {"a FIFO in place of a branch", "WYG",
         [](const fs::path&, const fs::path& repo) { MakeFifo(repo / ".git/refs/heads/WYG"); },
         ".git/refs/heads/WYG is not a regular file"},
        {"a FIFO in place of HEAD", "master",
         [](const fs::path&, const fs::path& repo) { MakeFifo(repo / ".git/HEAD"); },
         ".git/HEAD is not a regular file"},
        {"a FIFO in an alternate object folder", "master",
         [](const fs::path& root, const fs::path& repo) {
             // info/alternates sends object lookups to root/other/objects too, where ab/cdef is a
             // FIFO.
             fs::create_directories(root / "other/objects/ab");
             MakeFifo(root / "other/objects/ab/cdef");
             test::WriteFile(repo / ".git/objects/info/alternates",
                             (root / "other/objects").string() + "\n");
         },
         "other/objects/ab/cdef is not a regular file"},
        {"a link to a folder in the Git folder", "master",
         [](const fs::path& root, const fs::path& repo) {
             // refs/tags is replaced by a link to a folder, and the expected reason names the
             // link.
             fs::create_directories(root / "elsewhere");
             fs::remove_all(repo / ".git/refs/tags");
             fs::create_directory_symlink(root / "elsewhere", repo / ".git/refs/tags");
         },
         ".git/refs/tags is not a regular file"},
        {"a file's object cut short", "master",
         [&](const fs::path&, const fs::path& repo) { CutTo(ObjectFile(repo, blobOf(repo)), 10); },
         ""},
        {"a file's object with its last byte changed", "master",
         [&](const fs::path&, const fs::path& repo) {
             // Flipping the last byte with 0x55 damages the compressed stream's end; the file is
             // removed before the write so a new file is made, since the old one may be read-only.
             fs::path file = ObjectFile(repo, blobOf(repo));
             std::string bytes = test::ReadFile(file);
             bytes.back() ^= 0x55;
             fs::remove(file);
             test::WriteFile(file, bytes);
         },
         ""},
        {"a file's object missing", "master",
         [&](const fs::path&, const fs::path& repo) { fs::remove(ObjectFile(repo, blobOf(repo))); },
         ""},
        {"the branch's commit missing", "WYG",
         [](const fs::path&, const fs::path& repo) {
             fs::remove(ObjectFile(repo, Git(repo, "rev-parse WYG")));
         },
         ""},
        {"the commit's tree missing", "WYG",
         [](const fs::path&, const fs::path& repo) {
             fs::remove(ObjectFile(repo, Git(repo, "rev-parse WYG^{tree}")));
         },
         ""},
        {"a branch naming a blob", "WYG",
         [&](const fs::path&, const fs::path& repo) {
             // The ref holds a real object's id, but that object is a blob, so the reason must say
             // the branch leads to no commit.
             test::WriteFile(repo / ".git/refs/heads/WYG", blobOf(repo) + "\n");
         },
         "branch WYG does not lead to a commit"},
        {"a branch holding no object name", "WYG",
         [](const fs::path&, const fs::path& repo) {
             // A ref whose text is no object id; any reason that starts with the damage prefix is
             // accepted.
             test::WriteFile(repo / ".git/refs/heads/WYG", "nonsense\n");
         },
         ""},
        {"a pack cut in half", "master",
         [](const fs::path&, const fs::path& repo) {
             // Packing first makes the blob live only in the pack, so cutting the pack hits the
             // objects the read needs.
             fs::path pack = PackAll(repo, ".pack");
             CutTo(pack, fs::file_size(pack) / 2);
         },
         ""},
        {"a pack cut to nothing", "master",
         [](const fs::path&, const fs::path& repo) { CutTo(PackAll(repo, ".pack"), 0); }, ""},
        {"a pack index cut short", "master",
         [](const fs::path&, const fs::path& repo) {
             // Cutting 30 bytes off the end damages the index's end.
             fs::path index = PackAll(repo, ".idx");
             CutTo(index, fs::file_size(index) - 30);
         },
         ""},
    };
    const EditionAccess access = GitEditionAccess();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own repository in its own folder, so one case's damage never
        // reaches the next.
        TempDir dir;
        const fs::path repo = MakeTextRepo(dir.path());
        c.breaker(dir.path(), repo);
        Files files;
        std::string reason;
        EXPECT_FALSE(ReadEdition(access, repo, c.edition, files, reason));
        EXPECT_TRUE(reason.starts_with("damaged repository: ")) << reason;
        // An empty reasonHolds is always found, so those cases check only the prefix and the
        // single line.
        EXPECT_NE(reason.find(c.reasonHolds), std::string::npos) << reason;
        EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
    }
}

// Running the script again on the same folders must give the same refs, because for-each-ref
// prints each ref's name and id and the fixed dates in Sh make the ids repeatable.
TEST(KanripoGitTest, EditionScriptMakesTheSameCommitsEachTime) {
    TempDir dir;
    const fs::path repo = MakeTextRepo(dir.path());
    MakeEditionRepo(dir / "editions", dir / "again");
    EXPECT_EQ(Git(repo, "for-each-ref"), Git(dir / "again", "for-each-ref"));
    // The script leaves HEAD on master with a clean work tree holding master's files.
    EXPECT_EQ(Git(repo, "symbolic-ref HEAD"), "refs/heads/master");
    EXPECT_EQ(Git(repo, "status --porcelain"), "");
    EXPECT_EQ(test::ReadFile(repo / "KR1a0001_001.txt"),
              kEditionFiles.at("master/KR1a0001_001.txt"));
}

// A real text in three editions, each a folder named by its branch; read back from
// the repository and from a clone of it, byte for byte.
TEST(KanripoGitTest, RealTextReadsBackByteForByteFromEachBranch) {
    // VYN_KANRIPO_WILD is a folder given at build time; without the text the test is skipped, not
    // failed.
    const fs::path editions = fs::path(VYN_KANRIPO_WILD) / "editions" / "KR3a0005";
    if (!fs::is_directory(editions)) GTEST_SKIP() << "no editions at " << editions;
    TempDir dir;
    std::map<std::string, Files> expected;
    // Only folders become editions, and only the files directly in each folder are copied and
    // expected.
    for (const auto& branch : fs::directory_iterator(editions)) {
        if (!branch.is_directory()) continue;
        const std::string edition = branch.path().filename().string();
        fs::create_directories(dir / "editions" / edition);
        for (const auto& file : fs::directory_iterator(branch.path())) {
            const fs::path copy = dir / "editions" / edition / file.path().filename();
            fs::copy_file(file.path(), copy);
            // copy_file keeps the source's permissions, so owner write is added to each copy.
            fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
            expected[edition][file.path().filename().string()] = test::ReadFile(file.path());
        }
    }
    // The listing below expects exactly master, SBCK and WYG, so the copied text must have three
    // editions.
    ASSERT_EQ(expected.size(), 3u);
    MakeEditionRepo(dir / "editions", dir / "repo");
    Sh("git clone -q " + Quote(dir / "repo") + " " + Quote(dir / "clone"));

    const EditionAccess access = GitEditionAccess();
    // The repository and a clone of it must list the same editions and give back every file byte
    // for byte.
    for (const fs::path& folder : {dir / "repo", dir / "clone"}) {
        std::vector<std::string> editionNames;
        std::string reason;
        ASSERT_TRUE(access.list(folder, editionNames, reason)) << reason;
        EXPECT_EQ(editionNames, (std::vector<std::string>{"master", "SBCK", "WYG"}));
        for (const auto& [edition, files] : expected) {
            SCOPED_TRACE(folder.filename().string() + ", " + edition);
            Files read;
            ASSERT_TRUE(ReadEdition(access, folder, edition, read, reason)) << reason;
            EXPECT_EQ(read, files);
        }
    }
}

}  // namespace
}  // namespace vyn
