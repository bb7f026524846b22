// CCharLookup: what the reader's character window and tool tips show of a character,
// the character file's facts joined to the counts of its forms in the open data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "index/index.h"
#include "panel/charinfo.h"

namespace vyn {

class CDataGeneration;

class CCharLookup {
public:
    struct Info {
        CharFacts facts;
        std::vector<FormCount> forms;  // the character itself first
    };

    explicit CCharLookup(std::filesystem::path characterFile);

    // The facts and the counts of codePoint's forms in data (a data folder's or a
    // library's generation). The counts come from an index of the lookup's own, so the
    // reader's result list stays; they are kept per generation.
    Info Look(char32_t codePoint, const std::shared_ptr<const CDataGeneration>& data);
    // The facts alone, for a tool tip.
    CharFacts Facts(char32_t codePoint) { return m_dictionary.Lookup(codePoint); }

private:
    CCharDictionary m_dictionary;
    CIndex m_index;
    std::shared_ptr<const CDataGeneration> m_data;
    bool m_opened = false;
    std::map<char32_t, std::vector<FormCount>> m_counts;
};

}  // namespace vyn
