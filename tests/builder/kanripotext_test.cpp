/*
 * Tests CKanripoText, which parses one file's lines at a time into a CorpusVolume. It adds
 * warnings to a vector it is given and throws Fault for a file it cannot read. One CKanripoText
 * serves all files of a text in order and ends with Finish, so state such as an open note carries
 * from file to file. DumpPage turns a page into a string with its folio, paragraphs, notes, glyphs
 * and base marks, and Read and Check run tables of file bodies through it. KanripoTitle and a
 * sweep over real texts are also tested.
 */
#include "builder/kanripotext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "builder/pagelayout.h"
#include "builder/readfault.h"
#include "encoding/utf.h"

namespace vyn {
namespace {

namespace fs = std::filesystem;

// Splits on '\n' only. A final '\n' adds no empty line, an empty string gives none, and "a\n\nb"
// gives "a", "", "b". '\r' is kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A page as text: "FOLIO: …" ("-" without a folio); "|" between paragraphs, a note
// in braces, "/" and the indentation for a printed line end, a glyph as <NAME>, and
// each base mark where its offset puts it, as early as it can stand: ⟨SBCK 1b⟩, ⟨⟩
// for a base line end.
std::string DumpPage(const CorpusPage& page) {
    // offset counts code points of text runs and one per glyph, while line ends add none.
    // marksUpTo prints, once each, every mark whose offset is at most its argument, and mark
    // remembers how far it got.
    std::string out = (page.folio.empty() ? "-" : page.folio) + ": ";
    std::size_t mark = 0;
    std::uint32_t offset = 0;
    auto marksUpTo = [&](std::uint32_t at) {
        for (; mark < page.baseMarks.size() && page.baseMarks[mark].offset <= at; ++mark) {
            out += "⟨" + page.baseMarks[mark].label + "⟩";
        }
    };
    for (std::size_t p = 0; p < page.paragraphs.size(); ++p) {
        if (p > 0) out += "|";
        const std::vector<TextRun>& runs = page.paragraphs[p].runs;
        bool note = false;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const TextRun& run = runs[r];
            if (run.form == TextRun::kLineEnd) {
                // Inside the braces only between two notes.
                if (note && r + 1 < runs.size() && runs[r + 1].kind == TextRun::kMain) {
                    out += "}";
                    note = false;
                }
                out += "/" + run.text;
                continue;
            }
            // Braces open and close on each change of kind, so adjacent note runs share one pair,
            // unlike the reader test's dump.
            if ((run.kind == TextRun::kNote) != note) {
                out += note ? "}" : "{";
                note = !note;
            }
            if (run.form == TextRun::kGlyph) {
                // A mark at offset n is printed before the character at n, as early as it can
                // stand.
                marksUpTo(offset++);
                out += "<" + run.text + ">";
            } else {
                std::u32string text;
                // Decoding gives one offset step per code point, not per byte.
                EXPECT_TRUE(DecodeUtf8(run.text, text));
                for (char32_t c : text) {
                    marksUpTo(offset++);
                    AppendUtf8(out, c);
                }
            }
            // Marks at the run's end come before the next run's brace or "/".
            marksUpTo(offset);
        }
        if (note) out += "}";
    }
    // Marks still unprinted here were out of order or beyond the last character, which the check
    // below catches.
    marksUpTo(offset);
    EXPECT_EQ(mark, page.baseMarks.size()) << "base marks out of order or past the text";
    return out;
}

struct Reading {
    std::vector<std::string> pages;  // of every file in turn; "(no text)" for a file without
    std::vector<std::string> warnings;
    std::vector<std::string> faults;
};

// Reads files (bodies after a title line) as the files 001, 002 … of one text.
Reading Read(const std::vector<std::string>& bodies) {
    Reading reading;
    // One CKanripoText for all files, so a note opened in one file goes on into the next.
    CKanripoText text(reading.warnings);
    for (std::size_t f = 0; f < bodies.size(); ++f) {
        // These names suit fewer than ten files, which every case uses.
        const std::string name = "KR1a0001_00" + std::to_string(f + 1) + ".txt";
        CorpusVolume volume;
        try {
            if (!text.ParseFile(name, Lines("#+TITLE: 周易\n" + bodies[f]), volume)) {
                reading.pages.push_back("(no text)");
                EXPECT_TRUE(volume.pages.empty());
            }
        } catch (const Fault& fault) {
            reading.faults.push_back(fault.message);
            EXPECT_TRUE(volume.pages.empty()) << "a file that fails leaves its volume untouched";
        }
        for (const CorpusPage& page : volume.pages) reading.pages.push_back(DumpPage(page));
    }
    // Finish is called once after the last file, as the real-text test also does.
    text.Finish();
    return reading;
}

using Strings = std::vector<std::string>;

struct Case {
    const char* name;
    Strings files;
    Strings pages;
    Strings warnings = {};
};

void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    const Reading reading = Read(c.files);
    EXPECT_EQ(reading.pages, c.pages);
    EXPECT_EQ(reading.warnings, c.warnings);
    // No case in these tables expects a fault.
    EXPECT_TRUE(reading.faults.empty()) << reading.faults[0];
}

