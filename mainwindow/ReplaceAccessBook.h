#pragma once

#include <filesystem>
#include <optional>

#include "files/Identity.h"

// Puts the converted book `converted` in the place of the Access address book
// `book`, and keeps the Access book, byte for byte, under a new name in the
// same folder: "Address (Access).mdb" for "Address.mdb", or "Address (Access
// 2).mdb" and so on when that is taken. No existing file is overwritten, and
// `book`'s name holds one of the two books throughout. `access` is the
// Access book that was converted: when `book`'s name no longer leads to it
// (another window or program has converted it meanwhile), nothing is changed
// and the result is std::nullopt; only the Access book itself is ever kept.
// Otherwise returns the name the Access book is kept under. Throws
// std::filesystem::filesystem_error; the files are then as they were.
std::optional<std::filesystem::path> replaceAccessBook(const std::filesystem::path& book,
                                                       const std::filesystem::path& converted,
                                                       const files::Identity& access);
