/*
 * Checks CResultEntries, a compact store of search result entries. Built from a vector of
 * SearchNodeTag, it must give the same entries back through ToVector, through iteration and
 * through the per-index accessors. A copy must keep the places it had when the original later adds
 * more. Describe flattens an entry into one string so two lists compare and print field by field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/resultentries.h"

namespace vyn {
namespace {

std::string Describe(const SearchNodeTag& e) {
    // Narrows each UTF-16 unit to a char, which keeps the text only for ASCII; every name in this
    // file is ASCII.
    auto narrow = [](const std::u16string& text) { return std::string(text.begin(), text.end()); };
    return narrow(e.folder) + "|" + narrow(e.category) + "|" + narrow(e.book) + "|" + narrow(e.volume) + "|" +
           std::to_string(e.pageIndex) + "|" + std::to_string(e.pageNo) + "|" + std::to_string(e.hits);
}

std::vector<std::string> Describe(const std::vector<SearchNodeTag>& entries) {
    std::vector<std::string> out;
    for (const SearchNodeTag& e : entries) out.push_back(Describe(e));
    return out;
}

// Entries that share places, differ in one name only, or name nothing come back as
// they went in, in order, through every accessor.
TEST(ResultEntriesTest, EntriesComeBackAsTheyWentIn) {
    // Covers repeated places, entries that differ only in volume or folder, an all-empty entry, an
    // empty book name and the largest uint32 values, so no field may be shared between entries or
    // truncated.
    const std::vector<SearchNodeTag> entries = {
        {u"c", u"b", u"v1", 7, 1, 2, {}},   {u"c", u"b", u"v2", 9, 1, 1, {}},
        {u"c", u"b", u"v1", 8, 2, 5, {}},   {u"c", u"b", u"v1", 8, 2, 5, u"f"},
        {u"", u"", u"", 0, 0, 0, {}},       {u"c", u"", u"v1", 3, 4, 0, {}},
        {u"c", u"b", u"v2", 4294967295u, 4294967295u, 4294967295u, {}},
    };
    const CResultEntries compact(entries);
    ASSERT_EQ(compact.size(), entries.size());
    EXPECT_EQ(Describe(compact.ToVector()), Describe(entries));
    std::vector<SearchNodeTag> iterated;
    for (const SearchNodeTag& e : compact) iterated.push_back(e);
    EXPECT_EQ(Describe(iterated), Describe(entries));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(compact.PageIndex(i), entries[i].pageIndex);
        EXPECT_EQ(compact.PageNo(i), entries[i].pageNo);
        EXPECT_EQ(compact.Hits(i), entries[i].hits);
        EXPECT_EQ(compact.PlaceOf(i).folder, entries[i].folder);
    }
    EXPECT_TRUE(CResultEntries().empty());
}

// A copy keeps its places when the original goes on adding.
TEST(ResultEntriesTest, CopiesDoNotSeeLaterPlaces) {
    CResultEntries entries;
    entries.Append(1, 1, 1, entries.AddPlace({u"", u"c", u"b", u"v"}));
    // Copied while it holds one place; the place added to the original next must not show up in
    // the copy.
    const CResultEntries copy = entries;
    entries.Append(2, 1, 1, entries.AddPlace({u"", u"c", u"b", u"w"}));
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0].volume, u"v");
    EXPECT_EQ(entries[1].volume, u"w");
    EXPECT_EQ(entries[0].volume, u"v");
}

}  // namespace
}  // namespace vyn
