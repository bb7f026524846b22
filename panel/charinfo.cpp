// The character file, vyn-chars.txt, is text in UTF-8: "#" comment lines at the top,
// then one line per fact, "U+XXXX<TAB>field<TAB>value", XXXX the code point in 4 to 6
// upper-case hexadecimal digits. Lines are sorted by code point as a number, so the
// lines of one code point stand together. The fields are Unihan's, with Unihan's
// values:
//   kRSUnicode     radical and residual strokes, "72.4"; "213'.0" for the radical's
//                  simplified form; further values after a space
//   kTotalStrokes  strokes, "8"; further values after a space
//   kJapaneseOn    on readings in upper-case romaji, space-separated ("MEI MYOU")
//   kJapaneseKun   kun readings likewise ("AKARUI AKIRAKA")
//   kMandarin      pinyin with tone marks, space-separated
//   kTang          Tang-era readings as they stand ("*miæng")
//   kDefinition    English
// and two of KANJIDIC's, in kana, space-separated; where either stands they give the
// readings of the character in place of kJapaneseOn and kJapaneseKun:
//   kanjidicOn     on readings in katakana ("メイ ミョウ ミン")
//   kanjidicKun    kun readings in hiragana, "." before the okurigana, "-" at the side
//                  of an affix ("あか.るい -あ.け")
// Unknown fields and lines that do not parse are ignored.
#include "panel/charinfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <unordered_set>
#include <utility>

#include "encoding/utf.h"
#include "index/index.h"
#include "index/mappedfile.h"