const std::string F1 = "KR1a0001_001.txt:";

TEST(KanripoTextTest, NotesRunOverLinesPagesAndFiles) {
    // A three-column note joins its columns, with their "/" separators dropped. Parentheses nested
    // in a note stay as characters. A ")" with no open note is dropped with a warning. An unclosed
    // "(" is reported at the line where it opened and runs to the end of the text.
    const Case cases[] = {
        {"a note open at a printed line end closes on a later line",
         {"<pb:X_001-1a>¶\n要令無夭閼(立春前數日尚¶\n覺晴和)我老¶\n"},
         {"1a: 要令無夭閼{立春前數日尚/覺晴和}我老"}},
        {"a note over a line end with indentation and a file line without ¶",
         {"<pb:X_001-1a>甲(乙¶\n　丙\n丁)戊¶\n"},
         {"1a: 甲{乙/　丙丁}戊"}},
        {"¶ inside a note of one line ends a printed line",
         {"<pb:X_001-1a>¶\n  * 頂禮(下皆倣此。¶後和同前)\n"},
         {"1a: 頂禮{下皆倣此。/後和同前}"}},
        {"a note goes on over a page break, still a note",
         {"<pb:X_001-0085a>言釋迦者名曰懿摩(即第十輪王去菩薩\n<pb:X_001-0085b>¶\n身一百世也)"
          "。擯斥¶\n"},
         {"0085a: 言釋迦者名曰懿摩{即第十輪王去菩薩}", "0085b: {身一百世也}。擯斥"}},
        {"a note goes on into the next file",
         {"<pb:X_001-1a>甲(乙\n", "<pb:X_002-1a>¶\n丙)丁¶\n"},
         {"1a: 甲{乙}", "1a: {丙}丁"}},
        {"a note goes on over a file without text",
         {"<pb:X_001-1a>甲(乙\n", "#+PROPERTY: JUAN 2\n", "丙)丁\n"},
         {"1a: 甲{乙}", "(no text)", "-: {丙}丁"}},
        {"a note of three columns reads column by column",
         {"<pb:X_001-1a>論語卷第一(經一千四百七/十字/註一千五百一十三字)¶\n"},
         {"1a: 論語卷第一{經一千四百七十字註一千五百一十三字}"}},
        {"a note with column b empty", {"<pb:X_001-1a>(臣/)等謹案¶\n"}, {"1a: {臣}等謹案"}},
        {"parentheses inside a note are its characters",
         {"<pb:X_001-1a>甲(乙(丙)丁)戊\n"},
         {"1a: 甲{乙(丙)丁}戊"}},
        {"a closing parenthesis alone is left out",
         {"<pb:X_001-1a>甲)乙\n"},
         {"1a: 甲乙"},
         {F1 + "2: \")\" without \"(\" dropped"}},
        {"a note never closed ends with the text, named where it opened",
         {"<pb:X_001-1a>甲\n乙(丙\n", "丁\n"},
         {"1a: 甲乙{丙}", "-: {丁}"},
         {F1 + "3: \"(\" without \")\": the note runs to the end of the text"}},
    };
    for (const Case& c : cases) Check(c);
}

