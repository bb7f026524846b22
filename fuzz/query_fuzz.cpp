// Queries on the seed corpus's index in each scope: any UTF-16 text, lone surrogates
// and NULs included, through CountWords, SearchAllWords, SearchAnyWord, the hit page
// of the first result with each word's hits on it, and where each word's hits begin. Input: one byte of options, then the query (UTF-16LE).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz/fuzzinput.h"
#include "fuzz/seedcorpus.h"
#include "index/index.h"
#include "textstore/kwic.h"

namespace {

std::unique_ptr<vyn::CIndex> g_index[3];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (int scope = 0; scope < 3; ++scope) {
        const auto folder = vyn::fuzz::ScratchFolder() / std::to_string(scope);
        vyn::fuzz::BuildSeedData(folder);
        g_index[scope] = std::make_unique<vyn::CIndex>();
        if (!g_index[scope]->Open(folder, "Index", static_cast<vyn::IndexScope>(scope))) std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vyn;
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    const std::u16string query =
        fuzz::Utf16FromBytes(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    CIndex& index = *g_index[options % 3];
    const bool count = options & 4, variants = options & 8;

    const int words = CIndex::CountWords(query);
    if (words < 0) std::abort();
    std::u16string all = query, any = query;
    const int allTotal = index.SearchAllWords(all, count, variants);
    const std::vector<std::uint32_t> allPages = index.GetHitPages();
    const int anyTotal = index.SearchAnyWord(any, count, variants);
    if (allTotal < 0 || anyTotal < 0) std::abort();
    if (words == 0 && (allTotal != 0 || anyTotal != 0)) std::abort();
    // Every page holding all words holds at least one.
    if (words > 0 && !allPages.empty() && index.GetHitPages().empty()) std::abort();
    const std::vector<std::uint32_t> pages = index.GetHitPages();
    // Each word's hits on the first hit page's cells (hits in context) and where they
    // begin on every page holding all words (近接).
    std::vector<std::u16string_view> pieces;
    for (std::size_t start = 0, end; start <= query.size(); start = end + 1) {
        end = std::min(query.find_first_of(u" \u3000", start), query.size());
        if (end > start) pieces.push_back(std::u16string_view(query).substr(start, end - start));
    }
    for (std::uint32_t page : pages) {
        ByteString out;
        const auto scope = static_cast<SearchScope>(options % 3);
        index.RenderHitPage(page, out, query, scope, variants);
        for (const KwicCell& cell : ReadKwicCells(out, true)) {
            if (cell.spans.size() != cell.text.size()) std::abort();
            for (const std::u16string_view word : pieces) {
                for (const CIndex::CellHit& hit : index.WordHitsInCell(word, variants, scope, cell)) {
                    if (hit.begin > hit.end || hit.end > cell.text.size()) std::abort();
                }
            }
        }
        break;
    }
    std::vector<std::uint32_t> sorted = allPages, starts, first;
    std::sort(sorted.begin(), sorted.end());
    for (const std::u16string_view word : pieces) {
        if (index.WordHitStarts(word, variants, sorted, starts, first) && first.size() != sorted.size() + 1) {
            std::abort();
        }
    }
    return 0;
}
