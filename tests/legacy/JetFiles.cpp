/*
 * Reads fixtures from the JET_FIXTURES folder, writes byte strings to test files, and builds
 * damaged copies plus fixed byte and text patterns. writePatched and writeCut read a fixture whole
 * through contents, change the copy in memory and write it out, so the fixture itself stays
 * untouched.
 */
#include "tests/legacy/JetFiles.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace legacytest {

namespace fs = std::filesystem;

fs::path fixture(std::string_view name) { return fs::path(JET_FIXTURES) / name; }

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream is checked after writing, so a file that could not be opened also throws.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

void writePatched(const fs::path& file, std::string_view fixtureName, std::size_t offset,
                  std::string_view bytes) {
    std::string copy = contents(fixture(fixtureName));
    // Overwrites bytes.size() bytes, keeping the size unless the patch runs past the end; an
    // offset beyond the end throws std::out_of_range.
    copy.replace(offset, bytes.size(), bytes);
    write(file, copy);
}

void writeCut(const fs::path& file, std::string_view fixtureName, std::size_t size) {
    // A size beyond the fixture's length copies it whole.
    write(file, contents(fixture(fixtureName)).substr(0, size));
}

std::string randomBytes(std::size_t size) {
    // A fixed seed gives the same bytes on every run; only each draw's low byte is kept.
    std::mt19937 generator(20240613);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xff);
    return bytes;
}

std::string firstCharacters() {
    std::string text;
    for (unsigned code = 1; code <= 0xff; ++code) {
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else {
            // Two-byte UTF-8 form: for example 0xE9 becomes 0xC3 0xA9.
            text += static_cast<char>(0xc0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3f));
        }
    }
    return text;
}

std::string repeated(std::string_view text, std::size_t count) {
    std::string result;
    result.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i) result += text;
    return result;
}

}  // namespace legacytest