TEST(KanripoTextTest, PageBreaksInEveryFormNameTheirFolio) {
    // The folio is what follows the dash after the file number. Without a dash it is what follows
    // the last "_", as "01p001a" shows. A break with neither names no folio, is warned about, and
    // starts a page shown "-".
    const Case cases[] = {
        {"folio after the file number's dash",
         {"<pb:KR1a0002_WYG_001-1a>甲<pb:KR5a0118_HFL_000-001a>乙<pb:KR6i0341_X_001-0283a>丙\n"},
         {"1a: 甲", "001a: 乙", "0283a: 丙"}},
        {"page-and-register numbering without a dash, an edition with a dash",
         {"<pb:CK-KZ_KR5i0017_01p001a>¶\n重刋¶\n<pb:CK-KZ_KR5i0017_01p001b>¶\n道藏¶\n"},
         {"01p001a: 重刋", "01p001b: 道藏"}},
        {"text before the first page break takes its folio from LASTPB",
         {"#+PROPERTY: LASTPB <pb:KR6a0147_T_000-0865c>¶¶¶\n#+PROPERTY: LASTPB "
          "<pb:KR6a0147_T_001-0865c> ¶¶\n"
          "明僧克勤書¶\n<pb:KR6a0147_T_001-0866a>¶\n甲¶\n"},
         {"0865c: 明僧克勤書", "0866a: 甲"}},
        {"an empty LASTPB names nothing", {"#+PROPERTY: LASTPB \n序¶\n"}, {"-: 序"}},
        {"a page break that names no folio starts a page without one",
         {"<pb:KR1a0001_001-1a>甲<pb:KR1a0001>乙\n"},
         {"1a: 甲", "-: 乙"},
         {F1 + "2: page break \"<pb:KR1a0001>\" names no folio"}},
        {"a page without text makes no page",
         {"<pb:X_001-1a>¶\n¶\n<pb:X_001-1b>¶\n甲¶\n"},
         {"1b: 甲"}},
        {"a page break inside a line splits the text",
         {"<pb:X_001-1a>¶\n不亦君子乎？」<pb:X_001-2a>¶\n有子曰¶\n"},
         {"1a: 不亦君子乎？」", "2a: 有子曰"}},
    };
    for (const Case& c : cases) Check(c);
}

// In a witness file, with <md:> marks, each file line is a printed line. A "¶" or a base page
// break there becomes a base mark: ⟨⟩ for a line end, or the edition and folio as in ⟨SBCK 1b⟩.
// Text before the first <pb:> has no folio, "-". "@fw" lines are dropped, and the blank line
// starts the paragraph "之子".
TEST(KanripoTextTest, WitnessesKeepTheirLinesAndMarkTheirBase) {
    // As KR3a0005 on its WYG branch: the file's own lines are its printed lines; the
    // pages and line ends of its SBCK base are base marks.
    const std::string witness =
        "新書卷一¶　　漢　賈誼　撰¶\n"
        "　　　過秦上(事勢/)¶\n"
        "秦孝公據崤函之固¶窺周室\n"
        "没惠文武昭襄<md:KR3a0005_SBCK_001-1b>¶蒙故業\n"
        "<pb:KR3a0005_WYG_001-1b>\n"
        "又苦䟝盭(上/古)\n"
        "(蹠字下古戾字/䟝盭不可¶行也)元王\n"
        "@fw重<md:KR3a0005_SBCK_001-2a>¶刋道藏輯要\n"
        "\n"
        "之子¶也\n";
    const Case cases[] = {
        {"page and line marks of the base edition",
         {witness},
         {"-: "
          "新書卷一⟨⟩　　漢　賈誼　撰⟨⟩/　　　過秦上{事勢⟨⟩}/秦孝公據崤函之固⟨⟩窺周室/"
          "没惠文武昭襄⟨SBCK 1b⟩⟨⟩蒙故業",
          "1b: 又苦䟝盭{上古/蹠字下古戾字䟝盭不可⟨⟩行也}元王⟨SBCK 2a⟩|之子⟨⟩也"}},
        {"a note open at a file line end of a witness",
         {"<pb:X_WYG_001-1a>甲<md:X_SBCK_001-1a>(乙\n　丙)丁\n"},
         {"1a: 甲⟨SBCK 1a⟩{乙/　丙}丁"}},
        {"a base mark on a page without text goes on to the next page",
         {"<pb:X_WYG_001-1a>\n<md:X_SBCK_001-3a>\n<pb:X_WYG_001-1b>甲\n"},
         {"1b: ⟨SBCK 3a⟩甲"}},
        {"a file without <md:> is its own base: ¶ ends its lines",
         {"<pb:X_WYG_001-1a>甲¶乙\n丙¶\n"},
         {"1a: 甲/乙丙"}},
    };
    for (const Case& c : cases) Check(c);
}

