// vyn-tool char: the character file's facts and the counts of each form, the counts
// agreeing with vyn-tool search --no-variants over a data folder and a library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "builder/databuilder.h"
#include "support/corpustext.h"
#include "support/tempdir.h"
#include "support/toolrun.h"

namespace vyn {
namespace {

namespace fs = std::filesystem;
using test::Para;
using test::RunTool;
using test::ToolResult;

// Real Unihan lines and the KANJIDIC lines charinfo.py makes, with a header.
constexpr const char* kCharFile =
    "# vyn-chars.txt for a test\n"
    "U+4E3A\tkRSUnicode\t3.3\n"
    "U+4E3A\tkTotalStrokes\t4\n"
    "U+4E3A\tkMandarin\twèi\n"
    "U+4E3A\tkDefinition\tdo, handle, govern, act; be\n"
    "U+7232\tkRSUnicode\t87.8\n"
    "U+7232\tkTotalStrokes\t12\n"
    "U+7232\tkJapaneseOn\tI\n"
    "U+7232\tkJapaneseKun\tTSUKURU NASU TAME\n"
    "U+7232\tkMandarin\twèi\n"
    "U+7232\tkTang\t*hyuɛ *hyuɛ̀\n"
    "U+7232\tkDefinition\tdo, handle, govern, act; be\n"
    "U+7232\tkanjidicOn\tイ\n"
    "U+7232\tkanjidicKun\tため な.る な.す す.る たり つく.る なり\n"
    "U+20BEE\tkRSUnicode\t30.4\n"
    "U+20BEE\tkTotalStrokes\t7\n"
    "U+20BEE\tkJapaneseOn\tHIN HON\n"
    "U+20BEE\tkJapaneseKun\tSHINA\n"
    "U+20BEE\tkDefinition\t(J) nonstandard variant of 品 U+54C1, an article, product, commodity\n";

// Builds a volume of one page per paragraph, in order. Each page is named by its 1-based position,
// read before the push, so the pages come out as "1", "2", "3", and so on.
CorpusVolume Volume(std::string name, std::vector<Paragraph> pages) {
    CorpusVolume volume{std::move(name), 1, {}};
    for (Paragraph& page : pages)
        volume.pages.push_back({std::to_string(volume.pages.size() + 1), {std::move(page)}});
    return volume;
}

// Two data folders with the variant groups 爲 為 为 and 學 学 斈; 为 and 斈 stand in
// no page. A library of both, and the first alone as a data folder.
std::vector<Corpus> Corpora() {
    // The two corpora both go into the library, and the first one also goes into the folder on its
    // own. Traced through the paragraphs below, 爲 is in 2 pages with 3 hits in the first corpus
    // (pages "2" and "4"). The library adds 1 page with 1 hit from the second corpus. 為 likewise
    // has 2 pages and 3 hits, then 3 and 4 across the library. These are the counts expected later
    // in this file.
    std::vector<Corpus> corpora(2);
    corpora[0].categories.push_back(
        {"經",
         {{"論語",
           {Volume("卷一", {Para("學而時習之", "學猶覺也"), Para("爲人謀而不忠乎"),
                            Para("為政以德", "為猶以也"), Para("爲爲為")})}}}});
    // The second corpus adds one page each for 学, 為 and 爲. So the library's counts differ from the
    // folder's.
    corpora[1].categories.push_back(
        {"史",
         {{"史記", {Volume("卷一", {Para("学者多稱五帝"), Para("天下為公"), Para("爲之奈何")})}}}});
    // Both corpora get the same groups, listed by code point in the comment's order. char then
    // lists the same forms, in the same order, whichever data it reads.
    for (Corpus& corpus : corpora)
        corpus.variantGroups = {{0x7232, 0x70BA, 0x4E3A}, {0x5B78, 0x5B66, 0x6588}};
    return corpora;
}

class CharToolTest : public testing::Test {
protected:
    // Runs once for the whole suite. It builds library/001 and library/002, one from each corpus,
    // then folder from the first corpus, and writes the character file. Every test reads these
    // through s_dir and none changes them.
    static void SetUpTestSuite() {
        s_dir = std::make_unique<test::TempDir>();
        const auto corpora = Corpora();
        for (std::size_t i = 0; i < corpora.size(); ++i) {
            Build(corpora[i], s_dir->path() / "library" / ("00" + std::to_string(i + 1)));
        }
        Build(corpora[0], s_dir->path() / "folder");
        test::WriteFile(s_dir->path() / "vyn-chars.txt", kCharFile);
    }
    // Releases the temporary directory after the last test. Path and CharFile must not be called
    // after this.
    static void TearDownTestSuite() { s_dir.reset(); }