namespace vyn {

namespace {

// --- Romaji to kana.

struct Syllable {
    std::string_view romaji;
    std::u32string_view kana;  // hiragana
};

// Hepburn as Unihan writes it, with the Kunrei and Nihon-shiki spellings that also
// stand in its readings (HU, SI, TI, SYA, CHYU...), and DJI / DZU for ぢ and づ.
// clang-format off
constexpr Syllable kSyllables[] = {
    {"A", U"あ"}, {"I", U"い"}, {"U", U"う"}, {"E", U"え"}, {"O", U"お"},
    {"KA", U"か"}, {"KI", U"き"}, {"KU", U"く"}, {"KE", U"け"}, {"KO", U"こ"},
    {"KYA", U"きゃ"}, {"KYU", U"きゅ"}, {"KYO", U"きょ"}, {"KWA", U"くゎ"},
    {"SA", U"さ"}, {"SHI", U"し"}, {"SI", U"し"}, {"SU", U"す"}, {"SE", U"せ"}, {"SO", U"そ"},
    {"SHA", U"しゃ"}, {"SHU", U"しゅ"}, {"SHO", U"しょ"}, {"SHE", U"しぇ"},
    {"SYA", U"しゃ"}, {"SYU", U"しゅ"}, {"SYO", U"しょ"},
    {"SHYA", U"しゃ"}, {"SHYU", U"しゅ"}, {"SHYO", U"しょ"},
    {"TA", U"た"}, {"CHI", U"ち"}, {"TI", U"ち"}, {"TSU", U"つ"}, {"TU", U"つ"}, {"TE", U"て"},
    {"TO", U"と"},
    {"CHA", U"ちゃ"}, {"CHU", U"ちゅ"}, {"CHO", U"ちょ"}, {"CHE", U"ちぇ"},
    {"TYA", U"ちゃ"}, {"TYU", U"ちゅ"}, {"TYO", U"ちょ"},
    {"CHYA", U"ちゃ"}, {"CHYU", U"ちゅ"}, {"CHYO", U"ちょ"},
    {"NA", U"な"}, {"NI", U"に"}, {"NU", U"ぬ"}, {"NE", U"ね"}, {"NO", U"の"},
    {"NYA", U"にゃ"}, {"NYU", U"にゅ"}, {"NYO", U"にょ"},
    {"HA", U"は"}, {"HI", U"ひ"}, {"FU", U"ふ"}, {"HU", U"ふ"}, {"HE", U"へ"}, {"HO", U"ほ"},
    {"HYA", U"ひゃ"}, {"HYU", U"ひゅ"}, {"HYO", U"ひょ"},
    {"FA", U"ふぁ"}, {"FI", U"ふぃ"}, {"FE", U"ふぇ"}, {"FO", U"ふぉ"},
    {"MA", U"ま"}, {"MI", U"み"}, {"MU", U"む"}, {"ME", U"め"}, {"MO", U"も"},
    {"MYA", U"みゃ"}, {"MYU", U"みゅ"}, {"MYO", U"みょ"},
    {"YA", U"や"}, {"YU", U"ゆ"}, {"YO", U"よ"},
    {"RA", U"ら"}, {"RI", U"り"}, {"RU", U"る"}, {"RE", U"れ"}, {"RO", U"ろ"},
    {"RYA", U"りゃ"}, {"RYU", U"りゅ"}, {"RYO", U"りょ"},
    {"WA", U"わ"}, {"WI", U"ゐ"}, {"WE", U"ゑ"}, {"WO", U"を"},
    {"GA", U"が"}, {"GI", U"ぎ"}, {"GU", U"ぐ"}, {"GE", U"げ"}, {"GO", U"ご"},
    {"GYA", U"ぎゃ"}, {"GYU", U"ぎゅ"}, {"GYO", U"ぎょ"}, {"GWA", U"ぐゎ"},
    {"ZA", U"ざ"}, {"JI", U"じ"}, {"ZI", U"じ"}, {"ZU", U"ず"}, {"ZE", U"ぜ"}, {"ZO", U"ぞ"},
    {"JA", U"じゃ"}, {"JU", U"じゅ"}, {"JO", U"じょ"}, {"JE", U"じぇ"},
    {"ZYA", U"じゃ"}, {"ZYU", U"じゅ"}, {"ZYO", U"じょ"},
    {"DA", U"だ"}, {"DI", U"ぢ"}, {"DJI", U"ぢ"}, {"DU", U"づ"}, {"DZU", U"づ"}, {"DE", U"で"},
    {"DO", U"ど"},
    {"DYA", U"ぢゃ"}, {"DYU", U"ぢゅ"}, {"DYO", U"ぢょ"},
    {"BA", U"ば"}, {"BI", U"び"}, {"BU", U"ぶ"}, {"BE", U"べ"}, {"BO", U"ぼ"},
    {"BYA", U"びゃ"}, {"BYU", U"びゅ"}, {"BYO", U"びょ"},
    {"PA", U"ぱ"}, {"PI", U"ぴ"}, {"PU", U"ぷ"}, {"PE", U"ぺ"}, {"PO", U"ぽ"},
    {"PYA", U"ぴゃ"}, {"PYU", U"ぴゅ"}, {"PYO", U"ぴょ"},
};
// clang-format on
constexpr std::size_t kLongestSyllable = 4;

bool IsVowel(char c) { return c == 'A' || c == 'I' || c == 'U' || c == 'E' || c == 'O'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::optional<std::u32string_view> FindSyllable(std::string_view romaji) {
    for (const Syllable& s : kSyllables) {
        if (s.romaji == romaji) return s.kana;
    }
    return std::nullopt;
}

void AppendKana(std::string& out, std::u32string_view hiragana, bool katakana) {
    for (char32_t c : hiragana) {
        // ぁ..ゖ and ゝゞ sit 0x60 below their katakana.
        if (katakana && ((c >= U'ぁ' && c <= U'ゖ') || c == U'ゝ' || c == U'ゞ')) c += 0x60;
        AppendUtf8(out, c);
    }
}

// --- The character file's lines.

// The code point a line starts with ("U+660E<TAB>"), or nullopt.
std::optional<char32_t> LineCodePoint(std::string_view line) {
    if (line.size() < 3 || line[0] != 'U' || line[1] != '+') return std::nullopt;
    const std::size_t tab = line.find('\t', 2);
    if (tab == std::string_view::npos || tab < 6 || tab > 8) return std::nullopt;
    std::uint32_t value = 0;
    const char* first = line.data() + 2;
    const char* last = line.data() + tab;
    const auto [end, ec] = std::from_chars(first, last, value, 16);
    if (ec != std::errc() || end != last || value > 0x10FFFF) return std::nullopt;
    return static_cast<char32_t>(value);
}

// The space-separated values of a field, empty ones dropped.
std::vector<std::string_view> Values(std::string_view value) {
    std::vector<std::string_view> values;
    std::size_t start = 0;
    while (start < value.size()) {
        std::size_t end = value.find(' ', start);
        if (end == std::string_view::npos) end = value.size();
        if (end > start) values.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return values;
}

std::string_view FirstValue(std::string_view value) {
    const auto values = Values(value);
    return values.empty() ? std::string_view() : values.front();
}

// A whole decimal number in [min, max], or nullopt.
std::optional<int> Number(std::string_view text, int min, int max) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min ||
        value > max) {
        return std::nullopt;
    }
    return value;
}

constexpr int kRadicals = 214;
constexpr int kMostStrokes = 999;

// "72.4", "213'.0" into facts; nothing when it does not parse.
void ReadRadical(std::string_view value, CharFacts& facts) {
    const std::size_t dot = value.find('.');
    if (dot == std::string_view::npos) return;
    std::string_view radical = value.substr(0, dot);
    bool simplified = false;
    while (!radical.empty() && radical.back() == '\'') {
        simplified = true;
        radical.remove_suffix(1);
    }
    const auto number = Number(radical, 1, kRadicals);
    const auto residual = Number(value.substr(dot + 1), -kMostStrokes, kMostStrokes);
    if (!number || !residual) return;
    facts.radical = *number;
    facts.simplifiedRadical = simplified;
    facts.residualStrokes = *residual;
}

std::vector<std::string> Strings(const std::vector<std::string_view>& values) {
    return {values.begin(), values.end()};
}

std::vector<std::string> Kana(std::string_view value, bool katakana) {
    std::vector<std::string> kana;
    for (std::string_view romaji : Values(value)) kana.push_back(RomajiToKana(romaji, katakana));
    return kana;
}

// The start of the line holding byteOffset, not before floor.
std::size_t LineStart(std::string_view text, std::size_t byteOffset, std::size_t floor) {
    while (byteOffset > floor && text[byteOffset - 1] != '\n') --byteOffset;
    return byteOffset;
}

// The start of the line after the one at byteOffset, or text.size().
std::size_t NextLine(std::string_view text, std::size_t byteOffset) {
    const std::size_t newline = text.find('\n', byteOffset);
    return newline == std::string_view::npos ? text.size() : newline + 1;
}

std::string_view LineAt(std::string_view text, std::size_t byteOffset) {
    return text.substr(byteOffset, NextLine(text, byteOffset) - byteOffset);
}

// Where the lines sort before codePoint: those of smaller code points, and those
// that name none (the header).
bool Before(std::string_view line, char32_t codePoint) {
    const auto lineCode = LineCodePoint(line);
    return !lineCode || *lineCode < codePoint;
}

// The lines of codePoint in text (sorted), found by bisection over byte offsets; an
// empty view when there are none. On unsorted text the answer may be wrong, but every
// step stays inside text and shrinks the range, so the search ends.
std::string_view FindLines(std::string_view text, char32_t codePoint) {
    // Invariant: lines starting before lo sort before codePoint; the line at hi (a
    // line start or the end) does not.
    std::size_t lo = 0, hi = text.size();
    while (lo < hi) {
        // A line start in [lo, hi): either branch below narrows the range.
        const std::size_t probe = LineStart(text, lo + (hi - lo) / 2, lo);
        if (Before(LineAt(text, probe), codePoint)) {
            lo = NextLine(text, probe);
        } else {
            hi = probe;
        }
    }
    std::size_t end = lo;
    while (end < text.size()) {
        const auto lineCode = LineCodePoint(LineAt(text, end));
        if (!lineCode || *lineCode != codePoint) break;
        end = NextLine(text, end);
    }
    return text.substr(lo, end - lo);
}

}  // namespace

std::string RomajiToKana(std::string_view romaji, bool katakana) {
    std::string upper(romaji);
    std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
    std::string out;
    std::size_t i = 0;
    while (i < upper.size()) {
        const char c = upper[i];
        const char next = i + 1 < upper.size() ? upper[i + 1] : '\0';
        if (c == 'N' && !IsVowel(next) && next != 'Y') {
            AppendKana(out, U"ん", katakana);
            i += next == '\'' ? 2 : 1;
            continue;
        }
        // Hepburn's older spelling of ん before a labial (SHIMBUN, AMMARI).
        if (c == 'M' && (next == 'B' || next == 'P' || next == 'M')) {
            AppendKana(out, U"ん", katakana);
            ++i;
            continue;
        }
        const bool letter = c >= 'A' && c <= 'Z';
        if (letter && !IsVowel(c) &&
            (c == next || (c == 'T' && upper.compare(i + 1, 2, "CH") == 0))) {
            AppendKana(out, U"っ", katakana);
            ++i;
            continue;
        }
        bool found = false;
        for (std::size_t length = std::min(kLongestSyllable, upper.size() - i);
             length > 0 && letter; --length) {
            if (const auto kana = FindSyllable(std::string_view(upper).substr(i, length))) {
                AppendKana(out, *kana, katakana);
                i += length;
                found = true;
                break;
            }
        }
        if (!found) out += romaji[i++];
    }
    return out;
}

CharFacts FactsFromLines(char32_t codePoint, std::string_view lines) {
    CharFacts facts;
    facts.codePoint = codePoint;
    std::string_view romajiOn, romajiKun;
    bool kanjidic = false;
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = NextLine(lines, start);
        std::string_view line = lines.substr(start, end - start);
        start = end;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        const auto lineCode = LineCodePoint(line);
        if (!lineCode || *lineCode != codePoint) continue;
        const std::size_t nameStart = line.find('\t') + 1;
        const std::size_t tab = line.find('\t', nameStart);
        if (tab == std::string_view::npos) continue;
        const std::string_view name = line.substr(nameStart, tab - nameStart);
        const std::string_view value = line.substr(tab + 1);
        facts.known = true;
        if (name == "kRSUnicode") {
            ReadRadical(FirstValue(value), facts);
        } else if (name == "kTotalStrokes") {
            facts.totalStrokes = Number(FirstValue(value), 1, kMostStrokes).value_or(0);
        } else if (name == "kJapaneseOn") {
            romajiOn = value;
        } else if (name == "kJapaneseKun") {
            romajiKun = value;
        } else if (name == "kanjidicOn") {
            kanjidic = true;
            facts.on = Strings(Values(value));
        } else if (name == "kanjidicKun") {
            kanjidic = true;
            facts.kun = Strings(Values(value));
        } else if (name == "kMandarin") {
            facts.mandarin.clear();
            for (std::string_view reading : Values(value)) {
                if (std::find(facts.mandarin.begin(), facts.mandarin.end(), reading) ==
                    facts.mandarin.end()) {
                    facts.mandarin.emplace_back(reading);
                }
            }
        } else if (name == "kTang") {
            facts.tang = value;
        } else if (name == "kDefinition") {
            facts.definition = value;
        }
    }
    if (!kanjidic) {
        facts.on = Kana(romajiOn, true);
        facts.kun = Kana(romajiKun, false);
    }
    return facts;
}

