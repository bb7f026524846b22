/*
 * Maps each kind of data file to its name in a folder and opens a folder's files into one
 * generation, recording a stat stamp of each. Superseded later compares fresh stamps against the
 * recorded ones. A folder that holds data folders opens instead as a library of member
 * generations, whose record counts are added up into per-member bases. LoadCatalogOf reads the
 * catalog from whichever of the two shapes was opened.
 */
#include "index/datageneration.h"

#include <sys/stat.h>

#include <limits>

#include "index/library.h"
#include "textstore/catalogformat.h"
#include "textstore/folderlock.h"
#include "textstore/folioformat.h"
#include "textstore/storeformat.h"

namespace vyn {

// kWhole leaves the switch and reaches the final return. Any value other than kNotes or kMain,
// including one outside the enumerators, therefore maps to the whole-scope header.
CDataGeneration::File CDataGeneration::HeaderFile(IndexScope scope) {
    switch (scope) {
        case IndexScope::kNotes:
            return File::kNotesHeader;
        case IndexScope::kMain:
            return File::kMainHeader;
        case IndexScope::kWhole:
            break;
    }
    return File::kWholeHeader;
}

CDataGeneration::File CDataGeneration::PostingFile(IndexScope scope) {
    switch (scope) {
        case IndexScope::kNotes:
            return File::kNotesPostings;
        case IndexScope::kMain:
            return File::kMainPostings;
        case IndexScope::kWhole:
            break;
    }
    return File::kWholePostings;
}

// Directory and content names are the base name plus a suffix. Catalog, folios and variants ignore
// baseName. kVariants, and any unlisted value, fall through to the final return.
std::string CDataGeneration::FileName(File file, std::string_view baseName) {
    std::string name(baseName);
    switch (file) {
        case File::kDirectory:
            return name + std::string(kDirectorySuffix);
        case File::kContent:
            return name + std::string(kContentSuffix);
        case File::kWholeHeader:
        case File::kNotesHeader:
        case File::kMainHeader:
        case File::kWholePostings:
        case File::kNotesPostings:
        case File::kMainPostings: {
            // The enumerator alone gives both parts of the name. kNotesPostings is no header and
            // has scope kNotes, so its name is baseName + IndexFileSuffix(kNotes) +
            // kPostingFileSuffix.
            const bool header = file == File::kWholeHeader || file == File::kNotesHeader ||
                                file == File::kMainHeader;
            const IndexScope scope =
                file == File::kNotesHeader || file == File::kNotesPostings ? IndexScope::kNotes
                : file == File::kMainHeader || file == File::kMainPostings ? IndexScope::kMain
                                                                           : IndexScope::kWhole;
            return name + std::string(IndexFileSuffix(scope)) +
                   std::string(header ? kHeaderFileSuffix : kPostingFileSuffix);
        }
        case File::kCatalog:
            return std::string(kCatalogFile);
        case File::kFolios:
            return std::string(kFolioFile);
        case File::kVariants:
            break;
    }
    return std::string(kVariantFile);
}

// A failed stat or a path that is not a regular file (e.g. a directory) yields the default stamp:
// not present, all zero. Two such stamps compare equal, so a file missing at open and still
// missing counts as unchanged.
CDataGeneration::Stamp CDataGeneration::StampOfPath(const std::string& path) {
    struct stat st {};
    Stamp stamp;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
    stamp.present = true;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return stamp;
}

bool CDataGeneration::Open(const std::filesystem::path& folder, std::string_view baseName) {
    // Closing first means a reopen starts from nothing and any failure below leaves nothing open.
    // Folder and base name are still recorded for the failed attempt.
    Close();
    try {
        m_folder = folder;
        m_baseName = std::string(baseName);
        // Each member is opened by its own recursive Open, taking its own lock; a member that is
        // itself a library opens the same way.
        if (const auto members = LibraryMembers(folder); !members.empty()) {
            std::uint64_t records = 0;
            for (const auto& path : members) {
                auto member = std::make_unique<CDataGeneration>();
                if (!member->Open(path, baseName)) {
                    Close();
                    return false;
                }
                // The base is the record count before this member. Members of 10, 5 and 7 records
                // get bases 0, 10 and 15 and a total of 22.
                m_memberBase.push_back(static_cast<std::uint32_t>(records));
                records += member->Records();
                // The check runs after each addition, so every base and the total stay below the
                // largest signed 32-bit value and the narrowing casts keep them whole.
                if (records >= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
                    Close();
                    return false;
                }
                m_members.push_back(std::move(member));
                m_titles.push_back(FolderTitle(path));
            }
            m_records = static_cast<std::uint32_t>(records);
            m_open = true;
            return true;
        }
        // The shared lock is held from here to the end of this block, across every open and stamp
        // below.
        CFolderLock lock;
        if (!lock.LockShared(folder)) return false;
        // The stamps are taken under the lock too: they name the files opened.
        for (std::size_t i = 0; i < kFileCount; ++i) {
            const std::string path = (folder / FileName(static_cast<File>(i), baseName)).string();
            m_files[i].Open(path);
            m_stamps[i] = StampOfPath(path);
        }
        // The first four bytes of the store directory are the record count, low byte first, so 10
        // 27 00 00 in hex reads as 10,000. If the read fails, the count stays 0 as Close left it.
        std::uint8_t header[4];
        if (m_files[static_cast<std::size_t>(File::kDirectory)].ReadAt(0, header, sizeof header)) {
            m_records = std::uint32_t{header[0]} | std::uint32_t{header[1]} << 8 |
                        std::uint32_t{header[2]} << 16 | std::uint32_t{header[3]} << 24;
        }
        m_open = true;
        return true;
    } catch (...) {
        Close();
        return false;
    }
}

// Folder and base name are kept, so Folder() still names the last folder tried.
void CDataGeneration::Close() {
    for (CLockedFile& file : m_files) file.Close();
    m_stamps = {};
    m_open = false;
    m_members.clear();
    m_titles.clear();
    m_memberBase.clear();
    m_records = 0;
}

// A library counts as superseded when its member folders differ in number or path from those
// opened, or when any member is itself superseded.
bool CDataGeneration::Superseded() const {
    if (!m_open) return false;
    try {
        if (!m_members.empty()) {
            const auto now = LibraryMembers(m_folder);
            if (now.size() != m_members.size()) return true;
            for (std::size_t m = 0; m < now.size(); ++m) {
                if (now[m] != m_members[m]->Folder() || m_members[m]->Superseded()) return true;
            }
            return false;
        }
        for (std::size_t i = 0; i < kFileCount; ++i) {
            const std::string path =
                (m_folder / FileName(static_cast<File>(i), m_baseName)).string();
            // A file that was missing at open and exists now has present true against false, so it
            // counts as a change.
            if (!(StampOfPath(path) == m_stamps[i])) return true;
        }
    } catch (...) {
        // An error while looking at the folder is reported as no change, not as a new build.
        return false;
    }
    return false;
}

// The parts follow member order, each with its catalog file, title, base and record count. They
// point into the members, so data must stay open while the library catalog loads.
bool LoadCatalogOf(const CDataGeneration& data, CCatalog& catalog, const std::filesystem::path& listingFile) {
    if (!data.IsLibrary()) return catalog.LoadCatalog(data.FileOf(CDataGeneration::File::kCatalog), listingFile);
    std::vector<LibraryCatalogPart> parts;
    for (std::size_t m = 0; m < data.Members().size(); ++m) {
        const CDataGeneration& member = *data.Members()[m];
        parts.push_back({&member.FileOf(CDataGeneration::File::kCatalog), data.MemberTitles()[m],
                         data.MemberBase(m), member.Records()});
    }
    return catalog.LoadLibrary(parts, listingFile);
}

}  // namespace vyn