    // ASSERT_TRUE inside a void helper only returns from Build. A failed build is still reported,
    // with the builder's reason, and the suite setup goes on.
    static void Build(const Corpus& corpus, const fs::path& folder) {
        fs::create_directories(folder);
        CDataBuilder builder;
        BuildStats stats;
        ASSERT_TRUE(builder.Build(corpus, folder, stats)) << builder.GetReason();
    }

    // Resolves a name under the suite's temporary directory. It needs s_dir, so it is valid only
    // between SetUpTestSuite and TearDownTestSuite.
    static std::string Path(const std::string& name) { return (s_dir->path() / name).string(); }
    static std::string CharFile() { return Path("vyn-chars.txt"); }

    // One directory per suite, held by an inline static member so no separate definition is
    // needed.
    static inline std::unique_ptr<test::TempDir> s_dir;
};

// The defaulted == compares form, pages and hits. That lets EXPECT_EQ compare a form's counts with
// search's, and the tsv list with the json list.
struct Variant {
    std::string form;
    long pages = 0, hits = 0;
    bool operator==(const Variant&) const = default;
};

// The variants of every record of char's json output, in order.
std::vector<Variant> JsonVariants(const std::string& json) {
    // Only objects with exactly this key order and spacing match. Those are the entries of the
    // variants arrays, since each record object has more keys. The matches of all records are
    // concatenated in output order.
    static const std::regex variant(R"re(\{"char": "([^"]+)", "pages": (\d+), "hits": (\d+)\})re");
    std::vector<Variant> variants;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), variant);
         it != std::sregex_iterator(); ++it) {
        variants.push_back({(*it)[1], std::stol((*it)[2]), std::stol((*it)[3])});
    }
    return variants;
}

// The variants column of char's tsv output (FORM:PAGES:HITS, space-separated), every
// record's in order.
std::vector<Variant> TsvVariants(const std::string& tsv) {
    // A token is FORM:PAGES:HITS, where the form holds neither white space nor a colon.
    static const std::regex variant(R"re(([^\s:]+):(\d+):(\d+))re");
    std::vector<Variant> variants;
    // Skips the header row, whose last column is the word "variants".
    std::size_t line = tsv.find('\n') + 1;  // after the header
    while (line < tsv.size()) {
        const std::size_t end = tsv.find('\n', line);
        const std::string row = tsv.substr(line, end - line);
        // The variants column is the last tab-separated field of each row.
        const std::string column = row.substr(row.rfind('\t') + 1);
        for (auto it = std::sregex_iterator(column.begin(), column.end(), variant);
             it != std::sregex_iterator(); ++it) {
            variants.push_back({(*it)[1], std::stol((*it)[2]), std::stol((*it)[3])});
        }
        line = end + 1;
    }
    return variants;
}

// What vyn-tool search --no-variants prints for form: its lines and the sum of their
// hits.
Variant SearchCount(const std::string& data, const std::string& form) {
    // Each line of search's output is one page, ending in a tab and that page's hits. An empty
    // output gives 0 pages and 0 hits, which is what char prints for a form in no page. For
    // example, two lines ending in 1 and 2 give pages 2 and hits 3.
    const ToolResult result = RunTool({"search", "--data", data, "--no-variants", form});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    Variant count{form, 0, 0};
    for (std::size_t line = 0; line < result.out.size(); line = result.out.find('\n', line) + 1) {
        const std::string row = result.out.substr(line, result.out.find('\n', line) - line);
        ++count.pages;
        count.hits += std::stol(row.substr(row.rfind('\t') + 1));
    }
    return count;
}

