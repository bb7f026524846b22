// Writes the seed inputs of every fuzz target, made from the seed corpus's data files,
// into the folder given: one subfolder per target.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzzinput.h"
#include "fuzz/indexinput.h"
#include "fuzz/seedcorpus.h"
#include "textstore/filelist.h"
#include "textstore/storeformat.h"

namespace {

using namespace vyn;
namespace fs = std::filesystem;

// Reads the whole file as bytes. Binary mode keeps CR, LF and NUL bytes exactly as stored.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Writes each input to its own file in one target's folder, named seed-0, seed-1 and so on in the
// order added. The counter belongs to each writer, so every target's numbering starts at 0.
class SeedWriter {
public:
    // std::filesystem::create_directories creates any missing parents, accepts an existing folder
    // and throws on failure.
    explicit SeedWriter(fs::path folder) : m_folder(std::move(folder)) {
        fs::create_directories(m_folder);
    }
    void Add(const std::string& bytes) {
        fuzz::WriteBytes(m_folder / ("seed-" + std::to_string(m_next++)), bytes);
    }
    // Several parts become one input through fuzz::JoinParts.
    void Add(const std::vector<std::string>& parts) { Add(fuzz::JoinParts(parts)); }

private:
    fs::path m_folder;
    int m_next = 0;
};

// A code point as the chars target reads it: 4 bytes, low byte first.
std::string CodePointBytes(char32_t codePoint) {
    std::string bytes;
    // Example: 0x660E gives bytes 0E 66 00 00, and the chars target ORs byte i shifted by 8*i to
    // get 0x660E back.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((codePoint >> (8 * i)) & 0xFF));
    return bytes;
}

// Each line of text, with its newline, in reverse order.
std::string ReversedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops each newline and this adds one back, so a last line without one gains it.
    // Reversing the lines breaks code point order, so the chars target treats the file as
    // unsorted.
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    std::string out;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) out += *it;
    return out;
}

