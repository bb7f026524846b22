#include "panel/searchcommand.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <map>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "encoding/charslot.h"
#include "encoding/utf.h"
#include "panel/nodefinder.h"

namespace vyn {

namespace {

constexpr std::uint32_t kCountingSortLimit = 1u << 20;

std::u16string NameOf(const ContentsNodeTag* node) { return node ? node->name : std::u16string(); }

const ContentsNodeTag* ParentOf(const ContentsNodeTag* node) { return node ? node->parent : nullptr; }

void SpacesForIdeographicSpaces(std::u16string& text) {
    std::replace(text.begin(), text.end(), u'\u3000', u' ');
}

// What a scope gives its entries: the category and the book they share (the book
// empty for a category, whose entries each name their own), and the books and
// volumes below the scope that place each page.
struct ScopeLayout {
    std::u16string category;
    std::u16string book;
    std::vector<const ContentsNodeTag*> books;
    std::vector<const ContentsNodeTag*> volumes;
};

ScopeLayout LayoutOf(const ContentsNodeTag& scope) {
    const ContentsNodeTag* parent = ParentOf(&scope);
    const ContentsNodeTag* grandparent = ParentOf(parent);
    ScopeLayout layout;
    switch (scope.level) {
        case kLevelCategory:
            layout.category = scope.name;
            for (const auto& book : scope.children) {
                layout.books.push_back(book.get());
                for (const auto& volume : book->children) layout.volumes.push_back(volume.get());
            }
            break;
        case kLevelBook:
            layout.category = NameOf(parent);
            layout.book = scope.name;
            for (const auto& volume : scope.children) layout.volumes.push_back(volume.get());
            break;
        case kLevelVolume:
            layout.category = NameOf(grandparent);
            layout.book = NameOf(parent);
            break;
        default:
            layout.category = NameOf(grandparent);
            break;
    }
    return layout;
}

// The data folder of a library that holds node: its title; empty outside a library.
std::u16string FolderOf(const ContentsNodeTag* node) {
    // A single data folder's root has that level too, but no parent.
    for (; node; node = node->parent) {
        if (node->level == kLevelFolder && node->parent) return node->name;
    }
    return {};
}

// A run of hits inside scope, consecutive in the hit pages, that share a place: a
// hit's page number is its store page + shift (0 without a volume).
struct HitRun {
    std::uint32_t from, to;  // indexes into the hit pages
    std::int64_t shift;
    std::uint32_t place;     // CResultEntries place
    bool numbered;           // false: no volume, page number 0
};

std::uint32_t PageNoIn(const HitRun& run, std::uint32_t hitPage) {
    return run.numbered ? static_cast<std::uint32_t>(std::int64_t{hitPage} + run.shift) : 0;
}

// The hit pages (0-based) inside scope, in their order, as runs placed among books and
// volumes below the scope; below a volume or a node of another level, the scope
// itself stands for the volume. Each book and volume met adds its place to places
// once. Sets maxPageNo to the largest page number.
std::vector<HitRun> PlaceHits(const ContentsNodeTag& scope, const ScopeLayout& layout,
                              std::span<const std::uint32_t> hitPages,
                              std::vector<CResultEntries::Place>& places, std::uint32_t& maxPageNo) {
    const std::u16string folder = FolderOf(&scope);
    const CNodeFinder bookFinder(layout.books);
    const CNodeFinder volumeFinder(layout.volumes);
    std::map<std::pair<const ContentsNodeTag*, const ContentsNodeTag*>, std::uint32_t> known;
    std::vector<HitRun> runs;
    std::pair<const ContentsNodeTag*, const ContentsNodeTag*> lastKey{};
    maxPageNo = 0;
    for (std::size_t i = 0; i < hitPages.size(); ++i) {
        const std::int64_t docPage = std::int64_t{hitPages[i]} + 1;
        if (!scope.Contains(docPage)) continue;
        const ContentsNodeTag* book = nullptr;
        const ContentsNodeTag* volume = &scope;
        if (scope.level == kLevelCategory) {
            book = bookFinder.Find(docPage);
            volume = volumeFinder.Find(docPage);
        } else if (scope.level == kLevelBook) {
            volume = volumeFinder.Find(docPage);
        }
        // In page order a hit's place is mostly the one before it.
        const std::pair<const ContentsNodeTag*, const ContentsNodeTag*> key{book, volume};
        if (runs.empty() || runs.back().to != i || key != lastKey) {
            auto [it, added] = known.try_emplace(key, 0);
            if (added) {
                it->second = static_cast<std::uint32_t>(places.size());
                places.push_back({folder, layout.category, scope.level == kLevelCategory ? NameOf(book) : layout.book,
                                  NameOf(volume)});
            }
            lastKey = key;
            // The volume holds the page, so its number lies in curFileName .. + docNo - 1.
            runs.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i),
                            volume ? std::int64_t{volume->curFileName} + 1 - volume->docID : 0, it->second,
                            volume != nullptr});
        }
        HitRun& run = runs.back();
        ++run.to;
        maxPageNo = std::max(maxPageNo, PageNoIn(run, hitPages[i]));
    }
    return runs;
}

