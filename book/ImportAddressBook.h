#pragma once

#include <cstddef>
#include <filesystem>

#include "book/ImportCards.h"
#include "book/Progress.h"

namespace book {

struct Imported {
    std::filesystem::path book;
    std::size_t cards = 0;
};

// Makes a new address book `file` holding every card of `legacy`, an address
// book in the older Access (Jet) format, in its order and with each value as
// stored (a value the Access book does not hold stays without one). All or
// nothing: the Access book is read and checked completely before the new one
// is written, and the new one gets its name only when complete; an existing
// file is never overwritten, nor is a book begun that the disk has no room
// for. The Access book is only read. The writing is told to `progress`.
// Throws legacy::LegacyError or BookError.
Imported importAddressBook(const std::filesystem::path& legacy, const std::filesystem::path& file,
                           const Progress& progress = {});

// Writes every card of `legacy`, as importAddressBook() does, into `file`:
// an existing, empty file that the calling program made, guards and will
// name (or remove) itself, so that no file of the conversion is ever left
// to this process to clean up. Nothing but `file` is written; it is synced
// to the disk when complete. Throws legacy::LegacyError or BookError.
std::size_t fillAddressBook(const std::filesystem::path& legacy, const std::filesystem::path& file,
                            const Progress& progress = {});

// Adds every card of the Access book `legacy` to the existing address book
// `book`, in one transaction, after reading the Access book whole; the
// writing is told to `progress`. Throws legacy::LegacyError or
// store::StoreError.
ImportedCards importLegacyInto(const std::filesystem::path& legacy,
                               const std::filesystem::path& book, const Progress& progress = {});

}  // namespace book
