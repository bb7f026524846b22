// The text files of a Kanseki Repository text (docs/corpus.md, "Text files").
//
// A file is org-mode text in UTF-8. Lines starting with "#" are its title,
// properties and comments; ":NAME:" … ":END:" are drawers; "** …" are headlines and
// "  * …" list items; blank lines end paragraphs. In the other lines:
//   <pb:ID>     a page of this edition starts; ID ends with its folio ("…_001-1a")
//   <md:ID>     a page of the base edition starts (the file is then a witness)
//   ¶           a printed line of the base edition ends
//   (a/b/c)     a note in small print, read column by column; it may run on over
//               lines, pages and files
//   &NAME;      a glyph without a code point, by name
//   [瓜*見]     a glyph without a code point, by its composition
//   TAB …       what follows a line's first TAB is an addition to the text: a note
// Section numbers ("1.1") and readings ("士@shì") are notes; catalogue numbers
// ("No. 86 [No. 26(199)]"), running heads ("@fw…"), image references ("【圖….jpg】")
// and other markup are no text.
#include "builder/kanripotext.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>
#include <set>

#include "builder/readfault.h"
#include "encoding/utf.h"
#include "textstore/catalogformat.h"

namespace vyn {

namespace {

constexpr std::size_t kNone = std::string_view::npos;
constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
constexpr char32_t kIdeographicSpaceCode = 0x3000;
constexpr char32_t kLineEndMark = 0xB6;  // ¶
constexpr char32_t kImageOpen = 0x3010;  // 【
constexpr std::string_view kImageStart = "【圖";
constexpr std::string_view kImageClose = "】";
constexpr std::string_view kPropertyKey = "#+PROPERTY:";
constexpr std::string_view kLastPageKey = "LASTPB";

// What one piece of markup may span; past these it is not the markup it looked like.
constexpr std::size_t kMaxGlyphName = 32;    // bytes of NAME in &NAME;
constexpr std::size_t kMaxComposition = 64;  // characters inside [ ]
constexpr unsigned kMaxNesting = 8;          // brackets or parentheses inside [ ]
constexpr std::size_t kMaxTag = 512;         // bytes of <…>
constexpr std::size_t kMaxBracketed = 256;   // bytes of an image reference, or of [ ] after "No."
constexpr std::size_t kMaxFolio = 24;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLetter(char c) { return IsLower(c) || (c >= 'A' && c <= 'Z'); }
bool IsAlnum(char c) { return IsDigit(c) || IsLetter(c); }
bool IsNameChar(char c) { return IsAlnum(c) || c == '_' || c == '-'; }

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

std::string_view Trim(std::string_view text) {
    text = TrimLeft(text);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Text without blanks or ideographic spaces at either end.
std::string_view TrimWide(std::string_view text) {
    for (;;) {
        const std::string_view before = text;
        text = Trim(text);
        if (text.starts_with(kIdeographicSpace)) text.remove_prefix(kIdeographicSpace.size());
        if (text.ends_with(kIdeographicSpace)) text.remove_suffix(kIdeographicSpace.size());
        if (text == before) return text;
    }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}


// The characters of well-formed UTF-8 text.
std::uint64_t CountCharacters(std::string_view text) {
    return static_cast<std::uint64_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Punctuation, blanks and invisible marks (beyond Latin-1), which no composition
// holds.
bool IsPunctuation(char32_t c) {
    return (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x3003) ||
           (c >= 0x3008 && c <= 0x3011) || (c >= 0x3014 && c <= 0x301F) ||
           (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) ||
           (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65);
}

std::string Hex(char32_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(c));
    return code;
}

std::string Quoted(std::string_view text) {
    constexpr std::size_t kShown = 40;
    if (text.size() > kShown) {
        std::size_t end = kShown;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        return "\"" + std::string(text.substr(0, end)) + "...\"";
    }
    return "\"" + std::string(text) + "\"";
}

// Where a text number ("KR1a0002": KR, a digit, a letter, four digits) stands in
// id; kNone when nowhere.
std::size_t FindTextNumber(std::string_view id) {
    for (std::size_t at = id.find("KR"); at != kNone; at = id.find("KR", at + 1)) {
        const std::string_view number = id.substr(at, 8);
        if (number.size() == 8 && IsDigit(number[2]) && IsLower(number[3]) &&
            std::all_of(number.begin() + 4, number.end(), IsDigit)) {
            return at;
        }
    }
    return kNone;
}

// A place that a page break or a base-edition mark names: "KR3a0005_SBCK_001-1b" is
// folio "1b" of edition "SBCK", "CK-KZ_KR5i0017_01p001a" folio "01p001a" of
// "CK-KZ". The folio is the last "_" part, after its "-" where it has one; the
// edition is what stands around the text number before that part.
struct Place {
    std::string edition;
    std::string folio;  // empty when the id names none that is plain letters and digits
};

Place ParsePlace(std::string_view id) {
    auto split = [](std::string_view text, std::vector<std::string_view>& parts) {
        while (!text.empty()) {
            const std::size_t bar = text.find('_');
            if (bar != 0) parts.push_back(text.substr(0, bar));
            if (bar == kNone) break;
            text.remove_prefix(bar + 1);
        }
    };
    std::vector<std::string_view> edition;
    std::vector<std::string_view> after;
    const std::size_t number = FindTextNumber(id);
    if (number != kNone) {
        split(id.substr(0, number), edition);
        split(id.substr(number + 8), after);
    } else {
        // Without a text number the first part stands for it.
        split(id, after);
        if (after.size() > 1)
            after.erase(after.begin());
        else
            after.clear();
    }
    Place place;
    if (!after.empty()) {
        const std::string_view last = after.back();
        after.pop_back();
        // "001-1a": the folio after the file number; "12weiji-05-0093a": after the last "-".
        const std::size_t dash = last.rfind('-');
        const std::string_view folio = dash == kNone ? last : last.substr(dash + 1);
        if (!folio.empty() && folio.size() <= kMaxFolio &&
            std::all_of(folio.begin(), folio.end(), IsAlnum)) {
            place.folio = folio;
        }
    }
    edition.insert(edition.end(), after.begin(), after.end());
    for (std::string_view part : edition) {
        if (!place.edition.empty()) place.edition += '_';
        place.edition += part;
    }
    return place;
}

// The next place of one byte in a line, at or after a point that only moves on; it
// is looked for again only when the point has passed it, so that a whole line costs
// one pass however often it is asked.
class CNextByte {
public:
    explicit CNextByte(char byte) : m_byte(byte) {}

    std::size_t From(std::string_view line, std::size_t from) {
        if (!m_known || (m_at != kNone && m_at < from)) {
            m_at = line.find(m_byte, from);
            m_known = true;
        }
        return m_at;
    }

private:
    char m_byte;
    bool m_known = false;
    std::size_t m_at = kNone;
};

// One text file read into pages. Parse throws Fault on what cannot be read; the
// pages, warnings and the note left open are then the caller's to take.
class CTextFile {
public:
    CTextFile(std::string_view file, unsigned noteDepth, std::string noteOpenedAt)
        : m_file(file), m_noteDepth(noteDepth), m_noteOpenedAt(std::move(noteOpenedAt)) {}

    void Parse(const std::vector<std::string>& lines) {
        m_lastDrawerEnd = kNone;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string_view line = lines[i];
            if (line.starts_with('#')) continue;
            if (line.find("<md:") != kNone) m_withBase = true;
            std::string_view name;
            if (DrawerName(Trim(line), name) && EqualsNoCase(name, "END")) m_lastDrawerEnd = i;
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            m_line = i + 1;
            std::string_view line = lines[i];
            if (i == 0 && line.starts_with(kByteOrderMark))
                line.remove_prefix(kByteOrderMark.size());
            ParseLine(line, i);
        }
        EndPage();
    }

    std::vector<CorpusPage>& Pages() { return m_pages; }
    std::vector<std::string>& Warnings() { return m_warnings; }
    unsigned NoteDepth() const { return m_noteDepth; }
    const std::string& NoteOpenedAt() const { return m_noteOpenedAt; }

private:
    // How the characters of a stretch of a line are read.
    enum class Mode {
        kText,         // text with its notes and markup
        kAddition,     // a note as it stands: "(", ")" and "/" are its characters
        kRunningHead,  // no text: only its page breaks and base marks count
    };
    enum class Drawer { kNone, kNote, kDropped };

    // ":NAME:" alone on a line opens a drawer; ":END:" closes it.
    static bool DrawerName(std::string_view line, std::string_view& name) {
        if (line.size() < 3 || line.front() != ':' || line.back() != ':') return false;
        const std::string_view inner = line.substr(1, line.size() - 2);
        if (!std::all_of(inner.begin(), inner.end(), IsNameChar)) return false;
        name = inner;
        return true;
    }

    void ParseLine(std::string_view line, std::size_t index) {
        if (m_drawer != Drawer::kNone) {
            std::string_view name;
            if (DrawerName(Trim(line), name) && EqualsNoCase(name, "END")) {
                m_drawer = Drawer::kNone;
            } else if (m_drawer == Drawer::kNote) {
                Addition(line);
            }
            return;
        }
        if (line.starts_with('#')) {
            Property(line);
            return;
        }
        if (Trim(line).empty()) {
            EndParagraph();
            return;
        }
        if (std::string_view name; DrawerName(Trim(line), name)) {
            if (EqualsNoCase(name, "END")) return;
            if (m_lastDrawerEnd != kNone && index < m_lastDrawerEnd) {
                const bool dropped =
                    EqualsNoCase(name, "PROPERTIES") || EqualsNoCase(name, "LOGBOOK");
                m_drawer = dropped ? Drawer::kDropped : Drawer::kNote;
            } else {
                Warn("drawer " + Quoted(Trim(line)) + " without \":END:\" dropped");
            }
            return;
        }
        std::string_view text = line;
        std::string_view addition;
        if (const std::size_t tab = line.find('\t'); tab != kNone) {
            text = line.substr(0, tab);
            while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
            addition = line.substr(tab + 1);
        }
        if (TrimLeft(text).starts_with("@fw")) {
            ScanText(TrimLeft(text).substr(3), Mode::kRunningHead);
            Addition(addition);
            return;
        }
        const std::size_t stars = text.find_first_not_of('*');
        if (text.starts_with('*') && (stars == kNone || text[stars] == ' ')) {
            // A headline: its words are a paragraph of their own.
            EndParagraph();
            StartLine();
            ScanText(stars == kNone ? std::string_view() : Trim(text.substr(stars)), Mode::kText);
            Addition(addition);
            EndParagraph();
            return;
        }
        const std::size_t indent = text.find_first_not_of(' ');
        if (indent > 0 && indent != kNone && text.size() > indent + 1 && text[indent + 1] == ' ' &&
            (text[indent] == '*' || text[indent] == '-' || text[indent] == '+')) {
            // A list item starts a printed line, without its bullet.
            EndPrintedLine();
            text = TrimLeft(text.substr(indent + 1));
        }
        StartLine();
        ScanText(text, Mode::kText);
        Addition(addition);
        if (m_withBase) EndPrintedLine();
    }

    // "#+PROPERTY: LASTPB <pb:…>" names the page that a file's text starts on before
    // its first page break.
    void Property(std::string_view line) {
        if (!line.starts_with(kPropertyKey)) return;
        const std::string_view value = TrimLeft(line.substr(kPropertyKey.size()));
        if (!value.starts_with(kLastPageKey)) return;
        const std::size_t open = value.find("<pb:");
        const std::size_t close = open == kNone ? kNone : value.find('>', open);
        if (close == kNone || m_sawPageBreak) return;
        std::string folio = ParsePlace(value.substr(open + 4, close - open - 4)).folio;
        if (!folio.empty()) m_folio = std::move(folio);
    }

    void Addition(std::string_view text) {
        text = Trim(text);
        if (text.empty()) return;
        ++m_forcedNote;
        m_holdLineEnd = true;
        ScanText(text, Mode::kAddition);
        m_holdLineEnd = false;
        --m_forcedNote;
    }

    void StartLine() {
        m_lineStart = true;
        m_lineHead = true;
    }

    void ScanText(std::string_view s, Mode mode) {
        CNextByte close('>');
        CNextByte open('<');
        std::size_t i = 0;
        while (i < s.size()) {
            const char b = s[i];
            if (b == '<') {
                i = Markup(s, i, close, open);
                continue;
            }
            if (mode == Mode::kRunningHead) {
                ++i;
                continue;
            }
            const auto byte = static_cast<unsigned char>(b);
            if (byte < 0x80) {
                std::size_t end = 0;
                switch (b) {
                    case '>':
                        Warn(Repair::kClose, "\">\" without \"<\" dropped");
                        ++i;
                        continue;
                    case '&':
                        i = Entity(s, i);
                        continue;
                    case '[':
                        end = Composition(s, i);
                        if (end == 0) break;
                        AddRun(TextRun::kGlyph, s.substr(i + 1, end - i - 2));
                        i = end;
                        continue;
                    case '(':
                        if (mode != Mode::kText) break;
                        OpenNote();
                        ++i;
                        continue;
                    case ')':
                        if (mode != Mode::kText) break;
                        CloseNote();
                        ++i;
                        continue;
                    case '/':
                        // Column a of a note ends; column b follows it.
                        if (mode != Mode::kText || m_noteDepth == 0) break;
                        ++i;
                        continue;
                    case 'N':
                        if (mode == Mode::kText) end = CatalogueNumber(s, i);
                        if (end == 0) break;
                        i = end;
                        continue;
                    case '@':
                        if (mode == Mode::kText) end = Reading(s, i);
                        if (end == 0) break;
                        i = end;
                        continue;
                    default:
                        if (IsDigit(b) && mode == Mode::kText && m_lineHead)
                            end = SectionNumber(s, i);
                        if (end == 0) break;
                        i = end;
                        continue;
                }
                if ((byte < 0x20 && b != '\t') || byte == 0x7F) {
                    Control(byte);
                } else {
                    AddCharacter(s.substr(i, 1), b == ' ' || b == '\t');
                }
                ++i;
                continue;
            }
            char32_t c = 0;
            const std::size_t length = DecodeUtf8At(s, i, c);
            if (length == 0) FailAt(m_file, m_line, "not valid UTF-8");
            if (c == kLineEndMark) {
                if (mode == Mode::kText) LineEndMark();
            } else if (c <= 0x9F) {
                Control(c);
            } else if (std::size_t end = 0;
                       c == kImageOpen && mode == Mode::kText && (end = ImageReference(s, i))) {
                i = end;
                continue;
            } else {
                AddCharacter(s.substr(i, length), c == kIdeographicSpaceCode);
            }
            i += length;
        }
    }

    // "<…>" at s[i]: a page break, a base-edition mark or other markup, which is left
    // out. A "<" that opens no tag is left out with what a tag name would hold after
    // it. Returns where reading goes on.
    std::size_t Markup(std::string_view s, std::size_t i, CNextByte& close, CNextByte& open) {
        const std::size_t end = close.From(s, i + 1);
        const std::size_t next = open.From(s, i + 1);
        if (end == kNone || (next != kNone && next < end) || end - i > kMaxTag) {
            std::size_t j = i + 1;
            while (j < s.size() && j - i < kMaxTag &&
                   (IsNameChar(s[j]) || s[j] == ':' || s[j] == '.' || s[j] == '/')) {
                ++j;
            }
            Warn(Repair::kOpen, j - i == 1 ? "\"<\" without \">\" dropped"
                                           : "\"<\" without \">\" dropped with what follows it: " +
                                                 Quoted(s.substr(i, j - i)));
            return j;
        }
        const std::string_view tag = s.substr(i + 1, end - i - 1);
        if (tag.starts_with("pb:")) {
            PageBreak(tag.substr(3));
        } else if (tag.starts_with("md:")) {
            BaseMark(tag.substr(3));
        } else {
            std::size_t name = tag.starts_with('/') ? 1 : 0;
            while (name < tag.size() && (IsNameChar(tag[name]) || tag[name] == ':')) ++name;
            if (m_markupSeen.emplace(tag.substr(0, name)).second) {
                Warn("markup " + Quoted(s.substr(i, end + 1 - i)) +
                     " dropped (and any like it in the file)");
            }
        }
        return end + 1;
    }

    // "&NAME;" at s[i]: a glyph. "&KR0694" without its ";" is read as one too; an "&"
    // that names nothing is kept as text.
    std::size_t Entity(std::string_view s, std::size_t i) {
        std::size_t j = i + 1;
        while (j < s.size() && j - i <= kMaxGlyphName && IsNameChar(s[j])) ++j;
        const std::string_view name = s.substr(i + 1, j - i - 1);
        if (!name.empty() && name.size() <= kMaxGlyphName) {
            if (j < s.size() && s[j] == ';') {
                AddRun(TextRun::kGlyph, name);
                return j + 1;
            }
            if (name.size() > 2 && name.starts_with("KR") &&
                std::all_of(name.begin() + 2, name.end(), IsDigit)) {
                Warn(Repair::kEntity,
                     Quoted(s.substr(i, j - i)) + " without \";\" read as a glyph");
                AddRun(TextRun::kGlyph, name);
                return j;
            }
        }
        Warn(Repair::kAmpersand, "\"&\" that names no glyph kept as text");
        AddCharacter(s.substr(i, 1), false);
        return i + 1;
    }

    // The end of a composition "[瓜*見]" at s[i] (past its "]"), or 0 when the "[" opens
    // none: its brackets and parentheses nest (at most kMaxNesting deep) and close
    // within kMaxComposition characters, and it holds characters and at least one
    // operator (* @ - + / ?, or an ideographic description character) and nothing
    // else.
    static std::size_t Composition(std::string_view s, std::size_t i) {
        unsigned depth = 0;
        unsigned parens = 0;
        bool operatorSeen = false;
        bool partSeen = false;
        std::size_t characters = 0;
        for (std::size_t j = i; j < s.size() && characters < kMaxComposition + 2;) {
            char32_t c = 0;
            const std::size_t length = DecodeUtf8At(s, j, c);
            if (length == 0) return 0;
            j += length;
            ++characters;
            switch (c) {
                case U'[':
                    if (++depth > kMaxNesting) return 0;
                    continue;
                case U']':
                    if (--depth > 0) continue;
                    return operatorSeen && partSeen && parens == 0 ? j : 0;
                case U'(':
                    if (++parens > kMaxNesting) return 0;
                    continue;
                case U')':
                    if (parens == 0) return 0;
                    --parens;
                    continue;
                case U'*':
                case U'@':
                case U'-':
                case U'+':
                case U'/':
                case U'?':
                    operatorSeen = true;
                    continue;
                default:
                    break;
            }
            // 、 and ＝ stand for strokes in compositions ("[尨-、*鳥]", "[用-＝]").
            const bool stroke = c == U'、' || c == U'＝';
            if (c <= 0xA0 || c == kLineEndMark || c == 0xFEFF || (IsPunctuation(c) && !stroke)) return 0;
            if (c >= 0x2FF0 && c <= 0x2FFF) {
                operatorSeen = true;
            } else {
                partSeen = true;
            }
        }
        return 0;
    }

    // A reading right after a character beyond ASCII, "士@shì": a note of its own.
    // Returns where the text goes on, 0 when s[i] == '@' starts none.
    std::size_t Reading(std::string_view s, std::size_t i) {
        if (i == 0 || static_cast<unsigned char>(s[i - 1]) < 0x80) return 0;
        std::size_t j = i + 1;
        while (j < s.size()) {
            char32_t c = 0;
            const std::size_t length = DecodeUtf8At(s, j, c);
            const bool latin = c < 0x80 ? IsAlnum(static_cast<char>(c))
                                        : (c >= 0xC0 && c <= 0x24F) || (c >= 0x300 && c <= 0x36F);
            if (length == 0 || !latin) break;
            j += length;
        }
        if (j == i + 1) return 0;
        ++m_forcedNote;
        AddRun(TextRun::kText, s.substr(i + 1, j - i - 1));
        --m_forcedNote;
        return j;
    }

    // A section number "1.1" or "1.1.1" at the head of a line, before its text: a note
    // of its own. Returns where the text goes on, 0 when s[i] starts none.
    std::size_t SectionNumber(std::string_view s, std::size_t i) {
        std::size_t j = i;
        while (j < s.size() && IsDigit(s[j])) ++j;
        bool dotted = false;
        while (j + 1 < s.size() && s[j] == '.' && IsDigit(s[j + 1])) {
            ++j;
            while (j < s.size() && IsDigit(s[j])) ++j;
            dotted = true;
        }
        const std::size_t end = j;
        if (j < s.size() && s[j] == '.') ++j;  // "2.14.4.秋"
        if (!dotted || (j < s.size() && (IsAlnum(s[j]) || s[j] == '.'))) return 0;
        ++m_forcedNote;
        AddRun(TextRun::kText, s.substr(i, end - i));
        --m_forcedNote;
        while (j < s.size() && s[j] == ' ') ++j;
        return j;
    }

    // A catalogue number of the source collection at s[i], "No. 86", "No. 325-A",
    // "No. 143 [Nos. 125(51.9), 141-142]": its end, or 0 when s[i] starts none.
    static std::size_t CatalogueNumber(std::string_view s, std::size_t i) {
        if (i > 0 && IsAlnum(s[i - 1])) return 0;
        const std::string_view rest = s.substr(i);
        std::size_t j = rest.starts_with("Nos.") ? 4 : rest.starts_with("No.") ? 3 : 0;
        if (j == 0) return 0;
        while (j < rest.size() && rest[j] == ' ') ++j;
        if (j == rest.size() || !IsDigit(rest[j])) return 0;
        while (j < rest.size() && (IsAlnum(rest[j]) || rest[j] == '-')) ++j;
        std::size_t k = j;
        while (k < rest.size() && rest[k] == ' ') ++k;
        if (k < rest.size() && rest[k] == '[') {
            const std::string_view bracketed = rest.substr(k, kMaxBracketed);
            const std::size_t close = bracketed.find(']');
            if (close != kNone && std::all_of(bracketed.begin(), bracketed.begin() + close,
                                              [](char c) { return c >= 0x20 && c < 0x7F; })) {
                j = k + close + 1;
            }
        }
        return i + j;
    }

    // An image reference "【圖jy263-01.jpg】" at s[i]: its end, or 0 when s[i] starts
    // none.
    static std::size_t ImageReference(std::string_view s, std::size_t i) {
        const std::string_view rest = s.substr(i, kMaxBracketed);
        if (!rest.starts_with(kImageStart)) return 0;
        const std::size_t close = rest.find(kImageClose, kImageStart.size());
        if (close == kNone) return 0;
        const std::string_view name = rest.substr(kImageStart.size(), close - kImageStart.size());
        const std::size_t dot = name.rfind('.');
        if (dot == kNone) return 0;
        const std::string_view type = name.substr(dot + 1);
        for (std::string_view known : {"jpg", "jpeg", "png", "gif", "tif", "tiff"}) {
            if (EqualsNoCase(type, known)) return i + close + kImageClose.size();
        }
        return 0;
    }

    void PageBreak(std::string_view id) {
        std::string folio = ParsePlace(id).folio;
        if (folio.empty())
            Warn("page break " + Quoted("<pb:" + std::string(id) + ">") + " names no folio");
        EndPage();
        m_folio = std::move(folio);
        m_sawPageBreak = true;
    }

    // "<md:KR3a0005_SBCK_001-1b>": a page of the base edition starts here, labelled
    // "SBCK 1b".
    void BaseMark(std::string_view id) {
        const Place place = ParsePlace(id);
        std::string label = place.edition;
        if (!place.folio.empty()) label += (label.empty() ? "" : " ") + place.folio;
        if (place.folio.empty() || label.empty()) label = TrimWide(id);
        if (label.empty()) {
            Warn("base-edition mark \"<md:>\" names nothing; dropped");
            return;
        }
        AddMark(std::move(label));
    }

    void LineEndMark() {
        if (m_withBase) {
            AddMark({});
        } else {
            EndPrintedLine();
        }
    }

    void AddMark(std::string label) {
        const auto offset = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(m_offset, std::numeric_limits<std::uint32_t>::max()));
        m_page.baseMarks.push_back({offset, std::move(label)});
    }

