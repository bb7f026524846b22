/*
 * Gives access to the files of one text folder on disk. List names every entry that is not a
 * folder. Read first checks the path with Usable, then opens it without blocking and checks the
 * open descriptor again before reading it into memory. The canonical root is worked out once, in
 * the constructor, and Usable checks every link target against it. OpenTextFolder returns the tree
 * as a CTextTree.
 */
#include "builder/kanriposource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "builder/readfault.h"

namespace vyn {

namespace {

namespace fs = std::filesystem;

class CFolderTree final : public CTextTree {
public:
    explicit CFolderTree(fs::path folder) : m_folder(std::move(folder)) {
        std::error_code ec;
        // If the root cannot be resolved it is left empty, and Usable then refuses every link.
        m_root = fs::weakly_canonical(fs::absolute(m_folder, ec), ec);
        if (ec) m_root.clear();
    }

    bool List(std::vector<std::string>& names, std::string& reason) const override {
        std::vector<std::string> found;
        std::error_code ec;
        // The error_code forms keep this from throwing. A failure while iterating ends the loop,
        // and the ec check below turns it into a failed listing.
        for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
            // Anything but a folder is listed: what cannot be read says why when read.
            std::error_code kind;
            // symlink_status looks at the link itself, so a link to a folder is still listed and
            // Read refuses it with a reason.
            if (!fs::is_directory(it->symlink_status(kind)))
                found.push_back(it->path().filename().string());
        }
        if (ec) {
            reason = "cannot be listed";
            return false;
        }
        names = std::move(found);
        return true;
    }

    bool Read(const std::string& name, std::string& bytes, std::string& reason) const override {
        const fs::path path = m_folder / name;
        if (!Usable(path, reason)) return false;
        // O_NONBLOCK: a FIFO put in place after the check must not block the open.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            reason = std::string("cannot be opened: ") + std::strerror(errno);
            return false;
        }
        struct stat status {};
        // This checks the file that was actually opened rather than the path checked earlier, so a
        // file swapped in between is refused here.
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(fd);
            reason = "not a regular file";
            return false;
        }
        // The size is checked before the buffer is sized, so no more than kMaxTextFileBytes is
        // ever allocated.
        if (static_cast<std::uint64_t>(status.st_size) > kMaxTextFileBytes) {
            ::close(fd);
            reason = "larger than 256 MiB";
            return false;
        }
        std::string data;
        data.resize(static_cast<std::size_t>(status.st_size));
        std::size_t got = 0;
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ::close(fd);
                reason = std::string("read error: ") + std::strerror(errno);
                return false;
            }
            if (n == 0) break;  // shrank meanwhile
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
        // If the file shrank, only the bytes actually read are kept; growth past the fstat size is
        // not read.
        data.resize(got);
        bytes = std::move(data);
        return true;
    }

private:
    // A regular file, reached through links that stay inside the folder.
    bool Usable(const fs::path& path, std::string& reason) const {
        std::error_code ec;
        const fs::file_status own = fs::symlink_status(path, ec);
        if (ec || !fs::exists(own)) {
            reason = "does not exist";
            return false;
        }
        if (fs::is_symlink(own)) {
            // weakly_canonical resolves the whole chain of links, so a link to a link that leaves
            // the root is caught.
            const fs::path target = fs::weakly_canonical(path, ec);
            if (ec || m_root.empty() || !Within(m_root, target)) {
                reason = "leads outside its text folder";
                return false;
            }
        }
        // fs::status follows links, so this tests the final target.
        if (!fs::is_regular_file(fs::status(path, ec)) || ec) {
            reason = "not a regular file";
            return false;
        }
        return true;
    }

    fs::path m_folder;
    fs::path m_root;
};

}  // namespace

std::unique_ptr<CTextTree> OpenTextFolder(const std::filesystem::path& folder) {
    return std::make_unique<CFolderTree>(folder);
}

}  // namespace vyn
