// The characters a distribution divides by: those the index numbers in a page's text
// cell, read back from the stored page as the builder laid it out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/pagelayout.h"
#include "panel/distribution.h"

namespace vyn {
namespace {

// Builds one run of text. The form defaults to plain text, so only line ends and glyph runs need
// it spelled out.
TextRun Piece(TextRun::Kind kind, std::string text, TextRun::Form form = TextRun::kText) {
    return {kind, std::move(text), form};
}

// The expected counts come from the builder's own occurrence list rather than from hand counts.
// The cases take in notes between main runs, spaces and markup signs, line ends, a glyph run,
// characters outside the basic plane and an empty page.
TEST(DistributionTest, PageCharactersAreTheLaidOutOccurrences) {
    const struct {
        const char* name;
        std::vector<Paragraph> paragraphs;
    } cases[] = {
        {"main, note, main", {{{Piece(TextRun::kMain, "天雲"), Piece(TextRun::kNote, "乾下乾上"), Piece(TextRun::kMain, "行雨")}}}},
        {"paragraphs, spaces and markup signs",
         {{{Piece(TextRun::kMain, "明 月<光>&")}}, {{Piece(TextRun::kNote, "注 一")}}, {{Piece(TextRun::kMain, "　")}}}},
        {"line ends and a glyph",
         {{{Piece(TextRun::kMain, "天"), Piece(TextRun::kMain, "\n　", TextRun::kLineEnd), Piece(TextRun::kMain, "施"),
            Piece(TextRun::kMain, "KR0694", TextRun::kGlyph), Piece(TextRun::kNote, "乾", TextRun::kText)}}}},
        {"outside the basic plane", {{{Piece(TextRun::kMain, "𠀀𪚥"), Piece(TextRun::kNote, "𠀁")}}}},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CorpusPage page{"一", c.paragraphs};
        // Every case is laid out and counted under two page numbers, so the count must agree with
        // the layout whichever number the page is stored under.
        for (const std::uint32_t pageNumber : {1u, 2u}) {
            SCOPED_TRACE(pageNumber);
            LaidOutPage laid;
            std::string error;
            ASSERT_TRUE(LayOutPage(page, pageNumber, laid, error)) << error;
            PageCharacters expected;
            // Occurrences of note kind count as notes and those of any other kind count as main
            // text.
            for (const Occurrence& o : laid.occurrences) ++(o.kind == TextRun::kNote ? expected.notes : expected.main);
            // The count reads the laid-out HTML as stored bytes, not the paragraphs it was built
            // from.
            const PageCharacters got =
                CountPageCharacters(ByteString(laid.html.begin(), laid.html.end()), pageNumber);
            EXPECT_EQ(got.main, expected.main);
            EXPECT_EQ(got.notes, expected.notes);
            // The whole scope must equal main plus notes, so no character is counted twice or left
            // out.
            EXPECT_EQ(got.In(SearchScope::kWhole), expected.main + expected.notes);
        }
    }
}

}  // namespace
}  // namespace vyn
