#pragma once

#include "tests/support/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The Jet test files in tests/data/jet, whose README lists every value, and
// damaged copies of them.
namespace legacytest {

std::filesystem::path fixture(std::string_view name);

std::string contents(const std::filesystem::path& file);
void write(const std::filesystem::path& file, std::string_view bytes);

// A copy of a fixture with bytes replaced from `offset` on.
void writePatched(const std::filesystem::path& file, std::string_view fixtureName,
                  std::size_t offset, std::string_view bytes);
// The first `size` bytes of a fixture.
void writeCut(const std::filesystem::path& file, std::string_view fixtureName, std::size_t size);
// `size` bytes from a fixed pseudo-random sequence.
std::string randomBytes(std::size_t size);

// Every character from U+0001 to U+00FF, in order, as UTF-8.
std::string firstCharacters();
// `text` `count` times over.
std::string repeated(std::string_view text, std::size_t count);

using testsupport::names;

}  // namespace legacytest
