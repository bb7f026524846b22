// Character facts from the character file's lines (real Unihan and KANJIDIC lines),
// romaji readings as kana, the file's lookup by bisection, and the counts of a
// character's forms.
#include "panel/charinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "builder/databuilder.h"
#include "encoding/utf.h"
#include "index/index.h"
#include "support/corpustext.h"
#include "support/tempdir.h"

namespace vyn {
namespace {

using Strings = std::vector<std::string>;

// Unihan's lines (Unicode 15) and, where marked, the lines charinfo.py makes of
// KANJIDIC's entry.
constexpr std::string_view kMing =
    "U+660E\tkRSUnicode\t72.4\n"
    "U+660E\tkTotalStrokes\t8\n"
    "U+660E\tkJapaneseOn\tMEI MYOU\n"
    "U+660E\tkJapaneseKun\tAKARUI AKIRAKA AKERU\n"
    "U+660E\tkMandarin\tmíng\n"
    "U+660E\tkTang\t*miæng\n"
    "U+660E\tkDefinition\tbright, light, brilliant; clear\n";
// When these KANJIDIC lines are present, their readings replace Unihan's romaji readings rather
// than adding to them, as the second case below shows.
constexpr std::string_view kMingKanjidic =
    "U+660E\tkanjidicOn\tメイ ミョウ ミン\n"
    "U+660E\tkanjidicKun\tあ.かり あか.るい あか.るむ あか.らむ あき.らか あ.ける -あ.け あ.く "
    "あ.くる あ.かす\n";
constexpr std::string_view kWei =  // 爲, with KANJIDIC's lines
    "U+7232\tkRSUnicode\t87.8\n"
    "U+7232\tkTotalStrokes\t12\n"
    "U+7232\tkJapaneseOn\tI\n"
    "U+7232\tkJapaneseKun\tTSUKURU NASU TAME\n"
    "U+7232\tkMandarin\twèi\n"
    "U+7232\tkTang\t*hyuɛ *hyuɛ̀\n"
    "U+7232\tkDefinition\tdo, handle, govern, act; be\n"
    "U+7232\tkanjidicOn\tイ\n"
    "U+7232\tkanjidicKun\tため な.る な.す す.る たり つく.る なり\n";
constexpr std::string_view kWeiSimplified =  // 为: no Japanese readings
    "U+4E3A\tkRSUnicode\t3.3\n"
    "U+4E3A\tkTotalStrokes\t4\n"
    "U+4E3A\tkMandarin\twèi\n"
    "U+4E3A\tkDefinition\tdo, handle, govern, act; be\n";
constexpr std::string_view kPin =  // 𠯮, Extension B
    "U+20BEE\tkRSUnicode\t30.4\n"
    "U+20BEE\tkTotalStrokes\t7\n"
    "U+20BEE\tkJapaneseOn\tHIN HON\n"
    "U+20BEE\tkJapaneseKun\tSHINA\n"
    "U+20BEE\tkDefinition\t(J) nonstandard variant of 品 U+54C1, an article, product, commodity\n";
constexpr std::string_view kChi =  // 𠮟, Extension B, Mandarin only
    "U+20B9F\tkRSUnicode\t30.2\n"
    "U+20B9F\tkTotalStrokes\t5\n"
    "U+20B9F\tkMandarin\tchì\n";
// Only the first radical is taken: 210 with its apostrophe gives radical 210, simplified, with 0
// residual strokes.
constexpr std::string_view kQi =  // 齐: two radicals, the first simplified
    "U+9F50\tkRSUnicode\t210'.0 67.2\n"
    "U+9F50\tkTotalStrokes\t6\n"
    "U+9F50\tkMandarin\tqí\n"
    "U+9F50\tkDefinition\teven, uniform, of equal length\n";
// Only the first count is taken, so 骨 gets 9 total strokes.
constexpr std::string_view kGu =  // 骨: two stroke counts
    "U+9AA8\tkRSUnicode\t188.0\n"
    "U+9AA8\tkTotalStrokes\t9 10\n"
    "U+9AA8\tkJapaneseOn\tKOTSU\n"
    "U+9AA8\tkJapaneseKun\tHONE\n"
    "U+9AA8\tkMandarin\tgǔ\n"
    "U+9AA8\tkTang\t*guət\n"
    "U+9AA8\tkDefinition\tbone; skeleton; frame, framework; Kangxi radical 188\n";

// Compares field by field so a failure names the field that differs.
void ExpectFacts(const CharFacts& got, const CharFacts& expected) {
    EXPECT_EQ(got.codePoint, expected.codePoint);
    EXPECT_EQ(got.known, expected.known);
    EXPECT_EQ(got.radical, expected.radical);
    EXPECT_EQ(got.simplifiedRadical, expected.simplifiedRadical);
    EXPECT_EQ(got.residualStrokes, expected.residualStrokes);
    EXPECT_EQ(got.totalStrokes, expected.totalStrokes);
    EXPECT_EQ(got.on, expected.on);
    EXPECT_EQ(got.kun, expected.kun);
    EXPECT_EQ(got.mandarin, expected.mandarin);
    EXPECT_EQ(got.tang, expected.tang);
    EXPECT_EQ(got.definition, expected.definition);
}

// Builds the facts expected of a character found in the lines, with known set.
CharFacts Known(char32_t codePoint, int radical, bool simplifiedRadical, int residualStrokes,
                int totalStrokes, Strings on, Strings kun, Strings mandarin, std::string tang,
                std::string definition) {
    CharFacts facts;
    facts.codePoint = codePoint;
    facts.known = true;
    facts.radical = radical;
    facts.simplifiedRadical = simplifiedRadical;
    facts.residualStrokes = residualStrokes;
    facts.totalStrokes = totalStrokes;
    facts.on = std::move(on);
    facts.kun = std::move(kun);
    facts.mandarin = std::move(mandarin);
    facts.tang = std::move(tang);
    facts.definition = std::move(definition);
    return facts;
}

// 爲 as kWei gives it.
CharFacts Wei() {
    // Radical 87 and 8 residual strokes come from "87.8"; the readings are KANJIDIC's, as its
    // lines follow Unihan's in kWei.
    return Known(U'爲', 87, false, 8, 12, {"イ"},
                 {"ため", "な.る", "な.す", "す.る", "たり", "つく.る", "なり"}, {"wèi"},
                 "*hyuɛ *hyuɛ̀", "do, handle, govern, act; be");
}

// Only the code point is set and every other field keeps its default; these are the facts expected
// for a character without usable lines.
CharFacts Unknown(char32_t codePoint) {
    CharFacts facts;
    facts.codePoint = codePoint;
    return facts;
}

TEST(CharFactsTest, FactsFromRealLines) {
    // The records are not in code point order (齐 U+9F50 comes before 骨 U+9AA8), so the cases over
    // allLines check that FactsFromLines finds a character's lines wherever they stand.
    const std::string allLines = std::string(kWeiSimplified) + std::string(kMing) +
                                 std::string(kMingKanjidic) + std::string(kWei) + std::string(kQi) +
                                 std::string(kGu) + std::string(kChi) + std::string(kPin);
    const struct {
        const char* name;
        char32_t codePoint;
        std::string lines;
        CharFacts expected;
    } cases[] = {
        {"BMP, Unihan's readings as kana", U'明', std::string(kMing),
         Known(U'明', 72, false, 4, 8, {"メイ", "ミョウ"}, {"あかるい", "あきらか", "あける"},
               {"míng"}, "*miæng", "bright, light, brilliant; clear")},
        {"KANJIDIC's readings stand in for Unihan's", U'明',
         std::string(kMing) + std::string(kMingKanjidic),
         Known(U'明', 72, false, 4, 8, {"メイ", "ミョウ", "ミン"},
               {"あ.かり", "あか.るい", "あか.るむ", "あか.らむ", "あき.らか", "あ.ける", "-あ.け",
                "あ.く", "あ.くる", "あ.かす"},
               {"míng"}, "*miæng", "bright, light, brilliant; clear")},
        {"KANJIDIC's lines after Unihan's, a Tang reading of two", U'爲', std::string(kWei), Wei()},
        {"no Japanese readings", U'为', std::string(kWeiSimplified),
         Known(U'为', 3, false, 3, 4, {}, {}, {"wèi"}, "", "do, handle, govern, act; be")},
        {"Extension B with readings", U'\U00020BEE', std::string(kPin),
         Known(U'\U00020BEE', 30, false, 4, 7, {"ヒン", "ホン"}, {"しな"}, {}, "",
               "(J) nonstandard variant of 品 U+54C1, an article, product, commodity")},
        {"Extension B, Mandarin only", U'\U00020B9F', std::string(kChi),
         Known(U'\U00020B9F', 30, false, 2, 5, {}, {}, {"chì"}, "", "")},
        {"first of two radicals, simplified", U'齐', std::string(kQi),
         Known(U'齐', 210, true, 0, 6, {}, {}, {"qí"}, "", "even, uniform, of equal length")},
        {"first of two stroke counts", U'骨', std::string(kGu),
         Known(U'骨', 188, false, 0, 9, {"コツ"}, {"ほね"}, {"gǔ"}, "*guət",
               "bone; skeleton; frame, framework; Kangxi radical 188")},
        {"among other code points' lines", U'爲', allLines, Wei()},
        {"private use, not in the file", U'\uE000', allLines, Unknown(U'\uE000')},
        {"unassigned, not in the file", U'\U0002FFFF', allLines, Unknown(U'\U0002FFFF')},
        {"no lines", U'明', "", Unknown(U'明')},
        {"malformed lines are skipped", U'明',
         "U+660E\n"
         "U+660E\tkMandarin\n"
         "U+660E\tkRSUnicode\t215.4\n"  // no such radical
         "U+660E\tkRSUnicode\t72\n"     // no residual
         "U+660E\tkTotalStrokes\teight\n"
         "U+660E\tkTotalStrokes\t-8\n"
         "U+660\tkMandarin\tmíng\n"     // another code point
         "U+0660E0\tkMandarin\tmíng\n"  // another code point
         "U+110000\tkMandarin\tmíng\n"  // no code point at all
         "U+660EkMandarin\tmíng\n"
         "\tkMandarin\tmíng\n"
         "U+660E\tkMandarin\tmíng míng  míng\r\n",  // repeated values once, CR dropped
         Known(U'明', 0, false, 0, 0, {}, {}, {"míng"}, "", "")},
    };
    // Unihan's romaji readings come out as kana: on readings as katakana (MEI → メイ) and kun
    // readings as hiragana (AKARUI → あかるい).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFacts(FactsFromLines(c.codePoint, c.lines), c.expected);
    }
}

// The second argument picks katakana when true and hiragana when false.
TEST(CharFactsTest, RomajiReadingsAsKana) {
    const struct {
        const char* romaji;
        const char* hiragana;
        const char* katakana;
    } cases[] = {
        {"MYOU", "みょう", "ミョウ"},  // long vowels as written
        {"KYUU", "きゅう", "キュウ"},
        {"EI", "えい", "エイ"},
        {"SHI CHI TSU FU JI", "し ち つ ふ じ", "シ チ ツ フ ジ"},
        {"SHA CHO JA NYU RYO GYO BYA PYU", "しゃ ちょ じゃ にゅ りょ ぎょ びゃ ぴゅ",
         "シャ チョ ジャ ニュ リョ ギョ ビャ ピュ"},
        {"APPARE", "あっぱれ", "アッパレ"},  // doubled consonant
        {"DEKARITTO", "でかりっと", "デカリット"},
        {"MATCHA", "まっちゃ", "マッチャ"},   // TCH
        {"HON", "ほん", "ホン"},              // N at the end
        {"SANGO", "さんご", "サンゴ"},        // N before a consonant
        {"HANNOKI", "はんのき", "ハンノキ"},  // N before N and a vowel
        {"KANNYOU", "かんにょう", "カンニョウ"},
        {"KAN'I", "かんい", "カンイ"},  // N' before a vowel
        {"KANI", "かに", "カニ"},
        {"SHIMBUN", "しんぶん", "シンブン"},    // M before a labial
        {"AKA.RUI", "あか.るい", "アカ.ルイ"},  // okurigana mark kept
        {"-AKE", "-あけ", "-アケ"},             // affix mark kept
        {"HU SI TI TU ZI DI DU", "ふ し ち つ じ ぢ づ",
         "フ シ チ ツ ジ ヂ ヅ"},  // Kunrei spellings
        {"CHYUU SHYOU", "ちゅう しょう", "チュウ ショウ"},
        {"DJI DZU WI WE WO KWA", "ぢ づ ゐ ゑ を くゎ", "ヂ ヅ ヰ ヱ ヲ クヮ"},
        {"myou", "みょう", "ミョウ"},  // lower case
        {"", "", ""},
        {"X1Q", "X1Q", "X1Q"},  // spells nothing: kept
    };
    // N becomes ん before a consonant or at the end; N' splits ん from a following vowel; M before B
    // becomes ん as in SHIMBUN; dots and hyphens pass through; and input that spells nothing is
    // returned unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.romaji);
        EXPECT_EQ(RomajiToKana(c.romaji, false), c.hiragana);
        EXPECT_EQ(RomajiToKana(c.romaji, true), c.katakana);
    }
}

