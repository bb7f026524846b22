// CKanripoText: reads the text files of one Kanseki Repository text (one edition)
// into volumes of pages (docs/corpus.md, "Text files").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builder/corpus.h"

namespace vyn {

// Reads one text's files in file order; a note left open at the end of a file goes
// on in the next one. Pages get their paragraphs, folio and base marks; their titles
// are left for the caller, who knows the names. What is dropped or repaired on the
// way (a control character, a note never closed) is added to warnings as
// "FILE:LINE: message". What cannot be read at all throws Fault (FailAt, FailFile).
class CKanripoText {
public:
    explicit CKanripoText(std::vector<std::string>& warnings) : m_warnings(warnings) {}

    // Reads the lines of one file (without line ends, checked to be UTF-8), named
    // file in messages, into volume's pages. False when the file holds no text
    // (header lines only); volume then has no page.
    bool ParseFile(std::string_view file, const std::vector<std::string>& lines,
                   CorpusVolume& volume);

    // Ends the text: a note still open is closed, with a warning naming where it
    // opened.
    void Finish();

private:
    std::vector<std::string>& m_warnings;
    // A note left open by the files read so far: how deep it nests (0: none) and
    // where it opened ("FILE:LINE").
    unsigned m_noteDepth = 0;
    std::string m_noteOpenedAt;
};

// The book title a file's "#+TITLE:" line gives: the value without a romanized title
// after it ("化書 Huashu" gives "化書") and without blanks or ideographic spaces at
// either end; empty when the value holds nothing else.
std::string KanripoTitle(std::string_view value);

}  // namespace vyn
