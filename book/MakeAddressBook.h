#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "book/Progress.h"
#include "store/AddressRecord.h"
#include "store/AddressTable.h"

namespace book {

// One card for a new book: its eight values in column order. std::nullopt is
// stored as NULL, no value, which the program shows as an empty field.
using NewCard = store::AddressTable::Values;
// Gives the cards of a new book, one per call: fills `card` and returns true,
// or returns false when there are no more. The texts must stay valid until
// the next call.
using CardSource = std::function<bool(NewCard& card)>;

// Resolves `file` against the current folder and checks that a new book can
// take that name: nothing of that name exists, and its folder does. Returns
// the book's absolute path. Throws BookError.
std::filesystem::path newBookPath(const std::filesystem::path& file);

// Makes a new address book `file`, resolved against the current folder: the
// table "Address" with its eight text columns, holding the cards that `cards`
// gives, in that order. The book is written under a temporary name in the
// same folder and gets its name only when complete, so that no partial book
// ever carries it; an existing file is never overwritten. Returns the book's
// absolute path. Throws BookError.
std::filesystem::path makeAddressBook(const std::filesystem::path& file, const CardSource& cards);

// Writes a new book's table, with the cards' UIDs (store/CardIdentity.h),
// and the cards that `cards` gives into the empty file `file`, a temporary
// file that is to become `book` (named in errors). Throws BookError.
void writeAddressBook(const std::filesystem::path& file, const std::filesystem::path& book,
                      const CardSource& cards);

// The same, filled with `sampleCount` cards from SampleCards, told to
// `progress`. Refuses, before writing anything, a count whose book the disk
// has no room for.
std::filesystem::path makeAddressBook(const std::filesystem::path& file, std::uint64_t sampleCount,
                                      const Progress& progress = {});

}  // namespace book
