/*
 * Writes whole files in binary mode, replacing any earlier content. WriteBytes views its byte
 * string as characters and passes it to WriteText, which reports every failure with the same
 * message.
 */
#include "builder/binaryio.h"

#include <fstream>

namespace vyn {

bool WriteBytes(const std::filesystem::path& path, const ByteString& bytes, std::string& error) {
    return WriteText(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

bool WriteText(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (file) file.close();
    // Checked after close, so a failure to open, write or flush on close all end here.
    if (!file) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace vyn