// The entries of the hit pages inside scope in list order (see BuildResults), written
// from out on (room for hitPages.size()), their places added to places. Returns the
// number of entries and the sum of their hits.
std::pair<std::size_t, std::uint64_t> PlaceResults(const ContentsNodeTag& scope,
                                                   std::span<const std::uint32_t> hitPages,
                                                   std::span<const std::uint32_t> counts,
                                                   std::vector<CResultEntries::Place>& places,
                                                   CResultEntries::Entry* out) {
    std::uint32_t maxPageNo = 0;
    const std::vector<HitRun> runs = PlaceHits(scope, LayoutOf(scope), hitPages, places, maxPageNo);
    std::size_t placed = 0;
    std::uint64_t total = 0;
    for (const HitRun& run : runs) {
        placed += run.to - run.from;
        for (std::uint32_t i = run.from; i < run.to; ++i) total += i < counts.size() ? counts[i] : 0;
    }
    const auto entry = [&](const HitRun& run, std::uint32_t i) {
        return CResultEntries::Entry{hitPages[i], PageNoIn(run, hitPages[i]), i < counts.size() ? counts[i] : 0,
                                     run.place};
    };
    // Page numbers within volumes are small: a stable counting sort straight into the
    // entries, unless they are large beside the hits (a damaged catalog, or few hits
    // on late pages).
    if (maxPageNo < kCountingSortLimit && maxPageNo <= 8 * placed + 1024) {
        std::vector<std::size_t> start(std::size_t{maxPageNo} + 2, 0);
        for (const HitRun& run : runs) {
            for (std::uint32_t i = run.from; i < run.to; ++i) ++start[PageNoIn(run, hitPages[i]) + 1];
        }
        for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
        for (const HitRun& run : runs) {
            for (std::uint32_t i = run.from; i < run.to; ++i) out[start[PageNoIn(run, hitPages[i])]++] = entry(run, i);
        }
        return {placed, total};
    }
    std::vector<CResultEntries::Entry> sorted;
    sorted.reserve(placed);
    for (const HitRun& run : runs) {
        for (std::uint32_t i = run.from; i < run.to; ++i) sorted.push_back(entry(run, i));
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CResultEntries::Entry& a, const CResultEntries::Entry& b) { return a.pageNo < b.pageNo; });
    std::copy(sorted.begin(), sorted.end(), out);
    return {placed, total};
}

