/*
 * Builds and reads the compact entry list. The SearchNodeTag constructor stores each distinct
 * folder, category, book and volume once in a place table through AddPlace, and appends entries
 * that hold that table's index. operator[] and ToVector rebuild full tags on demand. AddPlace
 * copies the table before writing when another object still shares it, and Within hands the same
 * table to the subrange it returns.
 */
#include "panel/resultentries.h"

#include <map>
#include <tuple>
#include <utility>

namespace vyn {

CResultEntries::CResultEntries(const std::vector<SearchNodeTag>& entries) {
    // Maps each distinct name tuple to its place index, so three entries in one volume add one
    // place and all point at it.
    std::map<std::tuple<std::u16string, std::u16string, std::u16string, std::u16string>, std::uint32_t> known;
    m_entries.reserve(entries.size());
    for (const SearchNodeTag& e : entries) {
        // A new tuple gets 0 here and its real index on the next line, so AddPlace runs once per
        // tuple.
        auto [it, added] = known.try_emplace({e.folder, e.category, e.book, e.volume}, 0);
        if (added) it->second = AddPlace({e.folder, e.category, e.book, e.volume});
        Append(e.pageIndex, e.pageNo, e.hits, it->second);
    }
}

CResultEntries::CResultEntries(EntryVector entries, std::vector<Place> places)
    : m_entries(std::move(entries)), m_places(std::make_shared<std::vector<Place>>(std::move(places))) {}

SearchNodeTag CResultEntries::operator[](std::size_t i) const {
    const Entry& entry = m_entries[i];
    const Place& place = (*m_places)[entry.place];
    return {place.category, place.book, place.volume, entry.pageIndex, entry.pageNo, entry.hits, place.folder};
}

std::vector<SearchNodeTag> CResultEntries::ToVector() const {
    std::vector<SearchNodeTag> entries;
    entries.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) entries.push_back((*this)[i]);
    return entries;
}

std::uint32_t CResultEntries::AddPlace(Place place) {
    // A table another copy holds is never changed under it.
    if (!m_places) {
        m_places = std::make_shared<std::vector<Place>>();
    } else if (m_places.use_count() > 1) {
        m_places = std::make_shared<std::vector<Place>>(*m_places);
    }
    m_places->push_back(std::move(place));
    return static_cast<std::uint32_t>(m_places->size() - 1);
}

CResultEntries CResultEntries::Within(std::uint32_t first, std::uint32_t count) const {
    CResultEntries within;
    within.m_places = m_places;
    // Summed in 64 bits so it cannot wrap: first 4294967200 with count 200 gives 4294967400, not
    // 104.
    const std::uint64_t end = std::uint64_t{first} + count;
    for (const Entry& entry : m_entries) {
        if (entry.pageIndex >= first && entry.pageIndex < end) within.m_entries.push_back(entry);
    }
    return within;
}

}  // namespace vyn
