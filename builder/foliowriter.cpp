/*
 * Builds the folio table in memory and writes it beside the text store. Add checks a page's folio
 * and base-mark labels, encodes them as one entry, appends it to a single buffer and records where
 * it ends. Pages without a folio or marks add an empty entry, so there is still one end offset per
 * store record. Write must run after the store files exist: it reads their stamp and checks the
 * record count, then writes a little-endian header, the end offsets and the entry data.
 */
#include "builder/foliowriter.h"

#include <algorithm>
#include <fstream>
#include <limits>

#include "builder/binaryio.h"
#include "encoding/utf.h"
#include "textstore/folioformat.h"
#include "textstore/foliotable.h"
#include "textstore/storeformat.h"

namespace vyn {

namespace {

// Low byte first, and bytes above the count are dropped: value 0x0102 with 2 bytes appends 0x02
// then 0x01.
void PutLe(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Why text cannot stand in the table as what; empty when it can.
std::string LabelProblem(std::string_view text, std::string_view what) {
    if (text.size() > kMaxFolioLabelBytes) {
        return std::string(what) + " is longer than " + std::to_string(kMaxFolioLabelBytes) +
               " bytes";
    }
    std::u16string wide;
    if (!Utf8ToUtf16(text, wide)) return std::string(what) + " is not valid UTF-8";
    // Checks single bytes: every byte of a multi-byte UTF-8 sequence is 0x80 or above, so only
    // ASCII controls and DEL match here.
    if (std::any_of(text.begin(), text.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F;
        })) {
        return std::string(what) + " (" + std::string(text) + ") holds a control character";
    }
    return {};
}

}  // namespace

bool CFolioWriter::Add(const CorpusPage& page, std::string& reason) {
    std::string entry;
    // An empty entry leaves this record's end equal to the previous one.
    if (!page.folio.empty() || !page.baseMarks.empty()) {
        if (std::string problem = LabelProblem(page.folio, "the folio"); !problem.empty()) {
            reason = std::move(problem);
            return false;
        }
        PutLe(entry, page.folio.size(), 2);
        entry += page.folio;
        for (const BaseMark& mark : page.baseMarks) {
            if (std::string problem = LabelProblem(mark.label, "a base edition's label");
                !problem.empty()) {
                reason = std::move(problem);
                return false;
            }
            PutLe(entry, mark.offset, 4);
            PutLe(entry, mark.label.size(), 2);
            entry += mark.label;
        }
    }
    // Checked before appending, so a failed Add leaves the table unchanged and every stored end
    // fits in 32 bits.
    if (m_data.size() + entry.size() > std::numeric_limits<std::uint32_t>::max()) {
        reason = "the folio table would pass 4 GiB";
        return false;
    }
    m_data += entry;
    m_ends.push_back(static_cast<std::uint32_t>(m_data.size()));
    m_needed = m_needed || !entry.empty();
    return true;
}

bool CFolioWriter::Write(const std::filesystem::path& folder, std::string_view baseName,
                         std::string& error) const {
    CLockedFile directory, content;
    StoreStamp stamp;
    const std::string base(baseName);
    if (!directory.Open((folder / (base + std::string(kDirectorySuffix))).string()) ||
        !content.Open((folder / (base + std::string(kContentSuffix))).string()) ||
        !StampStore(directory, content, stamp)) {
        error = "cannot read the text store in " + folder.string();
        return false;
    }
    // The offsets are indexed by record, so the counts must match.
    if (stamp.records != m_ends.size()) {
        error = "the folio table has " + std::to_string(m_ends.size()) +
                " records, the text store " + std::to_string(stamp.records);
        return false;
    }
    std::string header(kFolioMagic);
    PutLe(header, kFolioVersion, 4);
    PutLe(header, stamp.records, 4);
    PutLe(header, stamp.directoryBytes, 8);
    PutLe(header, stamp.contentBytes, 8);
    PutLe(header, stamp.hash, 8);
    PutLe(header, 0, 4);
    // Ends are offsets into the entry data that follows them.
    for (std::uint32_t end : m_ends) PutLe(header, end, 4);
    header += m_data;
    return WriteText(folder / std::string(kFolioFile), header, error);
}

}  // namespace vyn