// The queries cover words split by ASCII space and by U+3000, the * and ? wildcards, a character
// above U+FFFF stored as a surrogate pair, kana, and queries made only of wildcards.
const std::u16string kQueries[] = {u"學而", u"學 而", u"不亦*乎", u"可?可", u"國　体",
                                   u"𠀀", u"丽", u"かな", u"說*方 道", u"**", u"?"};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeseeds FOLDER\n");
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path data = out / "data";
    fuzz::BuildSeedData(data);
    const std::string directory = Read(data / "Index-fl.h");
    const std::string content = Read(data / "Index-fl.cnt");

    SeedWriter store(out / "store");
    for (const auto& query : kQueries) {
        store.Add({directory, content, fuzz::BytesFromUtf16(query), std::string("\x01\x01\x00\x01", 4)});
    }
    // Truncated directory and content files with two empty parts give the store target files that
    // end early.
    store.Add({directory.substr(0, 268 + 2 * 108), content.substr(0, content.size() / 2), "", ""});

    const fs::path tiny = out / "tiny";
    // Each of the three index bases gets its own four queries, all built from the tiny corpus.
    fuzz::BuildSeedData(tiny, fuzz::TinyCorpus());
    SeedWriter index(out / "index");
    for (const char* base : {"Index", "Index_content", "Index_desc"}) {
        std::string entries, chain;
        fuzz::CompactHeader(Read(tiny / (std::string(base) + "-idx.h")), entries, chain);
        const std::string postings = Read(tiny / (std::string(base) + "-idx.m"));
        for (const auto& query : {kQueries[0], kQueries[1], kQueries[3], std::u16string(u"學*體")}) {
            index.Add({entries, chain, postings, fuzz::BytesFromUtf16(query)});
        }
    }

    SeedWriter catalog(out / "catalog");
    const std::string dir = Read(data / "vyn.dir");
    catalog.Add(dir);
    catalog.Add(dir.substr(0, dir.size() - 100));

    SeedWriter variants(out / "variants");
    const std::string table = Read(data / "yitizi.txt");
    for (const auto& query : kQueries) variants.Add({table, fuzz::BytesFromUtf16(query)});
    // This hand-written table has CRLF, a blank line, an empty field, padding spaces, a 0x prefix
    // and a leading minus.
    variants.Add({"9AD4,,4F53\r\n\n 0x570b , -56FD\n", fuzz::BytesFromUtf16(u"體國")});

    SeedWriter query(out / "query");
    for (const auto& text : kQueries) {
        // The query target uses options % 3 as the scope, bit 4 as count and bit 8 as variants. So
        // 0x00 is scope 0 alone, 0x05 is scope 2 with count, 0x0A is scope 1 with variants, and
        // 0x0F is scope 0 with both.
        for (char options : {'\x00', '\x05', '\x0A', '\x0F'}) {
            query.Add(std::string(1, options) + fuzz::BytesFromUtf16(text));
        }
    }
    // The explicit length of 5 keeps the NUL, which sits between a lone high surrogate and a lone
    // low one. Option 4 is scope 1 with count.
    query.Add(std::string(1, '\x04') + fuzz::BytesFromUtf16(std::u16string(u"學\xD800而\0\xDC00", 5)));

    SeedWriter chars(out / "chars");
    const std::string charFile = fuzz::SeedCharFile();
    const char* romaji[] = {"MEI",    "MYOU",  "AKARUI", "SHIMBUN", "GAKKOU", "MATCHA",
                            "KON'YA", "hito-", "A.KA",   "SYA TYU", "xq学"};
    const char32_t charCodes[] = {0x4E00, 0x5B78, 0x660E, 0x95E8, 0x20000, 0x660D, 0x10FFFF};
    // Eleven romaji cycle over seven code points, so i = 7 ("hito-") gets 0x4E00 again.
    for (std::size_t i = 0; i < std::size(romaji); ++i) {
        chars.Add({charFile, CodePointBytes(charCodes[i % std::size(charCodes)]), romaji[i]});
    }
    // This marks the start of the first line after the top that begins with "U+", and the first
    // seed keeps only the lines above it. With no such line, npos + 1 wraps to 0 and that seed's
    // file is empty.
    const std::size_t header = charFile.find("\nU+") + 1;
    std::string crlf, noTabs = charFile;
    for (char c : charFile) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::replace(noTabs.begin(), noTabs.end(), '\t', ' ');
    // The file variants are: header only, reversed lines, half the file, a cut one byte into "í"
    // so the UTF-8 is malformed, CRLF, tabs turned to spaces, and hand-written lines with
    // lowercase hex, the out-of-range U+110000 and a missing value. All of them use 0x660E and
    // "SHA".
    for (const std::string& file :
         {charFile.substr(0, header), ReversedLines(charFile),
          charFile.substr(0, charFile.size() / 2), charFile.substr(0, charFile.find("míng") + 2),
          crlf, noTabs,
          std::string(
              "U+20000\tkRSUnicode\t1.1 2.3\nU+110000\tkTotalStrokes\t3\n"
              "U+660e\tkTotalStrokes\t8\nU+660E\tkRSUnicode\t213''.0\nU+660E\tkanjidicKun\n")}) {
        chars.Add({file, CodePointBytes(0x660E), "SHA"});
    }

    SeedWriter page(out / "page");
    CFileList list;
    if (!list.Open(data, "Index")) return 1;
    // Adds one seed per term for each page record until ReadPage fails. The last part is record %
    // 6 as a single byte.
    for (std::uint32_t record = 0;; ++record) {
        ByteString bytes;
        if (!list.ReadPage(record, bytes)) break;
        const std::string text(AsView(bytes));
        for (const char* term : {"學而", "不亦*乎", "可?可", "說", "<p>", "*"}) {
            page.Add({text, term, std::string(1, static_cast<char>(record % 6))});
        }
    }
    return 0;
}
