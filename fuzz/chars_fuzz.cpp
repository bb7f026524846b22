// The character file, the facts read from its lines and the romaji readings.
// Input parts: character file, code point (4 bytes, low byte first), romaji.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/utf.h"
#include "fuzz/fuzzinput.h"
#include "panel/charinfo.h"

namespace {

using namespace vyn;

bool ValidUtf8(std::string_view text) {
    std::u32string decoded;
    return DecodeUtf8(text, decoded);
}

// The code point a line names ("U+", 4 to 6 hexadecimal digits, a tab), or -1.
std::int64_t LineKey(std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (!line.starts_with("U+") || tab == std::string_view::npos || tab < 6 || tab > 8) return -1;
    std::int64_t value = 0;
    for (char c : line.substr(2, tab - 2)) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value <= 0x10FFFF ? value : -1;
}

// Whether the bisection over file must find every line of a code point: lines that
// name none at the top, the others in code point order. Also the code points of the
// first few runs of lines that name one, in file order.
bool ScanLines(std::string_view file, std::vector<char32_t>& named) {
    constexpr std::size_t kMostNamed = 8;
    bool sorted = true;
    std::int64_t last = -1;
    for (std::size_t start = 0; start < file.size();) {
        std::size_t end = file.find('\n', start);
        if (end == std::string_view::npos) end = file.size();
        const std::int64_t key = LineKey(file.substr(start, end - start));
        start = end + 1;
        if (key < last) sorted = false;
        last = std::max(last, key);
        if (key >= 0 && named.size() < kMostNamed && (named.empty() || named.back() != key)) {
            named.push_back(static_cast<char32_t>(key));
        }
    }
    return sorted;
}

bool Same(const CharFacts& a, const CharFacts& b) {
    return a.codePoint == b.codePoint && a.known == b.known && a.radical == b.radical &&
           a.simplifiedRadical == b.simplifiedRadical && a.residualStrokes == b.residualStrokes &&
           a.totalStrokes == b.totalStrokes && a.on == b.on && a.kun == b.kun &&
           a.mandarin == b.mandarin && a.tang == b.tang && a.definition == b.definition;
}

void CheckFacts(const CharFacts& facts, char32_t codePoint) {
    if (facts.codePoint != codePoint) std::abort();
    if (facts.radical < 0 || facts.radical > 214) std::abort();
    if (facts.radical == 0 && (facts.simplifiedRadical || facts.residualStrokes != 0)) std::abort();
    if (facts.totalStrokes < 0 || facts.totalStrokes > 999) std::abort();
    if (!facts.known &&
        (facts.radical != 0 || facts.totalStrokes != 0 || !facts.on.empty() || !facts.kun.empty() ||
         !facts.mandarin.empty() || !facts.tang.empty() || !facts.definition.empty())) {
        std::abort();
    }
    for (const auto* readings : {&facts.on, &facts.kun, &facts.mandarin}) {
        for (const std::string& reading : *readings) {
            if (reading.empty() || reading.find_first_of(" \n") != std::string::npos) std::abort();
        }
    }
    for (std::size_t i = 0; i < facts.mandarin.size(); ++i) {
        if (std::count(facts.mandarin.begin(), facts.mandarin.end(), facts.mandarin[i]) != 1)
            std::abort();
    }
    for (const std::string* text : {&facts.tang, &facts.definition}) {
        if (text->find('\n') != std::string::npos || (!text->empty() && text->back() == '\r'))
            std::abort();
    }
}

// Katakana and hiragana spell the same reading: the same characters but for kana,
// which sit 0x60 apart.
void CheckKana(std::string_view romaji) {
    const std::string hiragana = RomajiToKana(romaji, false);
    const std::string katakana = RomajiToKana(romaji, true);
    if (romaji.empty() != hiragana.empty()) std::abort();
    if (!ValidUtf8(romaji)) return;
    std::u32string h, k;
    if (!DecodeUtf8(hiragana, h) || !DecodeUtf8(katakana, k) || h.size() != k.size()) std::abort();
    for (std::size_t i = 0; i < h.size(); ++i) {
        const bool kana = (h[i] >= U'ぁ' && h[i] <= U'ゖ') || h[i] == U'ゝ' || h[i] == U'ゞ';
        if (k[i] != h[i] && !(kana && k[i] == h[i] + 0x60)) std::abort();
    }
}

void CheckName(char32_t codePoint) {
    const std::string name = CodePointName(codePoint);
    if (name.size() < 6 || !name.starts_with("U+")) std::abort();
    std::uint32_t value = 0;
    const char* first = name.data() + 2;
    const char* last = name.data() + name.size();
    const auto [end, ec] = std::from_chars(first, last, value, 16);
    if (ec != std::errc() || end != last || value != codePoint) std::abort();
    if (std::any_of(first, last, [](char c) { return c >= 'a' && c <= 'f'; })) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::SplitInput(data, size, 3);
    const std::string_view file = parts[0];
    const auto path = fuzz::ScratchFolder() / CCharDictionary::kFileName;
    fuzz::WriteBytes(path, file);

    char32_t asked = 0;
    for (std::size_t i = 0; i < 4 && i < parts[1].size(); ++i) {
        asked |= static_cast<char32_t>(static_cast<std::uint8_t>(parts[1][i])) << (8 * i);
    }
    std::vector<char32_t> named;
    const bool sorted = ScanLines(file, named);
    std::vector<char32_t> codePoints = {asked, asked - 1, asked + 1, 0, 0x10FFFF};
    codePoints.insert(codePoints.end(), named.begin(), named.end());
    const bool validFile = ValidUtf8(file);

    CCharDictionary dictionary(path);
    bool available = false;
    for (std::size_t i = 0; i < codePoints.size(); ++i) {
        const char32_t codePoint = codePoints[i];
        const CharFacts facts = dictionary.Lookup(codePoint);
        if (i == 0) {
            // Looked at after the first lookup: the file is read once.
            available = dictionary.Available();
            if (available == file.empty()) std::abort();
        }
        CheckFacts(facts, codePoint);
        if (!available && facts.known) std::abort();
        // The lines the lookup finds are some of the file's; on a sorted file, all.
        const CharFacts whole = FactsFromLines(codePoint, file);
        CheckFacts(whole, codePoint);
        if (facts.known && !whole.known) std::abort();
        if (sorted && !Same(facts, whole)) std::abort();

        for (const CharFacts* f : {&facts, &whole}) {
            const std::string line = ShortDescription(*f);
            if (!f->known && !line.empty()) std::abort();
            if (validFile && !ValidUtf8(line)) std::abort();
        }
        CheckName(codePoint);
    }
    CheckKana(parts[2]);
    return 0;
}