// For each text, every form char lists counts as search --no-variants counts it, in
// json and tsv alike.
void ExpectCountsOfSearch(const std::string& data, const std::vector<std::string>& texts,
                          const std::string& charFile) {
    // For each text, the json run comes first. Every form it lists is compared with a separate
    // search, and then the tsv run must list the same forms with the same counts.
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const ToolResult json =
            RunTool({"char", "--data", data, "--chars", charFile, "--format", "json", "--", text});
        ASSERT_EQ(json.exitCode, 0) << json.err;
        const std::vector<Variant> variants = JsonVariants(json.out);
        // Without this, a run that printed no variants would pass the loop below without any
        // comparison.
        ASSERT_FALSE(variants.empty()) << json.out;
        for (const Variant& variant : variants) EXPECT_EQ(variant, SearchCount(data, variant.form));
        const ToolResult tsv = RunTool({"char", "--data", data, "--chars", charFile, "--", text});
        ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
        EXPECT_EQ(TsvVariants(tsv.out), variants);
    }
}

// The texts cover several cases. There are forms in pages (爲, 為, 学) and forms in none (为, 斈). 之
// has a paragraph but no group, and 雪 is in neither. Two characters come in one argument, and
// there are separators of ASCII space, ideographic space and newline.
TEST_F(CharToolTest, FormCountsAreThoseOfSearchWithoutVariants) {
    const std::vector<std::string> texts = {"爲", "為", "为", "學学",
                                            "斈", "之", "雪", "爲 為　为\n學"};
    // The three data paths are the folder, the whole library, and library/002 on its own as a
    // single folder of the library.
    for (const std::string& data : {Path("folder"), Path("library"), Path("library") + "/002"}) {
        SCOPED_TRACE(data);
        ExpectCountsOfSearch(data, texts, CharFile());
    }
    // The fixture is worth its name: forms of one group differ, and the library adds
    // its folders' counts.
    const auto forms = JsonVariants(RunTool({"char", "--data", Path("library"), "--chars",
                                             CharFile(), "--format", "json", "為"})
                                        .out);
    // The queried form comes first, then the rest of its group in group order. The counts are the
    // library totals traced in Corpora: 3 pages and 4 hits for each of 為 and 爲.
    EXPECT_EQ(forms, (std::vector<Variant>{{"為", 3, 4}, {"爲", 3, 4}, {"为", 0, 0}}));
}

// On the demo data when VYN_AGREEMENT_DATA names it (the test script does).
TEST_F(CharToolTest, FormCountsOnTheDemoDataAreThoseOfSearch) {
    // When the variable is unset, the test is skipped rather than failed.
    const char* folder = std::getenv("VYN_AGREEMENT_DATA");
    if (!folder) GTEST_SKIP() << "VYN_AGREEMENT_DATA is not set";
    ExpectCountsOfSearch(folder, {"爲", "明", "國", "雲", "龍"}, CharFile());
}