    void OpenNote() {
        m_lineHead = false;
        if (m_noteDepth == 0) {
            m_noteDepth = 1;
            m_noteOpenedAt = std::string(m_file) + ":" + std::to_string(m_line);
            return;
        }
        // Parentheses inside a note are its characters.
        ++m_noteDepth;
        AddCharacter("(", false);
    }

    void CloseNote() {
        if (m_noteDepth == 0) {
            Warn(Repair::kParenthesis, "\")\" without \"(\" dropped");
            return;
        }
        if (m_noteDepth > 1) AddCharacter(")", false);
        --m_noteDepth;
    }

    void Control(char32_t c) {
        Warn(Repair::kControl, "control character U+" + Hex(c) + " dropped");
    }

    void AddCharacter(std::string_view character, bool space) {
        if (space && m_lineEndPending && m_lineStart && !m_holdLineEnd) {
            m_indent += kIdeographicSpace;  // the printed line's indentation
            return;
        }
        AddRun(TextRun::kText, character);
    }

    void AddRun(TextRun::Form form, std::string_view text) {
        const TextRun::Kind kind =
            m_noteDepth > 0 || m_forcedNote > 0 ? TextRun::kNote : TextRun::kMain;
        std::vector<TextRun>& runs = m_paragraph.runs;
        if (m_lineEndPending && !m_holdLineEnd) {
            runs.push_back({kind, std::move(m_indent), TextRun::kLineEnd});
            m_indent.clear();
            m_lineEndPending = false;
        }
        if (form == TextRun::kText && !runs.empty() && runs.back().form == TextRun::kText &&
            runs.back().kind == kind) {
            runs.back().text += text;
        } else {
            runs.push_back({kind, std::string(text), form});
        }
        m_offset += form == TextRun::kGlyph ? 1 : CountCharacters(text);
        m_lineStart = false;
        m_lineHead = false;
    }