TEST(KanripoTextTest, GlyphsWithoutCodePoints) {
    // Brackets become a glyph only when they compose with * @ - + or / between characters. "[甲]",
    // "[a*b]" and those holding "。" stay text, as does an unclosed "[甲*乙". An entity missing its
    // ";" is still read as a glyph, with a warning.
    const Case cases[] = {
        {"a named glyph", {"<pb:X_001-1a>天&KR0694;地\n"}, {"1a: 天<KR0694>地"}},
        {"compositions of glyphs",
         {"<pb:X_001-1a>[瓜*見]良[門@里]玻[沔-丏+丐]\n"},
         {"1a: <瓜*見>良<門@里>玻<沔-丏+丐>"}},
        {"a composition holding parentheses is no note",
         {"<pb:X_001-1a>身痒而[病-丙+(穩-禾)]疹\n"},
         {"1a: 身痒而<病-丙+(穩-禾)>疹"}},
        {"nested parentheses and brackets",
         {"<pb:X_001-1a>「[(厂@((既-旡)-日+口))*頁]憫[((木-(企-止)+皕)/大)*毛][甲[乙*丙]*丁]\n"},
         {"1a: 「<(厂@((既-旡)-日+口))*頁>憫<((木-(企-止)+皕)/大)*毛><甲[乙*丙]*丁>"}},
        {"a composition inside a note, its / no column",
         {"<pb:X_001-1a>舫泭也(水中/[竺-二+稗]筏)洵\n"},
         {"1a: 舫泭也{水中<竺-二+稗>筏}洵"}},
        {"brackets that compose nothing are text",
         {"<pb:X_001-1a>[甲][甲。乙*丙][a*b]【[甲*乙\n"},
         {"1a: [甲][甲。乙*丙][a*b]【[甲*乙"}},
        {"strokes written 、 and ＝ in a composition",
         {"<pb:X_001-1a>郭璞曰[尨-、*鳥]𩿍[十-〡+用-＝+((、、)*(、、))]\n"},
         {"1a: 郭璞曰<尨-、*鳥>𩿍<十-〡+用-＝+((、、)*(、、))>"}},
        {"a control character composes nothing",
         {"<pb:X_001-1a>[\xC2\x85*甲]\n"},
         {"1a: [*甲]"},
         {F1 + "2: control character U+0085 dropped"}},
        {"an entity without its semicolon",
         {"<pb:X_001-1a>甲&KR0694乙&丙\n"},
         {"1a: 甲<KR0694>乙&丙"},
         {F1 + "2: \"&KR0694\" without \";\" read as a glyph",
          F1 + "2: \"&\" that names no glyph kept as text"}},
    };
    for (const Case& c : cases) Check(c);
}

