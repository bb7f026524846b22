// vyn-tool search and render: the engine seen from outside, as the reader uses it.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/utf.h"
#include "index/index.h"
#include "panel/refinement.h"
#include "textstore/storeformat.h"
#include "tools/toolcommon.h"

namespace vyn::tool {

namespace {


}  // namespace

// Runs a word search the way the reader does and prints one line per hit page: the folder name and
// a tab for a library of several folders, then the record, a tab and the hit count. It uses either
// the refined search or a plain any-word or all-words search.
int CommandSearch(int argc, char** argv) {
    Options options;
    std::string problem;
    if (!options.Parse(argc, argv, 2, {"--data", "--part", "--near", "--exclude"}, {"--or", "--no-variants"},
                       problem)) {
        return Usage(problem);
    }
    SearchRefinement refinement;
    if (!ReadRefinement(options, refinement, problem)) return Usage(problem);
    auto data = options.Text("--data");
    SearchScope part{};
    if (!data) return Usage("search needs --data DIR");
    if (!ParsePart(options.Text("--part"), part)) return Usage("--part is whole, main or notes");
    std::u16string query;
    if (!JoinedText(options.Positional(), query)) return Usage("the query is not valid UTF-8");
    if (CIndex::CountWords(query) == 0) {
        Complain("the query holds no searchable word (letters, digits and ASCII signs "
                 "other than ? and * cannot be searched)");
        return kExitNotFound;
    }
    const bool any = options.Flag("--or");
    const bool variants = !options.Flag("--no-variants");
    // A refinement that cannot apply to this query is rejected before any data is opened.
    if (refinement.Active()) {
        if (const std::string_view why = RefinementProblem(refinement, query, any ? 1 : 0); !why.empty()) {
            Complain(std::string(why));
            return kExitError;
        }
    }
    CStderrSink sink;
    CIndex index(&sink);
    // A library of several data folders names each page's folder and its record there.
    std::vector<std::string> names;
    if (!OpenData(index, *data, IndexScopeFor(part), &names)) return kExitError;
    std::vector<std::uint32_t> refinedPages, refinedCounts;
    if (refinement.Active()) {
        SearchRefined(index, query, any ? 1 : 0, variants, part, refinement, refinedPages, refinedCounts);
    } else if (any) {
        index.SearchAnyWord(query, true, variants);
    } else {
        index.SearchAllWords(query, true, variants);
    }
    // Both references point either at the refined vectors or at the index's own hit arrays,
    // depending on whether a refinement is active.
    const auto& pages = refinement.Active() ? refinedPages : index.GetHitPages();
    const auto& counts = refinement.Active() ? refinedCounts : index.GetHitCounts();
    // Written in chunks: a folder name (a file name, at most a few hundred bytes), two
    // numbers of at most 10 digits, tabs and a newline per page.
    const std::size_t lines =
        refinement.Active() ? pages.size() : std::min<std::size_t>(index.GetHitTotal(), pages.size());
    // A 64 KiB buffer, sent to stdout whenever a line might not fit.
    static char chunk[1 << 16];
    char* at = chunk;
    char* const end = chunk + sizeof chunk;
    const auto flush = [&] {
        const auto size = static_cast<std::size_t>(at - chunk);
        at = chunk;
        return std::fwrite(chunk, 1, size, stdout) == size;
    };
    bool written = true;
    for (std::size_t i = 0; i < lines && written; ++i) {
        std::uint32_t record = pages[i];
        std::string_view name;
        // Only a member that has a name is shifted to its folder's record; for a plain folder,
        // names is empty and the record is printed as it is.
        if (const std::size_t m = index.MemberOf(record); m < names.size()) {
            name = names[m];
            record -= index.MemberBase(m);
        }
        // A number line needs at most 22 bytes (10 digits, tab, 10 digits, newline). So 32 bytes
        // plus the name always leave room; after a failed flush, the loop stops.
        if (static_cast<std::size_t>(end - at) < 32 + name.size()) written = flush();
        if (!name.empty()) {
            at = std::copy(name.begin(), name.end(), at);
            *at++ = '\t';
        }
        char line[24];
        // The 11-byte bound fits any uint32, whose largest value has 10 digits.
        char* next = std::to_chars(line, line + 11, record).ptr;
        *next++ = '\t';
        // A page with no count in counts is printed with 0.
        next = std::to_chars(next, next + 11, i < counts.size() ? counts[i] : 0).ptr;
        *next++ = '\n';
        at = std::copy(line, next, at);
    }
    // Write errors from the loop, the last flush or fflush all end in one complaint and
    // kExitError.
    if (!written || !flush() || std::fflush(stdout) != 0) {
        Complain("cannot write to stdout");
        return kExitError;
    }
    return 0;
}

// Writes one record's rendered page to stdout, with the keywords marked, and prints the anchor
// count to stderr.
int CommandRender(int argc, char** argv) {
    Options options;
    std::string problem;
    if (!options.Parse(argc, argv, 2, {"--data", "--record", "--part", "--folder"}, {"--no-variants"},
                       problem)) {
        return Usage(problem);
    }
    auto data = options.Text("--data");
    auto record = options.Number("--record");
    SearchScope part{};
    if (!data || !record) return Usage("render needs --data DIR and --record N");
    if (!ParsePart(options.Text("--part"), part)) return Usage("--part is whole, main or notes");
    std::u16string keywords;
    if (!JoinedText(options.Positional(), keywords)) return Usage("the keywords are not valid UTF-8");
    std::string folder;
    if (!OneDataFolder(options, folder)) return kExitError;
    CStderrSink sink;
    CIndex index(&sink);
    if (!index.Open(folder, kIndexBaseName, IndexScopeFor(part))) return kExitError;
    std::uint32_t length = 0;
    // GetPageLength serves only to check that the record exists before rendering; the length
    // itself is not used.
    if (!index.GetPageLength(*record, length)) {
        Complain("record " + std::to_string(*record) + " is not a readable record of the store");
        return kExitError;
    }
    ByteString page;
    int anchors = index.RenderHitPage(*record, page, keywords, part,
                                      !options.Flag("--no-variants"));
    if ((!page.empty() && std::fwrite(page.data(), 1, page.size(), stdout) != page.size()) ||
        std::fflush(stdout) != 0) {
        Complain("cannot write to stdout");
        return kExitError;
    }
    std::fprintf(stderr, "anchors: %d\n", anchors);
    return 0;
}

}  // namespace vyn::tool