// The three arguments hold four characters, but only three rows are expected, so the second 爲 adds
// no record. 爲 takes on and kun from the kanjidic lines, not from kJapaneseOn. 𠯮 has only Unihan's
// romanized readings, which come out as ヒン ホン and しな. U+E000 is in neither the file nor any page,
// so its fields are empty and its variants are only itself at 0:0. Radical and residual strokes
// are split from kRSUnicode: 87.8 gives 87 and 8.
TEST_F(CharToolTest, RecordsInTsvAndJson) {
    const std::string data = Path("folder");
    const ToolResult tsv =
        RunTool({"char", "--data", data, "--chars", CharFile(), "爲", "\xEE\x80\x80爲", "𠯮"});
    ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
    const std::string header =
        "char\tcodepoint\tradical\tresidual_strokes\ttotal_strokes\ton\tkun\tmandarin\ttang\t"
        "definition\tvariants\n";
    EXPECT_EQ(tsv.out, header +
                           "爲\tU+7232\t87\t8\t12\tイ\tため な.る な.す す.る たり つく.る なり\t"
                           "wèi\t*hyuɛ *hyuɛ̀\tdo, handle, govern, act; be\t爲:2:3 為:2:3 为:0:0\n"
                           "\xEE\x80\x80\tU+E000\t\t\t\t\t\t\t\t\t\xEE\x80\x80:0:0\n"
                           "𠯮\tU+20BEE\t30\t4\t7\tヒン ホン\tしな\t\t\t(J) nonstandard variant "
                           "of 品 U+54C1, an article, product, commodity\t𠯮:0:0\n");
    // In json, a missing number is null, a missing list is [] and a missing string is "". 为 comes
    // from kRSUnicode 3.3, giving radical 3 and residual strokes 3. 为 is in no page, but its
    // group's other forms carry the folder's counts.
    const ToolResult json = RunTool({"char", "--data", data, "--chars", CharFile(), "--format",
                                     "json", "--", "\xEE\x80\x80为"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out,
              "[\n"
              "  {\"char\": \"\xEE\x80\x80\", \"codepoint\": \"U+E000\", \"radical\": null, "
              "\"residual_strokes\": null, \"total_strokes\": null, \"on\": [], \"kun\": [], "
              "\"mandarin\": [], \"tang\": \"\", \"definition\": \"\", \"variants\": "
              "[{\"char\": \"\xEE\x80\x80\", \"pages\": 0, \"hits\": 0}]},\n"
              "  {\"char\": \"为\", \"codepoint\": \"U+4E3A\", \"radical\": 3, "
              "\"residual_strokes\": 3, \"total_strokes\": 4, \"on\": [], \"kun\": [], "
              "\"mandarin\": [\"wèi\"], \"tang\": \"\", \"definition\": \"do, handle, govern, "
              "act; be\", \"variants\": [{\"char\": \"为\", \"pages\": 0, \"hits\": 0}, "
              "{\"char\": \"爲\", \"pages\": 2, \"hits\": 3}, "
              "{\"char\": \"為\", \"pages\": 2, \"hits\": 3}]}\n"
              "]\n");
}

// Without --chars the file beside vyn-tool is read: the one the build writes, where
// python3 and unicode-data were there to write it.
TEST_F(CharToolTest, ReadsTheCharacterFileBesideTheProgram) {
    // VYN_TOOL must be set for this test. The file is looked up in the directory of the program it
    // names.
    const char* tool = std::getenv("VYN_TOOL");
    ASSERT_NE(tool, nullptr);
    const fs::path beside = fs::path(tool).parent_path() / "vyn-chars.txt";
    // A missing file, or one under this size, counts as no built character file, and the test is
    // skipped.
    if (!fs::exists(beside) || fs::file_size(beside) < 1000000) {
        GTEST_SKIP() << "no built character file";
    }
    // No --chars is given, so the record can only have come from the file beside the program.
    const ToolResult result = RunTool({"char", "--data", Path("folder"), "--format", "json", "明"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Only a prefix of 明's record is checked: its code point, radical, strokes and first two on
    // readings.
    EXPECT_NE(
        result.out.find("\"codepoint\": \"U+660E\", \"radical\": 72, \"residual_strokes\": 4, "
                        "\"total_strokes\": 8, \"on\": [\"メイ\", \"ミョウ\""),
        std::string::npos)
        << result.out;
}

// Exit 1 means no character was given: white space only, including an ideographic space, or no
// text at all. Exit 2 covers usage, file and data errors. In every case stdout stays empty. The
// "no data" case expects an empty message, which find always matches at 0, so there only the exit
// code and the empty stdout are checked.
TEST_F(CharToolTest, ExitCodes) {
    const std::string data = Path("folder");
    const struct {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {"white space only",
         {"char", "--data", data, "--chars", CharFile(), "--", " \t　\n "},
         1,
         "no character"},
        {"no text", {"char", "--data", data, "--chars", CharFile()}, 1, "no character"},
        {"no --data", {"char", "--chars", CharFile(), "爲"}, 2, "needs --data"},
        {"unknown format",
         {"char", "--data", data, "--format", "csv", "爲"},
         2,
         "--format is tsv or json"},
        {"unreadable character file",
         {"char", "--data", data, "--chars", Path("missing.txt"), "爲"},
         2,
         "missing.txt"},
        {"no data", {"char", "--data", Path("missing"), "--chars", CharFile(), "爲"}, 2, ""},
        {"invalid UTF-8",
         {"char", "--data", data, "--chars", CharFile(), "\xFF"},
         2,
         "not valid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolResult result = RunTool(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace vyn