TEST(KanripoTextTest, WhatIsNoTextIsLeftOutOrANote) {
    // Each unknown tag is warned about once per file. A "<" or ">" without its partner is dropped,
    // along with any tag-like text following it. "No." catalogue numbers go. Section numbers like
    // "1.1", "7.27" and "2.14.4" become notes, but "1.1a" stays text. TAB additions and drawers
    // other than PROPERTIES become notes, and bullets and image references go.
    const Case cases[] = {
        {"other tags are left out, each named once",
         {"<pb:X_001-1a>周易。第六十三卦。<img:>離下<p>坎</p>上<img:>。\n"},
         {"1a: 周易。第六十三卦。離下坎上。"},
         {F1 + "2: markup \"<img:>\" dropped (and any like it in the file)",
          F1 + "2: markup \"<p>\" dropped (and any like it in the file)",
          F1 + "2: markup \"</p>\" dropped (and any like it in the file)"}},
        {"a < without >, and what a tag name would hold after it",
         {"<pb:X_001-1a>甲<乙<<\n丙<pb:X_001-1b丁\n戊>己>\n"},
         {"1a: 甲乙丙丁戊己"},
         {F1 + "2: \"<\" without \">\" dropped",
          F1 + "3: \"<\" without \">\" dropped with what follows it: \"<pb:X_001-1b\"",
          F1 + "4: \">\" without \"<\" dropped"}},
        {"control characters are left out, one warning a line",
         {"<pb:X_001-1a>甲\x01乙\x02\n丙\xC2\x85丁\n"},
         {"1a: 甲乙丙丁"},
         {F1 + "2: control character U+0001 dropped",
          F1 + "3: control character U+0085 dropped"}},
        {"private-use characters are kept",
         {"<pb:X_001-1a>甲\xEE\x80\x80乙\n"},
         {"1a: 甲\xEE\x80\x80乙"}},
        {"list items without their bullets, each on a printed line",
         {"<pb:X_001-1a>¶\n目次¶\n  * 卷首\n  * 卷一¶\n  - 卷二\n"},
         {"1a: 目次/卷首/卷一/卷二"}},
        {"catalogue numbers of the source collection",
         {"No. 143 [Nos. 125(51.9), 141-142]¶\n* No. 325-A¶\n<pb:X_001-0550b>No. "
          "422佛說阿彌陀經略解¶\n"
          "楞伽經纂目次(終)No. 325¶\nNo. 971¶\n"},
         {"0550b: 佛說阿彌陀經略解/楞伽經纂目次{終}"}},
        {"section numbers are notes of their own",
         {"<pb:X_001-1a>¶\n** 1 《學而篇第一》\n1.1子曰：¶\n「學而¶\n<pb:X_001-2a>7.27子釣¶\n1.1.1 "
          "元年¶\n2.14.4.秋¶\n"
          "1.1a¶\n"},
         {"1a: 1 《學而篇第一》|{1.1}子曰：/「學而", "2a: {7.27}子釣/{1.1.1}元年/{2.14.4}秋/1.1a"}},
        {"a reading after a character is a note",
         {"<pb:X_001-1a>士@shì不足@以¶\n@a\n"},
         {"1a: 士{shì}不足@以/@a"}},
        {"running heads are no text", {"<pb:X_001-1a>甲¶\n@fw重刋道藏輯要¶\n乙¶\n"}, {"1a: 甲/乙"}},
        {"image references are left out, other 【】 kept",
         {"<pb:X_001-1a>甲【圖jy263_jy263-01_16b3-4.jpg】乙【四寶者玻[王*梨]也。】【圖】\n"},
         {"1a: 甲乙【四寶者玻<王*梨>也。】【圖】"}},
        {"what follows a TAB is an addition, before the line end",
         {"<pb:X_001-1a>子曰：¶\tThe Master said (1.1), [he] / <i>\n「學而¶\n\t注\n時習¶\t\n"},
         {"1a: 子曰：{The Master said (1.1), [he] / }/「學而{注}/時習"},
         {F1 + "2: markup \"<i>\" dropped (and any like it in the file)"}},
        {"drawers: properties left out, other drawers are notes",
         {"<pb:X_001-1a>甲¶\n:PROPERTIES:\n:ID: x\n:END:\n乙¶\n:zhu:\n注(文)\n:END:\n丙\n"},
         {"1a: 甲/乙{注(文)}/丙"}},
        {"a drawer line without :END: is left out",
         {"<pb:X_001-1a>甲\n:zhu:\n乙\n:END:\n:note:\n丙\n"},
         {"1a: 甲{乙}丙"},
         {F1 + "6: drawer \":note:\" without \":END:\" dropped"}},
        {"a file of header lines only", {"#+PROPERTY: JUAN 0\n# comment\n\n"}, {"(no text)"}},
        {"comments and properties are no text",
         {"<pb:X_001-1a>¶\n# src: LY 01.02\n甲¶\n#+PROPERTY: X\n乙¶\n"},
         {"1a: 甲/乙"}},
        {"a blank line ends a paragraph, a headline is one",
         {"<pb:X_001-1a>甲¶\n乙\n\n丙\n*** 丁¶\n戊\n"},
         {"1a: 甲/乙|丙|丁|戊"}},
    };
    for (const Case& c : cases) Check(c);
}