    void EndPrintedLine() {
        if (!m_paragraph.runs.empty()) m_lineEndPending = true;
        m_indent.clear();
        m_lineStart = true;
    }

    void EndParagraph() {
        m_lineEndPending = false;
        m_indent.clear();
        if (!m_paragraph.runs.empty()) m_page.paragraphs.push_back(std::move(m_paragraph));
        m_paragraph = {};
    }

    // A page without text makes no page; base marks on it go on to the next.
    void EndPage() {
        EndParagraph();
        if (m_page.paragraphs.empty()) return;
        if (m_pages.size() >= kMaxPageNumber) {
            FailAt(m_file, m_line, "more than " + Grouped(kMaxPageNumber) + " pages in one file");
        }
        m_page.folio = m_folio;
        m_pages.push_back(std::move(m_page));
        m_page = {};
        m_offset = 0;
    }

    void Warn(const std::string& message) {
        m_warnings.push_back(std::string(m_file) + ":" + std::to_string(m_line) + ": " + message);
    }

    // A repair that a line may need many times is reported once a line.
    enum class Repair { kControl, kOpen, kClose, kAmpersand, kEntity, kParenthesis, kCount };
    void Warn(Repair repair, const std::string& message) {
        std::uint64_t& line = m_repairLine[static_cast<std::size_t>(repair)];
        if (line == m_line) return;
        line = m_line;
        Warn(message);
    }

