/*
 * Joins a character's facts from the character file to counts of its variant forms in a data
 * generation, using the lookup's own index and caching counts per code point until a different
 * generation is passed.
 */
#include "panel/charlookup.h"

#include <utility>

#include "index/datageneration.h"
#include "index/indexformat.h"

namespace vyn {

CCharLookup::CCharLookup(std::filesystem::path characterFile)
    : m_dictionary(std::move(characterFile)) {}

CCharLookup::Info CCharLookup::Look(char32_t codePoint,
                                    const std::shared_ptr<const CDataGeneration>& data) {
    Info info;
    info.facts = m_dictionary.Lookup(codePoint);
    if (data != m_data) {
        // A new build of the data, or other data: the counts are counted again.
        m_data = data;
        m_counts.clear();
        m_index.Close();
        // A null generation or an index that fails to open leaves m_opened false.
        m_opened = data && m_index.Open(*data, IndexScope::kWhole);
    }
    if (!m_opened) {
        // Without an index, forms holds only the character itself, with zero counts.
        info.forms.push_back(FormCount{codePoint, 0, 0});
        return info;
    }
    auto found = m_counts.find(codePoint);
    if (found == m_counts.end())
        found = m_counts.emplace(codePoint, CountForms(m_index, codePoint)).first;
    info.forms = found->second;
    return info;
}

}  // namespace vyn
