// CKanripoReader: reads texts of the Kanseki Repository (docs/corpus.md, "Kanseki
// Repository texts") into a Corpus.
#pragma once

#include <filesystem>
#include <string>

#include "builder/corpus.h"
#include "builder/kanriposource.h"

namespace vyn {

// How texts are read.
struct KanripoOptions {
    // The editions read of each text: empty, the files on disk; otherwise branch
    // names of the Git repository each text folder is a clone of, or "all" for every
    // branch but those named with "_" ("_data" holds no edition). With more than
    // one, each book's name ends in its edition ("孔子家語 〔WYG〕").
    std::vector<std::string> editions;
    EditionAccess access;
    // Whether one text or file that cannot be read fails the whole read; otherwise it
    // is left out and reported.
    bool strict = false;
};

// What the last successful Read took and left out.
struct KanripoOutcome {
    std::size_t textsRead = 0;     // books (text editions) read
    std::size_t textsLeftOut = 0;  // text editions left out whole
    std::size_t filesLeftOut = 0;  // files left out of texts that were read
};

// Reads the text folders in a folder (each named by its KR number, directly in it
// or one level down) and the optional catalog KR-Catalog/README.org. Holds only the
// reason of the last failure; one object per thread.
class CKanripoReader {
public:
    explicit CKanripoReader(KanripoOptions options = {}) : m_options(std::move(options)) {}

    // Reads the texts in folder. True with the corpus in KR order (categories by
    // their KR class, books by KR number, volumes by file number), as much of it as
    // scope keeps (by default all of it), names and text in UTF-8, every page
    // labelled "book volume folio". A text, edition or file that cannot be read is
    // left out with a line in corpus.report, "FILE:LINE: message; … left out", as are
    // what the parse dropped or repaired. False with one line in GetReason(),
    // "FILE:LINE: message" ("FILE: message" when the fault lies with a whole file or
    // folder), FILE relative to folder, when nothing could be read or, with strict,
    // on the first thing left out; corpus is then untouched. The folders of books
    // left out of scope are not read. Nothing is thrown; any bytes are safe to read.
    bool Read(const std::filesystem::path& folder, Corpus& corpus, const ReadScope& scope = {});

    const std::string& GetReason() const { return m_reason; }
    const KanripoOutcome& GetOutcome() const { return m_outcome; }

private:
    KanripoOptions m_options;
    std::string m_reason;
    KanripoOutcome m_outcome;
};

// The catalog's limits, checked before anything is written: at most
// kMaxCatalogRecords catalog entries and as many pages as the index can number.
// False with a reason naming the limit and how far corpus goes past it.
bool CheckCorpusLimits(const Corpus& corpus, std::string& reason);

// n in Chinese numerals as volume names write it: 一, 十, 十一, 二十, 一百, 一百零一.
// Requires: 0 < n < 10000.
std::string ChineseNumeral(unsigned n);

}  // namespace vyn