    std::string_view m_file;
    std::uint64_t m_line = 0;
    bool m_withBase = false;              // the file marks its base edition (<md:…>)
    std::size_t m_lastDrawerEnd = kNone;  // index of the last ":END:" line
    Drawer m_drawer = Drawer::kNone;
    std::set<std::string, std::less<>> m_markupSeen;  // names of markup left out
    // The last line that each repair was reported for.
    std::uint64_t m_repairLine[static_cast<std::size_t>(Repair::kCount)] = {};

    std::vector<CorpusPage> m_pages;
    std::vector<std::string> m_warnings;
    CorpusPage m_page;
    std::string m_folio;  // of the page being read
    bool m_sawPageBreak = false;
    std::uint64_t m_offset = 0;  // characters and glyphs on the page so far
    Paragraph m_paragraph;

    bool m_lineEndPending = false;  // a printed line ended after text of the paragraph
    std::string m_indent;           // the next printed line's indentation
    bool m_lineStart = true;        // no text yet on this printed line
    bool m_lineHead = true;         // no text yet on this file line
    bool m_holdLineEnd = false;     // an addition goes before a pending line end
    unsigned m_forcedNote = 0;      // additions, section numbers, readings are notes
    unsigned m_noteDepth = 0;
    std::string m_noteOpenedAt;
};

}  // namespace

