/*
 * Builds the messages source readers report and throws them as Fault: FailAt prefixes file and
 * line, FailFile only the file. Within compares paths component by component; Grouped formats
 * counts for those messages.
 */
#include "builder/readfault.h"

#include <algorithm>

namespace vyn {

bool Within(const std::filesystem::path& root, const std::filesystem::path& path) {
    return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

void FailAt(std::string_view file, std::uint64_t line, const std::string& message) {
    throw Fault{std::string(file) + ":" + std::to_string(line) + ": " + message};
}

void FailFile(std::string_view file, const std::string& message) {
    throw Fault{std::string(file) + ": " + message};
}

std::string Grouped(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that leaves a multiple of three after it: for "4194304"
        // (seven digits) that is before index 1 and index 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace vyn