std::string CodePointName(char32_t codePoint) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}

std::string ShortDescription(const CharFacts& facts) {
    constexpr std::size_t kMostKun = 3;
    const auto joined = [](const std::vector<std::string>& items, std::string_view separator) {
        std::string out;
        for (const std::string& item : items) {
            if (!out.empty()) out += separator;
            out += item;
        }
        return out;
    };
    // Kun readings without their marks (あか.るい reads あかるい), each once.
    std::vector<std::string> kun;
    for (const std::string& reading : facts.kun) {
        std::string plain;
        for (char c : reading) {
            if (c != '.' && c != '-') plain += c;
        }
        if (kun.size() < kMostKun && !plain.empty() &&
            std::find(kun.begin(), kun.end(), plain) == kun.end()) {
            kun.push_back(std::move(plain));
        }
    }
    std::string line;
    for (const std::string& part :
         {joined(facts.on, "・"), joined(kun, "・"), joined(facts.mandarin, ", ")}) {
        if (part.empty()) continue;
        if (!line.empty()) line += " / ";
        line += part;
    }
    if (!facts.definition.empty()) {
        if (!line.empty()) line += " — ";
        line += facts.definition;
    }
    return line;
}

CCharDictionary::CCharDictionary(std::filesystem::path file) : m_file(std::move(file)) {}