// The hit pages and counts of each category (a hit page goes to the first category
// holding it): runs of hitPages itself when the pages ascend and the categories lie in
// page order, as the engine and the catalog give them; else copies.
class CCategoryHits {
public:
    CCategoryHits(const std::vector<const ContentsNodeTag*>& categories, std::span<const std::uint32_t> hitPages,
                  std::span<const std::uint32_t> counts)
        : m_pages(categories.size()), m_counts(categories.size()) {
        const CNodeFinder finder(categories);
        if (finder.Sorted() && std::is_sorted(hitPages.begin(), hitPages.end()) &&
            counts.size() >= hitPages.size()) {
            for (std::size_t c = 0; c < categories.size(); ++c) {
                const ContentsNodeTag& category = *categories[c];
                if (category.docID < 1 || category.docNo < 1) continue;
                const std::int64_t first = category.docID - std::int64_t{1};
                const std::int64_t end = first + category.docNo;
                const auto from = std::lower_bound(hitPages.begin(), hitPages.end(), first,
                                                   [](std::uint32_t page, std::int64_t at) { return page < at; });
                const auto to = std::lower_bound(from, hitPages.end(), end,
                                                 [](std::uint32_t page, std::int64_t at) { return page < at; });
                const auto offset = static_cast<std::size_t>(from - hitPages.begin());
                const auto size = static_cast<std::size_t>(to - from);
                m_pages[c] = hitPages.subspan(offset, size);
                m_counts[c] = counts.subspan(offset, size);
            }
            return;
        }
        std::unordered_map<const ContentsNodeTag*, std::size_t> indexOf;
        for (std::size_t c = 0; c < categories.size(); ++c) indexOf.emplace(categories[c], c);
        m_ownedPages.resize(categories.size());
        m_ownedCounts.resize(categories.size());
        for (std::size_t i = 0; i < hitPages.size(); ++i) {
            const ContentsNodeTag* category = finder.Find(std::int64_t{hitPages[i]} + 1);
            if (!category) continue;
            const std::size_t c = indexOf.at(category);
            m_ownedPages[c].push_back(hitPages[i]);
            m_ownedCounts[c].push_back(i < counts.size() ? counts[i] : 0);
        }
        for (std::size_t c = 0; c < categories.size(); ++c) {
            m_pages[c] = m_ownedPages[c];
            m_counts[c] = m_ownedCounts[c];
        }
    }

    std::span<const std::uint32_t> Pages(std::size_t c) const { return m_pages[c]; }
    std::span<const std::uint32_t> Counts(std::size_t c) const { return m_counts[c]; }

private:
    std::vector<std::span<const std::uint32_t>> m_pages, m_counts;
    std::vector<std::vector<std::uint32_t>> m_ownedPages, m_ownedCounts;
};

// Results large enough to place on several cores.
constexpr std::size_t kParallelEntries = std::size_t{1} << 17;