TEST(KanripoTextTest, AFaultLeavesTheReaderAsItWas) {
    // A note open before the bad file goes on after it; one opened in the bad file
    // does not.
    Reading reading =
        Read({"<pb:X_001-1a>甲(乙\n", "<pb:X_002-1a>丙)(丁\n\xFF\n", "<pb:X_003-1a>戊)己\n"});
    EXPECT_EQ(reading.faults, Strings{"KR1a0001_002.txt:3: not valid UTF-8"});
    EXPECT_EQ(reading.pages, (Strings{"1a: 甲{乙}", "1a: {戊}己"}));
    EXPECT_TRUE(reading.warnings.empty()) << reading.warnings[0];

    // The "(丁" and "\x01" of the failing file leave no trace: file 3's ")" has no note to close
    // and is warned about, and the control character is never reported.
    reading = Read({"<pb:X_001-1a>甲\n", "丙(丁\x01\n\xC3\n", "戊)己\n"});
    EXPECT_EQ(reading.faults, Strings{"KR1a0001_002.txt:3: not valid UTF-8"});
    EXPECT_EQ(reading.pages, (Strings{"1a: 甲", "-: 戊己"}));
    EXPECT_EQ(reading.warnings, Strings{"KR1a0001_003.txt:2: \")\" without \"(\" dropped"});
}

TEST(KanripoTextTest, TitlesWithoutTheirRomanization) {
    // Latin text after an ASCII or ideographic space is dropped, and outer spaces are trimmed.
    // Digits after a space, Latin with no space before it, all-Latin titles and the empty string
    // stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"高上玉皇心印妙經 Gaoshang Yuhuang Xinyin Miaojing", "高上玉皇心印妙經"},
        {" 化書 Huashu ", "化書"},
        {"化書　Huàshū", "化書"},
        {"子夏易傳", "子夏易傳"},
        {"　周易　", "周易"},
        {"論語 1", "論語 1"},
        {"化書Huashu", "化書Huashu"},
        {"Catalog", "Catalog"},
        {"", ""},
    };
    for (const auto& [value, title] : cases) EXPECT_EQ(KanripoTitle(value), title) << value;
}