CCharDictionary::~CCharDictionary() = default;

std::filesystem::path CCharDictionary::FileBeside(const std::filesystem::path& programDir) {
    return programDir / kFileName;
}

bool CCharDictionary::Available() { return Load(); }

bool CCharDictionary::Load() {
    if (m_tried) return m_mapped != nullptr;
    m_tried = true;
    try {
        const int fd = ::open(m_file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        auto mapped = std::make_unique<CMappedFile>();
        struct stat st {};
        // The mapping outlives the descriptor.
        const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
                        mapped->Map(fd, static_cast<std::uint64_t>(st.st_size));
        ::close(fd);
        if (ok) m_mapped = std::move(mapped);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return m_mapped != nullptr;
}

CharFacts CCharDictionary::Lookup(char32_t codePoint) {
    if (!Load()) {
        CharFacts unknown;
        unknown.codePoint = codePoint;
        return unknown;
    }
    const auto bytes = m_mapped->Bytes();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return FactsFromLines(codePoint, FindLines(text, codePoint));
}

std::vector<FormCount> CountForms(CIndex& index, char32_t codePoint) {
    std::vector<std::uint32_t> forms = index.VariantsOf(codePoint);
    forms.erase(std::remove(forms.begin(), forms.end(), codePoint), forms.end());
    forms.insert(forms.begin(), codePoint);
    std::vector<FormCount> counts;
    for (std::uint32_t form : forms) {
        // A variant table may name values that are no character.
        if (form > 0x10FFFF || (form >= 0xD800 && form <= 0xDFFF)) continue;
        if (std::any_of(counts.begin(), counts.end(),
                        [&](const FormCount& c) { return c.form == form; })) {
            continue;
        }
        FormCount count{static_cast<char32_t>(form), 0, 0};
        std::u16string query;
        AppendUtf16(query, count.form);
        if (CIndex::CountWords(query) > 0) {
            index.SearchAllWords(query, true, false);
            const auto& pages = index.GetHitPages();
            const auto& hits = index.GetHitCounts();
            // The pages vyn-tool search lists.
            const std::size_t listed = std::min<std::size_t>(index.GetHitTotal(), pages.size());
            count.pages = static_cast<std::uint32_t>(listed);
            for (std::size_t i = 0; i < listed && i < hits.size(); ++i) count.hits += hits[i];
        }
        counts.push_back(count);
    }
    return counts;
}

std::vector<char32_t> DistinctChars(std::u16string_view text) {
    std::vector<char32_t> chars;
    std::unordered_set<char32_t> seen;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        const bool space = c == U' ' || c == U'\u3000' || c == U'\t' || c == U'\n' || c == U'\r';
        const bool loneSurrogate = c >= 0xD800 && c <= 0xDFFF;
        if (space || loneSurrogate || !seen.insert(c).second) continue;
        chars.push_back(c);
    }
    return chars;
}

}  // namespace vyn
