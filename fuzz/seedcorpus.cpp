/*
 * Builds the small corpora the fuzz targets start from, a sample character file, and the data
 * folder made from a corpus. Page makes one page record, and SeedCorpus and TinyCorpus put such
 * pages into volumes, books and categories and attach variant groups given as lists of code
 * points. SeedCharFile returns the character file as one string. BuildSeedData hands a corpus to
 * CDataBuilder and ends the process when the build fails, so callers never go on without their
 * data.
 */
#include "fuzz/seedcorpus.h"

#include <cstdlib>
#include <cstdio>

#include "builder/databuilder.h"

namespace vyn::fuzz {

namespace {

// Every page gets two paragraphs. The first holds the text as a main run, followed by the note as
// a note run only when note is non-empty. The second is always the same fixed main-run line, and
// TinyCorpus relies on it being last.
CorpusPage Page(std::string title, std::string text, std::string note = {}) {
    CorpusPage page;
    page.title = std::move(title);
    Paragraph paragraph;
    paragraph.runs.push_back({TextRun::kMain, std::move(text)});
    if (!note.empty()) paragraph.runs.push_back({TextRun::kNote, std::move(note)});
    page.paragraphs.push_back(std::move(paragraph));
    page.paragraphs.push_back({{{TextRun::kMain, "天地玄黃，宇宙洪荒。"}}});
    return page;
}

}  // namespace

Corpus SeedCorpus() {
    Corpus corpus;
    // The volume is built from a title, the number after it and an empty page list. The three
    // volumes here carry 1, 7 and 3, so the numbers are neither consecutive nor in corpus order.
    CorpusVolume first{std::string("卷一"), 1, {}};
    first.pages.push_back(Page("一", "學而時習之，不亦說乎", "說音悅"));
    first.pages.push_back(Page("二", "有朋自遠方來，不亦樂乎"));
    // The note mixes characters past U+FFFF with full-width brackets and an ampersand, so such
    // characters reach the builder inside a note run rather than a main run.
    first.pages.push_back(Page("三", "國體萬與廣氣澤讀發鐵", "𠀀𠀁 ＜a＞ & x"));
    CorpusVolume second{std::string("卷二"), 7, {}};
    second.pages.push_back(Page("七", "体国学万学而学", "学而"));
    // This page has no note, so its first paragraph holds a single main run of kana and other
    // characters, separated by a full-width space.
    second.pages.push_back(Page("八", "かなカナ　丽丽豈更"));
    CorpusBook book{std::string("論語"), {}};
    book.volumes.push_back(std::move(first));
    book.volumes.push_back(std::move(second));
    // This title is given as a UTF-16 string while every other title here is a std::string, so
    // both title forms go through the builder.
    CorpusVolume third{std::u16string(u"卷上"), 3, {}};
    third.pages.push_back(Page("三", "道可道，非常道。名可名，非常名。", "王弼注"));
    CorpusBook other{std::string("老子"), {}};
    other.volumes.push_back(std::move(third));
    CorpusCategory classics{std::string("經部"), {}};
    classics.books.push_back(std::move(book));
    CorpusCategory masters{std::string("子部"), {}};
    masters.books.push_back(std::move(other));
    corpus.categories.push_back(std::move(classics));
    corpus.categories.push_back(std::move(masters));
    // Each inner list is one group of code points; the last group has three members and the others
    // two.
    corpus.variantGroups = {{0x9AD4, 0x4F53}, {0x570B, 0x56FD}, {0x5B78, 0x5B66},
                            {0x842C, 0x4E07}, {0x8AAA, 0x8BF4, 0x6085}};
    return corpus;
}

// One category, one book and one volume of three short pages, with two variant groups.
Corpus TinyCorpus() {
    CorpusVolume volume{std::string("卷"), 1, {}};
    volume.pages.push_back(Page("一", "學而學", "而"));
    volume.pages.push_back(Page("二", "学而体"));
    volume.pages.push_back(Page("三", "體學"));
    // Removing the fixed line Page appends leaves each page only its own text. This keeps the tiny
    // corpus's posting lists, and so its posting file, short.
    for (CorpusPage& page : volume.pages) page.paragraphs.pop_back();
    CorpusBook book{std::string("書"), {}};
    book.volumes.push_back(std::move(volume));
    CorpusCategory category{std::string("部"), {}};
    category.books.push_back(std::move(book));
    Corpus corpus;
    corpus.categories.push_back(std::move(category));
    corpus.variantGroups = {{0x5B78, 0x5B66}, {0x9AD4, 0x4F53}};
    return corpus;
}

// Two header lines starting with '#' come first. Then come tab-separated lines of code point,
// field and value, grouped by code point in ascending numeric order, which puts U+20000 last.
std::string SeedCharFile() {
    return "# vyn-chars.txt: radicals, strokes, readings and meanings of characters for vyn.\n"
           "# One line per field, U+XXXX<TAB>field<TAB>value, sorted by code point.\n"
           "U+4E00\tkRSUnicode\t1.0\n"
           "U+4E00\tkTotalStrokes\t1\n"
           "U+4E00\tkJapaneseOn\tICHI ITSU\n"
           "U+4E00\tkJapaneseKun\tHITOTSU HITOTABI HAJIME\n"
           "U+4E00\tkMandarin\tyī\n"
           "U+4E00\tkTang\t*qit qit\n"
           "U+4E00\tkDefinition\tone; a, an; alone\n"
           "U+4E00\tkanjidicOn\tイチ イツ\n"
           "U+4E00\tkanjidicKun\tひと- ひと.つ\n"
           "U+5B78\tkRSUnicode\t39.13\n"
           "U+5B78\tkTotalStrokes\t16\n"
           "U+5B78\tkJapaneseOn\tGAKU\n"
           "U+5B78\tkJapaneseKun\tMANABU\n"
           "U+5B78\tkMandarin\txué\n"
           "U+5B78\tkDefinition\tlearning, knowledge; school\n"
           "U+660E\tkRSUnicode\t72.4\n"
           "U+660E\tkTotalStrokes\t8\n"
           "U+660E\tkJapaneseOn\tMEI MYOU\n"
           "U+660E\tkJapaneseKun\tAKARUI AKIRAKA AKERU\n"
           "U+660E\tkMandarin\tmíng míng\n"
           "U+660E\tkTang\t*miæng\n"
           "U+660E\tkDefinition\tbright, light, brilliant; clear\n"
           "U+660E\tkanjidicOn\tメイ ミョウ ミン\n"
           "U+660E\tkanjidicKun\tあ.かり あか.るい -あ.け\n"
           "U+95E8\tkRSUnicode\t169'.0\n"
           "U+95E8\tkTotalStrokes\t3\n"
           "U+95E8\tkMandarin\tmén\n"
           "U+95E8\tkDefinition\tgate, door, entrance, opening\n"
           "U+20000\tkRSUnicode\t1.1\n"
           "U+20000\tkTotalStrokes\t2\n"
           "U+20000\tkMandarin\thē\n"
           "U+20000\tkDefinition\tthe sound made by breathing in; oh!\n";
}

// create_directories also makes missing parents. The build statistics are not looked at. On
// failure the builder's reason goes to stderr and the process aborts, so no fuzz target runs on a
// folder the build could not make.
void BuildSeedData(const std::filesystem::path& folder, const Corpus& corpus) {
    std::filesystem::create_directories(folder);
    CDataBuilder builder;
    BuildStats stats;
    if (!builder.Build(corpus, folder, stats)) {
        std::fprintf(stderr, "seed corpus: %s\n", builder.GetReason().c_str());
        std::abort();
    }
}

}  // namespace vyn::fuzz