// Lines of megabytes, dense with markup or full of what starts markup without
// finishing it, read whole.
TEST(KanripoTextTest, LongLinesReadWhole) {
    // Each repetition gives six runs: 甲乙, note 丙, a line end, note 丁, and two glyphs. 100,000 of
    // them plus the stray line's single run make the 600,001 below.
    std::string line = "<pb:X_001-1a>";
    for (int i = 0; i < 100'000; ++i) line += "甲乙(丙¶丁)&KR1;[戊*己]";
    std::string stray(300'000, '<');
    stray += std::string(300'000, '[') + std::string(300'000, '&');
    std::vector<std::string> warnings;
    CKanripoText text(warnings);
    CorpusVolume volume;
    ASSERT_TRUE(text.ParseFile("long.txt", {line, stray}, volume));
    ASSERT_EQ(volume.pages.size(), 1u);
    const std::vector<TextRun>& runs = volume.pages[0].paragraphs[0].runs;
    EXPECT_EQ(runs.size(), 600'001u);
    EXPECT_EQ(runs[0].text, "甲乙");
    // Every stray "<" is dropped, while the unfinished "[" and "&" stay text in one run.
    EXPECT_EQ(runs.back().text, std::string(300'000, '[') + std::string(300'000, '&'));
}

// Every real text reads, and no markup is left in what a reader sees.
class KanripoRealTextsTest : public ::testing::Test {
protected:
    // The shared data folder whose path the build passes in as VYN_SHARED_DIR.
    static fs::path Shared() { return fs::path(VYN_SHARED_DIR); }
};

// Accepts "KR" and six more characters, "_" at index 8, one to four digits, and ".txt". For
// "KR1a0001_001.txt", the substring from 9 of length 16 − 13 is "001".
bool IsTextFileName(const std::string& name) {
    const std::size_t bar = name.find('_');
    if (bar != 8 || !name.starts_with("KR") || !name.ends_with(".txt")) return false;
    const std::string digits = name.substr(9, name.size() - 13);
    return !digits.empty() && digits.size() <= 4 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What of markup a text run still holds, or "" when none.
std::string MarkupIn(const std::string& text) {
    // Returns the first leftover found, so one bad run names just one kind of markup.
    for (const char* markup : {"<", ">", "¶", "&KR", "@fw"}) {
        if (text.find(markup) != std::string::npos) return markup;
    }
    // A "[" with a later "]" is a composition that was not turned into a glyph.
    if (const std::size_t open = text.find('[');
        open != std::string::npos && text.find(']', open) != std::string::npos) {
        return "[…]";
    }
    std::u32string decoded;
    if (!DecodeUtf8(text, decoded)) return "malformed UTF-8";
    for (char32_t c : decoded) {
        // C0 controls below 0x20, and DEL with the C1 range 0x7F–0x9F.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return "a control character";
    }
    return "";
}

TEST_F(KanripoRealTextsTest, EveryFileReadsWithoutMarkupInItsText) {
    const fs::path roots[] = {Shared() / "kanripo-wild", Shared() / "kanripo-sample"};
    // Skips rather than fails when neither sample folder is present.
    if (!fs::is_directory(roots[0]) && !fs::is_directory(roots[1]))
        GTEST_SKIP() << "no real texts beside the checkout";
    // Each folder holding text files is one text (an edition of one).
    std::map<fs::path, std::vector<std::string>> texts;
    for (const fs::path& root : roots) {
        if (!fs::is_directory(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_regular_file() && IsTextFileName(entry.path().filename().string())) {
                texts[entry.path().parent_path()].push_back(entry.path().filename().string());
            }
        }
    }
    ASSERT_GE(texts.size(), 30u);
    std::size_t files = 0, pages = 0, marks = 0;
    for (auto& [folder, names] : texts) {
        // Sorting puts 000, 001 … in order, since notes carry from one file into the next.
        std::sort(names.begin(), names.end());
        std::vector<std::string> warnings;
        CKanripoText text(warnings);
        for (const std::string& name : names) {
            const std::string shown = folder.filename().string() + "/" + name;
            SCOPED_TRACE(folder.string() + "/" + name);
            std::ifstream in(folder / name, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
            std::vector<std::string> lines = Lines(bytes);
            for (std::string& line : lines) {
                // Files with CRLF line ends would otherwise leave '\r' at the end of each line.
                if (line.ends_with('\r')) line.pop_back();
            }
            CorpusVolume volume;
            try {
                text.ParseFile(shown, lines, volume);
            } catch (const Fault& fault) {
                ADD_FAILURE() << fault.message;
            }
            ++files;
            for (std::size_t p = 0; p < volume.pages.size(); ++p) {
                const CorpusPage& page = volume.pages[p];
                ++pages;
                marks += page.baseMarks.size();
                for (const Paragraph& paragraph : page.paragraphs) {
                    for (const TextRun& run : paragraph.runs) {
                        // A glyph's text is its name or composition, which may contain brackets,
                        // so it is not checked.
                        if (run.form == TextRun::kGlyph) continue;
                        const std::string markup = MarkupIn(run.text);
                        EXPECT_EQ(markup, "") << "page " << p + 1 << " holds " << markup << " in \""
                                              << run.text << "\"";
                    }
                }
                LaidOutPage laid;
                std::string error;
                // Page numbers given to LayOutPage count from 1 within the file.
                EXPECT_TRUE(LayOutPage(page, static_cast<std::uint32_t>(p + 1), laid, error))
                    << "page " << p + 1 << ": " << error;
            }
        }
        text.Finish();
    }
    // These minimums show that the sample was actually found and read, not just that nothing
    // failed.
    EXPECT_GT(files, 200u);
    EXPECT_GT(pages, 5000u);
    EXPECT_GT(marks, 0u);
}

}  // namespace
}  // namespace vyn