TEST(CharFactsTest, NamesAndShortDescriptions) {
    // Names use upper-case hex with at least four digits, so U+0041 is padded and U+20000 keeps
    // all five.
    EXPECT_EQ(CodePointName(U'明'), "U+660E");
    EXPECT_EQ(CodePointName(U'\U00020000'), "U+20000");
    EXPECT_EQ(CodePointName(U'A'), "U+0041");

    // The expected descriptions read on / kun / Mandarin — definition, leaving out absent parts;
    // for 爲 the first three kun lose their dots, so な.る becomes なる and the list is ため・なる・なす.
    const struct {
        const char* name;
        CharFacts facts;
        std::string expected;
    } cases[] = {
        {"three kun at most, without their marks, each once", FactsFromLines(U'爲', kWei),
         "イ / ため・なる・なす / wèi — do, handle, govern, act; be"},
        {"Mandarin and definition only", FactsFromLines(U'为', kWeiSimplified),
         "wèi — do, handle, govern, act; be"},
        {"readings only", FactsFromLines(U'\U00020B9F', kChi), "chì"},
        {"nothing known", Unknown(U'\uE000'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShortDescription(c.facts), c.expected);
    }
}

// DistinctChars decodes UTF-16, keeps first-seen order and skips white space, including the
// ideographic space.
TEST(CharFactsTest, DistinctCharsInOrderWithoutWhiteSpace) {
    const struct {
        const char* name;
        std::u16string text;
        std::vector<char32_t> expected;
    } cases[] = {
        {"repeats once, in order", u"爲明爲為明", {U'爲', U'明', U'為'}},
        {"white space skipped", u" 明\t\n\r　爲 ", {U'明', U'爲'}},
        {"surrogate pair combined", u"𠮟叱𠮟", {U'\U00020B9F', U'叱'}},
        {"lone surrogates skipped",
         std::u16string(u"明") + char16_t(0xD842) + u"爲" + char16_t(0xDFB7) + char16_t(0xDFB7) +
             char16_t(0xD842),
         {U'明', U'爲'}},
        {"white space only", u" 　\t\n", {}},
        {"empty", u"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DistinctChars(c.text), c.expected);
    }
}

// A character file of the real lines above among many made-up ones, so that the
// bisection takes many steps.
class CharDictionaryTest : public testing::Test {
protected:
    // Filler records sit every third code point from 0x5000 to 0x6FFE, 2731 records, which puts 明
    // U+660E on the grid: 0x160E is 5646, or 3 × 1882.
    static constexpr char32_t kFillerFirst = 0x5000, kFillerLast = 0x6FFE;

    // Each filler record has two lines; its stroke count, cp % 30 + 1 and so from 1 to 30, lets
    // lookups prove they found the right record: 0x5000 is 20480, which gives 21.
    static std::string Filler(char32_t codePoint) {
        return CodePointName(codePoint) + "\tkTotalStrokes\t" + std::to_string(codePoint % 30 + 1) +
               "\n" + CodePointName(codePoint) + "\tkDefinition\tfiller " +
               std::to_string(codePoint) + "\n";
    }

    // The file's text: a header, 为 first, the filler around 明, then 爲 and the
    // rest, 𠯮 last.
    static std::string FileText() {
        // The lines starting with # form a header before the first record.
        std::string text = "# vyn-chars.txt for a test\n# two lines of header\n";
        // 为 (U+4E3A) lies below the filler, and 爲, 骨, 齐, 𠮟 and 𠯮 lie above it, so the records stay
        // in ascending code point order throughout.
        text += kWeiSimplified;
        for (char32_t cp = kFillerFirst; cp <= kFillerLast; cp += 3) {
            // 明's real lines take the place of its filler record.
            text += cp == U'明' ? std::string(kMing) + std::string(kMingKanjidic) : Filler(cp);
        }
        text += std::string(kWei) + std::string(kGu) + std::string(kQi) + std::string(kChi) +
                std::string(kPin);
        return text;
    }

    std::filesystem::path Write(const std::string& text) {
        // Numbered names give each file written in a test a path of its own.
        const auto path = m_dir / ("chars" + std::to_string(++m_files) + ".txt");
        test::WriteFile(path, text);
        return path;
    }

    test::TempDir m_dir;
    int m_files = 0;
};

TEST_F(CharDictionaryTest, FindsEveryRecordAsTheLinesSay) {
    const std::string text = FileText();
    // 明 and the last code point stand among the filler's.
    ASSERT_EQ((kFillerLast - kFillerFirst) % 3, 0u);
    ASSERT_EQ((U'明' - kFillerFirst) % 3, 0u);
    CCharDictionary dictionary(Write(text));
    ASSERT_TRUE(dictionary.Available());
    const struct {
        const char* name;
        char32_t codePoint;
    } cases[] = {
        {"first record", U'为'},
        {"middle record", U'明'},
        {"after the filler", U'爲'},
        {"Extension B", U'\U00020B9F'},
        {"last record", U'\U00020BEE'},
        {"first filler", kFillerFirst},
        {"last filler", kFillerLast},
        {"before the first", U'A'},
        {"between filler lines", kFillerFirst + 1},
        {"past the last", U'\U0010FFFF'},
        {"private use", U'\uE000'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected facts come from a scan of every line, so each lookup must agree with a full
        // read of the same text.
        ExpectFacts(dictionary.Lookup(c.codePoint), FactsFromLines(c.codePoint, text));
    }
    // All ten kun come from the KANJIDIC line that follows Unihan's.
    EXPECT_EQ(dictionary.Lookup(U'明').kun.size(), 10u);
    EXPECT_EQ(dictionary.Lookup(U'\U00020BEE').on, (Strings{"ヒン", "ホン"}));
    EXPECT_FALSE(dictionary.Lookup(U'A').known);
    // Every code point of the filler's range, found or not, as a scan of the lines finds it.
    for (char32_t cp = kFillerFirst; cp <= kFillerLast; ++cp) {
        const CharFacts got = dictionary.Lookup(cp);
        // Only code points on the three-step grid are found; those between them must be reported
        // unknown, not taken from a neighbour.
        ASSERT_EQ(got.known, (cp - kFillerFirst) % 3 == 0) << CodePointName(cp);
        // 明's 8 strokes come from Unihan, not from the filler formula; unknown code points have 0.
        const int strokes = cp == U'明' ? 8 : got.known ? static_cast<int>(cp % 30 + 1) : 0;
        ASSERT_EQ(got.totalStrokes, strokes) << CodePointName(cp);
    }
}

TEST_F(CharDictionaryTest, DamagedFilesGiveUnknownsWithoutCrashing) {
    const std::string text = FileText();
    const std::string lastRecord = std::string(kPin);
    std::string garbage;
    // A fixed byte pattern, so the binary case is the same on every run.
    for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
    std::vector<std::string> lines;
    // Splits the text into lines that keep their newlines; FileText ends with a newline, so the
    // last find lands on the final byte and start becomes text.size(), ending the loop.
    for (std::size_t start = 0; start < text.size(); start = text.find('\n', start) + 1) {
        lines.push_back(text.substr(start, text.find('\n', start) + 1 - start));
    }
    // The header lines end up last in this text as well.
    std::string reversed;  // lines in descending order
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) reversed += *line;
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"cut inside the last line", text.substr(0, text.size() - lastRecord.size() + 20)},
        {"cut inside a code point", text.substr(0, text.size() - lastRecord.size() + 5)},
        {"no newline at all", std::string(20000, 'U')},
        {"code points without tabs", "U+660E\nU+660E\nU+660E"},
        {"newlines only", std::string(1000, '\n')},
        {"binary", garbage},
        {"unsorted", reversed},
        {"header only", "# vyn-chars.txt\n# nothing else\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCharDictionary dictionary(Write(c.text));
        // A file that opens and holds bytes counts as available however damaged its contents are.
        EXPECT_TRUE(dictionary.Available());
        for (char32_t cp : {U'为', U'明', U'\U00020BEE', U'\U00020B9F', char32_t{0}, U'\U0010FFFF',
                            kFillerLast}) {
            const CharFacts facts = dictionary.Lookup(cp);
            // Only the code point is checked here: each lookup must return, for 0 and U+10FFFF as
            // well.
            EXPECT_EQ(facts.codePoint, cp);
        }
    }
    // The records before the cut are whole; the cut one is partly known at most.
    CCharDictionary cut(Write(text.substr(0, text.size() - lastRecord.size() + 20)));
    // The records before the cut are read whole, while 𠯮 loses at least its definition line.
    ExpectFacts(cut.Lookup(U'爲'), FactsFromLines(U'爲', text));
    EXPECT_EQ(cut.Lookup(U'\U00020BEE').definition, "");

    // An empty file counts as unavailable, unlike the header-only file above, which counts as
    // available.
    const struct {
        const char* name;
        std::filesystem::path path;
    } unreadable[] = {
        {"missing", m_dir / "missing.txt"},
        {"empty", Write("")},
        {"a folder", m_dir.path()},
    };
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.name);
        CCharDictionary dictionary(c.path);
        ExpectFacts(dictionary.Lookup(U'明'), Unknown(U'明'));
        EXPECT_FALSE(dictionary.Available());
    }
    // FileBeside joins the given folder and vyn-chars.txt.
    EXPECT_EQ(CCharDictionary::FileBeside("programs"),
              std::filesystem::path("programs/vyn-chars.txt"));
}