// The entries of each category in turn; sets total to the sum of their hits. Many
// entries are placed by one worker per core, each taking a run of categories and
// writing its own stretch of the entries.
CResultEntries CategoryResults(const std::vector<const ContentsNodeTag*>& categories,
                               std::span<const std::uint32_t> hitPages, std::span<const std::uint32_t> counts,
                               CResultEntries::EntryVector entries, std::uint64_t& total) {
    const CCategoryHits split(categories, hitPages, counts);
    std::size_t entryCount = 0;
    for (std::size_t c = 0; c < categories.size(); ++c) entryCount += split.Pages(c).size();
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t workers =
        entryCount >= kParallelEntries ? std::min<std::size_t>(cores, categories.size()) : 1;
    // Runs of categories [bounds[w], bounds[w + 1]) of about equal entries, each
    // writing from starts[w] on.
    std::vector<std::size_t> bounds{0}, starts{0};
    for (std::size_t c = 0, sum = 0; c < categories.size(); ++c) {
        sum += split.Pages(c).size();
        if (bounds.size() < workers && sum * workers >= entryCount * bounds.size()) {
            bounds.push_back(c + 1);
            starts.push_back(sum);
        }
    }
    bounds.push_back(categories.size());
    const std::size_t runs = bounds.size() - 1;
    entries.clear();
    entries.resize(entryCount);
    std::vector<std::vector<CResultEntries::Place>> places(runs);
    std::vector<std::uint64_t> totals(runs, 0);
    std::vector<std::exception_ptr> failures(runs);
    const auto place = [&](std::size_t run) {
        try {
            CResultEntries::Entry* out = entries.data() + starts[run];
            for (std::size_t c = bounds[run]; c < bounds[run + 1]; ++c) {
                if (split.Pages(c).empty()) continue;
                const auto [written, hits] =
                    PlaceResults(*categories[c], split.Pages(c), split.Counts(c), places[run], out);
                out += written;
                totals[run] += hits;
            }
        } catch (...) {
            failures[run] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    std::size_t next = 1;
    try {
        for (; next < runs; ++next) threads.emplace_back(place, next);
    } catch (const std::system_error&) {
        // Fewer threads: the calling one places the rest.
    }
    place(0);
    for (std::size_t run = next; run < runs; ++run) place(run);
    for (std::thread& thread : threads) thread.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
    // Each run numbered its places from 0: one table, the later runs' entries moved on.
    std::vector<CResultEntries::Place> allPlaces = std::move(places[0]);
    total = totals[0];
    for (std::size_t run = 1; run < runs; ++run) {
        const auto offset = static_cast<std::uint32_t>(allPlaces.size());
        const std::size_t end = run + 1 < runs ? starts[run + 1] : entryCount;
        for (std::size_t i = starts[run]; i < end; ++i) entries[i].place += offset;
        std::move(places[run].begin(), places[run].end(), std::back_inserter(allPlaces));
        total += totals[run];
    }
    return {std::move(entries), std::move(allPlaces)};
}

}  // namespace

std::optional<std::u16string> CSearchCommand::ReadKeyword(
    std::u16string_view hiddenEditText, std::span<const std::optional<std::u16string>> fieldValues) {
    std::u16string keyword(hiddenEditText);
    SpacesForIdeographicSpaces(keyword);
    for (const auto& value : fieldValues) {
        if (!value) return std::nullopt;
        keyword = *value;
        SpacesForIdeographicSpaces(keyword);
    }
    return keyword;
}

bool CSearchCommand::SelectTextPart(CIndex& index, const std::filesystem::path& folder,
                                    TextPart part) {
    index.Close();
    m_part = part;
    return index.Open(folder, kIndexBaseName, IndexScopeFor(part));
}

bool CSearchCommand::SelectTextPart(CIndex& index, const CDataGeneration& data, TextPart part) {
    index.Close();
    m_part = part;
    return index.Open(data, IndexScopeFor(part));
}

void CSearchCommand::SetFacet(std::u16string name, std::uint32_t first, std::uint32_t count) {
    ClearFacet();
    m_allResults = std::move(m_results);
    m_allTotal = m_total;
    m_results = m_allResults.Within(first, count);
    m_total = 0;
    for (std::size_t i = 0; i < m_results.size(); ++i) m_total += m_results.Hits(i);
    m_facetName = std::move(name);
    m_faceted = true;
}

void CSearchCommand::ClearFacet() {
    if (!m_faceted) return;
    m_results = std::move(m_allResults);
    m_allResults = CResultEntries();
    m_total = m_allTotal;
    m_facetName.clear();
    m_faceted = false;
}

void CSearchCommand::ClearResults() {
    ClearFacet();
    m_results = CResultEntries();
    m_spareEntries = CResultEntries::EntryVector();
    m_total = 0;
    m_countLine.clear();
}

CSearchCommand::Outcome CSearchCommand::OnSearch(
    CIndex& index, const CCatalog& catalog, int scopeSlot, std::u16string_view hiddenEditText,
    std::span<const std::optional<std::u16string>> fieldValues) {
    std::optional<std::u16string> keyword = ReadKeyword(hiddenEditText, fieldValues);
    if (!keyword) return Outcome::kCancelled;
    if (scopeSlot == 0) {
        if (m_sink) m_sink->Warning(kNoScopeMessage);
        return Outcome::kNoScope;
    }
    if (keyword->empty()) {
        if (m_sink) m_sink->Warning(kNoKeywordMessage);
        return Outcome::kNoKeyword;
    }

    if (m_nextRefinement.Active()) {
        if (const std::string_view problem = RefinementProblem(m_nextRefinement, *keyword, m_andOr);
            !problem.empty()) {
            if (m_sink) m_sink->Warning(problem);
            return Outcome::kRefinementRejected;
        }
    }
    m_keyword = std::move(*keyword);
    m_refinement = m_nextRefinement;
    // A query the engine rejects leaves its result list untouched; emptying it first
    // keeps the previous search's pages from being shown as this one's.
    index.SearchWord(u"", CIndex::CombineReplace, true, false);
    const ContentsNodeTag* scope = catalog.ScopeNode(scopeSlot);
    // In a library only the data folders in scope are searched.
    if (scope && scope->docID >= 1 && scope->docNo >= 0) {
        index.LimitSearch(static_cast<std::uint32_t>(scope->docID - 1), static_cast<std::uint32_t>(scope->docNo));
    }
    if (m_refinement.Active()) {
        std::vector<std::uint32_t> pages, counts;
        SearchRefined(index, m_keyword, m_andOr, m_variants, m_part, m_refinement, pages, counts);
        index.ClearSearchLimit();
        BuildResults(scope, pages, counts);
    } else {
        if (m_andOr == 1) {
            index.SearchAnyWord(m_keyword, true, m_variants);
        } else {
            index.SearchAllWords(m_keyword, true, m_variants);
        }
        index.ClearSearchLimit();
        BuildResults(scope, index.GetHitPages(), index.GetHitCounts());
    }
    m_countLine = CountLine(m_results.size(), m_total);
    // Such a query finds nothing; the user is told why.
    if (!m_sink) return Outcome::kSearched;
    if (!SearchesSomething(m_keyword)) {
        m_sink->Warning(kNothingSearchableMessage);
    } else if (m_andOr != 1 && m_results.empty()) {
        if (const std::u16string word = WordSearchingNothing(m_keyword); !word.empty()) {
            std::string message(kWordSearchesNothingMessage);
            message.replace(message.find("{word}"), 6, Utf16ToUtf8String(word));
            m_sink->Warning(message);
        }
    }
    return Outcome::kSearched;
}

std::u16string CSearchCommand::WordSearchingNothing(std::u16string_view query) {
    std::size_t start = 0;
    while (start < query.size()) {
        std::size_t end = start;
        while (end < query.size() && query[end] != u' ' && query[end] != u'\u3000') ++end;
        const std::u16string_view word = query.substr(start, end - start);
        if (!word.empty() && !SearchesSomething(word)) return std::u16string(word);
        start = end + 1;
    }
    return {};
}

bool CSearchCommand::SearchesSomething(std::u16string_view query) {
    if (CIndex::CountWords(query) == 0) return false;
    for (std::size_t i = 0; i < query.size();) {
        const char32_t codePoint = NextCodePoint(query, i);
        if (codePoint == U'?' || codePoint == U'？' || codePoint == U'*') continue;
        if (CharSlot(codePoint) != kNotIndexed) return true;
    }
    return false;
}

std::uint64_t CSearchCommand::BuildResults(const ContentsNodeTag* scope,
                                           std::span<const std::uint32_t> hitPages,
                                           std::span<const std::uint32_t> counts) {
    ClearFacet();
    CResultEntries results;
    std::uint64_t total = 0;
    // The storage of the list before last, already mapped: a list of millions costs
    // the kernel's fresh pages only while no list as large came before.
    CResultEntries::EntryVector entries = std::move(m_spareEntries);
    m_spareEntries.clear();
    if (scope && (scope->level == kLevelLibrary || scope->level == kLevelFolder)) {
        std::vector<const ContentsNodeTag*> categories;
        const auto addCategories = [&](const ContentsNodeTag& folder) {
            for (const auto& child : folder.children) {
                if (child->level == kLevelCategory) categories.push_back(child.get());
            }
        };
        if (scope->level == kLevelFolder) {
            addCategories(*scope);
        } else {
            for (const auto& folder : scope->children) addCategories(*folder);
        }
        results = CategoryResults(categories, hitPages, counts, std::move(entries), total);
    } else if (scope) {
        entries.clear();
        entries.resize(hitPages.size());
        std::vector<CResultEntries::Place> places;
        const auto [written, hits] = PlaceResults(*scope, hitPages, counts, places, entries.data());
        entries.resize(written);
        results = CResultEntries(std::move(entries), std::move(places));
        total = hits;
    }
    std::swap(m_results, results);
    m_spareEntries = results.TakeEntries();
    m_total = total;
    return total;
}

std::string CSearchCommand::CountLine(std::size_t entries, std::uint64_t total) {
    return "全部で " + std::to_string(entries) + " 頁で、" + std::to_string(total) + " 箇所でした。";
}

}  // namespace vyn
