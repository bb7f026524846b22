// What a character is: readings, meaning, radical and strokes from the character file
// shipped with the program (Unihan lines, with kanjidic's kana readings where it has the
// character), and how often each form of its variant group stands in the open data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vyn {

class CIndex;
class CMappedFile;

// What the character file says of one character. Empty fields are unknown.
struct CharFacts {
    char32_t codePoint = 0;
    bool known = false;              // the file holds a line for it
    int radical = 0;                 // Kangxi radical number, 0 when unknown
    bool simplifiedRadical = false;  // Unihan marks the radical's simplified form (')
    int residualStrokes = 0;         // strokes beyond the radical; valid when radical != 0
    int totalStrokes = 0;            // 0 when unknown
    std::vector<std::string> on;     // 音読み, katakana
    // 訓読み, hiragana; "." before the okurigana and "-" for a prefix or suffix where
    // the source marks them.
    std::vector<std::string> kun;
    std::vector<std::string> mandarin;
    std::string tang;        // Unihan's kTang as it stands ("*miæng")
    std::string definition;  // English
};

// Romaji as Unihan writes kJapaneseOn / kJapaneseKun ("MYOU", "APPARE") to katakana or
// hiragana, letter for letter (long vowels as written: "MYOU" is "ミョウ"). A doubled
// consonant gives っ, "N" before a consonant or at the end ん, "N'" ん before a vowel;
// "." and "-" stay as they are; "M" before B, P or M is ん as in older Hepburn. Kunrei
// spellings (SI, TI, TU, HU, SYA...) are read too. Characters that spell nothing are
// kept.
std::string RomajiToKana(std::string_view romaji, bool katakana);

// The facts in lines (the character file's lines for codePoint, in Unihan's syntax
// "U+660E<TAB>kJapaneseOn<TAB>MEI MYOU"; lines of other code points are ignored).
CharFacts FactsFromLines(char32_t codePoint, std::string_view lines);

// "U+660E", "U+20000".
std::string CodePointName(char32_t codePoint);

// A short line for a tool tip: readings and the definition.
std::string ShortDescription(const CharFacts& facts);

// The character file, opened on the first lookup. Not thread-safe.
class CCharDictionary {
public:
    static constexpr std::string_view kFileName = "vyn-chars.txt";

    explicit CCharDictionary(std::filesystem::path file);
    ~CCharDictionary();
    CCharDictionary(const CCharDictionary&) = delete;
    CCharDictionary& operator=(const CCharDictionary&) = delete;

    // The file beside the program in programDir.
    static std::filesystem::path FileBeside(const std::filesystem::path& programDir);

    // The facts of codePoint; known false (code point only) when the file lacks it or
    // cannot be read.
    CharFacts Lookup(char32_t codePoint);
    // False when the file cannot be read (tried once).
    bool Available();

private:
    bool Load();

    std::filesystem::path m_file;
    std::unique_ptr<CMappedFile> m_mapped;
    bool m_tried = false;
};

// One form of a variant group and how often the open data holds it.
struct FormCount {
    char32_t form = 0;
    std::uint32_t pages = 0;
    std::uint64_t hits = 0;
};

// The variant group of codePoint in index's variant table, codePoint first and the
// others in table order, each counted as a search of that form alone (variants off,
// whole text) counts it. Replaces index's result list.
std::vector<FormCount> CountForms(CIndex& index, char32_t codePoint);

// The distinct characters of text in order of first appearance, white space skipped.
std::vector<char32_t> DistinctChars(std::u16string_view text);

}  // namespace vyn
