// The layout of imported pages: printed line ends inside notes, glyphs named by
// their composition, the base edition's pages beside the label; and hit marking on
// such pages.
#include "builder/pagelayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textstore/filelist.h"
#include "textstore/storeformat.h"

namespace vyn {
namespace {

// Builds a run of main text; Note builds the same for a note, and the kind decides which side of
// the note markers the text lands on.
TextRun Main(std::string text) { return {TextRun::kMain, std::move(text)}; }
TextRun Note(std::string text) { return {TextRun::kNote, std::move(text)}; }
// A printed line end carries its indent as text, and its kind says whether it belongs to the note
// or to the main text around it.
TextRun LineEnd(TextRun::Kind kind, std::string indent = {}) {
    return {kind, std::move(indent), TextRun::kLineEnd};
}
// A glyph run holds the glyph's name or composition as its text; layout writes it as a placeholder
// span with that text as title.
TextRun Glyph(std::string name, TextRun::Kind kind = TextRun::kMain) {
    return {kind, std::move(name), TextRun::kGlyph};
}

// Every test page has one paragraph and this fixed title, which the base-mark test later finds in
// the HTML as the label.
CorpusPage PageOf(std::vector<TextRun> runs) {
    CorpusPage page;
    page.title = "周易 卷一 1a";
    page.paragraphs.push_back({std::move(runs)});
    return page;
}

// A failed layout is recorded as a failed expectation with its error text, but the test goes on
// with whatever laid holds.
LaidOutPage Lay(const CorpusPage& page, std::uint32_t pageNumber = 1) {
    LaidOutPage laid;
    std::string error;
    EXPECT_TRUE(LayOutPage(page, pageNumber, laid, error)) << error;
    return laid;
}

// Collects the searchable positions in layout order, so whole sequences can be compared at once.
std::vector<std::uint32_t> Positions(const LaidOutPage& laid) {
    std::vector<std::uint32_t> positions;
    for (const Occurrence& o : laid.occurrences) positions.push_back(o.position);
    return positions;
}

// Kept as std::string so the expected paragraphs below can be built by concatenation.
const std::string kOpen(kNoteOpen), kClose(kNoteClose);

// A printed line end between two note runs stays inside the note: its phrase runs on
// over the line as one in the main text does. Line ends next to main text are
// written as before.
TEST(PageLayoutTest, ALineEndInsideANoteKeepsTheNoteOpen) {
    // The expected positions jump by 1000 at each change between main text and note, and before a
    // glyph: in the first case 甲 is 0, 立春覺晴 are 1000 to 1003, and 乙 is 2003; a line end adds no
    // position.
    const struct {
        const char* name;
        std::vector<TextRun> runs;
        std::string paragraph;
        std::vector<std::uint32_t> positions;
    } cases[] = {
        {"note, line end, note",
         {Main("甲"), Note("立春"), LineEnd(TextRun::kNote, "　"), Note("覺晴"), Main("乙")},
         "<p>甲" + kOpen + "立春\n　覺晴" + kClose + "乙</p>",
         {0, 1000, 1001, 1002, 1003, 2003}},
        {"a glyph after the line end",
         {Note("乙"), LineEnd(TextRun::kNote), Glyph("瓜*見", TextRun::kNote)},
         "<p>" + kOpen + "乙\n<span title=\"&#x74DC;*&#x898B;\">〓</span>" + kClose + "</p>",
         {0, 1000}},
        {"note, line end, main",
         {Note("乙"), LineEnd(TextRun::kMain, "　"), Main("丙")},
         "<p>" + kOpen + "乙" + kClose + "\n　丙</p>",
         {0, 1000}},
        {"main, line end, note",
         {Main("甲"), LineEnd(TextRun::kNote), Note("乙")},
         "<p>甲\n" + kOpen + "乙" + kClose + "</p>",
         {0, 1000}},
        {"main, line end, main",
         {Main("甲"), LineEnd(TextRun::kMain), Main("乙")},
         "<p>甲\n乙</p>",
         {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LaidOutPage laid = Lay(PageOf(c.runs));
        // Only the paragraph is looked for, since the page's HTML holds more than the paragraph,
        // such as the title.
        EXPECT_NE(laid.html.find(c.paragraph), std::string::npos) << laid.html;
        EXPECT_EQ(Positions(laid), c.positions);
    }
}

// Names of up to 64 characters are accepted; characters beyond ASCII, including those beyond the
// BMP, are written as hexadecimal references; empty or longer names, quotes, angle brackets,
// ampersands, control characters and malformed UTF-8 make the whole layout fail.
TEST(PageLayoutTest, GlyphsShowTheirNameOrCompositionAsToolTip) {
    const struct {
        const char* name;
        std::string glyph;
        std::string span;  // empty: refused
    } cases[] = {
        {"a name", "KR0694", "<span title=\"KR0694\">〓</span>"},
        {"a composition, beyond ASCII as references", "瓜*見",
         "<span title=\"&#x74DC;*&#x898B;\">〓</span>"},
        {"nested, beyond the BMP", "((木-(企-止)+皕)/大)*𧰼",
         "<span title=\"((&#x6728;-(&#x4F01;-&#x6B62;)+&#x7695;)/&#x5927;)*&#x27C3C;\">〓</span>"},
        {"a blank", "a b", "<span title=\"a b\">〓</span>"},
        {"64 characters", std::string(64, 'x'),
         "<span title=\"" + std::string(64, 'x') + "\">〓</span>"},
        {"65 characters", std::string(65, 'x'), ""},
        {"empty", "", ""},
        {"a quote", "a\"b", ""},
        {"<", "瓜<見", ""},
        {">", "瓜>見", ""},
        {"&", "&#x41;", ""},
        {"a control character", "瓜\t見", ""},
        {"malformed UTF-8", "\xE7\x93", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LaidOutPage laid;
        std::string error;
        const bool laidOut = LayOutPage(PageOf({Main("甲"), Glyph(c.glyph)}), 1, laid, error);
        // A refused glyph shows as LayOutPage returning false, not as a page without the glyph.
        EXPECT_EQ(laidOut, !c.span.empty()) << error;
        if (laidOut) {
            EXPECT_NE(laid.html.find("<p>甲" + c.span + "</p>"), std::string::npos) << laid.html;
            // The glyph counts as one occurrence of 〓, after 甲 at 0 and 1000 past it.
            ASSERT_EQ(laid.occurrences.size(), 2u);
            EXPECT_EQ(laid.occurrences[1].codePoint, U'〓');
            EXPECT_EQ(laid.occurrences[1].position, 1000u);
        }
    }
}

// Marking a searched character on a page that holds it inside a composition marks the
// text and leaves the glyph's tag whole, in the main text and in a note.
TEST(PageLayoutTest, HitMarkingNeverEntersAGlyphsTag) {
    // Both glyphs on the page must come through marking as this exact span, because the searched 見
    // also appears inside their titles as a reference.
    const std::string span = "<span title=\"&#x74DC;*&#x898B;\">〓</span>";
    // 見 stands as text twice in the main text and once in a note, besides the two glyphs, which
    // gives the 3, 2 and 1 matches expected per scope below.
    const LaidOutPage laid = Lay(PageOf({Main("見"), Glyph("瓜*見"), Main("見"), Note("見"),
                                         Glyph("瓜*見", TextRun::kNote)}),
                                 1);
    const ByteString page = ToBytes(laid.html);
    const struct {
        SearchScope scope;
        int matches;
    } cases[] = {{SearchScope::kWhole, 3}, {SearchScope::kMain, 2}, {SearchScope::kNotes, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.scope));
        ByteString out;
        int anchors = 0;
        // Page 1 is odd: its text is in the second cell.
        EXPECT_EQ(CFileList::ApplyTerm(page, out, ToBytes("見"), 1, c.scope, anchors), c.matches);
        std::string marked(AsView(out));
        std::size_t spans = 0;
        for (std::size_t at = marked.find(span); at != std::string::npos;
             at = marked.find(span, at + 1))
            ++spans;
        EXPECT_EQ(spans, 2u) << marked;
        // Without its marks the text cell is the stored one.
        const std::size_t from = marked.find(kT3) + kT3.size();
        std::string cell = marked.substr(from, marked.find(kT4) - from);
        for (std::string_view mark :
             {std::string_view(kHighlightOpen), std::string_view(kHighlightClose)}) {
            // Removes every highlight mark, searching again from the start after each erase.
            for (std::size_t at = cell.find(mark); at != std::string::npos; at = cell.find(mark))
                cell.erase(at, mark.size());
        }
        for (std::size_t at = cell.find("<a name=\""); at != std::string::npos;
             at = cell.find("<a name=\"")) {
            // Erases an anchor from its opening tag through its "</a>", whose four characters the
            // +4 counts.
            cell.erase(at, cell.find("</a>", at) + 4 - at);
        }
        // If the stripped cell is found in the unmarked page, marking only inserted marks and
        // anchors and changed no byte of text or tags.
        EXPECT_NE(laid.html.find(cell), std::string::npos) << cell;
    }
}

TEST(PageLayoutTest, BaseMarksStandUnderTheLabelAndLeaveTheTextAlone) {
    CorpusPage plain = PageOf({Main("没惠文武"), Note("上古"), Main("蒙故業")});
    CorpusPage marked = plain;
    // Marks with empty text add nothing; the others show in brackets, one per line, with < and >
    // written as their fullwidth forms, as the margin string below spells out.
    marked.baseMarks = {{0, "SBCK 1b"}, {2, ""}, {4, "SBCK <2a>"}, {9, ""}};
    // Both an odd and an even page number are laid out, so both placements of the text are
    // checked.
    for (std::uint32_t pageNumber : {1u, 2u}) {
        SCOPED_TRACE(pageNumber);
        const LaidOutPage a = Lay(plain, pageNumber);
        const LaidOutPage b = Lay(marked, pageNumber);
        const std::string label = "周易 卷一 1a";
        const std::string margin =
            "<br><span style=\"font-size:x-small;color:#999999;\">〔SBCK 1b〕<br>〔SBCK "
            "＜2a＞〕</span>";
        std::string expected = a.html;
        const std::size_t at = expected.find(label + "</div>");
        ASSERT_NE(at, std::string::npos) << expected;
        // The expected page is the plain one with the margin put right after the label, before its
        // closing div.
        expected.insert(at + label.size(), margin);
        EXPECT_EQ(b.html, expected);
        // Base marks never move the searchable positions.
        EXPECT_EQ(Positions(b), Positions(a));
    }
    // Line-end marks alone leave the page as it was.
    CorpusPage lineEnds = plain;
    lineEnds.baseMarks = {{3, ""}, {5, ""}};
    EXPECT_EQ(Lay(lineEnds).html, Lay(plain).html);
}

}  // namespace
}  // namespace vyn