// Pages of one volume: main text and an optional note each.
struct FormPage {
    const char* main;
    const char* note;
};
// 為 occurs twice on the second page and once in the third page's note; 爲 occurs once on the first
// page and twice on the third; 学 and 斈 occur nowhere.
constexpr FormPage kFormPages[] = {
    {"爲人謀而不忠乎", ""}, {"為之奈何為政以德", ""}, {"爲爲", "為猶作也"}, {"无为而治", ""},
    {"學而時習之", ""},     {"天下之大", "大猶廣也"}, {"ab之a", ""},
};

// The pages holding form and its occurrences, from the fixture's text.
FormCount CountInText(char32_t form) {
    std::string utf8;
    AppendUtf8(utf8, form);
    FormCount count{form, 0, 0};
    for (const FormPage& page : kFormPages) {
        std::uint64_t hits = 0;
        for (const std::string_view text :
             {std::string_view(page.main), std::string_view(page.note)}) {
            for (std::size_t at = text.find(utf8); at != std::string_view::npos;
                 at = text.find(utf8, at + 1)) {
                ++hits;
            }
        }
        count.pages += hits > 0 ? 1 : 0;
        count.hits += hits;
    }
    return count;
}

TEST(CountFormsTest, EachFormCountedAloneTheCharacterFirst) {
    Corpus corpus;
    // A single volume holds every page, each titled by its number from 1.
    CorpusVolume volume{std::string("卷一"), 1, {}};
    int number = 1;
    for (const FormPage& page : kFormPages) {
        // Each page becomes one paragraph of its main text and note.
        volume.pages.push_back({std::to_string(number++), {test::Para(page.main, page.note)}});
    }
    corpus.categories.push_back({std::string("經"), {{std::string("書"), {volume}}}});
    // 学 and 斈 never occur; the table's 0x110000 names no character.
    corpus.variantGroups = {{U'爲', U'為', U'为'}, {U'學', U'学', 0x110000, U'斈'}};
    test::TempDir dir;
    CDataBuilder builder;
    BuildStats stats;
    // The counts are read from the built index, while the expected ones are scanned from
    // kFormPages, so the two must agree.
    ASSERT_TRUE(builder.Build(corpus, dir.path(), stats)) << builder.GetReason();
    CIndex index;
    ASSERT_TRUE(index.Open(dir.path(), kIndexBaseName, IndexScope::kWhole));

    const struct {
        const char* name;
        char32_t codePoint;
        std::vector<char32_t> forms;
    } cases[] = {
        {"first of its group", U'爲', {U'爲', U'為', U'为'}},
        {"inside its group: itself first, then table order", U'为', {U'为', U'爲', U'為'}},
        {"forms that do not occur, one that is no character left out",
         U'学',
         {U'学', U'學', U'斈'}},
        {"in no group", U'大', {U'大'}},
        {"absent and in no group", U'雪', {U'雪'}},
        {"not searchable", U'a', {U'a'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FormCount> got = CountForms(index, c.codePoint);
        ASSERT_EQ(got.size(), c.forms.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            const FormCount expected =
                c.codePoint == U'a' ? FormCount{U'a', 0, 0} : CountInText(c.forms[i]);
            EXPECT_EQ(got[i].form, c.forms[i]);
            EXPECT_EQ(got[i].pages, expected.pages);
            EXPECT_EQ(got[i].hits, expected.hits);
        }
    }
    // The fixture is worth its name: 為 twice on a page and once in a note elsewhere.
    EXPECT_EQ(CountInText(U'為').pages, 2u);
    EXPECT_EQ(CountInText(U'為').hits, 3u);
    EXPECT_EQ(CountInText(U'爲').hits, 3u);
}

}  // namespace
}  // namespace vyn