bool CKanripoText::ParseFile(std::string_view file, const std::vector<std::string>& lines,
                             CorpusVolume& volume) {
    CTextFile text(file, m_noteDepth, m_noteOpenedAt);
    text.Parse(lines);
    std::vector<std::string>& warnings = text.Warnings();
    m_warnings.insert(m_warnings.end(), std::make_move_iterator(warnings.begin()),
                      std::make_move_iterator(warnings.end()));
    m_noteDepth = text.NoteDepth();
    m_noteOpenedAt = text.NoteOpenedAt();
    std::vector<CorpusPage>& pages = text.Pages();
    if (pages.empty()) return false;
    volume.pages.insert(volume.pages.end(), std::make_move_iterator(pages.begin()),
                        std::make_move_iterator(pages.end()));
    return true;
}

void CKanripoText::Finish() {
    if (m_noteDepth > 0)
        m_warnings.push_back(m_noteOpenedAt +
                             ": \"(\" without \")\": the note runs to the end of the text");
    m_noteDepth = 0;
    m_noteOpenedAt.clear();
}

std::string KanripoTitle(std::string_view value) {
    const std::string_view title = TrimWide(value);
    // A romanized title after the Chinese one: a tail of ASCII and Latin letters with
    // at least one letter, set off by a blank.
    std::size_t tail = kNone;
    bool letter = false;
    for (std::size_t i = 0; i < title.size();) {
        char32_t c = 0;
        std::size_t length = DecodeUtf8At(title, i, c);
        if (length == 0) length = 1, c = 0xFFFD;
        const bool latin = (c >= 0x20 && c < 0x7F) || (c >= 0xC0 && c <= 0x24F) ||
                           (c >= 0x300 && c <= 0x36F) || (c >= 0x1E00 && c <= 0x1EFF);
        if (!latin) {
            tail = kNone;
            letter = false;
        } else {
            if (tail == kNone) tail = i;
            letter = letter || c >= 0xC0 || IsLetter(static_cast<char>(c));
        }
        i += length;
    }
    if (tail == kNone || tail == 0 || !letter) return std::string(title);
    const std::string_view head = title.substr(0, tail);
    if (title[tail] != ' ' && !head.ends_with(kIdeographicSpace)) return std::string(title);
    const std::string_view chinese = TrimWide(head);
    return std::string(chinese.empty() ? title : chinese);
}

}  // namespace vyn
