// CResultEntries: the result entries of one search, kept compact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vyn {

// One result entry: one hit page inside the scope.
struct SearchNodeTag {
    std::u16string category;
    std::u16string book;    // empty when no book was found
    std::u16string volume;  // empty when no volume was found
    std::uint32_t pageIndex = 0;  // 0-based store index
    std::uint32_t pageNo = 0;     // page number within the volume; 0 without a volume
    std::uint32_t hits = 0;
    std::u16string folder{};  // the data folder's title in a library; empty outside one
};

// The entries of a search in list order. Each entry keeps its page and counts and
// the index of its place (folder, category, book and volume names) in a table that
// copies share, so millions of entries cost 16 bytes each; an entry becomes a
// SearchNodeTag only when asked for. Copies are cheap beside the entries they hold
// and independent of each other; one thread at a time per object.
class CResultEntries {
public:
    // The names an entry is placed under.
    struct Place {
        std::u16string folder;
        std::u16string category;
        std::u16string book;
        std::u16string volume;
    };

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = SearchNodeTag;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = SearchNodeTag;

        const_iterator() = default;
        const_iterator(const CResultEntries* entries, std::size_t i) : m_entries(entries), m_i(i) {}
        SearchNodeTag operator*() const { return (*m_entries)[m_i]; }
        const_iterator& operator++() {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++m_i;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_i == other.m_i; }

    private:
        const CResultEntries* m_entries = nullptr;
        std::size_t m_i = 0;
    };

    // An entry as kept: its place is an index into the places.
    struct Entry {
        std::uint32_t pageIndex;
        std::uint32_t pageNo;
        std::uint32_t hits;
        std::uint32_t place;
    };

    // Leaves new entries unset: a list of millions is written once, by the workers
    // that place it, not cleared first.
    template <class T>
    struct UnsetAllocator : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = UnsetAllocator<U>;
        };
        UnsetAllocator() = default;
        template <class U>
        UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
        template <class U, class... Args>
        void construct(U* at, Args&&... args) {
            if constexpr (sizeof...(Args) == 0) {
                ::new (static_cast<void*>(at)) U;
            } else {
                ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
            }
        }
    };
    using EntryVector = std::vector<Entry, UnsetAllocator<Entry>>;

    CResultEntries() = default;
    // Requires: every entry's place indexes places.
    CResultEntries(EntryVector entries, std::vector<Place> places);
    // The entries as they stand, in their order.
    CResultEntries(const std::vector<SearchNodeTag>& entries);
    CResultEntries(std::initializer_list<SearchNodeTag> entries)
        : CResultEntries(std::vector<SearchNodeTag>(entries)) {}

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    // Requires: i < size().
    SearchNodeTag operator[](std::size_t i) const;
    SearchNodeTag front() const { return (*this)[0]; }
    std::uint32_t PageIndex(std::size_t i) const { return m_entries[i].pageIndex; }
    std::uint32_t PageNo(std::size_t i) const { return m_entries[i].pageNo; }
    std::uint32_t Hits(std::size_t i) const { return m_entries[i].hits; }
    // Entry i's place; valid while this object or a copy of it lives.
    const Place& PlaceOf(std::size_t i) const { return (*m_places)[m_entries[i].place]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_entries.size()}; }
    std::vector<SearchNodeTag> ToVector() const;

    // The entries whose page lies in records [first, first + count), in their order,
    // sharing this object's places.
    CResultEntries Within(std::uint32_t first, std::uint32_t count) const;

    // Building. AddPlace returns the index Append takes; places are not shared with
    // copies made before the last AddPlace.
    std::uint32_t AddPlace(Place place);
    void Reserve(std::size_t entries) { m_entries.reserve(entries); }
    // Empties this object and hands over its entries' storage for another list.
    EntryVector TakeEntries() {
        EntryVector entries = std::move(m_entries);
        m_entries.clear();
        m_places.reset();
        return entries;
    }
    void Append(std::uint32_t pageIndex, std::uint32_t pageNo, std::uint32_t hits, std::uint32_t place) {
        m_entries.push_back({pageIndex, pageNo, hits, place});
    }

private:
    EntryVector m_entries;
    std::shared_ptr<std::vector<Place>> m_places;
};

}  // namespace vyn
